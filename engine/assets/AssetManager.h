// engine_assets: content. Packages (raw folders in editor simulation, built packages with a
// SHA-256 manifest otherwise), templates and their instantiation, the built-in resources, the
// asynchronous operation system, and content updates: a signed manifest (Ed25519) fetched with
// libcurl and the package brought up to the published version.
//
// Options: the content, built-in and packages roots, the play mode, the update address and key
//   (StartupSettings); the install's update.json (UpdateSettings); PackageOptions per package.
// Depends on: engine_core, engine_bus, engine_storage, engine_tween, engine_input; nlohmann/json,
//   OpenSSL's libcrypto; libcurl's headers (the library is opened when a download needs it).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/BuildPipeline.h"
#include "engine/assets/Package.h"
#include "engine/assets/PackageOptions.h"
#include "engine/assets/PlayMode.h"
#include "engine/assets/SceneHandle.h"
#include "engine/assets/SceneLoadMode.h"

namespace engine {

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

    // The roots below start as the run's start-up settings give them (empty: the defaults
    // named here); the setters are for tools and tests that move them within a run.
    // Built-in resources: "Builtin" next to the program, else content/Builtin of the source tree.
    static void SetBuiltinRoot(const std::filesystem::path& root);
    static std::filesystem::path BuiltinRoot();
    // Folder of raw package folders used in editor simulation (content/ of the source tree).
    static void SetContentRoot(const std::filesystem::path& root);
    static std::filesystem::path ContentRoot();
    // ContentRoot when none is set: content/ of the source tree the program was built in. Needs
    // no engine (the program asks it before making one).
    static std::filesystem::path DefaultContentRoot();
    // The nearest "content" folder holding "Builtin" in start or a folder above it; empty if none.
    // The defaults of both roots come from the program's folder this way.
    static std::filesystem::path FindContentAbove(const std::filesystem::path& start);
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
