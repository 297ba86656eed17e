/*
 * Writes small silent WAV files, so a test picks a clip's length through its sample count alone.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// A 16-bit mono WAV of `samples` silent samples at 22050 Hz.
inline void WriteWav(const std::filesystem::path& file, uint32_t samples) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = samples * 2;
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 are 36, plus the
    // data.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(22050), u32(22050 * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    const std::vector<char> zeros(bytes, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}
