#include "Packer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "TemplateCheck.h"
#include "Utf8.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/Template.h"
#include "engine/core/FileRead.h"
#include "engine/core/Json.h"

namespace packer {
namespace fs = std::filesystem;
namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr const char* kExtraCharsName = "extra_chars.txt";

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
    // Content files are read whole; the bound only keeps a wrong file from eating the memory.
    constexpr std::size_t MaxBytes = 256 * 1024 * 1024;
    std::string why;
    if (!engine::ReadRegularFile(file, MaxBytes, text, why)) return Fail(error, file.string() + ": " + why);
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::set<char32_t> ignored;
    return AddCodePoints(text, ignored);
}

// Top-level names the packer writes itself; content may not bring its own.
bool IsReservedPath(const std::string& rel) {
    return rel == kManifestName || rel == std::string(kManifestName) + ".tmp" || rel == kBuildingMarker;
}

// Templates are the JSON files under UI/ and Scenes/; they are found at run time by file name alone.
bool IsTemplatePath(const std::string& rel) {
    return (rel.starts_with("UI/") || rel.starts_with("Scenes/")) && rel.ends_with(".json");
}

void CollectStrings(const nlohmann::json& j, std::string& all) {
    if (j.is_string()) {
        all += j.get_ref<const std::string&>();
    } else if (j.is_structured()) {
        for (const auto& v : j) CollectStrings(v, all);
    }
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != "..";
}

struct Entry {
    std::string rel;
    fs::path source;  // empty for the font, which is made rather than copied
};

bool CheckOptions(const PackOptions& o, std::string& error) {
    if (o.name.empty() || o.name.find('/') != std::string::npos || !engine::Manifest::IsSafePath(o.name))
        return Fail(error, "--name '" + o.name + "' must be a plain name");
    if (o.version.empty()) return Fail(error, "--version must not be empty");
    std::error_code ec;
    if (!fs::is_directory(o.content, ec)) return Fail(error, o.content.string() + ": content folder not found");
    if (o.out.empty()) return Fail(error, "--out is required");
    if (!o.font.empty()) {
        if (!fs::is_regular_file(o.font, ec)) return Fail(error, o.font.string() + ": font file not found");
        if (!engine::Manifest::IsSafePath(o.fontOut))
            return Fail(error, "--font-out '" + o.fontOut + "' must be a relative path inside the package");
    }
    for (const auto& x : o.extras) {
        if (!fs::is_regular_file(x.source, ec)) return Fail(error, x.source.string() + ": extra file not found");
        if (!engine::Manifest::IsSafePath(x.dest))
            return Fail(error, "--extra destination '" + x.dest + "' must be a relative path inside the package");
    }
    // The output is wiped and refilled: it must not overlap the content it is made from.
    const fs::path content = fs::weakly_canonical(o.content, ec);
    const fs::path out = fs::weakly_canonical(o.out, ec);
    if (ec) return Fail(error, o.out.string() + ": cannot resolve output folder");
    if (content == out || IsInside(out, content) || IsInside(content, out))
        return Fail(error, o.out.string() + ": output folder overlaps the content folder " + o.content.string());
    return true;
}

bool ListContent(const fs::path& content, std::vector<Entry>& entries, std::string& error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(content, ec), end;
    if (ec) return Fail(error, content.string() + ": cannot be listed (" + ec.message() + ")");
    for (; it != end; it.increment(ec)) {
        if (ec) return Fail(error, content.string() + ": cannot be listed (" + ec.message() + ")");
        const fs::path& p = it->path();
        // Hidden entries (.gitkeep, editor files) are not content.
        if (p.filename().string().starts_with('.')) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) continue;
        if (!it->is_regular_file(ec)) return Fail(error, p.string() + ": not a regular file");
        const std::string rel = p.lexically_relative(content).generic_string();
        if (!IsValidUtf8(rel)) return Fail(error, p.string() + ": file name is not UTF-8");
        if (!engine::Manifest::IsSafePath(rel))
            return Fail(error, p.string() + ": file name cannot be used in a package (no '\\' or ':')");
        if (IsReservedPath(rel)) return Fail(error, p.string() + ": this name is written by the packer itself");
        entries.push_back({rel, p});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.rel < b.rel; });
    return true;
}

// Every sprite a template names must be a file of the package; a misspelt one would only show at
// run time, as an image drawn without its picture. `place` is the node's place in the template.
bool CheckSprites(const nlohmann::json& node, const std::string& place, const std::set<std::string>& files, const std::string& file,
                  std::string& error) {
    if (!node.is_object()) return true;  // the template check reports the shape
    if (const auto c = node.find("components"); c != node.end() && c->is_array()) {
        for (size_t i = 0; i < c->size(); ++i) {
            const auto& component = (*c)[i];
            if (!component.is_object() || !component.contains("sprite") || !component["sprite"].is_string()) continue;
            const std::string sprite = component["sprite"].get<std::string>();
            if (!sprite.empty() && !files.count(sprite))
                return Fail(error, file + ": " + place + "/components[" + std::to_string(i) + "]: sprite \"" + sprite +
                                       "\" is not a file of this package");
        }
    }
    if (const auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (size_t i = 0; i < ch->size(); ++i)
            if (!CheckSprites((*ch)[i], place + "/children[" + std::to_string(i) + "]", files, file, error)) return false;
    return true;
}

// Parses every JSON file (checking the templates) and gathers the characters their texts use.
bool CheckJsonAndCollect(const std::vector<Entry>& entries, std::set<char32_t>& chars, std::string& error) {
    std::map<std::string, std::string> templateNames;  // asset location -> file
    std::set<std::string> files;
    for (const Entry& e : entries) files.insert(e.rel);
    for (const Entry& e : entries) {
        if (e.source.empty() || !e.rel.ends_with(".json")) continue;
        const std::string file = e.source.string();
        std::string text;
        if (!ReadFile(e.source, text, error)) return false;
        // The game's readers stop at the same depth; the walks below recurse.
        if (!engine::Template::CheckNesting(text, file, error)) return false;
        // The game reads every template number as a float; refuse here what it would refuse.
        if (IsTemplatePath(e.rel) && !engine::Template::CheckNumbers(text, file, error)) return false;
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& ex) {  // a syntax error, or a number beyond double
            // Worded as the game words it: "<file>: line L, column C: invalid JSON: <what>",
            // columns counted in characters.
            std::string message;
            engine::Template::Parse(text, file, message);
            if (message.empty()) message = file + ": invalid JSON: " + ex.what();
            return Fail(error, message);
        }
        if (IsTemplatePath(e.rel)) {
            if (!ValidateTemplate(j, file, error)) return false;
            if (j.is_object() && j.contains("root") && !CheckSprites(j["root"], "root", files, file, error)) return false;
            const std::string location = fs::path(e.rel).stem().string();
            const auto [at, fresh] = templateNames.emplace(location, file);
            if (!fresh)
                return Fail(error, file + ": template name \"" + location + "\" is already used by " + at->second);
        }
        std::string strings;
        CollectStrings(j, strings);
        if (!AddCodePoints(strings, chars)) return Fail(error, file + ": text is not valid UTF-8");
    }
    return true;
}

bool AddExtraChars(const fs::path& content, std::set<char32_t>& chars, std::string& error) {
    const fs::path file = content / kExtraCharsName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::string text;
    if (!ReadFile(file, text, error)) return false;
    std::set<char32_t> found;
    if (!AddCodePoints(text, found)) return Fail(error, file.string() + ": not valid UTF-8");
    for (char32_t c : found)
        if (c >= 0x20 && c != 0x7F) chars.insert(c);  // line breaks and controls are not glyphs
    return true;
}

// Empties the output folder, but only one the packer made: never someone's folder given by mistake.
bool PrepareOutput(const fs::path& out, std::string& error) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) return Fail(error, out.string() + ": exists and is not a folder");
        const bool ours = fs::exists(out / kManifestName, ec) || fs::exists(out / kBuildingMarker, ec);
        const bool empty = fs::is_empty(out, ec);
        if (!ours && !empty)
            return Fail(error, out.string() + ": not empty and not a package; refusing to overwrite it");
        // The manifest goes first, so from here on the folder does not read as a complete package.
        fs::remove(out / kManifestName, ec);
        if (ec) return Fail(error, (out / kManifestName).string() + ": cannot be removed (" + ec.message() + ")");
        {
            std::ofstream marker(out / kBuildingMarker, std::ios::trunc);
            if (!marker) return Fail(error, (out / kBuildingMarker).string() + ": cannot be written");
        }
        std::vector<fs::path> old;
        for (const auto& entry : fs::directory_iterator(out, ec))
            if (entry.path().filename() != kBuildingMarker) old.push_back(entry.path());
        if (ec) return Fail(error, out.string() + ": cannot be listed (" + ec.message() + ")");
        for (const fs::path& p : old) {
            fs::remove_all(p, ec);
            if (ec) return Fail(error, p.string() + ": cannot be removed (" + ec.message() + ")");
        }
        return true;
    }
    fs::create_directories(out, ec);
    if (ec) return Fail(error, out.string() + ": cannot be created (" + ec.message() + ")");
    std::ofstream marker(out / kBuildingMarker, std::ios::trunc);
    if (!marker) return Fail(error, (out / kBuildingMarker).string() + ": cannot be written");
    return true;
}

bool CopyInto(const fs::path& source, const fs::path& dest, std::string& error) {
    std::error_code ec;
    fs::create_directories(dest.parent_path(), ec);
    if (ec) return Fail(error, dest.parent_path().string() + ": cannot be created (" + ec.message() + ")");
    fs::copy_file(source, dest, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(error, source.string() + ": cannot be copied to " + dest.string() + " (" + ec.message() + ")");
    return true;
}

}  // namespace

bool Pack(const PackOptions& o, PackReport& report, std::string& error) {
    report = {};
    if (!CheckOptions(o, error)) return false;

    std::vector<Entry> entries;
    if (!ListContent(o.content, entries, error)) return false;
    for (const auto& x : o.extras) entries.push_back({x.dest, x.source});
    if (!o.font.empty()) entries.push_back({o.fontOut, {}});
    std::map<std::string, std::string> owners;
    for (const Entry& e : entries) {
        const std::string who = e.source.empty() ? "the font subset" : e.source.string();
        const auto [at, fresh] = owners.emplace(e.rel, who);
        if (!fresh) return Fail(error, "package path '" + e.rel + "' comes from both " + at->second + " and " + who);
        if (IsReservedPath(e.rel)) return Fail(error, "package path '" + e.rel + "' is written by the packer itself");
    }

    std::set<char32_t> chars;
    if (!CheckJsonAndCollect(entries, chars, error)) return false;
    if (!AddExtraChars(o.content, chars, error)) return false;
    for (char32_t c = 0x20; c <= 0x7E; ++c) chars.insert(c);
    // The level title is built from these at run time, so no JSON text needs to hold them.
    for (char32_t c : std::u32string_view(U"0123456789第关")) chars.insert(c);

    if (!PrepareOutput(o.out, error)) return false;

    for (const Entry& e : entries) {
        const fs::path dest = o.out / fs::path(e.rel);
        if (!e.source.empty()) {
            if (!CopyInto(e.source, dest, error)) return false;
            continue;
        }
        std::error_code ec;
        fs::create_directories(dest.parent_path(), ec);
        if (ec) return Fail(error, dest.parent_path().string() + ": cannot be created (" + ec.message() + ")");
        if (!SubsetFont(o.font, o.fontFace, chars, dest, report.font, error)) return false;
        report.hasFont = true;
        report.characters = chars.size();
    }

    // Hash what landed on disk, not the sources: the manifest describes the package as built.
    engine::Manifest manifest{o.name, o.version, {}};
    for (const Entry& e : entries) {
        const fs::path file = o.out / fs::path(e.rel);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        std::string hex;
        if (ec || !engine::Sha256File(file, hex)) return Fail(error, file.string() + ": cannot be read back");
        manifest.files.push_back({e.rel, size, hex});
        report.bytes += size;
    }
    report.files = manifest.files.size();
    if (!manifest.Save(o.out / kManifestName, error)) return false;
    std::error_code ec;
    fs::remove(o.out / kBuildingMarker, ec);
    return true;
}

}  // namespace packer
