#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Reads a whole regular file of at most maxBytes into text. Never throws and never blocks on a
// FIFO: false with `error` set to the reason alone ("cannot be read: ...", "is not a regular
// file", "is larger than N bytes"), for the caller to put after the file's name.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

// The same opening for a reader that streams the bytes itself (a large cache entry read straight
// into a texture): the descriptor of a regular file of at most maxBytes, opened without blocking,
// with its size; -1 with `error` set like ReadRegularFile's otherwise.
int OpenRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::size_t& size, std::string& error);

// Reads exactly `size` bytes from fd, going on after a signal or a short read. False at an error
// or at the end of the file before that.
bool ReadExactly(int fd, void* into, std::size_t size);

}  // namespace engine
