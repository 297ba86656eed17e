/*
 * Checks the bytes read from a package against the sizes and hashes of its manifest and remembers
 * the outcome for each file. Check does the work under one mutex: it finds the entry, compares the
 * size unless the file has already failed, and hashes only while the verdict is still Unread.
 * Damaged and LogOnce are called from there with the mutex held, so they must not lock it
 * themselves.
 */
#include "engine/assets/FileVerifier.h"

#include "engine/assets/Sha256.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::string InQuotes(const std::string& s) { return "'" + s + "'"; }
}  // namespace

FileVerifier::FileVerifier(std::string package, std::filesystem::path root, const std::vector<Manifest::File>& files)
    : _package(std::move(package)), _root(std::move(root)) {
    for (const Manifest::File& f : files) _files[f.path].file = f;
}

void FileVerifier::LogOnce(Entry* entry, const std::string& file, const std::string& line) {
    // A null entry means an unlisted file, whose flag lives in a map by name; operator[] starts a
    // new one at false.
    bool& logged = entry ? entry->logged : _unlistedLogged[file];
    if (logged) return;
    logged = true;
    Log::Error("assets", _package + ": " + line);
}

// A handler set after a file has failed is not told of that file.
void FileVerifier::SetOnDamaged(DamagedHandler handler) {
    std::lock_guard lock(_mutex);
    _onDamaged = std::move(handler);
}

void FileVerifier::Damaged(Entry& e, const std::string& file, const std::string& line) {
    e.verdict = Verdict::Failed;
    // Read before LogOnce, which sets the flag; otherwise the handler would never run. It runs
    // with _mutex held, so it must not call back into this verifier.
    const bool first = !e.logged;
    LogOnce(&e, file, "damaged package: " + line);
    if (first && _onDamaged) _onDamaged(file, line);
}

bool FileVerifier::Check(const std::string& file, std::string_view bytes, std::string& error) {
    std::lock_guard lock(_mutex);
    auto it = _files.find(file);
    if (it == _files.end()) {
        // Not part of the package: nothing to check it against, so it is not used.
        error = "is not listed in the manifest of package " + _package;
        LogOnce(nullptr, file, _root.string() + ": " + InQuotes(file) + " is not listed in the manifest; refused");
        return false;
    }
    Entry& e = it->second;
    const std::string damaged = "is damaged (it does not match the manifest of package " + _package + ")";
    if (e.verdict == Verdict::Failed) {
        error = damaged;
        return false;
    }
    // Cheap, and catches a file replaced since the package was made ready.
    if (bytes.size() != e.file.size) {
        error = damaged;
        Damaged(e, file, _root.string() + ": " + InQuotes(file) + " has size " + std::to_string(bytes.size()) + ", expected " +
                             std::to_string(e.file.size));
        return false;
    }
    if (e.verdict == Verdict::Passed) return true;
    // A file with the wrong size never gets here, so only files really hashed are counted.
    ++_hashedFiles;
    _hashedBytes += bytes.size();
    const std::string hex = Sha256Hex({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    if (hex != e.file.sha256) {
        error = damaged;
        Damaged(e, file, _root.string() + ": " + InQuotes(file) + " has SHA-256 " + hex + ", expected " + e.file.sha256);
        return false;
    }
    e.verdict = Verdict::Passed;
    return true;
}

uint64_t FileVerifier::HashedFiles() const {
    std::lock_guard lock(_mutex);
    return _hashedFiles;
}

uint64_t FileVerifier::HashedBytes() const {
    std::lock_guard lock(_mutex);
    return _hashedBytes;
}

}  // namespace engine
