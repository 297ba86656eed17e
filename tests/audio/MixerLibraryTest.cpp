// SDL_mixer opened by name: every function the audio service calls is bound from the system's
// library, which the program itself does not link.
#include <dlfcn.h>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/MixerLibrary.h"
#include "engine/audio/OggVorbisInfo.h"
#include "engine/core/SharedLibrary.h"

namespace {

TEST(MixerLibrary, BindsEveryFunctionFromTheSystemLibraryTheProgramDoesNotLink) {
    void* linked = dlopen(engine::MixerLibrary::FileName, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(linked, nullptr) << "SDL_mixer is loaded before it is asked for: something links it again";
    if (linked) dlclose(linked);
    dlerror();  // the failed look-up's message, which would otherwise stay allocated
    // fluidsynth's OpenMP runtime (libgomp) loses 8 bytes of its start-up when it is unloaded
    // with SDL_mixer; kept loaded, the leak checker finds them still reachable.
    if (!dlopen("libgomp.so.1", RTLD_NOW | RTLD_NODELETE)) dlerror();
    std::string error;
    auto mixer = engine::MixerLibrary::Load(error);
    ASSERT_TRUE(mixer) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(mixer->Library);
    EXPECT_EQ(mixer->Library->Name(), engine::MixerLibrary::FileName);
    const void* functions[] = {reinterpret_cast<void*>(mixer->OpenAudio),        reinterpret_cast<void*>(mixer->CloseAudio),
                               reinterpret_cast<void*>(mixer->AllocateChannels), reinterpret_cast<void*>(mixer->LoadWavRw),
                               reinterpret_cast<void*>(mixer->FreeChunk),        reinterpret_cast<void*>(mixer->PlayChannelTimed),
                               reinterpret_cast<void*>(mixer->HaltChannel),      reinterpret_cast<void*>(mixer->Volume)};
    for (const void* f : functions) EXPECT_NE(f, nullptr);
    // Without a device the mixer says so and nothing else happens.
    EXPECT_EQ(mixer->AllocateChannels(-1), 0);
}

// The system's mixer decodes the game's Ogg music whole (the clip plays as one looping chunk):
// exactly the length its headers give, converted to the device's format.
TEST(MixerLibrary, DecodesTheOggMusicToItsFullLength) {
    if (!dlopen("libgomp.so.1", RTLD_NOW | RTLD_NODELETE)) dlerror();
    std::string error;
    auto mixer = engine::MixerLibrary::Load(error);
    ASSERT_TRUE(mixer) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();  // the dummy driver in tests
    ASSERT_EQ(mixer->OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << SDL_GetError();
    std::ifstream in(std::filesystem::path(BP_SOURCE_DIR) / "content/Builtin/Sounds/bgm.ogg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::OggVorbisInfo info;
    ASSERT_TRUE(engine::OggVorbisInfo::Read(bytes, info, error)) << error;
    Mix_Chunk* chunk = mixer->LoadWavRw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << SDL_GetError();
    const double frames = chunk->alen / 4.0;  // 16-bit stereo
    EXPECT_NEAR(frames / 44100.0, static_cast<double>(info.Samples) / info.SampleRate, 0.01);
    mixer->FreeChunk(chunk);
    mixer->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
