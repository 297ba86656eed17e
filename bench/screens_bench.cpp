// What a drawn frame costs on each screen of the game, headless on the software renderer at
// one window size: the home window, level select, the prompt panel over level 2 and a piece
// dragged on level 3, a tube turned on level 7, level 10's cards flipping and shuffling and a
// lamp dragged on level 15. Each screen is measured twice in the same run: every frame drawn in
// full (as before change tracking), and as the engine draws it now, with something moving.
// Usage: screens_bench [WxH] [FRAMES] [NAME] [full|changed]   (median and worst ms and pixels
// written per painted frame on standard output, one line a figure; NAME: only the screens whose
// name contains it; full or changed: only that way of drawing, e.g. for instruction counts)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/PixelMemory.h"

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Screen {
    const char* name;
    const char* setup;  // scenario lines that reach it
    // Frame i of the measurement: what moves (scenario lines, one frame each).
    std::function<std::string(int)> move;
    // Or, when set, a node below the named top-level window shown and hidden every frame.
    const char* toggle = nullptr;
    // With toggle: which frames count, those that show it (1) or those that hide it (0).
    int shownFrames = 1;
    // Without toggle: only every nth frame counts (a press that turns, then its release).
    int every = 1;
    // Every level open: the select reaches any of them.
    bool allOpen = false;
};

engine::Node* FindByName(engine::Node* n, const std::string& name) {
    if (n->Name() == name) return n;
    for (size_t i = 0; i < n->ChildCount(); ++i)
        if (engine::Node* f = FindByName(n->Child(i), name)) return f;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Pixel buffers held as the game holds them.
    engine::PixelMemory::Configure();
    int w = 720, h = 1584, frames = 120;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "usage: screens_bench [WxH] [FRAMES]\n");
        return 2;
    }
    if (argc > 2) frames = std::max(10, std::atoi(argv[2]));
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string mode = argc > 4 ? argv[4] : "";  // full or changed: that one only
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetStderr(false);

    // A pointer sweeping over the screen: routing runs, nothing visible changes unless it drags.
    auto sweep = [w, h](int i) {
        std::ostringstream s;
        s << "move " << (w / 8 + (i * 7) % (w * 3 / 4)) << " " << h / 2 << "\n";
        return s.str();
    };
    // A held piece going back and forth: something moves every frame.
    auto drag = [w](int i) {
        std::ostringstream s;
        const int x = w / 4 + (i % 40 < 20 ? i % 20 : 20 - i % 20) * w / 80;
        s << "move " << x << " " << 0 << "\n";
        return s.str();
    };
    const std::vector<Screen> screens = {
        {"home", "until UIHome shown\nwait 1\n", sweep},
        {"select", "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\nwait 1\n", sweep},
        {"prompt panel over level 2",
         "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\n"
         "tap PassUI/Clearance/Clearance/NextLevelButton\ntap PassUI/Events/Buttons/PromptButton\nwait 3\n",
         sweep},
        {"prompt panel appearing (shown and hidden every frame)",
         "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\n"
         "tap PassUI/Clearance/Clearance/NextLevelButton\ntap PassUI/Events/Buttons/PromptButton\nwait 3\n",
         nullptr, "PassUI/Prompt", 1},
        {"prompt panel going (shown and hidden every frame)",
         "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\n"
         "tap PassUI/Clearance/Clearance/NextLevelButton\ntap PassUI/Events/Buttons/PromptButton\nwait 3\n",
         nullptr, "PassUI/Prompt", 0},
        {"clearance panel appearing (shown and hidden every frame)",
         "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\nwait 3\n",
         nullptr, "PassUI/Clearance", 1},
        {"level 3 drag", nullptr, drag},
        {"level 7 tube tap", "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\ntap UISelect/Events/Buttons/Pass/#6\nwait 1\n",
         [](int i) { return std::string(i % 2 == 0 ? "press Pass7/Tubes/2\n" : "release\n"); }, nullptr, 1, 2, true},
        {"level 10 flip and shuffle",
         "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\ntap UISelect/Events/Buttons/Pass/#9\nwait 1\n"
         "tap Pass10/Events/Buttons/StartButton\n",
         [](int) { return std::string("frames 1\n"); }, nullptr, 1, 1, true},
        {"level 15 drag",
         "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\ntap UISelect/Events/Buttons/Pass/#14\nwait 1\n"
         "press Pass15/Lamp/Lamp/Lamp_red/Image2\n",
         [w, h](int i) {
             std::ostringstream s;
             const int k = i % 40 < 20 ? i % 20 : 20 - i % 20;
             s << "move " << w / 4 + k * w / 40 << " " << h / 3 + k * h / 80 << "\n";
             return s.str();
         },
         nullptr, 1, 1, true},
    };

    for (const Screen& screen : screens) {
        if (!only.empty() && std::string(screen.name).find(only) == std::string::npos) continue;
        for (bool full : {true, false}) {
            if (!mode.empty() && mode != (full ? "full" : "changed")) continue;
            const auto data = std::filesystem::temp_directory_path() / ("bp-screens-bench-" + std::to_string(getpid()));
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            if (screen.allOpen) {
                std::FILE* store = std::fopen((data / "store.json").string().c_str(), "w");
                if (store) {
                    std::fputs(R"({"version":1,"values":{"pass":{"type":"int","value":20}}})", store);
                    std::fclose(store);
                }
            }
            GameOptions o;
            o.headless = true;
            o.draw = true;
            o.width = w;
            o.height = h;
            o.seed = 1;
            o.dataDir = data.string();
            o.packagesDir = BP_BENCH_BINARY_DIR;
            std::string error;
            {
                GameApp app(o);
                if (!app.Start(error)) {
                    std::fprintf(stderr, "screens_bench: %s\n", error.c_str());
                    return 1;
                }
                std::ostringstream out, err;
                ScenarioRunner runner(app, out, err);
                std::string setup = screen.setup ? screen.setup : "";
                if (!screen.setup) {
                    // Level 3, a piece held: the measured frames move it.
                    std::ostringstream s;
                    s << "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\n"
                         "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                         "drag Pass2/Events/Images/DoorImage 760 977 0.4\ntap Pass2/Events/Buttons/ExitButton\n"
                         "tap PassUI/Clearance/Clearance/NextLevelButton\nwait 1\npress Pass3/Events/Images/Image2\n";
                    setup = s.str();
                }
                if (runner.Run(setup) != 0) {
                    std::fprintf(stderr, "screens_bench: %s: could not reach the screen\n%s%s", screen.name, out.str().c_str(),
                                 err.str().c_str());
                    return 1;
                }
                auto& platform = static_cast<engine::HeadlessPlatform&>(app.GetPlatform());
                std::vector<double> ms;
                // Pixels written by the counted frames that painted.
                int64_t pixels = 0;
                int painted = 0;
                auto count = [&](uint64_t before) {
                    if (platform.GetRenderer().FramesPainted() == before) return;
                    pixels += platform.GetRenderer().LastFrame().paintedPixels;
                    ++painted;
                };
                engine::Node* toggled = nullptr;
                if (screen.toggle) {
                    const std::string path = screen.toggle;
                    for (engine::Node* top : app.TopLevelNodes())
                        if (engine::Node* window = FindByName(top, path.substr(0, path.find('/')))) toggled = window->Find(path.substr(path.find('/') + 1));
                    if (!toggled) {
                        std::fprintf(stderr, "screens_bench: %s: no %s\n", screen.name, screen.toggle);
                        return 1;
                    }
                }
                for (int i = 0; i < frames; ++i) {
                    if (toggled) {
                        toggled->SetActive(i % 2 == 1);
                        if (full) platform.GetRenderer().Invalidate();
                        const auto t0 = std::chrono::steady_clock::now();
                        const uint64_t before = platform.GetRenderer().FramesPainted();
                        app.StepFrame();
                        if (i % 2 == screen.shownFrames) {
                            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                            count(before);
                        }
                        continue;
                    }
                    std::string line = screen.move(i);
                    if (!screen.setup) {
                        // Drag moves are relative to the held piece's start: keep y on its row.
                        const auto space = line.rfind(' ');
                        line = line.substr(0, space) + " " + std::to_string(h * 45 / 100) + "\n";
                    }
                    if (full) platform.GetRenderer().Invalidate();
                    const uint64_t before = platform.GetRenderer().FramesPainted();
                    const auto t0 = std::chrono::steady_clock::now();
                    runner.Run(line);
                    if (i % screen.every != 0) continue;
                    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                    count(before);
                }
                std::printf("%s\t%dx%d\t%s\t%.3f\tworst %.3f\tpainted px %lld\n", screen.name, w, h, full ? "full" : "changed", Median(ms),
                            ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), painted ? static_cast<long long>(pixels / painted) : 0LL);
                std::fflush(stdout);
            }
            std::filesystem::remove_all(data);
        }
    }
    return 0;
}
