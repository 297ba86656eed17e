#include "engine/assets/AssetManager.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <system_error>

#include "engine/core/ComponentRegistry.h"
#include "engine/assets/Manifest.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#if __has_include("engine/core/FileResolver.h")
#include "engine/core/FileResolver.h"
#define BP_HAS_FILE_RESOLVER 1
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestFile = "manifest.json";
// Left in a package folder while the package builder writes it.
constexpr const char* kBuildingMarker = ".packing";
constexpr const char* kBuiltinName = "Builtin";

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool IsTemplateFile(std::string_view file) { return file.size() > 5 && file.substr(file.size() - 5) == ".json"; }

struct State {
    bool initialized = false;
    std::map<std::string, std::shared_ptr<Package>, std::less<>> packages;
    std::vector<std::shared_ptr<Package>> order;  // creation order, for the search roots
    std::shared_ptr<Package> defaultPackage;
    std::shared_ptr<Package> builtin;
    fs::path builtinRoot, contentRoot, packagesRoot;
};

State& S() { return Context::Current().Get<State>(); }

fs::path ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    return fs::current_path(ec);
}

// content/ of the source tree, found by walking up from the program (build/<preset>/ lies inside it).
fs::path FindSourceContent() {
    std::error_code ec;
    for (fs::path d = ProgramDir(); !d.empty(); d = d.parent_path()) {
        if (fs::is_directory(d / "content" / kBuiltinName, ec)) return d / "content";
        if (d == d.parent_path()) break;
    }
    return {};
}

}  // namespace

const char* PlayModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::EditorSimulation: return "EditorSimulation";
        case PlayMode::Offline: return "Offline";
        case PlayMode::Host: return "Host";
        case PlayMode::Web: return "Web";
    }
    return "Unknown";
}

const char* BuildPipelineName(BuildPipeline pipeline) {
    switch (pipeline) {
        case BuildPipeline::BuiltinPipeline: return "BuiltinPipeline";
        case BuildPipeline::RawFilePipeline: return "RawFilePipeline";
    }
    return "Unknown";
}

// ---- AssetHandle

AssetHandle::~AssetHandle() { Release(); }

Node* AssetHandle::InstantiateSync(Node* parent) const {
    if (!IsValid()) {
        Log::Error("assets", "cannot instantiate " + Quoted(_location) +
                                 (_status == OperationStatus::Succeed ? ": the handle was released" : ": " + _error));
        return nullptr;
    }
    return Instantiate(*_asset->tmpl, parent);
}

void AssetHandle::Release() {
    if (!_asset) return;
    --_asset->handles;
    _asset.reset();
}

// ---- SceneHandle

SceneHandle::SceneHandle(std::shared_ptr<Package> package, std::string location, SceneLoadMode mode)
    : _package(std::move(package)), _location(std::move(location)), _mode(mode) {}

void SceneHandle::OnUpdate() {
    // One step a frame: read the template; clear the old scene (its tear-down runs at this
    // frame's end); put the new one in.
    switch (_step) {
        case 0: {
            _handle = _package->LoadAssetSync(_location);
            if (!_handle->IsValid()) {
                Fail(_handle->Error());
                _handle.reset();
                return;
            }
            SetProgress(0.5f);
            _step = _mode == SceneLoadMode::Single ? 1 : 2;
            return;
        }
        case 1:
            Engine::Current().ClearScene();
            // Driven outside a frame (WaitForCompletion), no frame end will tear the old scene down first.
            if (!Engine::Current().InFrame()) Engine::Current().FlushDestroyed();
            SetProgress(0.9f);
            _step = 2;
            return;
        default: {
            Node* scene = _handle->InstantiateSync(Engine::Current().SceneRoot());
            _handle->Release();
            _handle.reset();
            if (!scene) {
                Fail(_package->Name() + ": scene " + Quoted(_location) + " could not be instantiated");
                return;
            }
            _scene = scene->Ref();
            Finish();
            return;
        }
    }
}

// ---- InitializeOperation

InitializeOperation::InitializeOperation(std::shared_ptr<Package> package, PackageOptions options)
    : _package(std::move(package)), _options(std::move(options)) {}

void InitializeOperation::OnStart() {
    Package& p = *_package;
    p._state = PackageState::Initializing;
    p._error.clear();
    p._mode = _options.mode;
    p.SetIndex({});
    p._version.clear();
    _root = !_options.root.empty() ? _options.root
            : _options.mode == PlayMode::EditorSimulation ? AssetManager::ContentRoot() / p._name
                                                          : AssetManager::PackagesRoot() / p._name;
    p._root = _root;
}

void InitializeOperation::Refuse(const std::string& error) {
    Package& p = *_package;
    p._state = PackageState::Failed;
    p._error = p._name + ": " + error;
    p.SetIndex({});
    Log::Error("assets", p._error);
    Fail(p._error);
}

void InitializeOperation::OnUpdate() {
    std::error_code ec;
    const bool raw = _options.mode == PlayMode::EditorSimulation;
    switch (_step) {
        case 0: {  // the folder, and for a built package its manifest
            if (!fs::is_directory(_root, ec)) return Refuse("package folder " + Quoted(_root.string()) + " not found");
            if (raw) {
                for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
                     it.increment(ec)) {
                    const std::string leaf = it->path().filename().string();
                    // Hidden entries (editor and builder leftovers) are not content.
                    if (!leaf.empty() && leaf[0] == '.') {
                        if (it->is_directory(ec)) it.disable_recursion_pending();
                        continue;
                    }
                    if (!it->is_regular_file(ec)) continue;
                    const std::string rel = it->path().lexically_relative(_root).generic_string();
                    if (rel != kManifestFile) _files.push_back(rel);
                }
                if (ec) return Refuse("package folder " + Quoted(_root.string()) + " cannot be listed: " + ec.message());
                std::sort(_files.begin(), _files.end());
                _step = 2;
                SetProgress(0.5f);
                return;
            }
            if (fs::exists(_root / kBuildingMarker, ec))
                return Refuse("package folder " + Quoted(_root.string()) + " is being built or was left half-built");
            std::string error;
            auto manifest = Manifest::Load(_root / kManifestFile, error);
            if (!manifest) return Refuse("missing or damaged manifest: " + error);
            if (manifest->package != _package->_name)
                return Refuse("the manifest in " + Quoted(_root.string()) + " is for package " + Quoted(manifest->package));
            _version = manifest->version;
            for (auto& f : manifest->files)
                if (f.path != kManifestFile) _files.push_back(f.path);
            // Verification reads every byte: it gets a frame of its own.
            if (_options.verify) {
                _step = 1;
                _manifestFiles = std::move(manifest->files);
            } else {
                _step = 2;
            }
            SetProgress(0.2f);
            return;
        }
        case 1: {  // every file's size and hash
            Manifest m;
            m.package = _package->_name;
            m.files = std::move(_manifestFiles);
            std::string error;
            if (!m.Verify(_root, error)) return Refuse("damaged package: " + error);
            _step = 2;
            SetProgress(0.8f);
            return;
        }
        default: {  // the location index
            std::map<std::string, std::vector<std::string>> byStem;
            for (const std::string& f : _files) byStem[fs::path(f).stem().string()].push_back(f);
            for (auto& [stem, files] : byStem) {
                if (files.size() < 2 || std::none_of(files.begin(), files.end(), [](auto& f) { return IsTemplateFile(f); }))
                    continue;
                std::string list;
                for (auto& f : files) list += (list.empty() ? "" : ", ") + Quoted(f);
                return Refuse("location " + Quoted(stem) + " names more than one file: " + list);
            }
            Package& p = *_package;
            p.SetIndex(std::move(_files));
            p._version = _version;
            p._state = PackageState::Ready;
            AssetManager::SearchRootsChanged();
            Finish();
            return;
        }
    }
}

// ---- Package

std::shared_ptr<InitializeOperation> Package::InitializeAsync(PackageOptions options) {
    if (auto running = _initializing.lock(); running && !running->IsDone()) return running;
    auto op = std::make_shared<InitializeOperation>(shared_from_this(), std::move(options));
    _initializing = op;
    OperationSystem::StartOperation(op);
    return op;
}

void Package::SetIndex(std::vector<std::string> files) {
    _files = std::move(files);
    std::sort(_files.begin(), _files.end());
    _locations.clear();
    for (const std::string& f : _files) {
        const fs::path p(f);
        const std::string stem = p.stem().string();
        const std::string noExt = (p.parent_path() / stem).generic_string();
        _locations[stem].push_back(f);
        if (noExt != stem) _locations[noExt].push_back(f);
    }
    // Content may have changed: anything no one holds is read again on its next load.
    UnloadUnused();
}

std::string Package::FindFile(std::string_view location, std::string& error) const {
    if (_state != PackageState::Ready) {
        error = _name + ": package is not initialised" + (_error.empty() ? "" : " (" + _error + ")");
        return {};
    }
    if (std::binary_search(_files.begin(), _files.end(), location, std::less<>())) return std::string(location);
    auto it = _locations.find(location);
    if (it == _locations.end()) {
        error = _name + ": no asset at location " + Quoted(location);
        return {};
    }
    if (it->second.size() > 1) {
        std::string list;
        for (auto& f : it->second) list += (list.empty() ? "" : ", ") + Quoted(f);
        error = _name + ": location " + Quoted(location) + " is ambiguous (" + list + "); use its path";
        return {};
    }
    return it->second.front();
}

bool Package::HasLocation(std::string_view location) const {
    std::string ignored;
    return !FindFile(location, ignored).empty();
}

std::vector<std::string> Package::Files() const { return _files; }

std::shared_ptr<AssetHandle> Package::LoadAssetSync(std::string_view location) {
    auto handle = std::make_shared<AssetHandle>();
    handle->_location = std::string(location);
    const auto fail = [&](const std::string& error) {
        handle->_status = OperationStatus::Failed;
        handle->_error = error;
        Log::Error("assets", error);
        return handle;
    };
    std::string error;
    const std::string file = FindFile(location, error);
    if (file.empty()) return fail(error);
    if (!IsTemplateFile(file)) return fail(_name + ": " + Quoted(file) + " is not a template");

    auto& cached = _cache[file];
    if (!cached) {
        auto tmpl = Template::Load(_root / fs::path(file), file, error);
        if (!tmpl) {
            _cache.erase(file);
            return fail(error);
        }
        cached = std::make_shared<detail::CachedTemplate>();
        cached->file = file;
        cached->tmpl = std::move(tmpl);
    }
    ++cached->handles;
    handle->_asset = cached;
    handle->_status = OperationStatus::Succeed;
    return handle;
}

std::shared_ptr<SceneHandle> Package::LoadSceneAsync(std::string_view location, SceneLoadMode mode, int priority) {
    auto op = std::make_shared<SceneHandle>(shared_from_this(), std::string(location), mode);
    op->SetPriority(priority);
    OperationSystem::StartOperation(op);
    return op;
}

void Package::UnloadUnused() {
    std::erase_if(_cache, [](auto& entry) { return entry.second->handles <= 0; });
}

namespace {
class UnloadUnusedOperation : public AsyncOperation {
public:
    explicit UnloadUnusedOperation(std::shared_ptr<Package> package) : _package(std::move(package)) {}

protected:
    void OnUpdate() override {
        _package->UnloadUnused();
        Finish();
    }

private:
    std::shared_ptr<Package> _package;
};
}  // namespace

std::shared_ptr<AsyncOperation> Package::UnloadUnusedAssetsAsync() {
    auto op = std::make_shared<UnloadUnusedOperation>(shared_from_this());
    OperationSystem::StartOperation(op);
    return op;
}

// ---- AssetManager

void AssetManager::Initialize() {
    OperationSystem::Initialize();
    if (S().initialized) return;
    S().initialized = true;
    SearchRootsChanged();
}

bool AssetManager::IsInitialized() { return S().initialized; }

void AssetManager::Destroy() {
    OperationSystem::Shutdown();
    S() = State{};
    SearchRootsChanged();
}

std::shared_ptr<Package> AssetManager::CreatePackage(const std::string& name) {
    assert(IsInitialized() && "AssetManager: Did you call AssetManager::Initialize()?");
    State& s = S();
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
        auto op = std::make_shared<InitializeOperation>(s.builtin, PackageOptions{PlayMode::EditorSimulation, BuiltinRoot(), false});
        op->WaitForCompletion();
    }
    return s.builtin->LoadAssetSync(location);
}

void AssetManager::SetBuiltinRoot(const fs::path& root) {
    S().builtinRoot = root;
    S().builtin.reset();
    SearchRootsChanged();
}

fs::path AssetManager::BuiltinRoot() {
    if (!S().builtinRoot.empty()) return S().builtinRoot;
    std::error_code ec;
    const fs::path beside = ProgramDir() / kBuiltinName;
    if (fs::is_directory(beside, ec)) return beside;
    const fs::path content = FindSourceContent();
    return content.empty() ? beside : content / kBuiltinName;
}

void AssetManager::SetContentRoot(const fs::path& root) { S().contentRoot = root; }

fs::path AssetManager::ContentRoot() {
    if (!S().contentRoot.empty()) return S().contentRoot;
    const fs::path content = FindSourceContent();
    return content.empty() ? ProgramDir() / "content" : content;
}

void AssetManager::SetPackagesRoot(const fs::path& root) { S().packagesRoot = root; }

fs::path AssetManager::PackagesRoot() { return S().packagesRoot.empty() ? ProgramDir() : S().packagesRoot; }

std::vector<fs::path> AssetManager::SearchRoots() {
    State& s = S();
    std::vector<fs::path> roots{BuiltinRoot()};
    const auto add = [&](const std::shared_ptr<Package>& p) {
        if (!p || !p->IsInitialized()) return;
        if (std::find(roots.begin(), roots.end(), p->Root()) == roots.end()) roots.push_back(p->Root());
    };
    add(s.defaultPackage);
    for (auto& p : s.order) add(p);
    return roots;
}

void AssetManager::SearchRootsChanged() {
    // Sprites, fonts and sounds are named by path; the resolver must see what the packages hold.
    if (!S().initialized) return;
#ifdef BP_HAS_FILE_RESOLVER
    FileResolver::SetSearchRoots(SearchRoots());
#endif
}

}  // namespace engine
