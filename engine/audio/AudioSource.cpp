/*
 * Drives one mixer channel from component callbacks: Awake acquires the channel and loads the
 * clip, OnEnable may start it, OnDisable stops it and OnDestroy gives the channel back. Play
 * records the start in game time before it turns to the device, so IsPlaying answers from a flag,
 * the clip's length and the clock without asking the mixer. A channel of -1 marks a source outside
 * that span, and mixer calls are skipped for it.
 */
#include "engine/audio/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/TemplateContext.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Rounds to the nearest mixer step: with a maximum of 128, 0.5 becomes 64.
int MixerVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }
}  // namespace

void AudioSource::Configure(const nlohmann::json& settings, TemplateContext& context) {
    _clipLocation = context.String(settings, "clip", _clipLocation);
    _loop = context.Bool(settings, "loop", _loop);
    SetVolume(context.Float(settings, "volume", _volume));
    _playOnAwake = context.Bool(settings, "playOnAwake", _playOnAwake);
}

void AudioSource::Awake() {
    _channel = Audio::Instance().AcquireChannel();
    LoadClip();
}

void AudioSource::OnEnable() {
    if (_playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    // Stop needs the channel to halt the sound, so it comes before the release.
    Stop();
    Audio::Instance().ReleaseChannel(_channel);
    _channel = -1;
}

void AudioSource::SetClip(const std::string& location) {
    // The same location is skipped only while its clip is loaded; after a failed load, setting it
    // again asks once more.
    if (location == _clipLocation && _clip) return;
    Stop();
    _clipLocation = location;
    _clip.reset();
    // Before Awake only the location is kept, and Awake loads it.
    if (_channel >= 0) LoadClip();
}

void AudioSource::LoadClip() {
    _clip = _clipLocation.empty() ? nullptr : Audio::Instance().Clip(_clipLocation);
}

void AudioSource::SetVolume(float volume) {
    // clamp would let NaN through, so a non-finite value becomes full volume first.
    _volume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (_channel < 0) return;
    if (const MixerLibrary* mixer = Audio::Instance().Mixer()) mixer->Volume(_channel, MixerVolume(_volume));
}

float AudioSource::ClipLength() const { return _clip ? _clip->Length() : 0.0f; }

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || _channel < 0) {
        Log::Warning("audio", "a hidden or disabled audio source cannot play: " + (GetNode() ? GetNode()->Path() : std::string("?")));
        return;
    }
    _playing = true;
    _startTime = Time::time();
    ++_playCount;
    Audio& audio = Audio::Instance();
    if (audio.HasDevice()) {
        StartOnDevice();
    } else if (audio.WaitingForDevice() && _loop) {
        // Music asked for before the device is there starts when it comes; a short sound is dropped.
        audio.RememberMusic(*this);
    }
}

void AudioSource::StartOnDevice() {
    const MixerLibrary* mixer = Audio::Instance().Mixer();
    if (!mixer || !_clip || !_clip->Chunk() || _channel < 0) return;
    // Own channel: restarting this source never touches another one.
    mixer->HaltChannel(_channel);
    mixer->Volume(_channel, MixerVolume(_volume));
    // Loops of -1 repeat until halted and 0 plays once; the last -1 sets no time limit.
    mixer->PlayChannelTimed(_channel, _clip->Chunk(), _loop ? -1 : 0, -1);
}

void AudioSource::Stop() {
    if (!_playing) return;
    _playing = false;
    if (_channel < 0) return;
    if (const MixerLibrary* mixer = Audio::Instance().Mixer()) mixer->HaltChannel(_channel);
}

bool AudioSource::IsPlaying() const {
    if (!_playing || !_clip) return false;
    if (_loop) return true;
    // A 2 second clip started at 10 counts as playing until the clock reaches 12; _playing itself
    // stays set after that.
    return Time::time() - _startTime < _clip->Length();
}

}  // namespace engine
