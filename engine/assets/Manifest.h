#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The list of files of an asset package with their sizes and SHA-256 hashes, stored as
// manifest.json at the package's top. A package is complete only once its manifest exists.
struct Manifest {
    struct File {
        std::string path;  // relative to the package folder, '/'-separated
        std::uint64_t size = 0;
        std::string sha256;  // 64 lowercase hex digits
    };

    std::string package;
    std::string version;
    std::vector<File> files;

    // Reads and checks a manifest file; nullopt with a message naming the file on any fault.
    static std::optional<Manifest> Load(const std::filesystem::path& file, std::string& error);
    // Same from text; `name` is used in messages.
    static std::optional<Manifest> Parse(std::string_view text, const std::string& name, std::string& error);

    // True for a relative '/'-separated path that stays inside its folder: no empty, "." or ".."
    // parts, no leading '/', no '\\' or ':' (which other systems read as separators or drives).
    static bool IsSafePath(std::string_view path);

    // The first of `locations` no listed template answers to (by its name or path without
    // extension, as a package finds it), or empty when each has one. What a package must hold to
    // start the game: an update without them would never show its first scene.
    std::string MissingTemplate(const std::vector<std::string>& locations) const;
    // The listed file of the template at a location, or null.
    const File* FindTemplate(std::string_view location) const;

    // Checks that every listed file lies inside dir and has the listed size and hash.
    bool Verify(const std::filesystem::path& dir, std::string& error) const;
    // The same without reading a byte: each file present, a regular file inside dir, of its size.
    bool CheckFiles(const std::filesystem::path& dir, std::string& error) const;

    // The manifest as JSON text, files sorted by path.
    std::string ToJson() const;
    // Writes ToJson() through a temporary file and a rename, so readers never see half a manifest.
    bool Save(const std::filesystem::path& file, std::string& error) const;

private:
    bool Check(const std::filesystem::path& dir, bool hashes, std::string& error) const;
};

}  // namespace engine
