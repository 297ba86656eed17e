#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"
#include "engine/storage/KeyValueStore.h"

using engine::KeyValueStore;
using storagetest::Listing;
using storagetest::LogCapture;
using storagetest::TempDir;

namespace {

// Two known shapes, told apart by the parity of the counter; the odd one is much larger so a
// torn write of either would show as a mix or as broken JSON.
void WriteState(KeyValueStore& store, std::int32_t n) {
    const bool odd = n % 2 != 0;
    store.SetInt("pass", n);
    store.SetString("payload", odd ? std::string(6000, 'a') : std::string("bb"));
    store.SetFloat("ratio", odd ? 0.25f : 0.75f);
    store.SetString("echo", std::to_string(n));
}

void ExpectState(const KeyValueStore& store, std::int32_t n) {
    const bool odd = n % 2 != 0;
    EXPECT_EQ(store.GetString("payload"), odd ? std::string(6000, 'a') : std::string("bb"));
    EXPECT_EQ(store.GetFloat("ratio"), odd ? 0.25f : 0.75f);
    EXPECT_EQ(store.GetString("echo"), std::to_string(n));
}

// The writer: saves state after state, telling the parent each counter that is safely saved.
[[noreturn]] void WriterLoop(const std::filesystem::path& dir, int ackFd) {
    KeyValueStore store(dir);
    for (std::int32_t n = store.GetInt("pass") + 1; n < 1000000; ++n) {
        WriteState(store, n);
        if (!store.Save()) ::_exit(3);
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
    ::_exit(0);
}

struct Writer {
    TempDir dir;
    pid_t pid = -1;
    int ackFd = -1;
    std::int32_t acked = -1;

    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        // A failed assertion must not leave a writer running.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (ackFd >= 0) ::close(ackFd);
    }
};

// Writers run a few at a time, each in its own folder, because starting and reaping a process
// costs far more than one save, most of all under the sanitizers.
// BP_KILL_TRIALS sets the number of kills (scripts/soak kill N); the default run keeps it short.
TEST(KeyValueStoreCrash, KilledWriterLeavesTheOldOrTheNewState) {
    const char* trialsEnv = std::getenv("BP_KILL_TRIALS");
    const int Trials = trialsEnv && std::atoi(trialsEnv) > 0 ? std::atoi(trialsEnv) : 200;
    constexpr int Parallel = 8;
    std::vector<Writer> writers(Parallel);
    for (auto& w : writers) {
        KeyValueStore store(w.dir.Path());
        WriteState(store, 0);
        ASSERT_TRUE(store.Save());
    }
    std::mt19937 random(20240607u);
    std::uniform_int_distribution<int> delayUs(0, 1500);
    LogCapture log;

    int kills = 0;
    for (int round = 0; round < (Trials + Parallel - 1) / Parallel; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (auto& w : writers) {
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            w.pid = ::fork();
            ASSERT_GE(w.pid, 0);
            if (w.pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::close(pipeFds[0]);
                WriterLoop(w.dir.Path(), pipeFds[1]);
            }
            ::close(pipeFds[1]);
            w.ackFd = pipeFds[0];
        }
        // Wait until each writer is in its loop, then kill it at a random point of it.
        for (auto& w : writers)
            ASSERT_EQ(::read(w.ackFd, &w.acked, sizeof w.acked), static_cast<ssize_t>(sizeof w.acked));
        for (auto& w : writers) {
            ::usleep(static_cast<useconds_t>(delayUs(random)));
            ::kill(w.pid, SIGKILL);
        }
        for (auto& w : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
            w.pid = -1;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer failed on its own: " << status;
            ++kills;
            for (std::int32_t n; ::read(w.ackFd, &n, sizeof n) == static_cast<ssize_t>(sizeof n);) w.acked = n;
            ::close(w.ackFd);
            w.ackFd = -1;

            // Only the save after the last acknowledged one can have been in flight.
            KeyValueStore store(w.dir.Path());
            const std::int32_t pass = store.GetInt("pass", -1);
            EXPECT_TRUE(pass == w.acked || pass == w.acked + 1) << "pass " << pass << ", last acknowledged " << w.acked;
            ExpectState(store, pass);
            ASSERT_TRUE(log.Lines().empty()) << log.Lines().front();
            for (const auto& name : Listing(w.dir.Path()))
                ASSERT_TRUE(name == "store.json" || name == "store.json.tmp") << name;
        }
    }
    RecordProperty("kills", kills);
    if (!HasFailure())
        std::printf("kill soak: %d writers killed mid-save, every store read back as the old or the new state\n", kills);
}

}  // namespace
