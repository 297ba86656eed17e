#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

// Writes mono Ogg Vorbis (libvorbisenc, variable bit rate at `quality`, -0.1 to 1). Samples are in
// [-1, 1]. The stream's last granule position is the exact sample count, so decoders give back
// exactly as many samples as went in and a loop keeps its length. Same input, same bytes (a fixed
// stream serial number). Written beside its final name and renamed, like the WAV writer.
bool WriteOgg(const std::filesystem::path& file, const std::vector<float>& samples, std::uint32_t sampleRate,
              float quality, std::string& error);

}  // namespace soundgen
