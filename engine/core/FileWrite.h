#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Writes text to "<file>.tmp" and renames it over file, so a reader sees the old or the new
// contents, never a half-written file. False with `error` naming the file; the temporary file
// does not stay behind.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace engine
