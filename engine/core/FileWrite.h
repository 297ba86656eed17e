#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Writes text to "<file>.tmp" and renames it over file, so a reader sees the old or the new
// contents, never a half-written file. False with `error` naming the file; the temporary file
// does not stay behind.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error);

// How OpenFileForWriting treats a regular file already under the name.
enum class ExistingFile { Replace, Continue };

// Opens `file` for writing as a file no other name reaches: it is created with
// O_CREAT|O_EXCL|O_NOFOLLOW, and whatever sits under the name first (a stale temporary file, a
// planted link, a FIFO, a folder entry of another kind) is removed, never written through. With
// ExistingFile::Continue a regular file with no other link is kept and opened for appending (a
// download's part being resumed). Returns the descriptor, which the caller closes, or -1 with
// `error` set to the reason alone ("cannot be created: ...").
int OpenFileForWriting(const std::filesystem::path& file, ExistingFile existing, std::string& error);

}  // namespace engine
