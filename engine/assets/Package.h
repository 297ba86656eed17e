#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/CachedTemplate.h"
#include "engine/assets/InitializeOperation.h"
#include "engine/assets/PackageOptions.h"
#include "engine/assets/PackageState.h"
#include "engine/assets/PlayMode.h"
#include "engine/assets/SceneHandle.h"
#include "engine/assets/SceneLoadMode.h"

namespace engine {

class AssetManager;
class FileVerifier;

// A named set of content under one root folder. Assets are found by location: a file's name
// without extension ("UIHome" is "UI/UIHome.json"), its path without extension, or its path.
class Package : public std::enable_shared_from_this<Package> {
public:
    explicit Package(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    PackageState State() const { return _state; }
    bool IsInitialized() const { return _state == PackageState::Ready; }
    // Why the last initialisation failed.
    const std::string& Error() const { return _error; }
    PlayMode Mode() const { return _mode; }
    const std::filesystem::path& Root() const { return _root; }
    // The manifest's version; empty for raw content.
    const std::string& Version() const { return _version; }

    // Starts (re)initialisation through the operation system. While one runs, it is returned again.
    std::shared_ptr<InitializeOperation> InitializeAsync(PackageOptions options = {});

    // The file a location names, relative to Root(); empty (and error set) when none or ambiguous.
    std::string FindFile(std::string_view location, std::string& error) const;
    bool HasLocation(std::string_view location) const;
    // Every indexed file, relative to Root().
    std::vector<std::string> Files() const;
    // The manifest's size and SHA-256 of each file, checked on its first read; null for raw
    // content and when the package is not verified.
    const std::shared_ptr<FileVerifier>& Verifier() const { return _verifier; }
    // Called once per damaged file, on the thread that read it, when a verified file first fails
    // its check; taken by the next initialisation (a downloaded version drops itself so the next
    // start does not use it). Empty: nobody is told beyond the log.
    using DamagedHandler = std::function<void(const std::string& file, const std::string& why)>;
    void SetDamagedHandler(DamagedHandler handler) { _onDamaged = std::move(handler); }

    // Loads a template at once. Always returns a handle; on failure it is Failed, with Error().
    std::shared_ptr<AssetHandle> LoadAssetSync(std::string_view location);
    // Starts loading a scene template; see SceneHandle.
    std::shared_ptr<SceneHandle> LoadSceneAsync(std::string_view location, SceneLoadMode mode = SceneLoadMode::Single,
                                                int priority = 100);
    // Drops every loaded template no handle holds. Done in its first step; WaitForCompletion
    // finishes it at once.
    std::shared_ptr<AsyncOperation> UnloadUnusedAssetsAsync();
    // Templates currently loaded (held or not yet unloaded).
    size_t LoadedCount() const { return _cache.size(); }
    // Drops unheld templates now (what the unload operation runs).
    void UnloadUnused();

private:
    friend class InitializeOperation;
    friend class AssetManager;
    void SetIndex(std::vector<std::string> files);

    std::string _name;
    PackageState _state = PackageState::Uninitialized;
    std::string _error;
    PlayMode _mode = PlayMode::EditorSimulation;
    std::filesystem::path _root;
    std::string _version;
    std::vector<std::string> _files;
    std::map<std::string, std::vector<std::string>, std::less<>> _locations;
    std::map<std::string, std::shared_ptr<detail::CachedTemplate>, std::less<>> _cache;
    std::shared_ptr<FileVerifier> _verifier;
    DamagedHandler _onDamaged;
    std::weak_ptr<InitializeOperation> _initializing;
};

}  // namespace engine
