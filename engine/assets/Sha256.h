#pragma once
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// SHA-256 of a byte range as 64 lowercase hex digits.
std::string Sha256Hex(std::span<const unsigned char> bytes);

// SHA-256 of a file's contents, read in chunks. False (and hexOut left empty) when the file cannot be read.
bool Sha256File(const std::filesystem::path& path, std::string& hexOut);

}  // namespace engine
