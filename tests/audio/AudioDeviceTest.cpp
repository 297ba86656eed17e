// The audio device opening on its own thread after the first frame: what is asked for while it is
// on its way, going while it opens, and devices that fail. A fake mixer stands in for SDL_mixer;
// the real SDL start is exercised with drivers that play nowhere.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "WavFile.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"

namespace {
// One step of game time. Stepping the engine moves this clock, while sleeping lets only real time
// and the audio thread go on, so the tests can move either one without the other.
constexpr float kFrame = 1.0f / 60.0f;

// What the fake mixer was asked to do. Written on the audio thread only before the main thread
// joins it.
struct FakeMixer {
    int opens = 0;
    int closes = 0;
    int allocated = 0;
    int loads = 0;
    // A list of addresses and not a count, so FakeFree can tell a chunk it handed out from one it
    // never made or has already freed. It must be empty once the engine is gone.
    std::vector<Mix_Chunk*> live;  // loaded and not yet freed
    struct Play {
        int channel;
        Mix_Chunk* chunk;
        int loops;
    };
    // In the order the calls came, so an index says which sound started first.
    std::vector<Play> plays;
    std::map<int, int> volumes;
};
// The mixer table holds plain C function pointers that carry no context, so the fakes find their
// record through this global. It has to be set before an engine can open a device and stay valid
// until that engine is gone, because closing also goes through it.
FakeMixer* g_mixer = nullptr;  // the running test's

// The comma counts the call and then yields 0, which is success for Mix_OpenAudio.
int SDLCALL FakeOpen(int, Uint16, int, int) { return ++g_mixer->opens, 0; }
void SDLCALL FakeClose() { ++g_mixer->closes; }
int SDLCALL FakeAllocate(int count) { return g_mixer->allocated = count; }
// Keeps SDL's contract for the stream: a non-zero freeSource means the loader closes it. The chunk
// is zeroed and holds no samples, which is enough because the tests only compare its address.
Mix_Chunk* SDLCALL FakeLoad(SDL_RWops* source, int freeSource) {
    if (freeSource) SDL_RWclose(source);
    ++g_mixer->loads;
    return g_mixer->live.emplace_back(new Mix_Chunk{});
}
void SDLCALL FakeFree(Mix_Chunk* chunk) {
    auto& live = g_mixer->live;
    // A failed ASSERT returns from this function, so an unknown chunk reaches neither the erase,
    // which would get the end iterator, nor the delete.
    ASSERT_NE(std::find(live.begin(), live.end(), chunk), live.end()) << "freed a chunk the mixer never made, or twice";
    live.erase(std::find(live.begin(), live.end(), chunk));
    delete chunk;
}
// Returns the channel it was given, as SDL_mixer does on success. The last argument, a time limit,
// is not recorded.
int SDLCALL FakePlay(int channel, Mix_Chunk* chunk, int loops, int) {
    g_mixer->plays.push_back({channel, chunk, loops});
    return channel;
}
int SDLCALL FakeHalt(int) { return 0; }
// Keeps only the latest volume of each channel.
int SDLCALL FakeVolume(int channel, int volume) { return g_mixer->volumes[channel] = volume; }

// A new table for each opening. The opener moves it into its result, so the audio side owns the
// table, while the counts stay in the test's FakeMixer and can be read after the table is gone.
std::unique_ptr<engine::MixerLibrary> FakeTable() {
    auto t = std::make_unique<engine::MixerLibrary>();
    t->OpenAudio = FakeOpen;
    t->CloseAudio = FakeClose;
    t->AllocateChannels = FakeAllocate;
    t->LoadWavRw = FakeLoad;
    t->FreeChunk = FakeFree;
    t->PlayChannelTimed = FakePlay;
    t->HaltChannel = FakeHalt;
    t->Volume = FakeVolume;
    return t;
}

// The fake device: opens once let through (or once the service is going), the way the test says.
struct Gate {
    // Set on the audio thread as the opener begins. A test that has seen it knows the opening is
    // under way and, with letThrough still false, cannot finish until the test lets it or a stop
    // is asked for.
    std::atomic<bool> entered{false};
    std::atomic<bool> letThrough{false};
    // Set as the opener's last act, when the device is open but the engine has not yet taken the
    // result in a frame.
    std::atomic<bool> returned{false};
    // A plain bool, like waitForStop: both must be set before the engine's second frame, since the
    // audio thread reads them without a lock.
    bool fail = false;
    bool waitForStop = false;  // hold until the service is going, then open anyway

    // The returned function keeps a pointer to this Gate, so the Gate must outlive the engine. The
    // tests declare it first, which makes it the last to be destroyed.
    engine::Audio::DeviceOpener Opener() {
        return [this](const std::atomic<bool>& stop) {
            entered = true;
            // The condition reads as waitForStop ? stop : (letThrough or stop). With waitForStop
            // set, letThrough is ignored; without it a stop also ends the wait, so an engine that
            // goes away never hangs on a closed gate.
            while (!(waitForStop ? stop.load() : letThrough.load() || stop.load()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::AudioDeviceResult result;
            result.Mixer = FakeTable();
            if (fail) {
                // The result still carries a mixer table here, but its Open flag is not set and
                // OpenAudio is never called, so the fake counts no opening that would need a
                // close.
                result.Line = "audio: the device did not open (no card here), sounds are silent";
            } else {
                result.Open = result.Mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
                result.Line = "audio: playing through fake";
            }
            returned = true;
            return result;
        };
    }
};

std::vector<std::string>& AudioLines() {
    // A static inside a function is built on first use, so the list exists even when the sink
    // below is added or called during static initialization.
    static std::vector<std::string> lines;
    return lines;
}
// Runs before main, so the sink is there before the first engine. The last argument 0 to setenv
// keeps a driver already chosen in the environment.
const bool kAudioLinesCaught = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::AddSink([](engine::Log::Level, std::string_view text) {
        if (text.starts_with("audio:")) AudioLines().emplace_back(text);
    });
    return true;
}();

// Until `done`, a frame at a time; the limit is generous, only there so a fault fails instead of hanging.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        // The step is needed and not just the sleep: a device that has opened is only taken over
        // as the engine steps.
        engine.Step(kFrame);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
// Waits without stepping the engine, so the audio thread moves on while the main thread's view of
// the device stays as it was. That is how a test reaches the state of open but not handed over.
bool WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 20000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

class Device : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running side by side out of each other's folders.
        Root() = std::filesystem::temp_directory_path() / ("audio-device-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root() / "Sounds");
        WriteWav(Root() / "Sounds/click.wav", 5512);  // 0.25 s
        WriteWav(Root() / "Sounds/bgm.wav", 44100);   // 2 s
        WriteWav(Root() / "Sounds/win.wav", 11025);   // 0.5 s
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the suite.
        std::filesystem::remove_all(Root(), ec);
    }
    static std::filesystem::path& Root() {
        static std::filesystem::path root;
        return root;
    }
    // Runs before the test body makes its engine, so that engine's calls and lines are the only
    // ones counted.
    void SetUp() override {
        g_mixer = &_mixer;
        AudioLines().clear();
    }
    // The engines are locals of the test bodies and are gone by now, so their closing and freeing
    // has already been counted. A test that never opened a device passes with 0 equal to 0.
    void TearDown() override {
        EXPECT_TRUE(_mixer.live.empty()) << "every chunk is freed when the device closes";
        EXPECT_EQ(_mixer.closes, _mixer.opens) << "an opened device is closed once";
        g_mixer = nullptr;
    }

    // An engine whose device opens through `gate`.
    static std::unique_ptr<engine::Engine> MakeEngine(Gate& gate) {
        // The engine comes first because the search roots and the opener belong to the services it
        // sets up. The opener then has to be in place before the second frame, which starts the
        // audio thread.
        auto e = std::make_unique<engine::Engine>();
        engine::FileResolver::SetSearchRoots({Root()});
        engine::Audio::UseDeviceOpener(gate.Opener());
        return e;
    }
    // Only sets the source up; playing is left to the caller. The pointer is borrowed from the
    // node and goes bad when the node or the engine goes.
    static engine::AudioSource* Source(engine::Engine& e, const char* name, const std::string& clip, bool loop = false,
                                       float volume = 1.0f) {
        auto* s = e.CreateSceneNode(name)->AddComponent<engine::AudioSource>();
        s->SetClip(clip);
        s->SetLoop(loop);
        s->SetVolume(volume);
        return s;
    }
    static size_t Count(const std::string& line) {
        return static_cast<size_t>(std::count(AudioLines().begin(), AudioLines().end(), line));
    }

    FakeMixer _mixer;
};

TEST_F(Device, MusicAskedForBeforeTheDeviceStartsWhenItArrivesAndClicksMeanwhileAreDropped) {
    Gate gate;
    {
        auto e = MakeEngine(gate);
        auto* bgm = Source(*e, "Bgm", "Sounds/bgm.wav", true, 0.5f);
        auto* click = Source(*e, "Click", "Sounds/click.wav");
        engine::Audio& audio = engine::Audio::Instance();
        bgm->Play();
        click->Play();
        EXPECT_TRUE(audio.WaitingForDevice());
        EXPECT_FALSE(audio.HasDevice());

        e->Step(kFrame);
        EXPECT_FALSE(gate.entered) << "nothing is opened before the first frame has been drawn";
        e->Step(kFrame);
        ASSERT_TRUE(WaitFor(gate.entered)) << "the second frame starts the audio thread";

        // On its way: a click is dropped, a clip asked for now is only read.
        click->Play();
        // First asked for while the gate is still shut, so this clip takes the path of being read
        // now and converted later.
        auto win = audio.Clip("Sounds/win.wav");
        ASSERT_TRUE(win);
        EXPECT_NEAR(win->Length(), 0.5f, 1e-4f) << "its length is known without a device";
        e->Step(kFrame);
        EXPECT_EQ(win->Chunk(), nullptr);
        EXPECT_EQ(_mixer.loads, 0) << "clips are converted once the device's format is known";
        EXPECT_TRUE(audio.WaitingForDevice());
        EXPECT_TRUE(bgm->IsPlaying()) << "the game-time state does not wait for the device";

        gate.letThrough = true;
        ASSERT_TRUE(StepUntil(*e, [&] { return audio.HasDevice(); }));
        EXPECT_FALSE(audio.WaitingForDevice());
        // The three are bgm, click and win. The click's file is loaded although both its plays
        // were dropped, because setting a clip asks for it whether or not it sounds.
        EXPECT_EQ(_mixer.loads, 3) << "the clips asked for so far load when the device arrives";
        EXPECT_NE(win->Chunk(), nullptr);
        // One channel for each of the two sources; the win clip has no source and needs none.
        EXPECT_GE(_mixer.allocated, 2);
        ASSERT_EQ(_mixer.plays.size(), 1u) << "only the music starts; the clicks were dropped";
        EXPECT_EQ(_mixer.plays[0].channel, bgm->Channel());
        EXPECT_EQ(_mixer.plays[0].chunk, audio.Clip("Sounds/bgm.wav")->Chunk());
        // For SDL_mixer -1 repeats without end and 0 plays once, so the loop flag becomes this
        // count.
        EXPECT_EQ(_mixer.plays[0].loops, -1);
        // The volume was set to 0.5 before any device existed and must still reach the channel:
        // half of 128 is 64.
        EXPECT_EQ(_mixer.volumes[bgm->Channel()], MIX_MAX_VOLUME / 2);
        EXPECT_EQ(bgm->PlayCount(), 1) << "arriving starts the sound, not a new play";
        EXPECT_EQ(Count("audio: playing through fake"), 1u);

        click->Play();
        ASSERT_EQ(_mixer.plays.size(), 2u) << "with the device there, sounds play at once";
        EXPECT_EQ(_mixer.plays[1].channel, click->Channel());
        EXPECT_EQ(_mixer.plays[1].loops, 0);
        e->Step(kFrame);
        // Playing the click again used the chunk it already had.
        EXPECT_EQ(_mixer.loads, 3);
        EXPECT_EQ(_mixer.closes, 0);
    }
    EXPECT_EQ(_mixer.closes, 1) << "the engine going closes the device";
}

TEST_F(Device, OnlyTheLastMusicStillPlayingStartsWhenTheDeviceArrives) {
    struct Case {
        const char* name;
        // Asks for sounds while the device is on its way; returns the source that must start, or null.
        std::function<engine::AudioSource*(engine::Engine&)> ask;
    };
    // Each case runs while the opener is held at the gate, so the device cannot arrive halfway
    // through its calls.
    const Case cases[] = {
        {"music stopped before the device came",
         [](engine::Engine& e) -> engine::AudioSource* {
             auto* bgm = Source(e, "Bgm", "Sounds/bgm.wav", true);
             bgm->Play();
             bgm->Stop();
             return nullptr;
         }},
        {"a second music asked for",
         [](engine::Engine& e) {
             Source(e, "A", "Sounds/bgm.wav", true)->Play();
             // A is not stopped and still loops, yet only B may start: the latest music asked for
             // wins.
             auto* b = Source(e, "B", "Sounds/win.wav", true);
             b->Play();
             return b;
         }},
        {"stopped and asked for again",
         [](engine::Engine& e) {
             auto* bgm = Source(e, "Bgm", "Sounds/bgm.wav", true);
             bgm->Play();
             bgm->Stop();
             bgm->Play();
             return bgm;
         }},
        {"its node destroyed",
         [](engine::Engine& e) -> engine::AudioSource* {
             auto* bgm = Source(e, "Bgm", "Sounds/bgm.wav", true);
             bgm->Play();
             // Destroying is put off to the end of the frame, so the node is still there when this
             // returns.
             engine::Node::Destroy(bgm->GetNode());
             return nullptr;
         }},
        {"its node hidden",
         [](engine::Engine& e) -> engine::AudioSource* {
             auto* bgm = Source(e, "Bgm", "Sounds/bgm.wav", true);
             bgm->Play();
             bgm->GetNode()->SetActive(false);
             return nullptr;
         }},
        {"a short sound only",
         [](engine::Engine& e) -> engine::AudioSource* {
             Source(e, "Win", "Sounds/win.wav")->Play();
             return nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record for each case, so the counts start at zero. It is declared before the engine,
        // which still frees chunks and closes the device through it while going.
        FakeMixer mixer;
        g_mixer = &mixer;
        Gate gate;
        {
            auto e = MakeEngine(gate);
            ASSERT_TRUE(engine::Audio::Instance().WaitingForDevice());
            e->Step(kFrame);
            e->Step(kFrame);
            ASSERT_TRUE(WaitFor(gate.entered));
            engine::AudioSource* expected = c.ask(*e);
            // Read before the device arrives: a source has its channel already, and the sound must
            // start on that same one.
            const int channel = expected ? expected->Channel() : -1;
            e->Step(kFrame);  // a destroyed node goes at the end of a frame
            // Shows that nothing starts early, so a play counted later can only come from the
            // device arriving.
            EXPECT_TRUE(mixer.plays.empty());
            gate.letThrough = true;
            ASSERT_TRUE(StepUntil(*e, [] { return engine::Audio::Instance().HasDevice(); }));
            if (expected) {
                ASSERT_EQ(mixer.plays.size(), 1u);
                EXPECT_EQ(mixer.plays[0].channel, channel);
                EXPECT_EQ(mixer.plays[0].loops, -1);
            } else {
                EXPECT_TRUE(mixer.plays.empty());
            }
        }
        EXPECT_EQ(mixer.closes, 1);
        EXPECT_TRUE(mixer.live.empty());
    }
    // The last case's mixer went with the loop, so the global goes back to the fixture's own.
    g_mixer = &_mixer;
}

TEST_F(Device, GoingWhileTheDeviceIsOpeningWaitsForItAndClosesWhatItOpened) {
    // BeforeTheThread takes no frame at all, WhileOpening holds the opener until the stop, and
    // OpenedNotHandedOver lets it finish while the main thread takes no further frame.
    enum class Moment { BeforeTheThread, WhileOpening, OpenedNotHandedOver };
    struct Case {
        const char* name;
        Moment moment;
        bool shutdown;  // Audio::Shutdown first, then more frames; else the engine just goes
    };
    const Case cases[] = {
        {"engine goes before the thread starts", Moment::BeforeTheThread, false},
        {"engine goes while opening", Moment::WhileOpening, false},
        {"Shutdown while opening", Moment::WhileOpening, true},
        {"engine goes with the device open but not handed over", Moment::OpenedNotHandedOver, false},
        {"Shutdown with the device open but not handed over", Moment::OpenedNotHandedOver, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMixer mixer;
        g_mixer = &mixer;
        Gate gate;
        // The opener sees the stop and opens all the same, so this case really has a device that
        // arrives after the engine has begun to go.
        gate.waitForStop = c.moment == Moment::WhileOpening;
        gate.letThrough = c.moment == Moment::OpenedNotHandedOver;
        {
            auto e = MakeEngine(gate);
            auto* bgm = Source(*e, "Bgm", "Sounds/bgm.wav", true);
            bgm->Play();
            if (c.moment != Moment::BeforeTheThread) {
                e->Step(kFrame);
                e->Step(kFrame);
                ASSERT_TRUE(WaitFor(c.moment == Moment::WhileOpening ? gate.entered : gate.returned));
            }
            if (c.shutdown) {
                engine::Audio::Shutdown();
                // The plain counter can be read here because Shutdown has waited for the thread
                // that wrote it.
                EXPECT_EQ(mixer.opens, 1);
                EXPECT_EQ(mixer.closes, 1) << "Shutdown waited for the thread and closed its device";
                EXPECT_FALSE(engine::Audio::Instance().HasDevice());
                EXPECT_FALSE(engine::Audio::Instance().WaitingForDevice());
                // More than the two frames that start a thread on a new engine, so a second
                // opening after Shutdown would show in the count below.
                for (int i = 0; i < 5; ++i) e->Step(kFrame);
                bgm->Play();
                EXPECT_TRUE(bgm->IsPlaying()) << "silent, and the game goes on";
            }
        }
        EXPECT_EQ(mixer.opens, c.moment == Moment::BeforeTheThread ? 0 : 1);
        EXPECT_EQ(mixer.closes, mixer.opens);
        EXPECT_TRUE(mixer.plays.empty()) << "nothing played on a device that was never handed over";
        EXPECT_TRUE(mixer.live.empty());
    }
    g_mixer = &_mixer;
}

TEST_F(Device, ADeviceThatFailsLeavesTheGameSilentWithOneLine) {
    Gate gate;
    gate.fail = true;
    gate.letThrough = true;
    auto e = MakeEngine(gate);
    auto* bgm = Source(*e, "Bgm", "Sounds/bgm.wav", true);
    bgm->Play();
    engine::Audio& audio = engine::Audio::Instance();
    ASSERT_TRUE(StepUntil(*e, [&] { return !audio.WaitingForDevice(); }));
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_EQ(audio.Mixer(), nullptr);
    // Compares the whole list, so a second audio line of any kind would fail too.
    EXPECT_EQ(AudioLines(), std::vector<std::string>{"audio: the device did not open (no card here), sounds are silent"});
    EXPECT_TRUE(bgm->IsPlaying()) << "the game-time state is the same without a device";
    EXPECT_EQ(audio.Clip("Sounds/bgm.wav")->Chunk(), nullptr);
    Source(*e, "Click", "Sounds/click.wav")->Play();
    e->Step(kFrame);
    // The failing gate returns before OpenAudio, so there is nothing to close either.
    EXPECT_EQ(_mixer.opens, 0);
    EXPECT_EQ(_mixer.loads, 0);
    EXPECT_TRUE(_mixer.plays.empty());
}

// SDL's own start, on the audio thread or not at all, with drivers that play nowhere.
TEST_F(Device, DriversThatPlayNowhereSayWhyOnce) {
    struct Case {
        const char* driver;
        bool known;  // said at once, without a thread
        const char* line;  // the line, or its start
    };
    // A single driver that plays nowhere is recognised from its name, in either case, and reported
    // in lower case. A list or an unknown name has to be tried by SDL first, so those two wait for
    // the thread.
    const Case cases[] = {
        {"dummy", true, "audio: no output device (driver dummy), sounds are silent"},
        {"DISK", true, "audio: no output device (driver disk), sounds are silent"},
        {"disk,dummy", false, "audio: no output device (driver disk), sounds are silent"},
        {"no-such-driver", false, "audio: no audio device ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        AudioLines().clear();
        // Set before the engine is made, since the driver decides at once whether it waits for a
        // device.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        {
            engine::Engine e;
            engine::FileResolver::SetSearchRoots({Root()});
            auto* bgm = Source(e, "Bgm", "Sounds/bgm.wav", true);
            bgm->Play();
            engine::Audio& audio = engine::Audio::Instance();
            EXPECT_EQ(audio.WaitingForDevice(), !c.known);
            ASSERT_TRUE(StepUntil(e, [&] { return !audio.WaitingForDevice(); }));
            EXPECT_FALSE(audio.HasDevice());
            ASSERT_EQ(AudioLines().size(), 1u);
            // Only the two ends of the line are checked, so the reason SDL gives in the brackets
            // is free to differ.
            EXPECT_TRUE(AudioLines()[0].starts_with(c.line)) << AudioLines()[0];
            EXPECT_TRUE(AudioLines()[0].ends_with(", sounds are silent")) << AudioLines()[0];
            EXPECT_TRUE(bgm->IsPlaying());
        }
        // Checked after the engine's scope has closed, when both the thread and the audio service
        // are gone.
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "SDL's audio is quit again";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(Device, DisabledDeviceStartsNothing) {
    Gate gate;
    // The gate stands open, so a thread started by mistake would enter it at once and be seen.
    gate.letThrough = true;
    auto e = MakeEngine(gate);
    engine::Audio::DisableDevice();
    Source(*e, "Bgm", "Sounds/bgm.wav", true)->Play();
    // Five frames go well past the second one, where the thread would otherwise start.
    for (int i = 0; i < 5; ++i) e->Step(kFrame);
    EXPECT_FALSE(gate.entered);
    EXPECT_FALSE(engine::Audio::Instance().WaitingForDevice());
    EXPECT_EQ(AudioLines(), std::vector<std::string>{"audio: device disabled, sounds are silent"});
}

}  // namespace
