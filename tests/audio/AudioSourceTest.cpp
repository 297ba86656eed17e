// Audio sources without an output device: playback state in game time, restarts, loops,
// independent channels, clips by location.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "WavFile.h"
#include "engine/core/FileResolver.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OggVorbisInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {
// Tests count whole frames of this length, so 15 frames make the 0.25 s of the click and 120 the 2
// s of the music.
constexpr float kOneFrame = 1.0f / 60.0f;

struct Line {
    engine::Log::Level level;
    std::string text;
};

// Everything logged from program start, so the audio system's first words are seen too.
std::vector<Line>& Logged() {
    // Built on first use, so the sink can write here even before main.
    static std::vector<Line> lines;
    return lines;
}
// The sink stays for the whole run and nothing clears the list, so tests note its size or their
// error count first and compare afterwards.
const bool kLogCaught = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::AddSink([](engine::Log::Level level, std::string_view text) { Logged().push_back({level, std::string(text)}); });
    return true;
}();

// A new fixture object is made for each test, and with it a new engine, so clips, channels and
// game time start over. The sound files are written once for the suite and only read afterwards.
class Sources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Root() = std::filesystem::temp_directory_path() / ("audio-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root() / "Sounds");
        WriteWav(Root() / "Sounds/click.wav", 5512);  // 0.25 s
        WriteWav(Root() / "Sounds/bgm.wav", 44100);   // 2 s
        // The game's own music and damaged copies of it.
        std::ifstream in(std::filesystem::path(BP_SOURCE_DIR) / "content/Builtin/Sounds/bgm.ogg", std::ios::binary);
        Music() = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto write = [](const char* name, const std::string& bytes) {
            // The temporary stream closes at the end of this statement, so the bytes are on disk
            // before a test opens the file.
            std::ofstream(Root() / "Sounds" / name, std::ios::binary) << bytes;
        };
        write("music.ogg", Music());
        // The headers stay whole, but the end of the stream is gone, and with it the last page,
        // whose position gives an Ogg stream's length.
        write("half.ogg", Music().substr(0, Music().size() / 2));
        // Up to the first audio page: the three headers and no sound.
        write("headers.ogg", Music().substr(0, Music().find("OggS", Music().find("OggS", 4) + 4)));
        std::string other = Music();
        // An Ogg page header is 27 bytes and its one-entry segment table takes one more, so the
        // first packet starts at byte 28 and byte 29 follows its type byte. The page itself is
        // still found; only the codec's name is spoiled.
        other[29] = 'X';  // "\x01vorbis" of the first packet -> "\x01vXrbis"
        write("notvorbis.ogg", other);
        std::string noRate = Music();
        // The packet starts at 28 and the rate follows 7 bytes of type and name, 4 of version and
        // 1 of channel count: 28 + 12 = 40. A rate of zero would leave no length to compute.
        for (size_t i = 40; i < 44; ++i) noRate[i] = 0;  // the identification header's sample rate
        write("norate.ogg", noRate);
        std::string lost = Music();
        // Searching from 4 skips the first page's own mark at 0 and finds the second page.
        lost[lost.find("OggS", 4)] = 'X';  // the second page's capture pattern
        write("lostpage.ogg", lost);
    }
    static std::string& Music() {
        static std::string bytes;
        return bytes;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(Root(), ec);
    }
    // Each test's engine has its own resolver and audio system.
    void SetUp() override { engine::FileResolver::SetSearchRoots({Root()}); }
    static std::filesystem::path& Root() {
        static std::filesystem::path root;
        return root;
    }

    // The only way the fixture engine's game time moves, so a sound ends after a number of frames
    // and not after a real wait.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) _engine.Step(kOneFrame);
    }
    engine::AudioSource* Source(const char* name, const std::string& clip, bool loop = false) {
        auto* s = _engine.CreateSceneNode(name)->AddComponent<engine::AudioSource>();
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
    // Counts from program start, earlier tests included, so only the difference between two calls
    // means anything.
    size_t Errors() const {
        size_t n = 0;
        for (auto& l : Logged())
            if (l.level == engine::Log::Level::Error) ++n;
        return n;
    }

    engine::Engine _engine;
};

TEST_F(Sources, WithoutADeviceEverythingWorksAndOneLineSaysWhy) {
    const size_t errorsBefore = Errors();
    // Taken after the engine exists but before the first source, so the one line expected below
    // has to come once audio is used.
    const size_t linesBefore = Logged().size();
    auto* bgm = Source("Bgm", "Sounds/bgm.wav", true);
    bgm->Play();
    Frames(3);
    bgm->Stop();
    EXPECT_FALSE(engine::Audio::Instance().HasDevice()) << "the dummy driver is no device";
    size_t audioLines = 0;
    for (size_t i = linesBefore; i < Logged().size(); ++i)
        if (Logged()[i].text.starts_with("audio:")) ++audioLines;
    EXPECT_EQ(audioLines, 1u);
    EXPECT_EQ(Errors(), errorsBefore);
}

TEST_F(Sources, ClipLengthComesFromTheWavAndClipsAreSharedByLocation) {
    auto* a = Source("a", "Sounds/click.wav");
    auto* b = Source("b", "Sounds/click.wav");
    // The music's 44100 samples last 2 s, which is 22050 a second, so 5512 samples last 0.24998 s.
    // The tolerance covers that gap.
    EXPECT_NEAR(a->ClipLength(), 0.25f, 1e-4f);
    EXPECT_NEAR(Source("c", "Sounds/bgm.wav")->ClipLength(), 2.0f, 1e-4f);
    EXPECT_EQ(engine::Audio::Instance().Clip("Sounds/click.wav"), engine::Audio::Instance().Clip("Sounds/click.wav"));
    EXPECT_EQ(b->ClipLength(), a->ClipLength());
}

TEST_F(Sources, OggClipLengthComesFromItsHeadersAndDamagedOnesAreRefusedOnce) {
    engine::OggVorbisInfo info;
    std::string why;
    ASSERT_TRUE(engine::OggVorbisInfo::Read(Music(), info, why)) << why;
    EXPECT_EQ(info.Channels, 1);
    // Divided as double and narrowed once at the end, so a large sample count loses nothing before
    // the division.
    const float seconds = static_cast<float>(static_cast<double>(info.Samples) / info.SampleRate);
    // Wide bounds on the music's length, so a wrong sample count or rate shows up here before the
    // clip is compared with the same figure.
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    EXPECT_NEAR(Source("m", "Sounds/music.ogg", true)->ClipLength(), seconds, 1e-4f);

    const char* damaged[] = {"Sounds/half.ogg", "Sounds/headers.ogg", "Sounds/notvorbis.ogg", "Sounds/norate.ogg",
                             "Sounds/lostpage.ogg"};
    for (const char* location : damaged) {
        const size_t before = Errors();
        auto* s = Source("d", location, true);
        // A second source on the same bad file, made after the first was refused. It must add no
        // line, so the refusal is remembered by location.
        Source("again", location);
        s->Play();
        Frames();
        EXPECT_FALSE(s->IsPlaying()) << location;
        EXPECT_EQ(s->ClipLength(), 0.0f) << location;
        EXPECT_EQ(Errors(), before + 1) << location << ": one line for the clip";
    }
}

TEST_F(Sources, PlayingAgainRestartsTheClickAndTheMusicGoesOn) {
    auto* bgm = Source("Bgm", "Sounds/bgm.wav", true);
    auto* click = Source("Click", "Sounds/click.wav");
    // The value before any play; game time starts at zero, so it cannot be taken for a real start.
    EXPECT_EQ(click->LastStartTime(), -1.0f);
    bgm->Play();
    const float musicStart = engine::Time::time();
    Frames(10);
    click->Play();
    Frames(6);  // 0.1 s: the first click is still sounding
    ASSERT_TRUE(click->IsPlaying());
    click->Play();
    const float restart = engine::Time::time();
    EXPECT_EQ(click->PlayCount(), 2);
    EXPECT_EQ(click->LastStartTime(), restart);
    // The first play alone would have ended at 0.25 s, so still sounding at 0.3 s can only come
    // from the restart.
    Frames(12);  // 0.3 s after the first start, 0.2 s after the restart
    EXPECT_TRUE(click->IsPlaying()) << "the restart plays the whole clip again";
    // 16 frames since the restart make 0.267 s, just past the clip's 0.25 s. The music has run 32
    // frames, about 0.53 of its 2 s.
    Frames(4);
    EXPECT_FALSE(click->IsPlaying()) << "over 0.25 s after the restart";
    EXPECT_TRUE(bgm->IsPlaying());
    EXPECT_EQ(bgm->PlayCount(), 1);
    EXPECT_EQ(bgm->LastStartTime(), musicStart) << "the clicks never touched the music";
    EXPECT_NE(bgm->Channel(), click->Channel());
}

TEST_F(Sources, LoopFlagDecidesWhetherTheClipEnds) {
    struct Case {
        bool loop;
        int frames;
        bool playing;
    };
    // One frame either side of the 2 s end: 119 frames are 1.98 s and 121 are 2.02 s. Exactly 120
    // is left out because rounding in the summed frame times could fall either way. 600 frames are
    // five whole loops.
    const Case cases[] = {{false, 119, true}, {false, 121, false}, {true, 121, true}, {true, 600, true}};
    for (const Case& c : cases) {
        // An engine for each case, with a clock from zero. The roots set for the fixture's engine
        // do not reach it, so they are set again.
        engine::Engine world;
        engine::FileResolver::SetSearchRoots({Root()});
        auto* s = world.CreateSceneNode("Bgm")->AddComponent<engine::AudioSource>();
        s->SetClip("Sounds/bgm.wav");
        s->SetLoop(c.loop);
        s->Play();
        for (int i = 0; i < c.frames; ++i) world.Step(kOneFrame);
        EXPECT_EQ(s->IsPlaying(), c.playing) << "loop " << c.loop << " after " << c.frames << " frames";
        // In the second case the clip has already ended, so this also stops a source that is not
        // playing.
        s->Stop();
        EXPECT_FALSE(s->IsPlaying());
    }
}

TEST_F(Sources, SourcesAreIndependent) {
    // Both use the same clip, so it is the channel and not the clip that keeps them apart.
    auto* a = Source("a", "Sounds/bgm.wav");
    auto* b = Source("b", "Sounds/bgm.wav");
    a->Play();
    b->Play();
    Frames(5);
    b->Stop();
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(a->PlayCount(), 1);
    EXPECT_NE(a->Channel(), b->Channel());
}

TEST_F(Sources, PlayOnAwakeAndHidingFollowTheNode) {
    engine::Node* n = _engine.CreateSceneNode("Win");
    n->SetActive(false);
    auto* s = n->AddComponent<engine::AudioSource>();
    s->SetClip("Sounds/bgm.wav");
    // Set while the node is hidden, so the flag alone starts nothing and waits for the node to be
    // shown.
    s->SetPlayOnAwake(true);
    EXPECT_EQ(s->PlayCount(), 0) << "hidden: not yet";
    n->SetActive(true);
    EXPECT_EQ(s->PlayCount(), 1);
    EXPECT_TRUE(s->IsPlaying());
    n->SetActive(false);
    EXPECT_FALSE(s->IsPlaying()) << "hiding the node stops its sound";
    s->Play();
    // The count stays at 1, so a refused play is not counted as one.
    EXPECT_EQ(s->PlayCount(), 1) << "a hidden source does not play";
}

TEST_F(Sources, ChannelsGoBackWhenSourcesGo) {
    const int before = engine::Audio::Instance().ChannelsInUse();
    engine::Node* n = _engine.CreateSceneNode("n");
    // A channel is taken as soon as the component is added, with no clip set and nothing played.
    n->AddComponent<engine::AudioSource>();
    n->AddComponent<engine::AudioSource>();
    EXPECT_EQ(engine::Audio::Instance().ChannelsInUse(), before + 2);
    engine::Node::Destroy(n);
    // The node goes at the end of a frame, so its channels come back only after this step.
    Frames();
    EXPECT_EQ(engine::Audio::Instance().ChannelsInUse(), before);
}

TEST_F(Sources, MissingOrUnsafeClipsAreReportedOnceAndStaySilent) {
    struct Case {
        const char* location;
    };
    // One name that does not exist, one that climbs out of the search root and one absolute path;
    // all three must end the same way.
    const Case cases[] = {{"Sounds/nothing.wav"}, {"../Sounds/click.wav"}, {"/etc/passwd"}};
    for (const Case& c : cases) {
        const size_t before = Errors();
        auto* s = Source("s", c.location);
        // Asks for the same location again, so a report made for each source instead of each
        // location would count two.
        Source("again", c.location);
        s->Play();
        EXPECT_FALSE(s->IsPlaying()) << c.location;
        EXPECT_EQ(s->ClipLength(), 0.0f);
        EXPECT_EQ(Errors(), before + 1) << c.location << ": one line for the location";
    }
}

}  // namespace
