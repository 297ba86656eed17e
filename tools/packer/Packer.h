#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FontSubset.h"

namespace packer {

struct PackOptions {
    struct Extra {
        std::filesystem::path source;
        std::string dest;  // path inside the package
    };

    std::string name;
    std::string version;
    std::filesystem::path content;
    std::filesystem::path out;
    std::filesystem::path font;  // empty: no font in the package
    unsigned fontFace = 0;
    std::string fontOut = "Fonts/GameFont.otf";
    std::vector<Extra> extras;
};

struct PackReport {
    size_t files = 0;  // listed in the manifest
    std::uint64_t bytes = 0;
    size_t characters = 0;  // kept in the font subset
    bool hasFont = false;
    FontSubsetResult font;
};

// Builds a package folder: content files, extras, the font subset, then manifest.json last.
// Every input is checked before the output folder is touched, so a refused build leaves the
// previous package as it was. error names the file at fault.
bool Pack(const PackOptions& options, PackReport& report, std::string& error);

// Name of the file that marks an output folder as being built by the packer.
inline constexpr const char* kBuildingMarker = ".packing";

}  // namespace packer
