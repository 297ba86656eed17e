/*
 * Takes a package from a folder on disk to a searchable index, one step per OnUpdate call, so the
 * work is spread over several updates. The folder and its manifest are read first, the files are
 * checked next if verification is on, and the index is published last. File list, version and
 * verifier gather in the operation's own fields and reach the Package only in that last step. Raw
 * content in editor simulation has no manifest to go by, so its list comes from walking the
 * folder. A fault in any step ends in Refuse, which leaves the package Failed with an empty index.
 */
#include "engine/assets/InitializeOperation.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AssetText.h"
#include "engine/assets/FileVerifier.h"
#include "engine/assets/Package.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
using detail::IsTemplateFile;
using detail::Quoted;

namespace {
constexpr const char* kManifestFile = "manifest.json";
// Left in a package folder while the package builder writes it.
constexpr const char* kBuildingMarker = ".packing";
}  // namespace

InitializeOperation::InitializeOperation(std::shared_ptr<Package> package, PackageOptions options)
    : _package(std::move(package)), _options(std::move(options)) {}

// Clears what an earlier initialisation left: with the state no longer Ready, FindFile turns every
// lookup down until the last step has run. Emptying the index also drops the cached templates that
// no handle holds.
void InitializeOperation::OnStart() {
    Package& p = *_package;
    p._state = PackageState::Initializing;
    p._error.clear();
    p._mode = _options.mode;
    p.SetIndex({});
    p._version.clear();
    // An explicit root wins; without one the mode picks the parent folder and the package's name
    // is the folder below it.
    _root = !_options.root.empty() ? _options.root
            : _options.mode == PlayMode::EditorSimulation ? AssetManager::ContentRoot() / p._name
                                                          : AssetManager::PackagesRoot() / p._name;
    p._root = _root;
}

// The message is kept on the package as well as the operation, because FindFile adds it to its
// "not initialised" error. Callers return straight after, so no later step runs on half-filled
// fields.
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
    // Raw content goes from step 0 to 2, a verified package through 0, 1 and 2, and a built
    // package without verification from 0 to 2.
    switch (_step) {
        case 0: {  // the folder, and for a built package its manifest
            if (!fs::is_directory(_root, ec)) return Refuse("package folder " + Quoted(_root.string()) + " not found");
            if (raw) {
                // increment() sets ec afresh, so a failed question about one entry only skips that
                // entry, while a failed move to the next one ends the loop and is reported below
                // it.
                for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
                     it.increment(ec)) {
                    const std::string leaf = it->path().filename().string();
                    // Hidden entries (editor and builder leftovers) are not content.
                    if (!leaf.empty() && leaf[0] == '.') {
                        // Without this the walk would go down into a folder such as ".git" and
                        // list its files, whose own names need not start with a dot.
                        if (it->is_directory(ec)) it.disable_recursion_pending();
                        continue;
                    }
                    if (!it->is_regular_file(ec)) continue;
                    // The same form as a manifest path, relative and with '/', so both modes feed
                    // the index alike.
                    const std::string rel = it->path().lexically_relative(_root).generic_string();
                    // Only the manifest at the top is left out; "sub/manifest.json" is content.
                    if (rel != kManifestFile) _files.push_back(rel);
                }
                if (ec) return Refuse("package folder " + Quoted(_root.string()) + " cannot be listed: " + ec.message());
                // A directory walk has no fixed order. Sorting makes the conflict message in the
                // last step list the files the same way on every run.
                std::sort(_files.begin(), _files.end());
                _step = 2;
                SetProgress(0.5f);
                return;
            }
            // Asked before the manifest is read, since a manifest may exist while the files around
            // it are still being written.
            if (fs::exists(_root / kBuildingMarker, ec))
                return Refuse("package folder " + Quoted(_root.string()) + " is being built or was left half-built");
            std::string error;
            auto manifest = Manifest::Load(_root / kManifestFile, error);
            if (!manifest) return Refuse("missing or damaged manifest: " + error);
            if (manifest->package != _package->_name)
                return Refuse("the manifest in " + Quoted(_root.string()) + " is for package " + Quoted(manifest->package));
            _version = manifest->version;
            // The paths are copied, not moved, because the next step needs the same entries whole,
            // with size and hash.
            for (auto& f : manifest->files)
                if (f.path != kManifestFile) _files.push_back(f.path);
            // The files are looked at in a frame of their own.
            if (_options.verify) {
                _step = 1;
                _manifestFiles = std::move(manifest->files);
            } else {
                _step = 2;
            }
            SetProgress(0.2f);
            return;
        }
        case 1: {  // every file present and of its size; the hashes wait for each file's first read
            Manifest m;
            m.package = _package->_name;
            m.files = std::move(_manifestFiles);
            std::string error;
            if (!m.CheckFiles(_root, error)) return Refuse("damaged package: " + error);
            _verifier = std::make_shared<FileVerifier>(_package->_name, _root, m.files);
            if (_package->_onDamaged) _verifier->SetOnDamaged(_package->_onDamaged);
            _step = 2;
            SetProgress(0.8f);
            return;
        }
        default: {  // the location index
            // Groups files by bare name. "UI/Home.json" and "Popup/Home.json" both fall under
            // "Home", and a template among them is enough to refuse the package. Two files that
            // are not templates may share a name; FindFile then asks for the path.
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
            // The read check below holds its own reference to the verifier, which therefore lives
            // on after this operation is gone.
            p._verifier = _verifier;
            // From now on every read below the folder is checked against the manifest (or, not
            // verifying, no longer checked against an earlier one).
            if (_verifier)
                FileResolver::SetReadCheck(_root, [v = _verifier](const std::string& file, std::string_view bytes, std::string& why) {
                    return v->Check(file, bytes, why);
                });
            else
                FileResolver::SetReadCheck(_root, {});
            // Set after index, version, verifier and read check are in place, because FindFile
            // answers from here on.
            p._state = PackageState::Ready;
            AssetManager::SearchRootsChanged();
            Finish();
            return;
        }
    }
}

}  // namespace engine
