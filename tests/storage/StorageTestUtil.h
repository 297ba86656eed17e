/*
 * Lets storage tests watch a store from outside, through the lines it logs, the names and bytes it
 * leaves in a folder, and whether a file was replaced. LogCapture hooks into the shared engine log
 * for as long as it lives. The free functions keep no state and go to the disk on each call, so
 * results taken before and after an action can be compared.
 */
#pragma once
#include "../support/TempDir.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace storagetest {

using ::TempDir;

// Every log line written while it lives, kept quiet on standard error.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetStderr(false);
        // The sink holds this object's address, so the id is kept for the destructor to unhook it
        // before _lines goes.
        _id = engine::Log::AddSink([this](engine::Log::Level, std::string_view line) { _lines.emplace_back(line); });
    }
    ~LogCapture() {
        engine::Log::RemoveSink(_id);
        engine::Log::SetStderr(true);
    }
    const std::vector<std::string>& Lines() const { return _lines; }
    void Clear() { _lines.clear(); }

private:
    int _id = 0;
    std::vector<std::string> _lines;
};

inline std::set<std::string> Listing(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Inode and change time: a flush always swaps in a new file, so a changed identity means a write.
struct FileIdentity {
    ino_t inode = 0;
    long long ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
    return FileIdentity{st.st_ino, static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec};
}

}  // namespace storagetest
