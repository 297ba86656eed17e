#include "engine/core/FileResolver.h"

#include <system_error>

#include "engine/core/Context.h"

namespace engine {
namespace {
struct Roots {
    std::vector<std::filesystem::path> roots;
    uint64_t generation = 1;
};
Roots& State() { return Context::Current().Get<Roots>(); }
}  // namespace

void FileResolver::SetSearchRoots(std::vector<std::filesystem::path> roots) {
    State().roots = std::move(roots);
    ++State().generation;
}

uint64_t FileResolver::Generation() { return State().generation; }

const std::vector<std::filesystem::path>& FileResolver::SearchRoots() { return State().roots; }

bool FileResolver::IsSafeLocation(const std::string& location) {
    if (location.empty() || location.front() == '/') return false;
    if (location.find('\\') != std::string::npos || location.find('\0') != std::string::npos) return false;
    if (location.find(':') != std::string::npos) return false;  // drive letters and URLs
    size_t start = 0;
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
    for (const auto& root : State().roots) {
        std::error_code ec;
        auto candidate = root / location;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace engine
