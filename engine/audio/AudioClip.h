#pragma once
#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// One decoded WAV clip. Its length is known with or without an audio device; the mixer chunk
// exists only while a device is open.
class AudioClip {
public:
    // Reads the WAV at `file`; null (and an error line naming the file) when it cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::string& location, const std::filesystem::path& file,
                                           bool withDevice);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Location() const { return _location; }
    // Playing time in seconds.
    float Length() const { return _length; }
    // The mixer's copy of the samples; null without a device.
    Mix_Chunk* Chunk() const { return _chunk; }
    // Drops the mixer copy (the device is closing).
    void ReleaseChunk();

private:
    AudioClip() = default;
    std::string _location;
    float _length = 0.0f;
    Mix_Chunk* _chunk = nullptr;
};

}  // namespace engine
