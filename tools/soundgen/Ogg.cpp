/*
 * Encodes a clip wholly in memory before touching the disk. WriteOgg starts the encoder, turns the
 * three header packets into pages, then feeds samples in chunks and drains the finished packets
 * after each, appending pages to one string. That string goes to a temporary file, which is then
 * renamed. Encoder owns the library state, so an early return needs no cleanup of its own.
 */
#include "Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace soundgen {
namespace {

// libvorbis's state, freed in the reverse order it was made whatever happens.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once the matching init has succeeded, so the destructor clears only what was set up;
    // info and comment need no flag because the constructor initialises them.
    bool dspReady = false, blockReady = false, streamReady = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        if (blockReady) vorbis_block_clear(&block);
        if (dspReady) vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

// A page points into the stream's own buffers, which later calls on the stream may reuse, so its
// bytes are copied at once.
void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

bool WriteOgg(const std::filesystem::path& file, const std::vector<float>& samples, std::uint32_t sampleRate,
              float quality, std::string& error) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, static_cast<long>(sampleRate), quality) != 0) {
        error = file.string() + ": the Vorbis encoder refused " + std::to_string(sampleRate) + " Hz at quality " +
                std::to_string(quality);
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "soundgen");
    // Each step needs the one before; && skips the rest after a failure, so streamReady alone
    // vouches for all three.
    e.dspReady = vorbis_analysis_init(&e.dsp, &e.info) == 0;
    e.blockReady = e.dspReady && vorbis_block_init(&e.dsp, &e.block) == 0;
    e.streamReady = e.blockReady && ogg_stream_init(&e.stream, 0x42504d31) == 0;  // fixed serial: same bytes every run
    if (!e.streamReady) {
        error = file.string() + ": the Vorbis encoder did not start";
        return false;
    }

    std::string bytes;
    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &books);
    ogg_stream_packetin(&e.stream, &id);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &books);
    ogg_page page;
    // The headers get pages of their own: audio starts on a fresh page, as players expect.
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(bytes, page);

    constexpr size_t kChunk = 4096;
    size_t fed = 0;
    // With 10000 samples the passes take 4096, 4096, 1808 and then 0; the empty pass marks the
    // end, so an empty clip goes straight to it.
    for (bool last = false; !last;) {
        const size_t n = std::min(kChunk, samples.size() - fed);
        last = n == 0;
        if (!last) {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[fed + i], -1.0f, 1.0f);
            vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
            fed += n;
        } else {
            vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
        }
        // One chunk may complete several blocks or none; the encoder keeps the remainder until
        // more samples or the end mark arrive.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page) != 0) Append(bytes, page);
            }
        }
    }
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(bytes, page);

    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner scope closes the file before the rename, which Windows can refuse for an open
        // file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes so a failed write shows in the state tested next.
        out.flush();
        if (!out) {
            error = tmp.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        error = file.string() + ": cannot be written (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace soundgen
