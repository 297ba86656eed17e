#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The command line of the game.
struct GameOptions {
    bool help = false;
    bool headless = false;
    bool sample = false;
    std::string screenshot;
    std::string script;
    int width = 0;
    int height = 0;
    std::optional<uint64_t> seed;
    std::optional<std::string> dataDir;
    std::optional<int> playMode;
    std::optional<int> frames;
    std::optional<long long> monkey;  // headless: this many random input events
    // Folder holding the built Builtin and DefaultPackage folders; empty: beside the program, or
    // ../share/brainpass when installed.
    std::string packagesDir;
    // Folder of raw package folders for editor simulation; empty: the content/ of the source tree
    // the program was built in, if any.
    std::string contentDir;

    // Parses argv; false with `error` set on a bad option.
    bool Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
};
