// Start-up time: process start to the first frame of the home scene in the headless game,
// against a bare SDL2 program, median of 20 runs each; and the game's peak resident memory.
// Usage: bench_startup [GAME] [BARE]   (defaults: the binaries of this build tree)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Run {
    double ms;
    long maxRssKb;
    int status;
};

Run Launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stderr);
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return {ms, usage.ru_maxrss, status};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = BP_BENCH_BINARY_DIR;
    const std::string game = argc > 1 ? argv[1] : dir + "/game";
    const std::string bare = argc > 2 ? argv[2] : dir + "/bench/bare_sdl";
    const std::string data = "/tmp/bp-bench-startup";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<double> gameMs, bareMs;
    long peakKb = 0;
    for (int i = 0; i < 20; ++i) {
        const Run g = Launch({game, "--headless", "--data-dir", data});
        if (!WIFEXITED(g.status) || WEXITSTATUS(g.status) != 0) {
            std::fprintf(stderr, "bench_startup: the game did not reach the home screen (status %d)\n", g.status);
            return 1;
        }
        gameMs.push_back(g.ms);
        peakKb = std::max(peakKb, g.maxRssKb);
        bareMs.push_back(Launch({bare}).ms);
    }
    const double gm = Median(gameMs), bm = Median(bareMs);
    std::printf("start to first home frame: median %.1f ms over 20 runs (bare SDL2: %.1f ms), ratio %.2f\n", gm, bm, gm / bm);
    std::printf("peak resident memory of the game: %.1f MB\n", static_cast<double>(peakKb) / 1024.0);
    return 0;
}
