#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Context.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int kFirstChannels = 16;

// A page without threads opens the device on the main thread, at the frame the thread would start.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kAudioThread = false;
#else
constexpr bool kAudioThread = true;
#endif

// Frames a device buffer holds. A page's audio callback runs on the browser's main thread, each
// call costly: four times fewer there (93 ms a buffer), still in time for a click.
#ifdef __EMSCRIPTEN__
constexpr int kDeviceFrames = 4096;
#else
constexpr int kDeviceFrames = 1024;
#endif

// Chosen before the device opens (headless runs keep it closed, tests bring their own opener).
struct AudioSettings {
    bool deviceDisabled = false;
    Audio::DeviceOpener opener;
};
AudioSettings& Settings() { return Context::Current().Get<AudioSettings>(); }

bool IsSilentDriver(const char* driver) {
    return !driver || SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "disk") == 0;
}

std::string SilentLine(const std::string& why) { return "audio: " + why + ", sounds are silent"; }

// The audio thread: SDL's audio subsystem, then SDL_mixer (only when there is somewhere to play),
// then its device. Whatever was started is handed back for the main thread to keep or close.
AudioDeviceResult OpenSdlDevice(const std::atomic<bool>& stop) {
    AudioDeviceResult result;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        result.Line = SilentLine(std::string("no audio device (") + SDL_GetError() + ")");
        return result;
    }
    result.Subsystem = true;
    const char* current = SDL_GetCurrentAudioDriver();
    const std::string driver = current ? current : "none";
    if (IsSilentDriver(current)) {
        result.Line = SilentLine("no output device (driver " + driver + ")");
        return result;
    }
    if (stop) return result;
    std::string error;
    result.Mixer = MixerLibrary::Load(error);
    if (!result.Mixer) {
        result.Line = SilentLine("SDL_mixer could not be loaded (" + error + ")");
        return result;
    }
    if (stop) return result;
    if (result.Mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kDeviceFrames) != 0) {
        result.Line = SilentLine(std::string("the device did not open (") + SDL_GetError() + ")");
        return result;
    }
    result.Open = true;
    result.Line = "audio: playing through " + driver;
    return result;
}

// Closes what an open that is not kept had started.
void CloseResult(AudioDeviceResult& result) {
    if (result.Open && result.Mixer) result.Mixer->CloseAudio();
    result.Open = false;
    result.Mixer.reset();
    if (result.Subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    result.Subsystem = false;
}
}  // namespace

// What the main thread and the audio thread share: `result` is the thread's until `done`.
struct Audio::Opening {
    DeviceOpener opener;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    AudioDeviceResult result;
};

// An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error text)
// only for threads of its own.
int SDLCALL Audio::RunOpening(void* data) {
    auto* opening = static_cast<Opening*>(data);
    opening->result = opening->opener(opening->stop);
    opening->done.store(true, std::memory_order_release);
    return 0;
}

void Audio::DisableDevice() { Settings().deviceDisabled = true; }

void Audio::UseDeviceOpener(DeviceOpener opener) { Settings().opener = std::move(opener); }

Audio& Audio::Instance() { return Context::Current().Get<Audio>(); }

Audio::Audio() {
    // One line says why the game is silent; a missing device is no error.
    const AudioSettings& settings = Settings();
    if (settings.deviceDisabled) {
        Log::Debug("audio: device disabled, sounds are silent");
        return;
    }
    _opener = settings.opener;
    if (!_opener) {
        // The dummy and disk drivers play nowhere: known without starting anything.
        const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        if (asked && IsSilentDriver(asked)) {
            Log::Debug(SilentLine(std::string("no output device (driver ") + (SDL_strcasecmp(asked, "disk") == 0 ? "disk" : "dummy") + ")"));
            return;
        }
        _opener = &OpenSdlDevice;
    }
    // The frames of this context's engine carry the device in; without one there are none.
    if (!Engine::HasCurrent() || &Engine::Current().Services() != &Context::Current()) {
        Log::Debug(SilentLine("no frame loop to open the device from"));
        return;
    }
    _waiting = true;
    Engine& engine = Engine::Current();
    _hook = ScopedFrameHook(engine, FrameStep::MainThread, [this] { OnMainThreadStep(); });
    // The loop must not sleep while the device is on its way.
    _due = ScopedDueSource(engine, [] { return 0.0f; });
}

Audio::~Audio() { Close(); }

void Audio::Shutdown() {
    Settings().deviceDisabled = true;
    if (Audio* audio = Context::Current().Find<Audio>()) audio->Close();
}

void Audio::OnMainThreadStep() {
    if (!_opening) {
        // The second frame: the first has been drawn and shown.
        if (++_framesSeen >= 2) StartOpening();
        return;
    }
    if (_opening->done.load(std::memory_order_acquire)) TakeDevice();
}

void Audio::StartOpening() {
    _opening = std::make_unique<Opening>();
    _opening->opener = _opener;
    if (kAudioThread) _thread = SDL_CreateThread(&Audio::RunOpening, "audio", _opening.get());
    if (!_thread) {
        // No thread to be had: the device opens here, as on a page without threads.
        if (kAudioThread) Log::Warning("audio", std::string("no thread to open the device on (") + SDL_GetError() + ")");
        RunOpening(_opening.get());
        TakeDevice();
    }
}

void Audio::JoinThread() {
    if (_thread) SDL_WaitThread(_thread, nullptr);
    _thread = nullptr;
}

void Audio::TakeDevice() {
    JoinThread();
    AudioDeviceResult result = std::move(_opening->result);
    _opening.reset();
    StopWaiting();
    Log::Debug(result.Line);
    if (!result.Open || !result.Mixer) {
        CloseResult(result);
        // No device is coming: the clips' bytes kept for it are not needed.
        DropClipBytes();
        return;
    }
    _mixer = std::move(result.Mixer);
    _subsystem = result.Subsystem;
    _channelCount = _mixer->AllocateChannels(std::max(kFirstChannels, _nextChannel * 2));
    // The clips asked for so far, converted to the device's format now that it is known.
    for (auto& [location, clip] : _clips)
        if (clip) LoadChunk(*clip);
    if (AudioSource* music = _music.Get(); music && music->Loop() && music->IsPlaying()) music->StartOnDevice();
    _music = {};
}

void Audio::StopWaiting() {
    _waiting = false;
    _hook.Reset();
    _due.Reset();
}

void Audio::Close() {
    if (_opening) {
        // Still opening: the thread is told to start nothing more and waited for.
        _opening->stop.store(true);
        _opening->stop.notify_all();
        JoinThread();
        CloseResult(_opening->result);
        _opening.reset();
        Log::Debug("audio: closed while the device was still opening");
    }
    StopWaiting();
    _music = {};
    DropClipBytes();
    if (_mixer) {
        _mixer->HaltChannel(-1);
        for (auto& [location, clip] : _clips)
            if (clip)
                if (Mix_Chunk* chunk = clip->TakeChunk()) _mixer->FreeChunk(chunk);
        _mixer->CloseAudio();
        _mixer.reset();
    }
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }
}

std::shared_ptr<AudioClip> Audio::Clip(const std::string& location) {
    if (auto it = _clips.find(location); it != _clips.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    if (!FileResolver::IsSafeLocation(location)) {
        Log::Error("audio", "clip location \"" + location + "\" refused: it must be a relative path inside the content");
    } else if (auto file = FileResolver::Resolve(location)) {
        clip = AudioClip::Load(location, *file, _waiting || _mixer);
        if (clip && _mixer) LoadChunk(*clip);
    } else {
        Log::Error("audio", "clip \"" + location + "\" not found");
    }
    // A missing clip is cached too, so it is reported once.
    _clips.emplace(location, clip);
    return clip;
}

void Audio::LoadChunk(AudioClip& clip) {
    if (clip.Chunk()) return;
    const std::string path = clip.File().string();
    const std::string& bytes = clip.Bytes();
    SDL_RWops* source = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source ? _mixer->LoadWavRw(source, 1) : nullptr;
    if (!chunk) Log::Warning("audio", path + ": the mixer refused the clip (" + SDL_GetError() + ")");
    clip.SetChunk(chunk);
    clip.DropBytes();
}

void Audio::DropClipBytes() {
    for (auto& [location, clip] : _clips)
        if (clip) clip->DropBytes();
}

void Audio::RememberMusic(AudioSource& source) {
    if (_waiting) _music = source.RefAs<AudioSource>();
}

int Audio::AcquireChannel() {
    ++_channelsInUse;
    if (!_freeChannels.empty()) {
        const int c = _freeChannels.back();
        _freeChannels.pop_back();
        return c;
    }
    const int c = _nextChannel++;
    if (_mixer && c >= _channelCount) _channelCount = _mixer->AllocateChannels(c * 2);
    return c;
}

void Audio::ReleaseChannel(int channel) {
    if (channel < 0) return;
    if (_mixer) _mixer->HaltChannel(channel);
    --_channelsInUse;
    _freeChannels.push_back(channel);
}

}  // namespace engine
