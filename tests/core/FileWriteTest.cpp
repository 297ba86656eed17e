// Files made for writing never reach anything outside through what was planted under their
// names: CreateFreshFile removes whatever sits there, WriteFileAtomically made on it leaves no
// temporary file behind, and a resumed download keeps only a part that is its own.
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

// The stream follows links and gives an empty string for a file it cannot open, so a missing file
// shows up as a mismatch with the expected text, and the tests check separately what kind of entry
// the name itself is.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What sits under the target name before it is opened. OwnPart is a plain file holding "part+", so
// the same setup can serve both a Replace and a Continue row.
enum class Planted { Nothing, OwnPart, SymbolicLink, HardLink, Fifo, DanglingLink };

struct Case {
    const char* name;
    Planted planted;
    engine::ExistingFile existing;
    const char* expected;  // the file's bytes after "new" is written
};

// Only OwnPart with Continue keeps earlier bytes: "part+" on disk and then "new" gives "part+new".
// The other rows must end as "new" alone, whether the old entry was to be replaced or could not be
// continued.
const Case kCases[] = {
    {"NothingThere", Planted::Nothing, engine::ExistingFile::Replace, "new"},
    {"StaleFileReplaced", Planted::OwnPart, engine::ExistingFile::Replace, "new"},
    {"OwnPartContinued", Planted::OwnPart, engine::ExistingFile::Continue, "part+new"},
    {"SymbolicLinkReplaced", Planted::SymbolicLink, engine::ExistingFile::Replace, "new"},
    {"SymbolicLinkNotContinued", Planted::SymbolicLink, engine::ExistingFile::Continue, "new"},
    {"HardLinkNotContinued", Planted::HardLink, engine::ExistingFile::Continue, "new"},
    {"FifoReplaced", Planted::Fifo, engine::ExistingFile::Continue, "new"},
    {"DanglingLinkNotFollowed", Planted::DanglingLink, engine::ExistingFile::Replace, "new"},
};

class OpenFileForWritingTable : public ::testing::TestWithParam<Case> {};

TEST_P(OpenFileForWritingTable, WritesOnlyItsOwnFile) {
    const Case& c = GetParam();
    TempDir dir("bp_filewrite");
    const fs::path outside = dir.Path() / "outside.txt";
    // Never created by the test. The dangling link points here, so if this file exists at the end,
    // the open followed the link and created its target.
    const fs::path missing = dir.Path() / "nowhere.txt";
    const fs::path file = dir.Path() / "x.part";
    std::ofstream(outside, std::ios::binary) << "precious";
    switch (c.planted) {
        case Planted::Nothing: break;
        case Planted::OwnPart: std::ofstream(file, std::ios::binary) << "part+"; break;
        case Planted::SymbolicLink: fs::create_symlink(outside, file); break;
        // A hard link has the type of a regular file, so the file type alone cannot tell it from
        // an own part; its link count of 2 can.
        case Planted::HardLink: fs::create_hard_link(outside, file); break;
        // Opening a FIFO for writing normally blocks until a reader appears, so code that opened
        // it in place could hang here instead of failing.
        case Planted::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Planted::DanglingLink: fs::create_symlink(missing, file); break;
    }
    std::string error;
    const int fd = engine::OpenFileForWriting(file, c.existing, error);
    ASSERT_GE(fd, 0) << error;
    // There is no seek before this write, so for a continued part the descriptor itself must put
    // the bytes after "part+".
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(Read(file), c.expected);
    // symlink_status looks at the name without following it; a link left in place would otherwise
    // pass as the regular file it points to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    // A hard link shares its bytes with this file, so anything appended through the link would
    // show up here.
    EXPECT_EQ(Read(outside), "precious");
    EXPECT_FALSE(fs::exists(missing));
}

// The row names become part of the test names, where gtest wants unique names without spaces.
INSTANTIATE_TEST_SUITE_P(Planted, OpenFileForWritingTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(OpenFileForWriting, FolderItCannotCreateInIsNamed) {
    std::string error;
    // The parent folder is missing, so creation fails whatever the user's rights are. The message
    // must still name the file.
    EXPECT_EQ(engine::OpenFileForWriting("/nonexistent-folder-bp/x.tmp", engine::ExistingFile::Replace, error), -1);
    EXPECT_NE(error.find("x.tmp: cannot be created: "), std::string::npos) << error;
}

struct InTheWay {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and get both paths as
    // arguments.
    void (*plant)(const fs::path& at, const fs::path& outside);
    bool created;  // false: refused, naming the file
};

// Only the last row expects a refusal: an empty folder may be removed to make room, but one that
// holds a file may not.
const InTheWay kInTheWay[] = {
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
    for (const InTheWay& c : kInTheWay) {
        SCOPED_TRACE(c.name);
        // New folders for each row keep one row's planted entry out of the next, and the victim
        // lives in a different folder from the file being made.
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
            // lstat describes the entry itself. With stat, a surviving link to a regular file
            // would pass the check below.
            ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(Read(tmp), "ours");
        } else {
            EXPECT_NE(error.find(tmp.string()), std::string::npos) << error;
        }
        // Checked after a refusal as well as after a success.
        EXPECT_EQ(Read(outside), "not yours");
    }
}

TEST(CreateFreshFile, WriteFileAtomicallyGoesThroughItAndLeavesNoTemporaryFile) {
    TempDir dir, elsewhere;
    const fs::path outside = elsewhere.Path() / "victim.txt";
    std::ofstream(outside) << "not yours";
    const fs::path file = dir.Path() / "window.json";
    // The link sits on the target's name plus ".tmp", the temporary name this test relies on. If
    // another name were used, the link would survive and the last check would fail.
    fs::create_symlink(outside, dir.Path() / "window.json.tmp");
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(file, "{}\n", error)) << error;
    EXPECT_EQ(Read(file), "{}\n");
    EXPECT_EQ(Read(outside), "not yours");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "window.json.tmp")));
}

// Unlike CreateFreshFile, which clears the name first, OpenOwnFileToAppend must fail on an entry
// that is not a plain file of its own.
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
    // Opened a second time after a close: "ab" from the first descriptor and "cd" from this one
    // must give "abcd", which shows that opening neither truncates nor starts at the beginning.
    const int fd = engine::OpenOwnFileToAppend(own, error);
    ASSERT_GE(fd, 0) << error;
    engine::WriteAll(fd, "cd");
    ::close(fd);
    EXPECT_EQ(Read(own), "abcd");
}

}  // namespace
