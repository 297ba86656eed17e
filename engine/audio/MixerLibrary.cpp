/*
 * Fills the table of mixer functions that the audio service calls through. The web build takes
 * their addresses directly and leaves Library null; elsewhere the library is opened first and each
 * function is looked up by name.
 */
#include "engine/audio/MixerLibrary.h"

#include <SDL_mixer.h>

#include "engine/core/SharedLibrary.h"

namespace engine {

// Defined here because the header only declares SharedLibrary, and destroying the unique_ptr to it
// needs the full type.
MixerLibrary::MixerLibrary() = default;
MixerLibrary::~MixerLibrary() = default;

std::unique_ptr<MixerLibrary> MixerLibrary::Load(std::string& error) {
    auto mixer = std::make_unique<MixerLibrary>();
#ifdef __EMSCRIPTEN__
    error.clear();
    mixer->OpenAudio = &Mix_OpenAudio;
    mixer->CloseAudio = &Mix_CloseAudio;
    mixer->AllocateChannels = &Mix_AllocateChannels;
    mixer->LoadWavRw = &Mix_LoadWAV_RW;
    mixer->FreeChunk = &Mix_FreeChunk;
    mixer->PlayChannelTimed = &Mix_PlayChannelTimed;
    mixer->HaltChannel = &Mix_HaltChannel;
    mixer->Volume = &Mix_Volume;
#else
    mixer->Library = SharedLibrary::Open({FileName}, error);
    if (!mixer->Library) return nullptr;
    // Mix_PlayChannel and Mix_LoadWAV are macros in older 2.x releases: their underlying functions
    // exist in every one.
    SharedLibrary::Binder bind(*mixer->Library);
    bind("Mix_OpenAudio", mixer->OpenAudio);
    bind("Mix_CloseAudio", mixer->CloseAudio);
    bind("Mix_AllocateChannels", mixer->AllocateChannels);
    bind("Mix_LoadWAV_RW", mixer->LoadWavRw);
    bind("Mix_FreeChunk", mixer->FreeChunk);
    bind("Mix_PlayChannelTimed", mixer->PlayChannelTimed);
    bind("Mix_HaltChannel", mixer->HaltChannel);
    bind("Mix_Volume", mixer->Volume);
    // One missing name fails the whole load: the table and the library it holds go together, so
    // callers never get a half-filled one.
    if (!bind.Complete(error)) return nullptr;
#endif
    return mixer;
}

}  // namespace engine
