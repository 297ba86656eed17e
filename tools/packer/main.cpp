// packer: builds an asset package folder with its manifest. Run `packer --help` for the options.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "Packer.h"
#include "GameRegistry.h"
#include "engine/core/Context.h"
#include "LookupCheck.h"
#include "TemplateCheck.h"
#include "engine/assets/Template.h"

namespace {

// The default shown for --font-out is only text here. Run leaves o.fontOut as PackOptions sets it
// unless the option is given, so the two must be kept in step.
constexpr const char* kUsage =
    "usage: packer --name NAME --version V --content DIR --out DIR\n"
    "              [--font FILE [--font-face N] [--font-out PATH]]\n"
    "              [--extra SRC=DEST ...] [--component-types FILE]\n"
    "  --font-out       path of the font subset inside the package (default Fonts/GameFont.otf)\n"
    "  --extra          copies SRC to DEST inside the package\n"
    "  --component-types  file of component type names, one a line; templates naming others are refused\n";

// Returns the exit code, so a caller can print the reason and leave in one statement.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "packer: error: %s\n", message.c_str());
    return 1;
}

// Fills a local set first and installs it only at the end, so a file that cannot be read or lists
// nothing leaves the known types as they were.
bool LoadComponentTypes(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::set<std::string> types;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // Trailing blanks are already gone, so npos here means an empty line. "  Button \r" gives
        // "Button", and an indented "# note" is skipped as a comment.
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        types.insert(line.substr(first));
    }
    // A file of only blanks and comments is an error, not an empty list of allowed types.
    if (types.empty()) {
        error = file + ": lists no component types";
        return false;
    }
    packer::SetKnownComponentTypes(std::move(types));
    return true;
}

// Encodes one code point for the missing glyph warning, the reverse of AddCodePoints. It does not
// check for surrogates or values past U+10FFFF. U+20AC takes the three byte branch and gives E2 82
// AC.
std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Reads the options, sets up one of two template checks, then packs and reports. Returns the
// process exit code. Repeated options overwrite the earlier value, except --extra, which adds up.
int Run(int argc, char** argv) {
    packer::PackOptions o;
    std::string typesFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Apart from help, each option takes exactly one value, so it is fetched here before the
        // name is looked at. An unknown name at the very end is therefore reported as needing a
        // value.
        if (i + 1 >= argc) return Refuse(std::string(arg) + " needs a value\n" + kUsage);
        const std::string value = argv[++i];
        if (arg == "--name") {
            o.name = value;
        } else if (arg == "--version") {
            o.version = value;
        } else if (arg == "--content") {
            o.content = value;
        } else if (arg == "--out") {
            o.out = value;
        } else if (arg == "--font") {
            o.font = value;
        } else if (arg == "--font-face") {
            char* end = nullptr;
            const unsigned long face = std::strtoul(value.c_str(), &end, 10);
            // An empty value also leaves end at the terminator, hence its own test. "2x" stops at
            // the x and is refused. "-1" wraps to a huge unsigned number, and the upper limit
            // catches it.
            if (value.empty() || *end != '\0' || face > 1000) return Refuse("--font-face '" + value + "' is not a face number");
            o.fontFace = static_cast<unsigned>(face);
        } else if (arg == "--font-out") {
            o.fontOut = value;
        } else if (arg == "--extra") {
            const auto eq = value.find('=');
            // Only the first '=' splits, so "a=b=c" copies a to "b=c". An empty side, as in "=b"
            // or "a=", is refused.
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
                return Refuse("--extra '" + value + "' must be SRC=DEST");
            o.extras.push_back({value.substr(0, eq), value.substr(eq + 1)});
        } else if (arg == "--component-types") {
            typesFile = value;
        } else {
            return Refuse("unknown option " + std::string(arg) + "\n" + kUsage);
        }
    }
    if (o.name.empty() || o.version.empty() || o.content.empty() || o.out.empty())
        return Refuse(std::string("--name, --version, --content and --out are required\n") + kUsage);

    std::string error;
    // With a type list the game's components are not registered and no validator is set here; the
    // list from the file is installed instead.
    if (!typesFile.empty()) {
        if (!LoadComponentTypes(typesFile, error)) return Refuse(error);
    } else {
        // Templates are checked by the same parser the game loads them with, against every
        // component type the engine and the game register, and set up once as the game would.
        RegisterGameComponents();
        // The lookup check runs only on a template that parsed. Whichever step fails leaves its
        // reason in why.
        packer::SetTemplateValidator([](const nlohmann::json& tmpl, const std::string& file, std::string& why) {
            return engine::Template::FromJson(tmpl, file, why) != nullptr && packer::CheckGameLookups(tmpl, file, why);
        });
    }

    // A steady clock keeps the duration right if the system time changes. Only Pack is timed, not
    // the setup above.
    const auto began = std::chrono::steady_clock::now();
    packer::PackReport report;
    if (!packer::Pack(o, report, error)) return Refuse(error);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();

    std::printf("packer: %s %s: %zu files, %llu bytes, %.0f ms\n", o.name.c_str(), o.version.c_str(), report.files,
                static_cast<unsigned long long>(report.bytes), ms);
    if (report.hasFont) {
        std::printf("packer: font %s: %zu characters, %llu bytes (source %llu bytes)\n", o.fontOut.c_str(),
                    report.characters, static_cast<unsigned long long>(report.font.subsetBytes),
                    static_cast<unsigned long long>(report.font.sourceBytes));
        // Missing glyphs are only a warning: the package is already built and the exit code stays
        // 0.
        if (!report.font.missing.empty()) {
            std::string list;
            for (char32_t c : report.font.missing) list += Utf8(c);
            std::fprintf(stderr, "packer: warning: %s has no glyph for: %s\n", o.font.string().c_str(), list.c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Declared outside the try block so that it outlives everything Run does with the registry.
    engine::Context context;  // the registry the template checks use
    try {
        return Run(argc, argv);
    } catch (const std::exception& ex) {
        // Library faults (file system, allocation) still end in a message and exit code 1.
        return Refuse(ex.what());
    }
}
