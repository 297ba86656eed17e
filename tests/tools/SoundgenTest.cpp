/*
 * Runs the sound generator into a temporary folder and checks the clips it writes. WAV files go
 * through a small chunk reader and Ogg files through libvorbisfile; both fill the same struct, so
 * one set of checks on format, size, length, loudness and peak serves either. One-shot clips must
 * then begin and end near silence, while the looping tune is measured across its seam. A second
 * test compares two runs byte for byte, and each clip with the copy in the source tree.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolTestUtil.h"
#include "engine/audio/OggVorbisInfo.h"

namespace {

using tooltest::ReadText;
using tooltest::RunTool;
using tooltest::SoundgenExe;
using tooltest::TempDir;
namespace fs = std::filesystem;

// Little-endian, whatever the host: bytes 22 56 00 00 (hex) give 0x5622, which is 22050. Going
// through unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher
// ones. The caller makes sure that four bytes are there.
std::uint32_t U32(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// What either decoder found. blockAlign and byteRate stay 0 for Ogg, which has no such fields.
struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads the RIFF chunks the way a player would, checking every size field against the file.
bool ParseWav(const std::string& b, Wav& w, std::string& why) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return why = "no RIFF/WAVE", false;
    // The RIFF size leaves out its own eight-byte header: a 44-byte file must say 36.
    if (U32(b, 4) != b.size() - 8) return why = "RIFF size does not match the file", false;
    bool haveFmt = false, haveData = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = U32(b, at + 4);
        // Checked before the payload is touched, so the reads below stay inside the file.
        if (at + 8 + size > b.size()) return why = id + " chunk runs past the end", false;
        if (id == "fmt ") {
            // The fields read below end with bits, at payload bytes 14 and 15.
            if (size < 16) return why = "short fmt chunk", false;
            w.format = U16(b, at + 8);
            w.channels = U16(b, at + 10);
            w.rate = U32(b, at + 12);
            w.byteRate = U32(b, at + 16);
            w.blockAlign = U16(b, at + 20);
            w.bits = U16(b, at + 22);
            haveFmt = true;
        } else if (id == "data") {
            // Samples are two bytes each; with an odd size the last one would reach past the
            // chunk.
            if (size % 2 != 0) return why = "odd data size", false;
            for (size_t i = 0; i < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(U16(b, at + 8 + i)));
            haveData = true;
        }
        // Chunks start at even offsets and the padding byte is not counted in the size: a chunk of
        // 5 bytes moves on by 8 + 5 + 1 = 14. Chunks of other kinds are skipped the same way.
        at += 8 + size + (size & 1);
    }
    if (!haveFmt || !haveData) return why = "missing fmt or data chunk", false;
    return true;
}

// Decodes a whole Ogg Vorbis file with libvorbisfile, as a player would.
bool DecodeOgg(const std::string& bytes, Wav& w, std::string& why) {
    struct Memory {
        const std::string* bytes;
        size_t at = 0;
    } memory{&bytes};
    // With no seek function set, libvorbisfile treats the source as a stream and reads it once
    // from front to back.
    ov_callbacks io{};
    io.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* m = static_cast<Memory*>(source);
        // At the end of the data n is 0, which the library takes as end of file.
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    };
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, io) != 0) return why = "not an Ogg Vorbis stream", false;
    const vorbis_info* info = ov_info(&vf, -1);
    // Vorbis stores no bit depth; 16 is what ov_read is asked for below.
    w.format = 1, w.channels = static_cast<std::uint16_t>(info->channels), w.bits = 16;
    w.rate = static_cast<std::uint32_t>(info->rate);
    char buffer[4096];
    int section = 0;
    // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples, the layout U16 reads.
    // One call may give less than a full buffer; 0 is the end and a negative value an error.
    for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0;) {
        if (got < 0) {
            ov_clear(&vf);
            return why = "damaged audio packet", false;
        }
        for (long i = 0; i + 1 < got; i += 2) w.samples.push_back(static_cast<std::int16_t>(U16(std::string(buffer + i, 2), 0)));
    }
    ov_clear(&vf);
    return true;
}

// Root mean square as a fraction of full scale: a steady 3277 gives about 0.1. The default count
// is cut down to what is left after from, which must not be past the end, or the subtraction would
// wrap.
double Rms(const std::vector<std::int16_t>& s, size_t from = 0, size_t count = SIZE_MAX) {
    count = std::min(count, s.size() - from);
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count)) / 32768.0;
}

TEST(Soundgen, WritesTheClipsLongOnesAsOggAndTheMusicLoopsWithoutASeam) {
    TempDir tmp;
    const auto r = RunTool(SoundgenExe(), {(tmp.Path() / "Sounds").string()}, tmp.Path());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    struct Case {
        const char* file;
        bool ogg;
        double minSeconds, maxSeconds;
        size_t maxBytes;
        bool loops;
    };
    const std::vector<Case> cases = {
        {"bgm.ogg", true, 30.0, 60.0, 160 * 1024, true},
        {"click.wav", false, 0.04, 0.08, 4 * 1024, false},
        {"win.ogg", true, 0.8, 1.4, 16 * 1024, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = ReadText(tmp.Path() / "Sounds" / c.file);
        Wav w;
        std::string why;
        // A failed decode ends the test here, as the checks below need the samples.
        ASSERT_TRUE(c.ogg ? DecodeOgg(bytes, w, why) : ParseWav(bytes, w, why)) << c.file << ": " << why;
        EXPECT_EQ(w.format, 1) << c.file;
        EXPECT_EQ(w.channels, 1) << c.file;
        EXPECT_EQ(w.bits, 16) << c.file;
        EXPECT_EQ(w.rate, 22050u) << c.file;
        if (!c.ogg) {
            // One channel of 16 bits makes 2 bytes a frame, and 22050 frames a second make 44100
            // bytes.
            EXPECT_EQ(w.blockAlign, 2) << c.file;
            EXPECT_EQ(w.byteRate, 44100u) << c.file;
        }
        EXPECT_LE(bytes.size(), c.maxBytes) << c.file;
        // Samples over rate is the length only because the clips have one channel. For click.wav
        // the bounds of 0.04 and 0.08 s mean 882 to 1764 samples.
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GE(seconds, c.minSeconds) << c.file;
        EXPECT_LE(seconds, c.maxSeconds) << c.file;
        EXPECT_GT(Rms(w.samples), 0.02) << c.file << " is (nearly) silent";
        if (c.ogg) {
            // The length the game reads from the headers is the length a decoder gives.
            engine::OggVorbisInfo info;
            ASSERT_TRUE(engine::OggVorbisInfo::Read(bytes, info, why)) << c.file << ": " << why;
            EXPECT_EQ(info.Samples, w.samples.size()) << c.file;
            EXPECT_EQ(info.SampleRate, w.rate) << c.file;
        }

        int peak = 0;
        for (auto v : w.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // A sample at either end of the 16-bit range counts as clipping; widening to int first
        // lets -32768 become 32768.
        EXPECT_LT(peak, 32767) << c.file << " clips";
        const size_t n = w.samples.size();
        if (!c.loops) {
            // A one-shot starts and ends silent: no click when it starts or stops.
            EXPECT_LT(std::abs(w.samples.front()), 32768 / 200) << c.file;
            // In whole numbers the limit is 163, about half a percent of full scale.
            EXPECT_LT(std::abs(w.samples.back()), 32768 / 200) << c.file;
            continue;
        }
        // The loop point is any other moment of the tune: the step from the last sample to the
        // first is no bigger than the tune's ordinary steps, and the music around it is as loud
        // as the music anywhere (no dip into silence).
        std::vector<int> steps;
        for (size_t i = 1; i < n; ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile, so that a few sharp attacks do not loosen the limit: of 1000 sorted
        // steps it takes the one at index 990.
        const int usualStep = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), usualStep) << c.file << ": a click at the loop point";
        // A quarter of a second, 5512 samples at 22050 Hz. The seam is the last 5512 followed by
        // the first 5512, in the order a repeating player sounds them.
        const size_t window = w.rate / 4;
        std::vector<std::int16_t> seam(w.samples.end() - static_cast<std::ptrdiff_t>(window), w.samples.end());
        seam.insert(seam.end(), w.samples.begin(), w.samples.begin() + static_cast<std::ptrdiff_t>(window));
        std::vector<double> loudness;
        // Windows as long as the seam, so that their loudness compares with it; a shorter rest at
        // the end is left out.
        for (size_t at = 0; at + 2 * window <= n; at += 2 * window) loudness.push_back(Rms(w.samples, at, 2 * window));
        std::sort(loudness.begin(), loudness.end());
        // Measured against the median window, which a few loud or quiet passages hardly move.
        EXPECT_GT(Rms(seam), 0.6 * loudness[loudness.size() / 2]) << c.file << ": the music dips at the loop point";
        // Nowhere does the tune fall silent for a moment.
        EXPECT_GT(loudness.front(), 0.3 * loudness[loudness.size() / 2]) << c.file;
    }
}

TEST(Soundgen, OutputIsDeterministic) {
    TempDir tmp;
    ASSERT_EQ(RunTool(SoundgenExe(), {(tmp.Path() / "a").string()}, tmp.Path()).exitCode, 0);
    ASSERT_EQ(RunTool(SoundgenExe(), {(tmp.Path() / "b").string()}, tmp.Path()).exitCode, 0);
    for (const char* f : {"bgm.ogg", "click.wav", "win.ogg"}) {
        const std::string a = ReadText(tmp.Path() / "a" / f);
        // Two empty texts would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, ReadText(tmp.Path() / "b" / f)) << f;
        // The clips the start-up scene ships are exactly what the tool makes.
        EXPECT_EQ(a, ReadText(std::filesystem::path(BP_SOURCE_DIR) / "content" / "Builtin" / "Sounds" / f))
            << f << ": rerun soundgen into content/Builtin/Sounds";
    }
}

}  // namespace
