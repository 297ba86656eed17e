#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Json.h"

// A writable copy of content/ for editor-simulation runs, so a test can swap in templates of
// its own (a level 20, a changed slot) without touching the real content.
class ContentFixture {
public:
    explicit ContentFixture(const std::string& name) : _root(std::filesystem::temp_directory_path() / ("bp-content-" + std::to_string(::getpid()) + "-" + name)) {
        namespace fs = std::filesystem;
        fs::remove_all(_root);
        fs::create_directories(_root);
        fs::copy(fs::path(BP_SOURCE_DIR) / "content" / "DefaultPackage", _root / "DefaultPackage", fs::copy_options::recursive);
        fs::copy(fs::path(BP_SOURCE_DIR) / "content" / "Builtin", _root / "Builtin", fs::copy_options::recursive);
    }
    ~ContentFixture() { std::filesystem::remove_all(_root); }

    std::string Dir() const { return _root.string(); }
    nlohmann::json Read(const std::string& rel) const {
        std::ifstream in(_root / "DefaultPackage" / rel);
        return nlohmann::json::parse(in);
    }
    void Write(const std::string& rel, const nlohmann::json& j) const {
        std::ofstream(_root / "DefaultPackage" / rel, std::ios::trunc) << j.dump(1);
    }
    // Finds a node of a template by its slash path below the root.
    static nlohmann::json* NodeAt(nlohmann::json& tmpl, const std::string& path) {
        nlohmann::json* n = &tmpl["root"];
        size_t start = 0;
        while (start < path.size()) {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            nlohmann::json* next = nullptr;
            for (auto& c : (*n)["children"])
                if (c["name"] == part) next = &c;
            if (!next) return nullptr;
            n = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return n;
    }

private:
    std::filesystem::path _root;
};
