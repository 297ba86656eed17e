// soundgen OUTDIR: writes the game's three clips (bgm.wav, click.wav, win.wav).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Clips.h"
#include "Wav.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR\n");
        return 1;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    // An existing folder isn't an error, so the tool can be run again on the same one.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: %s: cannot create folder (%s)\n", outDir.string().c_str(), ec.message().c_str());
        return 1;
    }

    bool overrun = false;
    // Built and checked before the first write, so an overrun leaves clips from an earlier run as
    // they were.
    const soundgen::Track bgm = soundgen::MakeBgm(overrun);
    if (overrun) {
        // A cut tail would click at every loop; refuse rather than ship it.
        std::fprintf(stderr, "soundgen: bgm.wav: a note runs past the loop end\n");
        return 1;
    }
    const struct {
        const char* name;
        soundgen::Track track;
    } clips[] = {{"bgm.wav", bgm}, {"click.wav", soundgen::MakeClick()}, {"win.wav", soundgen::MakeWin()}};

    // Stops at the first failure, and clips already written stay: if click.wav fails, the new
    // bgm.wav remains and win.wav isn't attempted.
    for (const auto& clip : clips) {
        std::string error;
        if (!soundgen::WriteWav(outDir / clip.name, clip.track.Samples(), clip.track.SampleRate(), error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
