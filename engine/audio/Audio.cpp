#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/core/FileResolver.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int kFirstChannels = 16;
// Chosen before the device opens (headless runs keep it closed).
struct AudioSettings {
    bool deviceDisabled = false;
};
AudioSettings& Settings() { return Context::Current().Get<AudioSettings>(); }
}  // namespace

void Audio::DisableDevice() { Settings().deviceDisabled = true; }

Audio& Audio::Instance() { return Context::Current().Get<Audio>(); }

Audio::Audio() {
    // One line says why the game is silent; a missing device is no error.
    if (Settings().deviceDisabled) {
        Log::Debug("audio: device disabled, sounds are silent");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Debug(std::string("audio: no audio device (") + SDL_GetError() + "), sounds are silent");
        return;
    }
    _subsystem = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
        Log::Debug(std::string("audio: no output device (driver ") + (driver ? driver : "none") + "), sounds are silent");
        Close();
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Debug(std::string("audio: the device did not open (") + Mix_GetError() + "), sounds are silent");
        Close();
        return;
    }
    _device = true;
    _channelCount = Mix_AllocateChannels(kFirstChannels);
    Log::Debug(std::string("audio: playing through ") + driver);
}

Audio::~Audio() { Close(); }

void Audio::Shutdown() {
    Settings().deviceDisabled = true;
    if (Audio* audio = Context::Current().Find<Audio>()) audio->Close();
}

void Audio::Close() {
    if (_device) {
        Mix_HaltChannel(-1);
        for (auto& [location, clip] : _clips)
            if (clip) clip->ReleaseChunk();
        Mix_CloseAudio();
        _device = false;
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
        clip = AudioClip::Load(location, *file, _device);
    } else {
        Log::Error("audio", "clip \"" + location + "\" not found");
    }
    // A missing clip is cached too, so it is reported once.
    _clips.emplace(location, clip);
    return clip;
}

int Audio::AcquireChannel() {
    ++_channelsInUse;
    if (!_freeChannels.empty()) {
        const int c = _freeChannels.back();
        _freeChannels.pop_back();
        return c;
    }
    const int c = _nextChannel++;
    if (_device && c >= _channelCount) _channelCount = Mix_AllocateChannels(c * 2);
    return c;
}

void Audio::ReleaseChannel(int channel) {
    if (channel < 0) return;
    if (_device) Mix_HaltChannel(channel);
    --_channelsInUse;
    _freeChannels.push_back(channel);
}

}  // namespace engine
