#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// What a clip's Ogg Vorbis headers say, read without decoding: a clip's length is known in
// silent runs too, where no mixer (and so no decoder) is loaded.
struct OggVorbisInfo {
    int Channels = 0;
    std::uint32_t SampleRate = 0;
    // Samples per channel: the granule position of the stream's last page.
    std::uint64_t Samples = 0;

    // True when `bytes` start like an Ogg file ("OggS"); says nothing of whether it is readable.
    static bool Looks(std::string_view bytes);
    // Walks the pages: false with `why` set when a page runs past the end, the first packet is not
    // a Vorbis identification header, or no audio page gives the length.
    static bool Read(std::string_view bytes, OggVorbisInfo& out, std::string& why);
};

}  // namespace engine
