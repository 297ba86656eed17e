/*
 * Keeps the packages, the default package and the root folders in one state object that belongs to
 * the current context. Initialize must come before CreatePackage. Loads by location go to the
 * default package, while built-in templates come from a separate package that is set up on demand.
 * Whenever the built-in root or the default package changes, the list of search roots is worked
 * out again and handed to the file resolver.
 */
#include "engine/assets/AssetManager.h"

#include <cassert>
#include <map>
#include <system_error>

#include "engine/assets/AssetText.h"
#include "engine/core/Context.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"
#include "engine/core/StartupSettings.h"

namespace engine {
namespace fs = std::filesystem;
using detail::Quoted;

namespace {

constexpr const char* kBuiltinName = "Builtin";

struct State {
    // The roots come with the run's start-up settings (empty: the program's defaults).
    State() {
        const StartupSettings& startup = Context::Current().Startup();
        builtinRoot = startup.builtinRoot;
        contentRoot = startup.contentRoot;
        packagesRoot = startup.packagesRoot;
    }
    bool initialized = false;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::shared_ptr<Package>, std::less<>> packages;
    std::vector<std::shared_ptr<Package>> order;  // creation order, for the search roots
    std::shared_ptr<Package> defaultPackage;
    std::shared_ptr<Package> builtin;
    fs::path builtinRoot, contentRoot, packagesRoot;
};

State& S() { return Context::Current().Get<State>(); }

// On Linux the link /proc/self/exe names the running program; when it cannot be read, the working
// directory stands in.
fs::path ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    return fs::current_path(ec);
}

// content/ of the source tree when the program was built inside it (build/<preset>/).
fs::path FindSourceContent() { return AssetManager::FindContentAbove(ProgramDir()); }

}  // namespace

void AssetManager::Initialize() {
    // Runs on every call, ahead of the guard, because a new engine needs its tick hooked again.
    OperationSystem::Initialize();
    if (S().initialized) return;
    // Must be set before SearchRootsChanged, which does nothing while this is false.
    S().initialized = true;
    SearchRootsChanged();
}

bool AssetManager::IsInitialized() { return S().initialized; }

void AssetManager::Destroy() {
    OperationSystem::Shutdown();
    // A fresh State reads the start-up settings again, so roots moved by the setters return to
    // their start-up values.
    S() = State{};
    FileResolver::ClearReadChecks();
    SearchRootsChanged();
}

std::shared_ptr<Package> AssetManager::CreatePackage(const std::string& name) {
    assert(IsInitialized() && "AssetManager: Did you call AssetManager::Initialize()?");
    State& s = S();
    // A repeated name is not an error: the caller shares the existing package and a warning is
    // logged.
    if (auto it = s.packages.find(name); it != s.packages.end()) {
        Log::Warning("assets", "package " + Quoted(name) + " already exists");
        return it->second;
    }
    auto p = std::make_shared<Package>(name);
    s.packages.emplace(name, p);
    s.order.push_back(p);
    return p;
}

std::shared_ptr<Package> AssetManager::GetPackage(std::string_view name) {
    auto it = S().packages.find(name);
    if (it == S().packages.end()) {
        Log::Error("assets", "no package " + Quoted(name) + ". Did you call CreatePackage()?");
        return nullptr;
    }
    return it->second;
}

// Unlike GetPackage, this logs nothing for an unknown name, so it suits a plain check.
bool AssetManager::HasPackage(std::string_view name) { return S().packages.find(name) != S().packages.end(); }

void AssetManager::SetDefaultPackage(const std::shared_ptr<Package>& package) {
    S().defaultPackage = package;
    SearchRootsChanged();
}

std::shared_ptr<Package> AssetManager::DefaultPackage() { return S().defaultPackage; }

std::shared_ptr<AssetHandle> AssetManager::LoadAssetSync(std::string_view location) {
    if (auto p = S().defaultPackage) return p->LoadAssetSync(location);
    // A package that does not exist loads nothing; its handle says why.
    Package none("(no default package)");
    auto handle = none.LoadAssetSync(location);
    Log::Error("assets", "Did you call AssetManager::SetDefaultPackage()?");
    return handle;
}

std::shared_ptr<SceneHandle> AssetManager::LoadSceneAsync(std::string_view location, SceneLoadMode mode, int priority) {
    auto p = S().defaultPackage;
    if (!p) {
        Log::Error("assets", "no default package to load scene " + Quoted(location) +
                                 " from. Did you call AssetManager::SetDefaultPackage()?");
        p = std::make_shared<Package>("(no default package)");
    }
    return p->LoadSceneAsync(location, mode, priority);
}

std::shared_ptr<AssetHandle> AssetManager::LoadBuiltinTemplate(std::string_view location) {
    State& s = S();
    // The built-in resources are a raw package of their own, indexed on first use.
    if (!s.builtin || s.builtin->State() != PackageState::Ready) {
        s.builtin = std::make_shared<Package>(kBuiltinName);
        // A built folder carries a manifest and is verified like any package; the raw content
        // folder (a source tree) has none and is read as it is.
        const fs::path root = BuiltinRoot();
        std::error_code ec;
        const bool built = fs::exists(root / "manifest.json", ec);
        const PackageOptions options = built ? PackageOptions{PlayMode::Offline, root, true}
                                             : PackageOptions{PlayMode::EditorSimulation, root, false};
        auto op = std::make_shared<InitializeOperation>(s.builtin, options);
        // Runs the set-up steps here instead of over frames, because the load below needs the
        // index in this same call.
        op->WaitForCompletion();
    }
    return s.builtin->LoadAssetSync(location);
}

void AssetManager::SetBuiltinRoot(const fs::path& root) {
    S().builtinRoot = root;
    // Dropping the package makes the next built-in load index the new folder.
    S().builtin.reset();
    SearchRootsChanged();
}

// Tries the configured root, then the folder beside the program, then the source tree. If none
// exists the path beside the program is still returned, so the result may name a missing folder.
fs::path AssetManager::BuiltinRoot() {
    if (!S().builtinRoot.empty()) return S().builtinRoot;
    std::error_code ec;
    const fs::path beside = ProgramDir() / kBuiltinName;
    if (fs::is_directory(beside, ec)) return beside;
    const fs::path content = FindSourceContent();
    return content.empty() ? beside : content / kBuiltinName;
}

// The search roots do not include this folder itself, so the resolver needs no update.
void AssetManager::SetContentRoot(const fs::path& root) { S().contentRoot = root; }

fs::path AssetManager::ContentRoot() {
    if (!S().contentRoot.empty()) return S().contentRoot;
    return DefaultContentRoot();
}

fs::path AssetManager::DefaultContentRoot() {
    const fs::path content = FindSourceContent();
    return content.empty() ? ProgramDir() / "content" : content;
}

void AssetManager::SetPackagesRoot(const fs::path& root) { S().packagesRoot = root; }

// Starting at /src/build/debug, it tests content/Builtin there, then in /src/build, then in /src,
// and returns /src/content if that is the first match. Requiring Builtin inside passes over
// unrelated folders named content.
fs::path AssetManager::FindContentAbove(const fs::path& start) {
    std::error_code ec;
    for (fs::path d = start; !d.empty(); d = d.parent_path()) {
        if (fs::is_directory(d / "content" / kBuiltinName, ec)) return d / "content";
        // The parent of a file system root is the root itself, so without this the loop would not
        // end.
        if (d == d.parent_path()) break;
    }
    return {};
}

fs::path AssetManager::PackagesRoot() { return S().packagesRoot.empty() ? ProgramDir() : S().packagesRoot; }

std::vector<fs::path> AssetManager::SearchRoots() {
    State& s = S();
    std::vector<fs::path> roots{BuiltinRoot()};
    // Skips a null default package and packages not yet initialised. A root already listed is not
    // repeated, which matters because the default package usually turns up again in the creation
    // order.
    const auto add = [&](const std::shared_ptr<Package>& p) {
        if (!p || !p->IsInitialized()) return;
        if (std::find(roots.begin(), roots.end(), p->Root()) == roots.end()) roots.push_back(p->Root());
    };
    add(s.defaultPackage);
    for (auto& p : s.order) add(p);
    return roots;
}

// The resolver is given a computed list, so this has to be called after a change that affects
// SearchRoots. Changes made before Initialize are picked up by its own call.
void AssetManager::SearchRootsChanged() {
    // Sprites, fonts and sounds are named by path; the resolver must see what the packages hold.
    if (!S().initialized) return;
    FileResolver::SetSearchRoots(SearchRoots());
}

}  // namespace engine
