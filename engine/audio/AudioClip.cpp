/*
 * Builds a clip from one read of its file: the bytes are measured for playing time and then either
 * kept or dropped. Ogg Vorbis is measured from its page headers, while a WAV is decoded by SDL and
 * its samples freed at once. Audio::LoadChunk later makes the mixer's copy from the kept bytes.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include "engine/audio/OggVorbisInfo.h"
#include "engine/core/FileResolver.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& location, const std::filesystem::path& file, bool keepBytes) {
    // Read once, through the package's check: the decoders only ever see the verified bytes.
    std::string data, why;
    if (!FileResolver::ReadFile(file, data, why)) {
        Log::Error("audio", file.string() + ": " + why + "; the clip is silent");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_location = location;
    clip->_file = file;
    if (OggVorbisInfo::Looks(data)) {
        // Long clips are Ogg Vorbis; the mixer decodes them, the headers alone give the length.
        OggVorbisInfo info;
        if (!OggVorbisInfo::Read(data, info, why)) {
            Log::Error("audio", file.string() + ": not a readable Ogg Vorbis clip (" + why + ")");
            return nullptr;
        }
        clip->_length = static_cast<float>(static_cast<double>(info.Samples) / info.SampleRate);
    } else {
        SDL_AudioSpec spec{};
        Uint8* samples = nullptr;
        Uint32 bytes = 0;
        // The 1 has SDL close the memory stream, on failure too. The stream points into `data`
        // without copying it, so `data` must stay put until this returns.
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, &spec, &samples, &bytes)) {
            Log::Error("audio", file.string() + ": not a readable WAV clip (" + SDL_GetError() + ")");
            return nullptr;
        }
        SDL_FreeWAV(samples);
        // Bytes per sample frame: 16-bit stereo gives 16 / 8 * 2 = 4, so 176400 bytes at 44100 Hz
        // last 1 second.
        const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        if (frameBytes > 0 && spec.freq > 0)
            clip->_length = static_cast<float>(static_cast<double>(bytes) / frameBytes / spec.freq);
    }
    if (keepBytes) clip->_bytes = std::move(data);
    return clip;
}

}  // namespace engine
