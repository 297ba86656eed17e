// soundgen OUTDIR: writes the game's clips. What lasts (the music, the win chord) is Ogg Vorbis,
// a tenth of its WAV size; the tap stays WAV, too short for the codec to save anything.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Clips.h"
#include "Ogg.h"
#include "Wav.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR\n");
        return 1;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: %s: cannot create folder (%s)\n", outDir.string().c_str(), ec.message().c_str());
        return 1;
    }

    bool overrun = false;
    const soundgen::Track bgm = soundgen::MakeBgm(overrun);
    if (overrun) {
        // A note heard only in part would click at every loop; refuse rather than ship it.
        std::fprintf(stderr, "soundgen: bgm.ogg: a note is longer than the loop\n");
        return 1;
    }
    enum class Format { Wav, Ogg };
    const struct {
        const char* name;
        soundgen::Track track;
        Format format;
        float quality;  // Vorbis quality
    } clips[] = {
        {"bgm.ogg", bgm, Format::Ogg, 0.0f},
        {"click.wav", soundgen::MakeClick(), Format::Wav, 0.0f},
        {"win.ogg", soundgen::MakeWin(), Format::Ogg, 0.2f},
    };

    for (const auto& clip : clips) {
        std::string error;
        const auto& t = clip.track;
        const bool ok = clip.format == Format::Ogg
                            ? soundgen::WriteOgg(outDir / clip.name, t.Samples(), t.SampleRate(), clip.quality, error)
                            : soundgen::WriteWav(outDir / clip.name, t.Samples(), t.SampleRate(), error);
        if (!ok) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
