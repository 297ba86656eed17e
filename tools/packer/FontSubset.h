#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace packer {

struct FontSubsetResult {
    std::uint64_t sourceBytes = 0;  // the whole font file (all faces of a collection)
    std::uint64_t subsetBytes = 0;
    std::vector<char32_t> missing;  // asked for but not in the font; they would show as boxes
};

// Writes face `faceIndex` of a font file (a collection or a single font) cut down to the given
// characters. HarfBuzz's subsetter keeps the glyphs those characters need, and their layout rules.
bool SubsetFont(const std::filesystem::path& fontFile, unsigned faceIndex, const std::set<char32_t>& characters,
                const std::filesystem::path& outFile, FontSubsetResult& result, std::string& error);

}  // namespace packer
