/*
 * Runs the sound generator and checks the three WAV files it writes. ParseWav walks the chunks of
 * a file held in memory through the byte readers U16 and U32 and fills a Wav, whose header fields
 * and samples the first test then compares with the expected format, length, loudness and edges.
 * The second test runs the tool twice and compares the files byte for byte, with each other and
 * with the copies kept in the source tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolTestUtil.h"

namespace {

using tooltest::ReadText;
using tooltest::RunTool;
using tooltest::SoundgenExe;
using tooltest::TempDir;
namespace fs = std::filesystem;

// Reads four bytes with the lowest first, as RIFF stores them: 22 56 00 00 in hex gives 0x5622,
// which is 22050. The casts to unsigned char keep bytes above 127 from being sign-extended into
// the higher bits. The caller must make sure that at + 3 lies inside the string.
std::uint32_t U32(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads the RIFF chunks the way a player would, checking every size field against the file.
bool ParseWav(const std::string& b, Wav& w, std::string& why) {
    // The comma expression stores the reason and then returns false, so each failed check fits on
    // one line. The size test comes first because the fields read next need these 12 bytes.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return why = "no RIFF/WAVE", false;
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    if (U32(b, 4) != b.size() - 8) return why = "RIFF size does not match the file", false;
    bool haveFmt = false, haveData = false;
    // Goes on while a whole 8-byte chunk header fits. Unknown chunks are skipped by their size, so
    // fmt and data may have others around them.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = U32(b, at + 4);
        // Must come before the chunk body is read, since U16 and U32 do not check bounds
        // themselves.
        if (at + 8 + size > b.size()) return why = id + " chunk runs past the end", false;
        if (id == "fmt ") {
            if (size < 16) return why = "short fmt chunk", false;
            w.format = U16(b, at + 8);
            w.channels = U16(b, at + 10);
            w.rate = U32(b, at + 12);
            w.byteRate = U32(b, at + 16);
            w.blockAlign = U16(b, at + 20);
            w.bits = U16(b, at + 22);
            haveFmt = true;
        } else if (id == "data") {
            if (size % 2 != 0) return why = "odd data size", false;
            // Reinterprets the 16 bits as signed, so the bytes FF FF become -1 and not 65535.
            for (size_t i = 0; i < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(U16(b, at + 8 + i)));
            haveData = true;
        }
        // Chunks start at even offsets, and the padding byte is not counted in the size: a chunk
        // of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFmt || !haveData) return why = "missing fmt or data chunk", false;
    return true;
}

// Root mean square as a fraction of full scale, with 0 for no samples. The limit of 0.02 used
// below corresponds to a level of about 655 in sample units.
double Rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

TEST(Soundgen, WritesThreeValidNonSilentClips) {
    TempDir tmp;
    const auto r = RunTool(SoundgenExe(), {(tmp.Path() / "Sounds").string()}, tmp.Path());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
        bool loops;  // must start and end silent so the loop point is seamless
    };
    const std::vector<Case> cases = {
        {"bgm.wav", 8.0, 12.0, true},
        {"click.wav", 0.04, 0.08, false},
        {"win.wav", 0.8, 1.4, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = ReadText(tmp.Path() / "Sounds" / c.file);
        Wav w;
        std::string why;
        // Has to stop the test on failure, because the lines below divide by the rate and use the
        // first and last sample.
        ASSERT_TRUE(ParseWav(bytes, w, why)) << c.file << ": " << why;
        EXPECT_EQ(w.format, 1) << c.file;
        EXPECT_EQ(w.channels, 1) << c.file;
        EXPECT_EQ(w.bits, 16) << c.file;
        EXPECT_EQ(w.rate, 22050u) << c.file;
        EXPECT_EQ(w.blockAlign, 2) << c.file;
        // Bytes per second follow from the other fields: 22050 samples of 2 bytes on one channel
        // make 44100.
        EXPECT_EQ(w.byteRate, 44100u) << c.file;
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GE(seconds, c.minSeconds) << c.file;
        EXPECT_LE(seconds, c.maxSeconds) << c.file;
        EXPECT_GT(Rms(w.samples), 0.02) << c.file << " is (nearly) silent";

        int peak = 0;
        // Widening to int first lets -32768 have a positive counterpart.
        for (auto v : w.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32767) << c.file << " clips";
        EXPECT_EQ(w.samples.front(), 0) << c.file;
        EXPECT_EQ(w.samples.back(), 0) << c.file;
        if (c.loops) {
            // At 44100 bytes per second the longest allowed loop of 12 s takes 529200 bytes, so
            // this limit of 614400 leaves room for the headers.
            EXPECT_LT(bytes.size(), 600u * 1024u);
            // Every tail has died away before the end, and the first notes rise from silence,
            // so wrapping from the last sample to the first is not heard as a click.
            const auto loudest = [&](size_t from, size_t count) {
                // The range from + count must stay within the samples; the two calls below look at
                // the very end and the very start.
                int m = 0;
                for (size_t i = from; i < from + count; ++i) m = std::max(m, std::abs(static_cast<int>(w.samples[i])));
                return m;
            };
            // Whole samples per millisecond: 22050 / 1000 rounds down to 22. The end is therefore
            // checked over 220 samples and the start over 22, each against a limit of 327, about
            // one percent of full scale.
            const size_t ms = w.rate / 1000;
            EXPECT_LT(loudest(w.samples.size() - 10 * ms, 10 * ms), 32768 / 100) << c.file << " still sounds at its end";
            EXPECT_LT(loudest(0, ms), 32768 / 100) << c.file << " starts with a jump";
        }
    }
}

TEST(Soundgen, OutputIsDeterministic) {
    TempDir tmp;
    // The two runs write to separate folders, so the second cannot pass by finding the files of
    // the first.
    ASSERT_EQ(RunTool(SoundgenExe(), {(tmp.Path() / "a").string()}, tmp.Path()).exitCode, 0);
    ASSERT_EQ(RunTool(SoundgenExe(), {(tmp.Path() / "b").string()}, tmp.Path()).exitCode, 0);
    for (const char* f : {"bgm.wav", "click.wav", "win.wav"}) {
        const std::string a = ReadText(tmp.Path() / "a" / f);
        // ReadText returns an empty string for a missing file, so without this check two missing
        // files would count as equal.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, ReadText(tmp.Path() / "b" / f)) << f;
        // The clips the start-up scene ships are exactly what the tool makes.
        EXPECT_EQ(a, ReadText(std::filesystem::path(BP_SOURCE_DIR) / "content" / "Builtin" / "Sounds" / f))
            << f << ": rerun soundgen into content/Builtin/Sounds";
    }
}

}  // namespace
