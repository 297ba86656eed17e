/*
 * Finds files by location and shares loaded templates between handles. InitializeOperation fills
 * the index through SetIndex, and FindFile answers from it once the package is Ready.
 * LoadAssetSync goes through FindFile and keeps one cached template per file, with a count of its
 * handles that decides when it may be dropped. Initialising, scene loading and unloading run as
 * operations that are given a shared pointer to the package, so the package must itself be owned
 * by a shared_ptr.
 */
#include "engine/assets/Package.h"

#include <algorithm>

#include "engine/assets/AssetText.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
using detail::IsTemplateFile;
using detail::Quoted;

std::shared_ptr<InitializeOperation> Package::InitializeAsync(PackageOptions options) {
    // The weak pointer does not keep a finished operation alive, but a caller may, hence the
    // IsDone test. While one runs, the options of a second call are ignored.
    if (auto running = _initializing.lock(); running && !running->IsDone()) return running;
    auto op = std::make_shared<InitializeOperation>(shared_from_this(), std::move(options));
    _initializing = op;
    OperationSystem::StartOperation(op);
    return op;
}

// "UI/UIHome.json" is entered under "UIHome" and "UI/UIHome".
void Package::SetIndex(std::vector<std::string> files) {
    _files = std::move(files);
    // FindFile's binary search needs this order.
    std::sort(_files.begin(), _files.end());
    _locations.clear();
    for (const std::string& f : _files) {
        const fs::path p(f);
        const std::string stem = p.stem().string();
        const std::string noExt = (p.parent_path() / stem).generic_string();
        _locations[stem].push_back(f);
        // For a file at the top both keys are equal; entering it twice would make it ambiguous
        // with itself.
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
    // The exact path is tried first, so it works even where the name alone is ambiguous.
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

// Also false for an ambiguous location and for a package that is not Ready.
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

    // Creates an empty entry when the file is not cached yet, to be filled below or erased again.
    auto& cached = _cache[file];
    if (!cached) {
        auto tmpl = Template::Load(_root / fs::path(file), file, error);
        if (!tmpl) {
            // An empty entry left behind would be counted as loaded and dereferenced by
            // UnloadUnused.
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

// A template still held stays cached even after the index is rebuilt, so loading it again returns
// the old content until its handles are gone.
void Package::UnloadUnused() {
    std::erase_if(_cache, [](auto& entry) { return entry.second->handles <= 0; });
}

namespace {
// Holds the package so that it still exists when the operation system gets to this step.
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

}  // namespace engine
