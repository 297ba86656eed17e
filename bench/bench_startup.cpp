// Start-up and memory of the game against a bare SDL2 program, side by side in one run:
// process start to the home window (nothing drawn), to the first drawn home frame at several
// sizes with a cold and a warm sprite cache (timed to the line each prints at that moment; the
// run to its exit is shown too), the same with pictures made off the main thread as in a
// window (the first frame, then the home's last picture drawn), and the peak resident memory
// through levels 1-3 drawn every frame. Each game run alternates with a bare run; medians of RUNS each. Given a walk of the
// twenty levels for a size (walk_bench --print-script), its peak memory too, cold and warm.
// Usage: bench_startup [RUNS [WALK WxH]]   (tab-separated lines: figure, size, game, bare, ratio)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
struct Run {
    double ms;        // start to the program's first line on stdout (its first drawn home frame)
    double secondMs;  // start to its second line (--mark-home: the home's last picture drawn)
    double exitMs;    // start to its exit
    long maxRssKb;
    int status;
};

// Runs the program; its stdout is read until the end, the first line timed.
Run Launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {0, 0, 0, 0, -1};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stderr);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    double firstLine = -1, secondLine = -1;
    int lines = 0;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) break;
        const double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') continue;
            if (++lines == 1) firstLine = at;
            else if (lines == 2) secondLine = at;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return {firstLine < 0 ? ms : firstLine, secondLine < 0 ? ms : secondLine, ms, usage.ru_maxrss, status};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

bool Ok(const Run& r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }

void Line(const char* figure, const std::string& size, double game, double bare, const char* unit) {
    std::printf("%s\t%s\t%.1f %s\t%.1f %s\t%.2f\n", figure, size.c_str(), game, unit, bare, unit, game / bare);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = BP_BENCH_BINARY_DIR;
    const std::string game = dir + "/game";
    const std::string bare = dir + "/bench/bare_sdl";
    const std::string levels = std::string(BP_BENCH_SOURCE_DIR) + "/bench/levels1-3.scn";
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("bp-bench-startup-" + std::to_string(getpid()));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto fresh = [&] {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
    };
    auto fail = [&](const char* what, const Run& r) {
        std::fprintf(stderr, "bench_startup: %s: the game failed (status %d)\n", what, r.status);
        std::filesystem::remove_all(data);
        return 1;
    };

    // Nothing drawn: start to the home window.
    {
        std::vector<double> g, b;
        for (int i = 0; i < runs; ++i) {
            fresh();
            const Run r = Launch({game, "--headless", "--mark-home", "--data-dir", data.string()});
            if (!Ok(r)) return fail("start to home", r);
            g.push_back(r.ms);
            b.push_back(Launch({bare}).ms);
        }
        Line("start to home, nothing drawn", "720x1584", Median(g), Median(b), "ms");
    }
    // Drawn every frame: start to the first drawn home frame, cold (an empty data folder)
    // and warm (the data folder of the run before).
    for (const char* size : {"720x1584", "1080x2376", "1440x3168"}) {
        for (bool warm : {false, true}) {
            std::vector<double> g, b, gExit, bExit;
            fresh();
            if (warm) Launch({game, "--headless", "--draw", "--mark-home", "--size", size, "--data-dir", data.string()});
            for (int i = 0; i < runs; ++i) {
                if (!warm) fresh();
                const Run r = Launch({game, "--headless", "--draw", "--mark-home", "--size", size, "--data-dir", data.string()});
                if (!Ok(r)) return fail("first drawn frame", r);
                g.push_back(r.ms);
                gExit.push_back(r.exitMs);
                const Run floor = Launch({bare, size});
                b.push_back(floor.ms);
                bExit.push_back(floor.exitMs);
            }
            Line(warm ? "start to first drawn home frame, cache warm" : "start to first drawn home frame, cache cold", size,
                 Median(g), Median(b), "ms");
            // The whole run, shut-down included (what this figure measured before the mark).
            if (warm) Line("the same run to its exit, cache warm", size, Median(gExit), Median(bExit), "ms");
        }
    }
    // Pictures made off the main thread, as in a window: the first home frame draws what is
    // ready, the rest land over the next frames. Cold, the frame comes before the pictures;
    // the second figure is the moment the last one is drawn.
    for (bool warm : {false, true}) {
        const std::string size = "1080x2376";
        std::vector<double> g, gAll, b;
        fresh();
        if (warm) Launch({game, "--headless", "--draw", "--mark-home", "--async-pictures", "--size", size, "--data-dir", data.string()});
        for (int i = 0; i < runs; ++i) {
            if (!warm) fresh();
            const Run r = Launch({game, "--headless", "--draw", "--mark-home", "--async-pictures", "--size", size, "--data-dir", data.string()});
            if (!Ok(r) || r.secondMs >= r.exitMs) return fail("pictures off the main thread", r);
            g.push_back(r.ms);
            gAll.push_back(r.secondMs);
            b.push_back(Launch({bare, size}).ms);
        }
        Line(warm ? "start to first drawn home frame, pictures off the main thread, cache warm"
                  : "start to first drawn home frame, pictures off the main thread, cache cold",
             size, Median(g), Median(b), "ms");
        Line(warm ? "start to the home's last picture drawn, off the main thread, cache warm"
                  : "start to the home's last picture drawn, off the main thread, cache cold",
             size, Median(gAll), Median(b), "ms");
    }
    // Peak memory through levels 1-3, drawn every frame.
    for (const char* size : {"720x1584", "1080x2376", "1440x3168"}) {
        fresh();
        const Run r = Launch({game, "--headless", "--draw", "--size", size, "--seed", "1", "--data-dir", data.string(), "--script", levels});
        if (!Ok(r)) return fail("levels 1-3", r);
        const Run b = Launch({bare, size});
        Line("peak memory through levels 1-3, drawn", size, static_cast<double>(r.maxRssKb) / 1024.0,
             static_cast<double>(b.maxRssKb) / 1024.0, "MB");
    }
    // Peak memory over the walk of all twenty levels, drawn: an empty data folder, then the
    // same sprite cache with the rest of the folder (progress) fresh, so it plays the same.
    if (argc > 3) {
        const std::string walk = argv[2], size = argv[3];
        fresh();
        for (bool warm : {false, true}) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(data, ec))
                if (e.path().filename() != "raster-cache") std::filesystem::remove_all(e.path(), ec);
            const Run r = Launch({game, "--headless", "--draw", "--size", size, "--seed", "1", "--data-dir", data.string(), "--script", walk});
            if (!Ok(r)) return fail("the walk of twenty levels", r);
            const Run b = Launch({bare, size});
            Line(warm ? "peak memory over the 20-level walk, drawn, cache warm" : "peak memory over the 20-level walk, drawn, cache cold", size,
                 static_cast<double>(r.maxRssKb) / 1024.0, static_cast<double>(b.maxRssKb) / 1024.0, "MB");
        }
    }
    std::filesystem::remove_all(data);
    return 0;
}
