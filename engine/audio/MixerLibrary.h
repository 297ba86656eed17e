#pragma once
#include <SDL.h>

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

class SharedLibrary;

// The SDL_mixer functions the audio service calls. On the desktop they are bound by name from
// the system's SDL_mixer when the device opens: linking it would load it and its two dozen codec
// libraries before main, in every run, silent ones too. The web build links SDL_mixer in and the
// table points at its functions. A test may fill in a table of its own.
struct MixerLibrary {
    int(SDLCALL* OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void(SDLCALL* CloseAudio)() = nullptr;
    int(SDLCALL* AllocateChannels)(int count) = nullptr;
    // Decodes a whole clip, WAV or any format the mixer has a decoder for (Ogg Vorbis).
    Mix_Chunk*(SDLCALL* LoadWavRw)(SDL_RWops* source, int freeSource) = nullptr;
    void(SDLCALL* FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int(SDLCALL* PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int(SDLCALL* HaltChannel)(int channel) = nullptr;
    int(SDLCALL* Volume)(int channel, int volume) = nullptr;
    // Open while the functions are in use; null when they are linked in or faked.
    std::unique_ptr<SharedLibrary> Library;

    // The file opened on the desktop.
    static constexpr const char* FileName = "libSDL2_mixer-2.0.so.0";
    // The system's SDL_mixer with every function bound; null with `error` saying what is missing.
    static std::unique_ptr<MixerLibrary> Load(std::string& error);
    MixerLibrary();
    ~MixerLibrary();
    MixerLibrary(const MixerLibrary&) = delete;
    MixerLibrary& operator=(const MixerLibrary&) = delete;
};

}  // namespace engine
