#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system temp folder, removed with everything in it afterwards.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "bp") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }
    // What the folder holds now, not looking into its folders.
    std::vector<std::filesystem::path> Entries() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(_path)) out.push_back(e.path());
        return out;
    }

private:
    std::filesystem::path _path;
};
