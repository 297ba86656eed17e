#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

// The audio output of the current context (SDL_mixer). The device opens at first use if there is one; without
// a device (headless runs, the dummy driver, a failed open) everything works and stays silent.
class Audio {
public:
    // The audio system, opening the device on the first call.
    static Audio& Instance();
    // Keeps the device closed for the rest of the run; call before the first Instance().
    static void DisableDevice();
    // Made by the context on first use; reach it through Instance().
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Whether sound actually reaches an output device.
    bool HasDevice() const { return _device; }
    // The clip at an asset location, loaded once and shared; null if it cannot be found or read.
    std::shared_ptr<AudioClip> Clip(const std::string& location);
    // A mixer channel of its own for one source; give it back with ReleaseChannel.
    int AcquireChannel();
    void ReleaseChannel(int channel);
    // Channels handed out and not given back.
    int ChannelsInUse() const { return _channelsInUse; }
    // Closes the device if it was opened (call before SDL_Quit at exit); sound stays off afterwards.
    static void Shutdown();

private:
    void Close();
    bool _device = false;
    bool _subsystem = false;
    int _channelCount = 0;  // allocated in the mixer
    int _nextChannel = 0;
    int _channelsInUse = 0;
    std::vector<int> _freeChannels;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;
};

}  // namespace engine
