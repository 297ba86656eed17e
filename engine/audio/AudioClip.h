#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

struct Mix_Chunk;

namespace engine {

// One clip, WAV or Ogg Vorbis. Its length is known with or without an audio device; the mixer's copy of the
// samples exists only while a device is open (the audio service makes and frees it with the
// mixer's functions, which are its own).
class AudioClip {
public:
    // Reads the WAV or Ogg Vorbis file at `file` (through the package's check); null (and an error line naming the
    // file) when it cannot be read. keepBytes: keep what was read for the mixer's copy, made
    // once a device is there (the file is not read again: its check was on these bytes).
    static std::shared_ptr<AudioClip> Load(const std::string& location, const std::filesystem::path& file, bool keepBytes);
    ~AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Location() const { return _location; }
    // The file it was read from.
    const std::filesystem::path& File() const { return _file; }
    // Playing time in seconds.
    float Length() const { return _length; }
    // The mixer's copy of the samples; null without a device.
    Mix_Chunk* Chunk() const { return _chunk; }
    // The audio service hands the mixer's copy over, and takes it back to free it.
    void SetChunk(Mix_Chunk* chunk) { _chunk = chunk; }
    Mix_Chunk* TakeChunk() { return std::exchange(_chunk, nullptr); }
    // The file's checked bytes, kept until the mixer has its copy (empty after, or if not kept).
    const std::string& Bytes() const { return _bytes; }
    void DropBytes() { std::string().swap(_bytes); }

private:
    AudioClip() = default;
    std::string _location;
    std::filesystem::path _file;
    float _length = 0.0f;
    std::string _bytes;
    Mix_Chunk* _chunk = nullptr;
};

}  // namespace engine
