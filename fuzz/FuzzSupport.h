#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <stdlib.h>

// What every target shares: a scratch folder for the process, emptied before each input.
namespace fuzz {

// Removed when the process exits normally (a crash leaves it, beside the finding).
inline const std::filesystem::path& Scratch() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "bp-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline void EmptyScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch(), ec)) std::filesystem::remove_all(entry.path(), ec);
}

// A property of the reader that must hold for every input; breaking it is a finding.
inline void Require(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace fuzz
