#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The command line of the game.
struct GameOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool sample = false;
    // Debug lines on the terminal too (they always go to game.log).
    bool verbose = false;
    // Headless: play the screen fades and panel pop-ins too (the window always does).
    bool animate = false;
    // Headless: draw every frame as a window does (benchmarks, profiling); tests leave it off.
    bool draw = false;
    // Headless: a line on stdout as soon as the home window's first frame is done (benchmarks
    // time start-up to it, without the shut-down after).
    bool markHome = false;
    // Pictures rasterised off the main thread, a frame drawing what is ready; unset: in a
    // window yes, headless no (tests and screenshots draw every frame whole).
    std::optional<bool> asyncPictures;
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
    // Play modes 2 and 3: the update server and the key its manifests are signed with (PEM file);
    // empty: those of the install's update.json.
    std::string updateUrl;
    std::string updateKey;

    // Parses argv; false with `error` set on a bad option.
    bool Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
    // The installed program's name (messages start with it) and "name version" for --version.
    static const char* Program();
    static const char* Version();
};
