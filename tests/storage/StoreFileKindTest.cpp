#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StorageTestUtil.h"
#include "engine/storage/KeyValueStore.h"

using engine::KeyValueStore;
using storagetest::Listing;
using storagetest::LogCapture;
using storagetest::ReadBytes;
using storagetest::TempDir;
using storagetest::WriteBytes;

namespace {

const std::string Saved = R"({"version":1,"values":{"pass":{"type":"int","value":12}}})";

// Runs body in a child process that is killed after a few seconds, so a store that blocks fails
// the test instead of hanging it. Returns the child's exit code, or -signal.
template <class F>
int InChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        std::_Exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(StoreFileKind, AFifoInPlaceOfTheFileDoesNotBlockAndIsMovedAside) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.Path() / "store.json").c_str(), 0600), 0);
    const int code = InChild([&] {
        LogCapture log;
        KeyValueStore store(dir.Path());
        if (store.GetInt("pass", -1) != -1) return 2;
        if (log.Lines().size() != 1) return 3;
        store.SetInt("pass", 4);
        return store.Save() ? 0 : 4;
    });
    ASSERT_EQ(code, 0) << "-14 is the alarm: opening the store blocked";
    EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 4);
}

// Reading a file the process may not read fails for a reason that says nothing of its content.
TEST(StoreFileKind, AnUnreadableStoreIsReportedLeftInPlaceAndNeverSavedOver) {
    TempDir dir;
    const auto file = dir.Path() / "store.json";
    WriteBytes(file, Saved);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const int code = InChild([&] {
        // Permissions do not bind root: read as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        LogCapture log;
        KeyValueStore store(dir.Path());
        if (store.GetInt("pass", -1) != -1) return 2;
        if (log.Lines().size() != 1) return 3;
        if (log.Lines()[0].find("Permission denied") == std::string::npos) return 4;
        store.SetInt("pass", 1);
        if (store.Save()) return 5;
        if (log.Lines().size() != 2) return 6;
        return 0;  // the destructor's save is refused as well
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"store.json"})) << "nothing moved aside or written beside";
    EXPECT_EQ(ReadBytes(file), Saved);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 12) << "the progress is still there once it can be read";
}

}  // namespace
