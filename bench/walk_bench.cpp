// The twenty levels walked as a player plays them (a scenario of the whole game), every frame
// drawn, at one window size: for each level the time from the tap that brings it to the first
// drawn frame with it, and the median and worst frame while it is played; the walk once with
// an empty sprite cache (cold) and once more with the cache the first walk left (warm), with
// what the cache read and wrote. Beside them, measured in the same run: a bare full-window copy
// on the same renderer (the floor of a frame). The walk's peak memory is bench_startup's (from a
// small process: a child forked from this one would count this one's pages as its own).
// As a window runs it: pictures made off the main thread, and frames paced at 60 a second (a
// frame that took less sleeps the rest, as the window loop does), so the worker has the time a
// player's frames give it.
// Usage: walk_bench SCENARIO [WxH [OPTIONS]]   (tab-separated lines on standard output)
//   --print-script    print the scenario scaled to the size instead
//   --slow MS         also print each level's showing and each of its frames over MS ms, with
//                     what it did, on standard error
//   --sync-pictures   pictures made in the frame that draws them
//   --unpaced         frames back to back
//   --animate         the screen fades and panel pop-ins played, as a window plays them
//   --think S         S seconds on the clearance panel and the home window before the tap that
//                     brings the next level (a player reading them; the robot taps at once)
//   level  N  coldShowMs  warmShowMs  coldMedianMs  coldWorstMs  warmMedianMs  warmWorstMs
//          coldCompleteMs  warmCompleteMs  coldWaitingFrames  warmWaitingFrames
//   cache  cold|warm  entries  bytes  written  hits  misses  rejected  rasterised  boundBytes
//          rasterisedAhead  rasterisedOnTheMainThread
//   floor  frameMs
// *Shown* ends with the first drawn frame with the level, *complete* with the first in which
// none of its pictures is still being made; waiting frames: the level's frames that lacked one.
// The scenario's pixel coordinates are for a 720-pixel-wide window and are scaled to the size.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameApp.h"
#include "ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/PixelMemory.h"
#include "engine/ui/RasterDiskCache.h"

// The build before the picture worker runs the same benchmark, its pictures all made in the frame.
#if __has_include("engine/ui/PictureWorker.h")
#define BP_HAS_PICTURE_WORKER 1
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

bool Numeric(const std::string& w) {
    char* end = nullptr;
    std::strtod(w.c_str(), &end);
    return !w.empty() && end && *end == '\0';
}

// Pointer coordinates of a script written for a 720-pixel-wide window, scaled to this one; node
// paths, times and everything else stay as written.
std::string ScaleScript(const std::string& text, double scale, double think) {
    std::istringstream in(text);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        const bool pointer = !w.empty() && (w[0] == "tap" || w[0] == "press" || w[0] == "move" || w[0] == "drag");
        if (think > 0 && w.size() == 2 && w[0] == "tap" && (w[1].ends_with("/NextLevelButton") || w[1].ends_with("/StartGameButton")))
            out << "wait " << think << "\n";
        if (!pointer) {
            out << line << "\n";
            continue;
        }
        const size_t points = w[0] == "drag" ? 2 : 1;
        size_t at = 1;
        for (size_t p = 0; p < points && at < w.size(); ++p) {
            if (at + 1 < w.size() && Numeric(w[at]) && Numeric(w[at + 1])) {
                for (size_t k = at; k < at + 2; ++k) w[k] = std::to_string(static_cast<int>(std::lround(std::strtod(w[k].c_str(), nullptr) * scale)));
                at += 2;
            } else {
                at += 1;
            }
        }
        for (size_t i = 0; i < w.size(); ++i) out << (i ? " " : "") << w[i];
        out << "\n";
    }
    return out.str();
}

engine::Node* FindByName(engine::Node* n, const std::string& name, int depth) {
    if (n->Name() == name) return n;
    if (depth == 0) return nullptr;
    for (size_t i = 0; i < n->ChildCount(); ++i)
        if (engine::Node* f = FindByName(n->Child(i), name, depth - 1)) return f;
    return nullptr;
}

struct Level {
    double showMs = -1;
    double completeMs = -1;
    int waitingFrames = 0;
    std::vector<double> frames;
};

struct Mode {
    bool async = true;
    bool paced = true;
    double think = 0.0;
    bool animate = false;
};

double slowMs = -1;  // --slow: level frames over this are described on stderr

// The game under the scenario, each frame timed; which level is on screen is looked up after
// each frame, outside the time.
class TimedHost : public ScenarioHost {
public:
    TimedHost(GameApp& app, bool paced) : levels(kLevels + 1), _app(app), _paced(paced) {}

    void StepFrame() override {
        engine::Renderer& r = static_cast<engine::HeadlessPlatform&>(_app.GetPlatform()).GetRenderer();
        const auto before = r.Cache().GetStats();
        const auto disk = engine::RasterDiskCache::GetStats();
        const uint64_t painted = r.FramesPainted();
        const auto t0 = Clock::now();
        _app.StepFrame();
        const auto t1 = Clock::now();
        const int shown = ShownLevel();
        const bool waiting = Waiting(r);
        // Shown: the first frame painted with it (a frame that kept the last picture is not).
        if (shown != _current && shown > 0 && r.FramesPainted() != painted) {
            // The first drawn frame with the new level: timed from the release that asked for it.
            levels[static_cast<size_t>(shown)].showMs = Ms(t1 - _released);
            _current = shown;
            _complete = false;
            if (slowMs >= 0) Describe("shown", shown, 0, Ms(t1 - _released), r, before, disk, painted);
        } else if (_current > 0 && shown == _current) {
            // Only while the level is on screen: the home and select windows after the last
            // level are not its frames, and a frame between two levels is in the next one's showing.
            auto& frames = levels[static_cast<size_t>(_current)].frames;
            frames.push_back(Ms(t1 - t0));
            if (slowMs >= 0 && frames.back() > slowMs) Describe("slow", _current, frames.size(), frames.back(), r, before, disk, painted);
        }
        if (_current > 0 && shown == _current) {
            Level& l = levels[static_cast<size_t>(_current)];
            if (waiting) ++l.waitingFrames;
            if (!waiting && !_complete) {
                l.completeMs = Ms(t1 - _released);
                _complete = true;
            }
        }
        // A window sleeps away the rest of its frame; the worker goes on meanwhile.
        if (_paced) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    static bool Waiting(engine::Renderer& r) {
#ifdef BP_HAS_PICTURE_WORKER
        return r.Cache().Waiting();
#else
        (void)r;
        return false;
#endif
    }
    // --slow: what a frame did (pixels written, pictures made, tinted and turned copies, cache reads).
    static void Describe(const char* what, int level, size_t frame, double ms, engine::Renderer& r, const engine::TextureCache::Stats& before,
                         const engine::RasterDiskCache::Stats& disk, uint64_t painted) {
        const auto after = r.Cache().GetStats();
        const auto& f = r.LastFrame();
        const bool drew = r.FramesPainted() != painted;
        std::fprintf(stderr, "%s\tlevel %d\tframe %zu\t%.2f ms\tpainted %lld px (%dx%d)\traster %llu text %llu tint %llu turn %llu disk %llu\ttextures %.1f MB\n",
                     what, level, frame, ms, drew ? static_cast<long long>(f.paintedPixels) : 0LL, drew ? f.painted.w : 0,
                     drew ? f.painted.h : 0,
                     static_cast<unsigned long long>(after.spriteRasterisations + after.shapeRasterisations - before.spriteRasterisations -
                                                     before.shapeRasterisations),
                     static_cast<unsigned long long>(after.textRasterisations - before.textRasterisations),
                     static_cast<unsigned long long>(after.tintBakes - before.tintBakes),
                     static_cast<unsigned long long>(after.turnBakes - before.turnBakes),
                     static_cast<unsigned long long>(engine::RasterDiskCache::GetStats().hits - disk.hits),
                     static_cast<double>(after.liveBytes) / 1e6);
    }
    double GameTime() const override { return _app.GameTime(); }
    int WindowWidth() const override { return _app.WindowWidth(); }
    int WindowHeight() const override { return _app.WindowHeight(); }
    void PointerDown(float x, float y) override {
        // Nobody taps what is not on the screen yet.
        while (static_cast<engine::HeadlessPlatform&>(_app.GetPlatform()).GetRenderer().Holding()) StepFrame();
        _app.PointerDown(x, y);
    }
    void PointerMove(float x, float y) override { _app.PointerMove(x, y); }
    void PointerUp() override {
        _app.PointerUp();
        _released = Clock::now();
    }
    bool KeyDown(const std::string& name) override { return _app.KeyDown(name); }
    bool Screenshot(const std::string& path, std::string& error) override { return _app.Screenshot(path, error); }
    int StoredInt(const std::string& key) const override { return _app.StoredInt(key); }
    std::vector<engine::Node*> TopLevelNodes() const override { return _app.TopLevelNodes(); }
    Rect ScreenRect(engine::Node* node) const override { return _app.ScreenRect(node); }
    void DescribeWidgets(engine::Node* node, nlohmann::json& out) const override { _app.DescribeWidgets(node, out); }
    bool HasButton(engine::Node* node, bool& interactable) const override { return _app.HasButton(node, interactable); }
    bool HasText(engine::Node* node, std::string& text) const override { return _app.HasText(node, text); }

    std::vector<Level> levels;

private:
    int ShownLevel() const {
        for (engine::Node* top : _app.TopLevelNodes())
            for (int n = kLevels; n >= 1; --n)
                if (engine::Node* p = FindByName(top, "Pass" + std::to_string(n), 2); p && p->ActiveInHierarchy() && !p->IsDestroying()) return n;
        return 0;
    }
    GameApp& _app;
    bool _paced;
    int _current = 0;
    bool _complete = false;
    Clock::time_point _released = Clock::now();
};

struct Walk {
    std::vector<Level> levels;
    engine::RasterDiskCache::Stats cache;
    uint64_t rasterised = 0;
    uint64_t ahead = 0;
    uint64_t onMain = 0;
    size_t bound = 0;
    bool ok = false;
};

Walk PlayWalk(const std::string& script, int w, int h, const fs::path& data, const Mode& mode) {
    GameOptions o;
    o.headless = true;
    o.draw = true;
    o.animate = mode.animate;
    o.width = w;
    o.height = h;
    o.seed = 1;
    o.dataDir = data.string();
    o.packagesDir = BP_BENCH_BINARY_DIR;
#ifdef BP_HAS_PICTURE_WORKER
    o.asyncPictures = mode.async;
#else
    (void)mode;
#endif
    Walk walk;
    GameApp app(o);
    std::string error;
    if (!app.Start(error)) {
        std::fprintf(stderr, "walk_bench: %s\n", error.c_str());
        return walk;
    }
    TimedHost host(app, mode.paced);
    std::ostringstream out, err;
    ScenarioRunner runner(host, out, err);
    walk.ok = runner.Run(script) == 0;
    if (!walk.ok) std::fprintf(stderr, "walk_bench: the walk failed at %dx%d\n%s%s", w, h, out.str().c_str(), err.str().c_str());
    walk.levels = host.levels;
    walk.cache = engine::RasterDiskCache::GetStats();
    walk.bound = engine::RasterDiskCache::MaxBytes();
    const auto stats = static_cast<engine::HeadlessPlatform&>(app.GetPlatform()).GetRenderer().Cache().GetStats();
    walk.rasterised = stats.spriteRasterisations + stats.shapeRasterisations;
    walk.onMain = walk.rasterised;
#ifdef BP_HAS_PICTURE_WORKER
    walk.ahead = stats.aheadRasterisations;
    walk.onMain -= stats.workerRasterisations;
#endif
    return walk;
}

void CacheLine(const char* which, const Walk& walk, const fs::path& folder) {
    uint64_t entries = 0;
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::error_code fe;
        if (!e.is_regular_file(fe)) continue;
        ++entries;
        bytes += e.file_size(fe);
    }
    const auto& c = walk.cache;
    std::printf("cache\t%s\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\t%llu\n", which, static_cast<unsigned long long>(entries),
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(c.written), static_cast<unsigned long long>(c.hits),
                static_cast<unsigned long long>(c.misses), static_cast<unsigned long long>(c.rejected),
                static_cast<unsigned long long>(walk.rasterised), static_cast<unsigned long long>(walk.bound),
                static_cast<unsigned long long>(walk.ahead), static_cast<unsigned long long>(walk.onMain));
}

// A frame's floor: one window-sized copy onto a window-sized software target, as a repaint of
// the whole window costs at the least.
double BareFrameMs(int w, int h) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    std::vector<double> ms;
    if (t) {
        std::vector<Uint32> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0xfff0e0c0u);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        for (int i = 0; i < 60; ++i) {
            const auto t0 = Clock::now();
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
            ms.push_back(Ms(Clock::now() - t0));
        }
        SDL_DestroyTexture(t);
    }
    if (r) SDL_DestroyRenderer(r);
    if (target) SDL_FreeSurface(target);
    return Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
    // Pixel buffers held as the game holds them.
    engine::PixelMemory::Configure();
    int w = 1080, h = 2376;
    if (argc < 2 || (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2)) {
        std::fprintf(stderr, "usage: walk_bench SCENARIO [WxH [--print-script] [--slow MS] [--sync-pictures] [--unpaced] [--think S]]\n");
        return 2;
    }
    Mode mode;
    bool printScript = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--print-script") printScript = true;
        else if (a == "--slow" && i + 1 < argc) slowMs = std::strtod(argv[++i], nullptr);
        else if (a == "--sync-pictures") mode.async = false;
        else if (a == "--unpaced") mode.paced = false;
        else if (a == "--animate") mode.animate = true;
        else if (a == "--think" && i + 1 < argc) mode.think = std::strtod(argv[++i], nullptr);
        else {
            std::fprintf(stderr, "walk_bench: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::string text, error;
    if (!ReadScenarioFile(argv[1], text, error)) {
        std::fprintf(stderr, "walk_bench: %s\n", error.c_str());
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetStderr(false);
    const std::string script = ScaleScript(text, static_cast<double>(w) / 720.0, mode.think);
    if (printScript) {
        // For the memory benchmark, which plays it in a process of its own.
        std::fputs(script.c_str(), stdout);
        return 0;
    }
    const fs::path data = fs::temp_directory_path() / ("bp-walk-bench-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    const fs::path cacheFolder = data / "raster-cache";
    int rc = 0;

    const Walk cold = PlayWalk(script, w, h, data, mode);
    if (cold.ok) CacheLine("cold", cold, cacheFolder);
    // The same cache, the rest of the data folder (progress, settings) fresh: the walk plays the same.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec))
        if (e.path() != cacheFolder) fs::remove_all(e.path(), ec);
    const Walk warm = cold.ok ? PlayWalk(script, w, h, data, mode) : Walk{};
    if (warm.ok) CacheLine("warm", warm, cacheFolder);
    if (!cold.ok || !warm.ok) rc = 1;
    for (int n = 1; n <= kLevels && rc == 0; ++n) {
        const Level& c = cold.levels[static_cast<size_t>(n)];
        const Level& m = warm.levels[static_cast<size_t>(n)];
        const auto worst = [](const Level& l) { return l.frames.empty() ? 0.0 : *std::max_element(l.frames.begin(), l.frames.end()); };
        std::printf("level\t%d\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%d\n", n, c.showMs, m.showMs, Median(c.frames), worst(c),
                    Median(m.frames), worst(m), c.completeMs, m.completeMs, c.waitingFrames, m.waitingFrames);
    }
    if (rc == 0) {
        SDL_Init(0);
        std::printf("floor\t%.3f\n", BareFrameMs(w, h));
        SDL_Quit();
    }
    std::fflush(stdout);
    fs::remove_all(data);
    return rc;
}
