/*
 * Turns the command line into the fields of GameOptions, and holds the help and version texts.
 * Parse walks the words once from left to right, matching each against a chain of exact names;
 * options that take a value fetch the next word through a local helper, and numbers go through two
 * strict parsers that accept a word only as a whole. Form and range are checked here, but not
 * whether a named file or folder exists. The first bad word ends the walk with a message in
 * `error`, and fields set by earlier words keep their values.
 */
#include "GameOptions.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// A whole number of 0 or more that fits 64 bits; strtoull would saturate or wrap a negative.
bool ParseU64(const char* text, uint64_t& out) {
    // The first character must be a digit, which turns away "-1", "+5", " 5" and the empty word
    // before strtoull could accept them in its own way.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoull sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number. The return value alone can't tell: 18446744073709551615 is both the largest valid
    // result and what an overflow returns.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // `end` stops at the first character that is not part of the number, so "12a" leaves it on 'a'
    // and fails.
    if (*end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

// Parses a decimal within min..max, both included; `out` is written only on success.
bool ParseInt(const char* text, long long min, long long max, long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // No errno check is needed while the limits lie inside the range of long long: an overflow
    // comes back as LLONG_MAX or LLONG_MIN, which the range test then refuses. A caller passing
    // one of those two as its limit would lose that.
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}
}  // namespace

// BP_PROGRAM and BP_VERSION come from the build (app/CMakeLists.txt).
const char* GameOptions::Program() { return BP_PROGRAM; }

// Adjacent string literals are joined at compile time, so both macros must expand to quoted
// strings.
const char* GameOptions::Version() { return BP_PROGRAM " " BP_VERSION; }

const char* GameOptions::Usage() {
    // One literal, joined from its lines. Nothing ties it to the chain in Parse, so a new option
    // or a changed default has to be written in both places.
    return "usage: " BP_PROGRAM " [options]\n"
           "  --headless           run without a window, drawing offscreen (fixed 1/60 s frames)\n"
           "  --draw               headless: draw every frame as a window does (benchmarks, profiling)\n"
           "  --mark-home          headless: print \"home\" on stdout once the home screen's first frame is done,\n"
           "                       then \"complete\" once its last picture is drawn (--async-pictures)\n"
           "  --screenshot FILE    headless: write the first frame of the home screen as PNG and quit\n"
           "  --script FILE        headless: play a scenario script (docs/scenarios.md); exit 0 passed,\n"
           "                       1 an expectation failed, 2 the script could not run\n"
           "  --sample             show the widget sample instead of the game (with --screenshot)\n"
           "  --size WxH           window size in pixels (default: fit the display; headless 720x1584)\n"
           "  --seed N             seed of every random draw, so a run repeats exactly\n"
           "  --data-dir DIR       folder of the saved progress and the log (default: the user's data\n"
           "                       folder, or $BRAINPASS_DATA_DIR)\n"
           "  --play-mode N        0 editor simulation (reads the raw content folder), 1 offline (the\n"
           "                       built packages), 2 host (the built packages, updated from the update\n"
           "                       server), 3 web (the update server's newest version, kept for this run\n"
           "                       only); the start-up scene's choice when not given\n"
           "  --update-url URL     play modes 2 and 3: the update server (https; http only to 127.0.0.1)\n"
           "  --update-key FILE    play modes 2 and 3: the PEM public key update manifests are signed with\n"
           "  --content-dir DIR    editor simulation: the raw content folder (the source tree's content/;\n"
           "                       default: the one above the program in a build tree)\n"
           "  --packages-dir DIR   the folder of the built packages (default: beside the program, or\n"
           "                       ../share/brainpass when installed)\n"
           "  --frames N           headless: run N frames, then quit (or take the screenshot)\n"
           "  --animate            headless: play the screen fades and panel pop-ins (the window always does)\n"
           "  --async-pictures     rasterise pictures off the main thread, a frame drawing what is ready\n"
           "                       (the window's default; headless screenshots still wait for them)\n"
           "  --sync-pictures      rasterise pictures in the frame that draws them (the headless default)\n"
           "  --verbose            also show the debug lines on the terminal (game.log always has them)\n"
           "  --monkey N           headless: play N random pointer and key events over every window and\n"
           "                       level; exit 0 when no check broke, 1 otherwise\n"
           "  --version            the program's name and version\n"
           "  --help               this text\n"
           "keys in the window (the game itself is played with the mouse):\n"
           "  Escape               back: closes the open panel, leaves the level, or asks whether to\n"
           "                       quit on the home window\n"
           "  Enter                answers yes to the open question (quit, reset progress)\n"
           "  K                    on the home window: asks whether to reset the progress\n"
           "  F11, Alt+Enter       full screen on and off\n";
}

bool GameOptions::Parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The next word is this option's value, unless it is missing or is itself an option
        // ("--script --seed 1" lacks the file name; it must not read "--seed" as one).
        auto value = [&](const char* name, const char* what = "a value") -> const char* {
            // The bounds test comes first because argv[argc] is a null pointer, which strncmp must
            // not be given. Only a double dash marks an option: "--frames -5" takes "-5" as the
            // value, and the range check then refuses it.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = std::string(name) + " needs " + what;
                return nullptr;
            }
            // Moves the loop's own index on, so the value is not read again as an option on the
            // next turn.
            return argv[++i];
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            // Does not end the walk: a bad option later on the line still makes Parse return
            // false.
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--draw") {
            draw = true;
        } else if (a == "--mark-home") {
            markHome = true;
        } else if (a == "--sample") {
            sample = true;
        } else if (a == "--animate") {
            animate = true;
        } else if (a == "--async-pictures" || a == "--sync-pictures") {
            // Either name gives the optional a value, which overrides the default that depends on
            // window or headless. With both on the line, the later one wins.
            asyncPictures = a == "--async-pictures";
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot", "a file name");
            if (!v) return false;
            screenshot = v;
        } else if (a == "--script") {
            const char* v = value("--script", "a file name");
            if (!v) return false;
            script = v;
        } else if (a == "--size") {
            const char* v = value("--size", "WxH");
            if (!v) return false;
            // Splits at the first 'x': "720x1584" gives "720" and "1584". In "x100" the first part
            // is empty and in "720x15x8" the second is "15x8"; ParseInt refuses both.
            const char* x = std::strchr(v, 'x');
            long long w = 0, h = 0;
            if (!x || !ParseInt(std::string(v, x).c_str(), 16, 16384, w) || !ParseInt(x + 1, 16, 16384, h)) {
                error = "--size wants WxH in pixels, for example 720x1584";
                return false;
            }
            // Assigned only once both halves are good. The lower limit of 16 keeps 0 free to mean
            // that no size was given.
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            uint64_t s = 0;
            if (!ParseU64(v, s)) {
                error = "--seed wants a whole number from 0 to 18446744073709551615";
                return false;
            }
            // The seed is optional so that "--seed 0" is a real seed, distinct from none given, in
            // which case GameApp seeds from the performance counter.
            seed = s;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir", "a folder");
            if (!v) return false;
            // Being set matters beyond the path itself: GameApp gives a scripted run a fresh
            // temporary folder only while this is unset.
            dataDir = v;
        } else if (a == "--content-dir" || a == "--packages-dir") {
            // Passes the word as typed, so the message for a missing value names the right one of
            // the two options.
            const char* v = value(a.c_str());
            if (!v) return false;
            (a == "--content-dir" ? contentDir : packagesDir) = v;
        } else if (a == "--play-mode") {
            const char* v = value("--play-mode");
            if (!v) return false;
            // GameApp casts this number to engine::PlayMode without checking it again, so the
            // range here has to match that enum.
            if (!ParseInt(v, 0, 3, n)) {
                error = "--play-mode wants 0 (editor simulation), 1 (offline), 2 (host) or 3 (web)";
                return false;
            }
            playMode = static_cast<int>(n);
        } else if (a == "--update-url") {
            const char* v = value("--update-url");
            if (!v) return false;
            updateUrl = v;
        } else if (a == "--update-key") {
            const char* v = value("--update-key");
            if (!v) return false;
            updateKey = v;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            // The upper limit keeps the value well inside an int for the cast below. 0 is accepted
            // and differs from the option being absent.
            if (!ParseInt(v, 0, 100000000, n)) {
                error = "--frames wants a whole number of 0 or more";
                return false;
            }
            frames = static_cast<int>(n);
        } else if (a == "--monkey") {
            const char* v = value("--monkey");
            if (!v) return false;
            // The limit is beyond 32 bits, so the count stays a long long all the way.
            if (!ParseInt(v, 1, 100000000000LL, n)) {
                error = "--monkey wants a number of events from 1 to 100000000000";
                return false;
            }
            monkey = n;
        } else {
            // Names are compared whole, so "--seed=5" ends here, as does a stray word without
            // dashes.
            error = "unknown option " + a;
            return false;
        }
    }
    // Done after the loop so that the order of the options does not matter. `monkey` is tested for
    // being set, not for its number. The other headless options, such as --frames or --mark-home,
    // do not switch the mode on by themselves.
    if ((!screenshot.empty() || !script.empty() || monkey) && !headless) headless = true;
    return true;
}
