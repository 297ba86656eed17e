/*
 * Finds a clip's channels, sample rate and length by stepping from page to page of an Ogg file,
 * without decoding sound. The first page must carry the Vorbis identification header and fixes the
 * stream's serial; later pages of that serial supply the length.
 */
#include "engine/audio/OggVorbisInfo.h"

namespace engine {
namespace {

// Reads a little-endian number from its highest byte down: 44 AC 00 00 (hex) gives 0xAC44, 44100.
// Callers check beforehand that the bytes are there.
std::uint64_t Le(std::string_view b, size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

constexpr size_t kPageHeader = 27;  // capture pattern to segment count
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

}  // namespace

bool OggVorbisInfo::Looks(std::string_view bytes) { return bytes.substr(0, 4) == "OggS"; }

bool OggVorbisInfo::Read(std::string_view bytes, OggVorbisInfo& out, std::string& why) {
    out = {};
    std::uint32_t serial = 0;
    bool haveLength = false;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes.size() - at < kPageHeader || bytes.substr(at, 4) != "OggS" || bytes[at + 4] != 0) {
            why = "no Ogg page at byte " + std::to_string(at);
            return false;
        }
        const size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        if (bytes.size() - at - kPageHeader < segments) {
            why = "the page at byte " + std::to_string(at) + " runs past the end";
            return false;
        }
        size_t body = 0;
        // The body's size is the sum of the segment table's bytes: 255, 255 and 10 make 520.
        for (size_t s = 0; s < segments; ++s) body += static_cast<unsigned char>(bytes[at + kPageHeader + s]);
        const size_t bodyAt = at + kPageHeader + segments;
        // Subtracting keeps the test free of overflow; the check above ensures bodyAt is not past
        // the end.
        if (bytes.size() - bodyAt < body) {
            why = "the page at byte " + std::to_string(at) + " runs past the end";
            return false;
        }
        const std::uint32_t pageSerial = static_cast<std::uint32_t>(Le(bytes, at + 14, 4));
        if (at == 0) {
            // The identification header: packet type 1, "vorbis", version 0, channels, rate.
            const std::string_view id = bytes.substr(bodyAt, body);
            if (id.size() < 30 || id.substr(0, 7) != std::string_view("\x01vorbis", 7) || Le(id, 7, 4) != 0) {
                why = "not an Ogg Vorbis stream";
                return false;
            }
            out.Channels = static_cast<unsigned char>(id[11]);
            out.SampleRate = static_cast<std::uint32_t>(Le(id, 12, 4));
            if (out.Channels == 0 || out.SampleRate == 0) {
                why = "no channels or no sample rate in the Vorbis header";
                return false;
            }
            serial = pageSerial;
        } else if (pageSerial == serial) {
            // -1: no packet ends on this page.
            const std::uint64_t granule = Le(bytes, at + 6, 8);
            if (granule != kNoGranule) {
                // Granule positions count from the stream's start, so the latest replaces the one
                // before instead of adding to it.
                out.Samples = granule;
                haveLength = true;
            }
        }
        // Moves on by at least the 27 header bytes, so the loop ends even when pages are empty.
        at = bodyAt + body;
    }
    // The header pages say 0: a stream of headers alone has no sound to play.
    if (!haveLength || out.Samples == 0) {
        why = "no audio pages";
        return false;
    }
    return true;
}

}  // namespace engine
