// A file opened for writing never reaches anything outside through what was planted under its
// name, and a resumable one keeps only a part that is its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "engine/core/FileWrite.h"

namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

enum class Planted { Nothing, OwnPart, SymbolicLink, HardLink, Fifo, DanglingLink };

struct Case {
    const char* name;
    Planted planted;
    engine::ExistingFile existing;
    const char* expected;  // the file's bytes after "new" is written
};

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
    const fs::path missing = dir.Path() / "nowhere.txt";
    const fs::path file = dir.Path() / "x.part";
    std::ofstream(outside, std::ios::binary) << "precious";
    switch (c.planted) {
        case Planted::Nothing: break;
        case Planted::OwnPart: std::ofstream(file, std::ios::binary) << "part+"; break;
        case Planted::SymbolicLink: fs::create_symlink(outside, file); break;
        case Planted::HardLink: fs::create_hard_link(outside, file); break;
        case Planted::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Planted::DanglingLink: fs::create_symlink(missing, file); break;
    }
    std::string error;
    const int fd = engine::OpenFileForWriting(file, c.existing, error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(Read(file), c.expected);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(Read(outside), "precious");
    EXPECT_FALSE(fs::exists(missing));
}

INSTANTIATE_TEST_SUITE_P(Planted, OpenFileForWritingTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(OpenFileForWriting, FolderItCannotCreateInIsNamed) {
    std::string error;
    EXPECT_EQ(engine::OpenFileForWriting("/nonexistent-folder-bp/x.tmp", engine::ExistingFile::Replace, error), -1);
    EXPECT_EQ(error.rfind("cannot be created: ", 0), 0u) << error;
}

}  // namespace
