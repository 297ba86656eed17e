#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"

namespace engine {

class Package;
class AssetManager;

// How packages find their content.
enum class PlayMode {
    EditorSimulation = 0,  // the raw content folder of the source tree, no manifest
    Offline = 1,           // a built package shipped next to the program
    Host = 2,              // a built package, updated from a server
    Web = 3,               // a built package served to a browser
};
const char* PlayModeName(PlayMode mode);

// How a package was built; the update flow names the pipeline it expects.
enum class BuildPipeline { BuiltinPipeline = 0, RawFilePipeline = 1 };
const char* BuildPipelineName(BuildPipeline pipeline);

enum class PackageState { Uninitialized, Initializing, Ready, Failed };

enum class SceneLoadMode {
    Single,    // the loaded scene's nodes go; nodes kept across scenes stay
    Additive,  // the new scene joins the loaded one
};

struct PackageOptions {
    PlayMode mode = PlayMode::EditorSimulation;
    // The package folder; empty means the default for the mode (AssetManager::ContentRoot() or
    // PackagesRoot(), then the package's name).
    std::filesystem::path root;
    // Built packages: check every file's size and SHA-256 against the manifest.
    bool verify = true;
};

namespace detail {
struct CachedTemplate {
    std::string file;
    std::shared_ptr<const Template> tmpl;
    int handles = 0;
};
}  // namespace detail

// A loaded template held for its user. The template stays loaded while any unreleased handle
// holds it; Release() (or the handle's end) lets UnloadUnusedAssetsAsync drop it.
class AssetHandle {
public:
    AssetHandle() = default;
    ~AssetHandle();
    AssetHandle(const AssetHandle&) = delete;
    AssetHandle& operator=(const AssetHandle&) = delete;

    OperationStatus Status() const { return _status; }
    // Loaded and not released.
    bool IsValid() const { return _status == OperationStatus::Succeed && _asset != nullptr; }
    const std::string& Error() const { return _error; }
    const std::string& Location() const { return _location; }
    // The template; null once released or when the load failed.
    std::shared_ptr<const Template> GetTemplate() const { return _asset ? _asset->tmpl : nullptr; }

    // A new instance under parent (the scene root when null); see engine::Instantiate.
    Node* InstantiateSync(Node* parent = nullptr) const;
    // Gives the template back. Safe to call twice.
    void Release();

private:
    friend class Package;
    std::shared_ptr<detail::CachedTemplate> _asset;
    OperationStatus _status = OperationStatus::None;
    std::string _error;
    std::string _location;
};

// Loads a scene template and puts it in as a top-level node, a couple of frames after the call.
class SceneHandle : public AsyncOperation {
public:
    SceneHandle(std::shared_ptr<Package> package, std::string location, SceneLoadMode mode);
    const std::string& Location() const { return _location; }
    SceneLoadMode Mode() const { return _mode; }
    // The scene's top-level node once loaded; null before, on failure, or once destroyed.
    Node* SceneNode() const { return _scene.Get(); }

protected:
    void OnUpdate() override;

private:
    std::shared_ptr<Package> _package;
    std::string _location;
    SceneLoadMode _mode;
    int _step = 0;
    std::shared_ptr<AssetHandle> _handle;
    NodeRef _scene;
};

// Reads a package's manifest, checks its files and indexes them by location.
class InitializeOperation : public AsyncOperation {
public:
    InitializeOperation(std::shared_ptr<Package> package, PackageOptions options);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Refuse(const std::string& error);
    std::shared_ptr<Package> _package;
    PackageOptions _options;
    int _step = 0;
    std::filesystem::path _root;
    std::vector<std::string> _files;
    std::vector<Manifest::File> _manifestFiles;
    std::string _version;
};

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
    std::weak_ptr<InitializeOperation> _initializing;
};

// The asset manager: packages, the default package, built-in resources and the operation system.
class AssetManager {
public:
    // Starts the operation system and registers the engine's component types. Safe to call again.
    static void Initialize();
    static bool IsInitialized();
    // Forgets every package, running operation and configured root (tests, shutdown).
    static void Destroy();

    // A new package, or the existing one of that name.
    static std::shared_ptr<Package> CreatePackage(const std::string& name);
    // The package of that name; null (logged) when there is none.
    static std::shared_ptr<Package> GetPackage(std::string_view name);
    static bool HasPackage(std::string_view name);
    // The package every load by location goes to.
    static void SetDefaultPackage(const std::shared_ptr<Package>& package);
    static std::shared_ptr<Package> DefaultPackage();

    // Loads from the default package (a failed handle, logged, when there is none).
    static std::shared_ptr<AssetHandle> LoadAssetSync(std::string_view location);
    static std::shared_ptr<SceneHandle> LoadSceneAsync(std::string_view location, SceneLoadMode mode = SceneLoadMode::Single,
                                                       int priority = 100);
    // A template of the built-in resources (the update window, the start-up scene).
    static std::shared_ptr<AssetHandle> LoadBuiltinTemplate(std::string_view location);

    static void StartOperation(const std::shared_ptr<AsyncOperation>& op) { OperationSystem::StartOperation(op); }

    // Built-in resources: "Builtin" next to the program, else content/Builtin of the source tree.
    static void SetBuiltinRoot(const std::filesystem::path& root);
    static std::filesystem::path BuiltinRoot();
    // Folder of raw package folders used in editor simulation (content/ of the source tree).
    static void SetContentRoot(const std::filesystem::path& root);
    static std::filesystem::path ContentRoot();
    // Folder of built package folders (the program's folder).
    static void SetPackagesRoot(const std::filesystem::path& root);
    static std::filesystem::path PackagesRoot();

    // Where files named by path (sprites, fonts, sounds) are looked for, in order: the built-in
    // root, the default package's root, then other initialised packages' roots.
    static std::vector<std::filesystem::path> SearchRoots();

private:
    friend class InitializeOperation;
    static void SearchRootsChanged();
};

}  // namespace engine
