#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Turns an asset location ("Sprites/UI/star.svg") into a file below one of the search roots.
class FileResolver {
public:
    // Roots are tried in this order; the first that holds the file wins.
    static void SetSearchRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& SearchRoots();
    // The file for a location, or nothing. Locations that could leave the roots (absolute paths,
    // "..", backslashes, empty parts) are refused.
    static std::optional<std::filesystem::path> Resolve(const std::string& location);
    // Whether the location is a plain relative path that Resolve would look up.
    static bool IsSafeLocation(const std::string& location);
    // Changes whenever the roots change, so caches of resolved files know to start over.
    static uint64_t Generation();

    // Judges the bytes read from a file below a folder (`file` is relative to it, '/'-separated):
    // true to use them, false with the reason alone ("is damaged (...)").
    using ReadCheck = std::function<bool(const std::string& file, std::string_view bytes, std::string& error)>;
    // Every later ReadFile below `folder` passes through the check (a package's manifest); an
    // empty check removes it. Independent of the search roots.
    static void SetReadCheck(const std::filesystem::path& folder, ReadCheck check);
    static void ClearReadChecks();
    // Whether a check applies to reads of this file now (caches of what was read before one
    // applied read it again).
    static bool HasReadCheck(const std::filesystem::path& file);
    // Reads a whole regular file of at most maxBytes, and hands its bytes to the check of the
    // innermost folder holding it, if any. Templates, sprites, fonts and sounds are read so:
    // what a check refuses is never handed out. False with `error` set to the reason alone, for
    // the caller to put after the file's name.
    static constexpr std::size_t kMaxReadBytes = std::size_t{1} << 30;
    static bool ReadFile(const std::filesystem::path& file, std::string& bytes, std::string& error,
                         std::size_t maxBytes = kMaxReadBytes);
};

}  // namespace engine
