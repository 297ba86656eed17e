#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
};

}  // namespace engine
