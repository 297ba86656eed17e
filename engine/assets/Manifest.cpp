/*
 * Turns a package's file list into JSON and back, and holds it against a folder on disk. Load
 * reads a size-limited file and passes the text to Parse, which gives up at the first fault, so a
 * caller gets a whole manifest or none. Verify and CheckFiles share Check, which also stops at the
 * first file that does not fit; they differ only in whether contents are hashed. Save writes what
 * ToJson produces, in the layout Parse reads.
 */
#include "engine/assets/Manifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <unordered_set>

#include "engine/assets/AssetText.h"
#include "engine/assets/Sha256.h"
#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Json.h"
#include "engine/core/JsonLimits.h"

namespace engine {
namespace {

// Check compares hashes as plain text, so only one spelling can be accepted: "AB" and "ab" would
// count as different.
bool IsLowerHex64(const std::string& s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string Quoted(std::string_view s) {
    std::string out = "'";
    out += s;
    out += "'";
    return out;
}

}  // namespace

// Looks at the path one part at a time. "UI/a.json" passes; "UI//a.json" has an empty part in the
// middle and "UI/" one at the end, so both fail. Whole parts are compared, so a name like "..a" is
// allowed.
bool Manifest::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        // A zero byte would end the name early once it is passed to a system call as a C string,
        // so the path checked and the path opened would differ.
        for (char c : part)
            if (c == '\\' || c == ':' || c == '\0') return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<Manifest> Manifest::Parse(std::string_view text, const std::string& name, std::string& error) {
    const auto fail = [&](const std::string& why) -> std::optional<Manifest> {
        error = name + ": " + why;
        return std::nullopt;
    };
    const nlohmann::json j = ParseBoundedJson(text);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("top level is not an object");
    const auto package = j.find("package");
    const auto version = j.find("version");
    const auto files = j.find("files");
    // The type is tested first because get_ref throws on a value that is not a string.
    if (package == j.end() || !package->is_string() || package->get_ref<const std::string&>().empty())
        return fail("\"package\" must be a non-empty string");
    if (version == j.end() || !version->is_string()) return fail("\"version\" must be a string");
    if (files == j.end() || !files->is_array()) return fail("\"files\" must be an array");

    Manifest m;
    m.package = package->get<std::string>();
    m.version = version->get<std::string>();
    // Paths are compared exactly, so "A.json" and "a.json" count as two files.
    std::set<std::string> seen;
    for (size_t i = 0; i < files->size(); ++i) {
        const nlohmann::json& f = (*files)[i];
        const std::string where = "files[" + std::to_string(i) + "]";
        if (!f.is_object()) return fail(where + " is not an object");
        const auto path = f.find("path");
        const auto size = f.find("size");
        const auto sha = f.find("sha256");
        if (path == f.end() || !path->is_string()) return fail(where + ".path must be a string");
        // The parser marks only whole numbers without a sign as unsigned: 12 passes, while -1,
        // 12.0 and a number too large for 64 bits are refused.
        if (size == f.end() || !size->is_number_unsigned()) return fail(where + ".size must be a whole number >= 0");
        if (sha == f.end() || !sha->is_string() || !IsLowerHex64(sha->get<std::string>()))
            return fail(where + ".sha256 must be 64 lowercase hex digits");
        File file{path->get<std::string>(), size->get<std::uint64_t>(), sha->get<std::string>()};
        if (!IsSafePath(file.path)) return fail(where + ".path " + Quoted(file.path) + " leaves the package folder");
        if (!seen.insert(file.path).second) return fail(where + ".path " + Quoted(file.path) + " is listed twice");
        m.files.push_back(std::move(file));
    }
    return m;
}

std::optional<Manifest> Manifest::Load(const std::filesystem::path& file, std::string& error) {
    // A manifest lists a few hundred files; far more is not one.
    constexpr std::size_t MaxBytes = 16 * 1024 * 1024;
    std::string text, why;
    if (!ReadRegularFile(file, MaxBytes, text, why)) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    return Parse(text, file.string(), error);
}

// A file "UI/UIHome.json" answers to that path, to "UI/UIHome" and to "UIHome". The first match in
// list order wins; unlike Package::FindFile, a name shared by several files is not reported as
// ambiguous.
const Manifest::File* Manifest::FindTemplate(std::string_view location) const {
    for (const File& f : files) {
        if (!detail::IsTemplateFile(f.path)) continue;
        const std::string_view path = f.path;
        // Cuts the five characters of ".json": "UI/UIHome.json" has 14, which leaves the 9 of
        // "UI/UIHome". This relies on IsTemplateFile accepting only names with an extension of
        // that length; a shorter name would make the subtraction wrap around.
        const std::string_view noExt = path.substr(0, path.size() - 5);
        const size_t slash = noExt.rfind('/');
        const std::string_view stem = slash == std::string_view::npos ? noExt : noExt.substr(slash + 1);
        if (location == path || location == noExt || location == stem) return &f;
    }
    return nullptr;
}

std::string Manifest::MissingTemplate(const std::vector<std::string>& locations) const {
    for (const std::string& l : locations)
        if (!FindTemplate(l)) return l;
    return {};
}

bool Manifest::Verify(const std::filesystem::path& dir, std::string& error) const { return Check(dir, true, error); }

bool Manifest::CheckFiles(const std::filesystem::path& dir, std::string& error) const { return Check(dir, false, error); }

bool Manifest::Check(const std::filesystem::path& dir, bool hashes, std::string& error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolved once, so that a resolved file path can be compared with it part by part further
    // down.
    const fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root)) {
        error = dir.string() + ": package folder not found";
        return false;
    }
    // Folders seen to be plain folders (no link) on the way down: each is asked about once, and
    // each file once, its kind and size in the same answer (a start checks every file).
    std::unordered_set<std::string> plainFolders;
    for (const File& f : files) {
        const auto fail = [&](const std::string& why) {
            error = dir.string() + ": " + Quoted(f.path) + " " + why;
            return false;
        };
        // Parse has tested this already, but the fields are public and a Manifest can also be
        // filled by hand.
        if (!IsSafePath(f.path)) return fail("leaves the package folder");
        // Resolve links too: a file reached through a link that points elsewhere is not part of
        // the package. The root is resolved already; only a link below it needs the full
        // resolution (each canonical() call asks the system about every folder from the top).
        const fs::path relative(f.path);
        fs::path real = root;
        bool linked = false;
        // For "UI/icons/a.png" this asks about "UI" and "UI/icons", then leaves the loop with the
        // full path in real. The next file in that folder finds both in plainFolders and asks
        // nothing.
        for (auto part = relative.begin(); part != relative.end(); ++part) {
            real /= *part;
            if (std::next(part) == relative.end()) break;  // the file itself, below
            if (plainFolders.count(real.native())) continue;
            // lstat describes a link itself, where stat would follow it and hide that there is
            // one.
            struct stat folder {};
            if (::lstat(real.c_str(), &folder) != 0) return fail("is missing");
            // A link is not remembered as a plain folder, so each further file below it meets it
            // again and gets the full resolution too.
            if (S_ISLNK(folder.st_mode)) linked = true;
            else if (S_ISDIR(folder.st_mode)) plainFolders.insert(real.native());
            else return fail("is missing");  // a file where a folder should be
        }
        struct stat file {};
        if (::lstat(real.c_str(), &file) != 0) return fail("is missing");
        if (linked || S_ISLNK(file.st_mode)) {
            real = fs::canonical(root / relative, ec);
            if (ec) return fail("is missing");
            // With root "/p", a file resolved to "/q/a" becomes "../q/a" and is refused. A link to
            // somewhere else inside the package is accepted.
            const fs::path rel = real.lexically_relative(root);
            if (rel.empty() || *rel.begin() == "..") return fail("leaves the package folder");
            // The earlier answer may describe the link, so kind and size are asked again for the
            // resolved file. From here on real names that file, and the hash is taken from it.
            if (::stat(real.c_str(), &file) != 0) return fail("cannot be read");
        }
        // Tested before any reading: hashing a pipe, for one, could wait forever.
        if (!S_ISREG(file.st_mode)) return fail("is not a regular file");
        const auto size = static_cast<std::uintmax_t>(file.st_size);
        // Comparing sizes first spares reading a file that cannot match anyway.
        if (size != f.size)
            return fail("has size " + std::to_string(size) + ", expected " + std::to_string(f.size));
        if (!hashes) continue;
        std::string hex;
        if (!Sha256File(real, hex)) return fail("cannot be read");
        if (hex != f.sha256) return fail("has SHA-256 " + hex + ", expected " + f.sha256);
    }
    return true;
}

// Sorts pointers, so the list itself keeps its order and no entry is copied. The same set of files
// gives the same text whatever order they were added in.
std::string Manifest::ToJson() const {
    std::vector<const File*> sorted;
    sorted.reserve(files.size());
    for (const File& f : files) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](const File* a, const File* b) { return a->path < b->path; });

    // ordered_json writes keys in the order they are set; the plain json type would sort them by
    // name.
    nlohmann::ordered_json j;
    j["package"] = package;
    j["version"] = version;
    j["files"] = nlohmann::ordered_json::array();
    for (const File* f : sorted) {
        nlohmann::ordered_json e;
        e["path"] = f->path;
        e["size"] = f->size;
        e["sha256"] = f->sha256;
        j["files"].push_back(std::move(e));
    }
    // Names are checked as UTF-8 by whoever builds the list; replace keeps this from throwing regardless.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool Manifest::Save(const std::filesystem::path& file, std::string& error) const {
    return WriteFileAtomically(file, ToJson(), error);
}

}  // namespace engine
