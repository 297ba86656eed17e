/*
 * Turns a relative location into a file path by trying a process-wide list of root folders in
 * order. Locations that could point outside a root by their spelling are refused before the disk
 * is touched.
 */
#include "engine/assets/FileResolver.h"

#include <system_error>

namespace engine {
namespace {
std::vector<std::filesystem::path>& Roots() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}
uint64_t g_generation = 1;
}  // namespace

void FileResolver::SetSearchRoots(std::vector<std::filesystem::path> roots) {
    Roots() = std::move(roots);
    // Rises on each call, even for an equal list, so a caller can compare a kept number to notice
    // a replacement.
    ++g_generation;
}

uint64_t FileResolver::Generation() { return g_generation; }

const std::vector<std::filesystem::path>& FileResolver::SearchRoots() { return Roots(); }

bool FileResolver::IsSafeLocation(const std::string& location) {
    // Joining an absolute path to a root would discard the root.
    if (location.empty() || location.front() == '/') return false;
    if (location.find('\\') != std::string::npos || location.find('\0') != std::string::npos) return false;
    if (location.find(':') != std::string::npos) return false;  // drive letters and URLs
    size_t start = 0;
    // `<=` lets a trailing slash yield one last empty part, so "ui/" is refused just like "a//b".
    while (start <= location.size()) {
        const size_t slash = location.find('/', start);
        const std::string part = location.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> FileResolver::Resolve(const std::string& location) {
    if (!IsSafeLocation(location)) return std::nullopt;
    for (const auto& root : Roots()) {
        std::error_code ec;
        auto candidate = root / location;
        // The error code overload returns false instead of throwing, so an unreadable root just
        // passes the search on to the next.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace engine
