// SDL_mixer opened by name: every function the audio service calls is bound from the system's
// library, which the program itself does not link.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "engine/audio/MixerLibrary.h"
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

}  // namespace
