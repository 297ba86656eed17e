// engine_audio: sound. Clips, audio sources on nodes and the music and sound switches; the
// device opens on a thread of its own after the first frame and reaches the main thread in the
// frame's MainThread step.
//
// Options: no device at all (Audio::DisableDevice, headless runs); a device opener for tests.
// Depends on: engine_core, engine_bus, engine_storage, engine_tween, engine_input; SDL2;
//   SDL_mixer's headers (the library is opened by name on the audio thread).
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixerLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace engine {

class AudioClip;
class AudioSource;

// What opening the device came to, handed from the audio thread to the main thread.
struct AudioDeviceResult {
    // The mixer's functions; kept only when Open.
    std::unique_ptr<MixerLibrary> Mixer;
    // SDL's audio subsystem was started (the main thread quits it again unless the device is kept).
    bool Subsystem = false;
    // The mixer's device is open.
    bool Open = false;
    // The debug line that says how it went ("audio: playing through pulseaudio").
    std::string Line;
};

// The audio output of the current context (SDL_mixer). The device opens on a thread of its own
// once the first frame has been drawn, so neither SDL's audio start nor loading SDL_mixer holds
// up the first picture; it is handed to the main thread at a frame's MainThread step. Until then
// clips are known by their length only, sounds are dropped and the last looping source asked to
// play starts when the device comes. Without a device (headless runs, the dummy or disk driver,
// a failed open) everything works and stays silent.
class Audio {
public:
    // Opens the device on its thread and reports back; `stop` turns true when the service is going
    // and nothing more should be started. Runs on the audio thread: it touches no engine state.
    using DeviceOpener = std::function<AudioDeviceResult(const std::atomic<bool>& stop)>;

    // The audio system of the current context.
    static Audio& Instance();
    // Keeps the device closed for the rest of the run; call before the first Instance().
    static void DisableDevice();
    // Opens the device with `opener` instead of SDL (tests); call before the first Instance().
    static void UseDeviceOpener(DeviceOpener opener);
    // Made by the context on first use; reach it through Instance().
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Whether sound actually reaches an output device.
    bool HasDevice() const { return _mixer != nullptr; }
    // Whether the device is still to come (its thread has not reported back yet).
    bool WaitingForDevice() const { return _waiting; }
    // The mixer's functions while the device is open; null otherwise.
    const MixerLibrary* Mixer() const { return _mixer.get(); }
    // The clip at an asset location, read once and shared; null if it cannot be found or read.
    std::shared_ptr<AudioClip> Clip(const std::string& location);
    // A mixer channel of its own for one source; give it back with ReleaseChannel.
    int AcquireChannel();
    void ReleaseChannel(int channel);
    // Channels handed out and not given back.
    int ChannelsInUse() const { return _channelsInUse; }
    // A looping source asked to play while the device is still to come: the last one asked starts
    // when it arrives, if it is still playing then.
    void RememberMusic(AudioSource& source);
    // Closes the device, waiting for its thread if it is still opening (call before SDL goes at
    // exit); sound stays off afterwards.
    static void Shutdown();

private:
    struct Opening;
    static int SDLCALL RunOpening(void* opening);
    void OnMainThreadStep();
    void StartOpening();
    void JoinThread();
    void TakeDevice();
    void LoadChunk(AudioClip& clip);
    void DropClipBytes();
    void Close();
    void StopWaiting();

    std::unique_ptr<MixerLibrary> _mixer;
    bool _subsystem = false;
    bool _waiting = false;
    int _framesSeen = 0;
    DeviceOpener _opener;
    std::unique_ptr<Opening> _opening;  // shared with the audio thread while it runs
    SDL_Thread* _thread = nullptr;
    ScopedFrameHook _hook;
    ScopedDueSource _due;
    ComponentRef<AudioSource> _music;
    int _channelCount = 0;  // allocated in the mixer
    int _nextChannel = 0;
    int _channelsInUse = 0;
    std::vector<int> _freeChannels;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;
};

}  // namespace engine
