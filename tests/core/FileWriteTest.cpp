// CreateFreshFile: whatever sits under a temporary file's name is removed, never written through;
// WriteFileAtomically made on it leaves the outside untouched and no temporary file behind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/TempDir.h"
#include "engine/core/FileWrite.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct InTheWay {
    const char* name;
    void (*plant)(const fs::path& at, const fs::path& outside);
    bool created;  // false: refused, naming the file
};

const InTheWay kCases[] = {
    {"nothing", [](const fs::path&, const fs::path&) {}, true},
    {"a stale file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "half a save"; }, true},
    {"a link to an outside file", [](const fs::path& at, const fs::path& out) { fs::create_symlink(out, at); }, true},
    {"a dangling link", [](const fs::path& at, const fs::path& out) { fs::create_symlink(out.string() + ".none", at); }, true},
    {"a link to /dev/zero", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }, true},
    {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, true},
    {"an empty folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, true},
    {"a folder with a file", [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         std::ofstream(at / "keep") << "x";
     }, false},
};

TEST(CreateFreshFile, RemovesWhatIsInTheWayAndNeverWritesThroughIt) {
    for (const InTheWay& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir, elsewhere;
        const fs::path outside = elsewhere.Path() / "victim.txt";
        std::ofstream(outside) << "not yours";
        const fs::path tmp = dir.Path() / "window.json.tmp";
        c.plant(tmp, outside);

        std::string error;
        const int fd = engine::CreateFreshFile(tmp, error);
        EXPECT_EQ(fd >= 0, c.created) << error;
        if (fd >= 0) {
            EXPECT_TRUE(engine::WriteAll(fd, "ours"));
            ::close(fd);
            struct stat st {};
            ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(Read(tmp), "ours");
        } else {
            EXPECT_NE(error.find(tmp.string()), std::string::npos) << error;
        }
        EXPECT_EQ(Read(outside), "not yours");
    }
}

TEST(CreateFreshFile, WriteFileAtomicallyGoesThroughItAndLeavesNoTemporaryFile) {
    TempDir dir, elsewhere;
    const fs::path outside = elsewhere.Path() / "victim.txt";
    std::ofstream(outside) << "not yours";
    const fs::path file = dir.Path() / "window.json";
    fs::create_symlink(outside, dir.Path() / "window.json.tmp");
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(file, "{}\n", error)) << error;
    EXPECT_EQ(Read(file), "{}\n");
    EXPECT_EQ(Read(outside), "not yours");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "window.json.tmp")));
}

TEST(CreateFreshFile, AppendingRefusesALinkAndAFifo) {
    TempDir dir, elsewhere;
    const fs::path outside = elsewhere.Path() / "victim.txt";
    std::ofstream(outside) << "not yours";
    const fs::path link = dir.Path() / "a.part", fifo = dir.Path() / "b.part", own = dir.Path() / "c.part";
    fs::create_symlink(outside, link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_LT(engine::OpenOwnFileToAppend(link, error), 0);
    EXPECT_LT(engine::OpenOwnFileToAppend(fifo, error), 0);
    EXPECT_EQ(Read(outside), "not yours");
    const int made = engine::CreateFreshFile(own, error);
    ASSERT_GE(made, 0) << error;
    engine::WriteAll(made, "ab");
    ::close(made);
    const int fd = engine::OpenOwnFileToAppend(own, error);
    ASSERT_GE(fd, 0) << error;
    engine::WriteAll(fd, "cd");
    ::close(fd);
    EXPECT_EQ(Read(own), "abcd");
}

}  // namespace
