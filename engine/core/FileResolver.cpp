#include "engine/core/FileResolver.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/core/Context.h"
#include "engine/core/FileRead.h"
#include "engine/core/StartupSettings.h"

namespace engine {
namespace {
struct Roots {
    // Until a package is ready only the built-in resources resolve (the start-up scene's sounds,
    // the update window's sprites).
    Roots() {
        const std::filesystem::path& builtin = Context::Current().Startup().builtinRoot;
        if (!builtin.empty()) roots.push_back(builtin);
    }
    std::vector<std::filesystem::path> roots;
    uint64_t generation = 1;
    // By folder, absolute and normal; guarded, as a clip may be read off the main thread.
    std::mutex checksMutex;
    std::map<std::filesystem::path, FileResolver::ReadCheck> checks;
};
Roots& State() { return Context::Current().Get<Roots>(); }

// One spelling per folder, so that a file is matched to its folder without asking the system.
std::filesystem::path Normal(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path out = std::filesystem::absolute(p, ec);
    if (ec) out = p;
    out = out.lexically_normal();
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

// The file's path below folder ('/'-separated), or empty when it is not below it.
std::string Below(const std::filesystem::path& folder, const std::filesystem::path& file) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d) return {};
    std::filesystem::path rel;
    for (; f != file.end(); ++f) rel /= *f;
    return rel.generic_string();
}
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

void FileResolver::SetReadCheck(const std::filesystem::path& folder, ReadCheck check) {
    Roots& s = State();
    std::lock_guard lock(s.checksMutex);
    if (check) s.checks[Normal(folder)] = std::move(check);
    else s.checks.erase(Normal(folder));
}

void FileResolver::ClearReadChecks() {
    Roots& s = State();
    std::lock_guard lock(s.checksMutex);
    s.checks.clear();
}

namespace {
// The check of the innermost checked folder holding the file (a package kept inside another
// folder is its own), with the file's path below it; none outside any engine or any check.
FileResolver::ReadCheck FindReadCheck(const std::filesystem::path& file, std::string* rel) {
    FileResolver::ReadCheck check;
    // Tools that read a template outside any engine have no checks to apply.
    if (!Context::HasCurrent()) return check;
    Roots& s = State();
    std::lock_guard lock(s.checksMutex);
    if (s.checks.empty()) return check;
    const std::filesystem::path normal = Normal(file);
    size_t depth = 0;
    for (const auto& [folder, c] : s.checks) {
        std::string below = Below(folder, normal);
        const size_t d = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (!below.empty() && d >= depth) {
            depth = d;
            if (rel) *rel = std::move(below);
            check = c;
        }
    }
    return check;
}
}  // namespace

bool FileResolver::HasReadCheck(const std::filesystem::path& file) { return static_cast<bool>(FindReadCheck(file, nullptr)); }

bool FileResolver::ReadFile(const std::filesystem::path& file, std::string& bytes, std::string& error, std::size_t maxBytes) {
    bytes.clear();
    std::string rel;
    const ReadCheck check = FindReadCheck(file, &rel);
    std::string read;
    if (!ReadRegularFile(file, maxBytes, read, error)) return false;
    if (check && !check(rel, read, error)) return false;
    bytes = std::move(read);
    return true;
}

}  // namespace engine
