#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Reads a whole regular file of at most maxBytes into text. Never throws and never blocks on a
// FIFO: false with `error` set to the reason alone ("cannot be read: ...", "is not a regular
// file", "is larger than N bytes"), for the caller to put after the file's name.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

}  // namespace engine
