// An updater process killed at random moments of its download and switch: every following start
// finds a complete, verified package, the old one or the new one, never a mix; and a later run
// still completes the update from what was left. The same after a byte of the version in use was
// flipped: the updater drops it, fetches the version again and switches, and is killed meanwhile.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "UpdateFixture.h"

extern char** environ;

namespace {

using namespace updatetest;
namespace fs = std::filesystem;

struct Probe {
    pid_t pid = -1;
    Probe(const fs::path& cache, const std::string& url, const fs::path& key) {
        const std::string exe = std::string(BP_BINARY_DIR) + "/tests/update_kill_probe";
        const std::string shipped = std::string(BP_BINARY_DIR) + "/DefaultPackage";
        std::vector<std::string> args{exe, cache.string(), shipped, url, key.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Kills it (if still running) and returns its exit code, or -1 when it was killed.
    int KillAndWait() {
        ::kill(pid, SIGKILL);
        return Wait();
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

int Trials(const char* variable = "BP_KILL_TRIALS", int otherwise = 20) {
    const char* v = std::getenv(variable);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : otherwise;
}

TEST(UpdateKill, KilledAtRandomMomentsTheContentStaysConsistent) {
    Published published;
    published.ChangeMore(40);
    LoopbackServer server;
    published.PublishTo(server);
    TempDir dir("bp_kill");
    const fs::path cache = dir.Path() / "DefaultPackage";

    // How long one whole update takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Probe(cache, server.Url(), published.PublicKey()).Wait(), 0);
    const auto full = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(ConsistentContent(cache, published.publicPem), "new");
    fs::remove_all(cache);

    std::mt19937 random(22);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(full).count();
    std::uniform_int_distribution<long long> moment(0, span + span / 5);
    int oldCount = 0, newCount = 0;
    const int trials = Trials();
    for (int i = 0; i < trials; ++i) {
        Probe probe(cache, server.Url(), published.PublicKey());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        const int code = probe.KillAndWait();
        const std::string content = ConsistentContent(cache, published.publicPem);
        ASSERT_TRUE(content == "old" || content == "new") << "trial " << i << ": " << content;
        if (code == 0) {
            EXPECT_EQ(content, "new") << "trial " << i << " finished";
        }
        if (content == "new") {
            ++newCount;
            fs::remove_all(cache);  // the next trial updates again
        } else {
            ++oldCount;  // its leftovers stay for the next trial to resume or clean up
        }
    }
    std::printf("%d kill trials: %d left the old content, %d the new\n", trials, oldCount, newCount);
    // Whatever the last kill left, a run to the end completes the update.
    ASSERT_EQ(Probe(cache, server.Url(), published.PublicKey()).Wait(), fs::exists(cache / "current") ? 3 : 0);
    EXPECT_EQ(ConsistentContent(cache, published.publicPem), "new");
}

TEST(UpdateKill, KilledDuringTheSwitchAfterADamagedFile) {
    Published published;
    published.ChangeMore(40);
    LoopbackServer server;
    published.PublishTo(server);
    TempDir dir("bp_kill_damaged");
    const fs::path cache = dir.Path() / "DefaultPackage";
    const fs::path installed = dir.Path() / "installed";
    ASSERT_EQ(Probe(installed, server.Url(), published.PublicKey()).Wait(), 0);
    // The version in use as an earlier run left it, then a byte of its home window flipped.
    const auto installAndDamage = [&] {
        fs::remove_all(cache);
        fs::copy(installed, cache, fs::copy_options::recursive);
        FlipMiddleByte(cache / "v2" / "UI" / "UIHome.json");
    };

    installAndDamage();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Probe(cache, server.Url(), published.PublicKey()).Wait(), 0) << "the damaged version is fetched again";
    const auto full = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(ConsistentContent(cache, published.publicPem), "new");

    std::mt19937 random(29);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(full).count();
    std::uniform_int_distribution<long long> moment(0, span + span / 5);
    int oldCount = 0, newCount = 0;
    // Each trial fetches and switches a whole version: a few here, as many as asked in the soak.
    const int trials = Trials("BP_DAMAGED_KILL_TRIALS", 3);
    for (int i = 0; i < trials; ++i) {
        installAndDamage();
        Probe probe(cache, server.Url(), published.PublicKey());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        probe.KillAndWait();
        // What a start finds: the damaged version is never used; the shipped one or the new one.
        const std::string content = ConsistentContent(cache, published.publicPem);
        ASSERT_TRUE(content == "old" || content == "new") << "trial " << i << ": " << content;
        ++(content == "new" ? newCount : oldCount);
    }
    std::printf("%d kill trials after a damaged file: %d left the shipped content, %d the new\n", trials, oldCount, newCount);
    ASSERT_EQ(Probe(cache, server.Url(), published.PublicKey()).Wait(), fs::exists(cache / "current") ? 3 : 0);
    EXPECT_EQ(ConsistentContent(cache, published.publicPem), "new");
}

}  // namespace
