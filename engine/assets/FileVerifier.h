#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Manifest.h"

namespace engine {

// The files a built package's manifest lists, with their sizes and SHA-256 hashes. Each file is
// hashed the first time its bytes are read, on exactly those bytes: one that passed is not hashed
// again, one that failed is refused on every read (and logged once, named). Installed as the
// FileResolver read check of the package folder when the package becomes ready.
class FileVerifier {
public:
    FileVerifier(std::string package, std::filesystem::path root, const std::vector<Manifest::File>& files);

    // The read check: true when `bytes` are the listed file's; else false with the reason alone.
    bool Check(const std::string& file, std::string_view bytes, std::string& error);

    // Told of each listed file that fails its check, the first time (see PackageOptions::onDamaged).
    using DamagedHandler = std::function<void(const std::string& file, const std::string& why)>;
    void SetOnDamaged(DamagedHandler handler);

    // What was hashed so far (files and their bytes), for tests and start-up figures.
    uint64_t HashedFiles() const;
    uint64_t HashedBytes() const;

private:
    enum class Verdict { Unread, Passed, Failed };
    struct Entry {
        Manifest::File file;
        Verdict verdict = Verdict::Unread;
        bool logged = false;
    };
    void LogOnce(Entry* entry, const std::string& file, const std::string& line);
    void Damaged(Entry& entry, const std::string& file, const std::string& line);

    std::string _package;
    std::filesystem::path _root;
    std::map<std::string, Entry, std::less<>> _files;
    std::map<std::string, bool, std::less<>> _unlistedLogged;
    DamagedHandler _onDamaged;
    uint64_t _hashedFiles = 0;
    uint64_t _hashedBytes = 0;
    mutable std::mutex _mutex;  // a clip may be read off the main thread
};

}  // namespace engine
