#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Creates `file` afresh for writing and returns its descriptor (mode `mode`, close-on-exec), or
// -1 with `error` set to "<file>: cannot be created: <why>". Exclusive and never through a link
// (O_CREAT|O_EXCL|O_NOFOLLOW): whatever already sits under the name (a leftover of a killed run,
// a link planted there, an empty folder) is removed first, never written through nor renamed
// in. Every temporary or download file in the data folder is made this way.
int CreateFreshFile(const std::filesystem::path& file, std::string& error, int mode = 0600);

// Opens a file made by CreateFreshFile to append to (a download resumed): never through a link,
// a regular file with no second link only, without blocking on a FIFO. -1 with `error` set otherwise; nothing is created.
int OpenOwnFileToAppend(const std::filesystem::path& file, std::string& error);

// Writes every byte of `bytes` to `fd`, going on after a signal or a short write. False with
// errno set on the first failure.
bool WriteAll(int fd, std::string_view bytes);

// Writes text to "<file>.tmp" (made with CreateFreshFile), syncs it and renames it over file, so
// a reader sees the old or the new contents, never a half-written file. False with `error`
// naming the file; the temporary file does not stay behind.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error);

// How OpenFileForWriting treats a regular file already under the name.
enum class ExistingFile { Replace, Continue };

// Opens `file` for writing through the two calls above: with ExistingFile::Continue a regular
// file of its own (one link) is appended to (a download's part being resumed), otherwise, or
// when what is there is not that, the file is made afresh. Returns the descriptor, which the
// caller closes, or -1 with `error` set as CreateFreshFile sets it.
int OpenFileForWriting(const std::filesystem::path& file, ExistingFile existing, std::string& error);

}  // namespace engine
