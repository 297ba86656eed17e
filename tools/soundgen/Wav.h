#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

// Writes 16-bit PCM mono WAV. Samples are in [-1, 1]; anything outside is clamped.
// The file is written beside its final name and renamed, so a failed run leaves no half clip.
bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, std::uint32_t sampleRate,
              std::string& error);

}  // namespace soundgen
