#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

// Plays one clip on a mixer channel of its own, so sources never cut each other off. Playback
// is also followed in game time, so its state is the same with or without an audio device.
class AudioSource : public Component {
public:
    // Asset location of the clip (WAV, or Ogg Vorbis for long ones); loaded (once per location) when set or at set-up.
    const std::string& ClipLocation() const { return _clipLocation; }
    void SetClip(const std::string& location);
    bool Loop() const { return _loop; }
    // Takes effect at the next Play on the device; the game-time state follows it at once.
    void SetLoop(bool loop) { _loop = loop; }
    float Volume() const { return _volume; }
    // 0..1, clamped; applies to a sound that is playing too.
    void SetVolume(float volume);
    bool PlayOnAwake() const { return _playOnAwake; }
    // Plays each time the source becomes active.
    void SetPlayOnAwake(bool on) { _playOnAwake = on; }

    // Starts the clip from its beginning; a sound still playing starts over.
    void Play();
    // Stops the sound; no-op when silent.
    void Stop();
    // Whether the clip is sounding at this game time (a looping one until stopped).
    bool IsPlaying() const;
    // How many times Play started the clip.
    int PlayCount() const { return _playCount; }
    // Game time of the latest start; -1 before the first.
    double LastStartTime() const { return _startTime; }
    // Length of the clip in seconds; 0 without a clip.
    float ClipLength() const;
    // The mixer channel of this source; -1 before set-up and after tear-down.
    int Channel() const { return _channel; }

    void Configure(const nlohmann::json& settings, TemplateContext& context) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Audio;
    void LoadClip();
    // Plays the clip on the device from its beginning (at Play, or when the device arrives).
    void StartOnDevice();

    std::string _clipLocation;
    std::shared_ptr<AudioClip> _clip;
    bool _loop = false;
    float _volume = 1.0f;
    bool _playOnAwake = false;
    bool _playing = false;
    int _playCount = 0;
    double _startTime = -1.0;
    int _channel = -1;
};

}  // namespace engine
