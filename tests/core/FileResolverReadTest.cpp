// FileResolver::ReadFile: every read below a folder with a check goes through that check, found
// by the file's place whatever the spelling of its path; what the check refuses is never handed out.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/FileResolver.h"

namespace {

namespace fs = std::filesystem;
using engine::FileResolver;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class FileResolverRead : public ::testing::Test {
protected:
    // A check that records what it was asked and refuses bytes holding "bad".
    FileResolver::ReadCheck Recording(const std::string& name) {
        return [this, name](const std::string& file, std::string_view bytes, std::string& error) {
            seen.push_back(name + ":" + file);
            if (bytes.find("bad") == std::string_view::npos) return true;
            error = "is refused by " + name;
            return false;
        };
    }
    std::string Read(const fs::path& file, bool expectOk) {
        std::string bytes = "left over", error;
        const bool ok = FileResolver::ReadFile(file, bytes, error);
        EXPECT_EQ(ok, expectOk) << file << ": " << error;
        if (!ok) {
            EXPECT_EQ(bytes, "") << file;
        }
        return ok ? bytes : error;
    }

    engine::Engine engine;
    TempDir dir;
    std::vector<std::string> seen;
};

TEST_F(FileResolverRead, TheInnermostCheckedFolderJudgesEveryRead) {
    const fs::path outer = dir.Path() / "pkg", inner = outer / "Nested";
    Write(outer / "Sprites/UI/a.svg", "good a");
    Write(outer / "Sprites/b.svg", "bad b");
    Write(inner / "c.svg", "good c");
    Write(dir.Path() / "free.txt", "bad but unchecked");
    FileResolver::SetReadCheck(outer, Recording("outer"));
    FileResolver::SetReadCheck(inner / "", Recording("inner"));  // a trailing separator names the same folder

    EXPECT_EQ(Read(outer / "Sprites/UI/a.svg", true), "good a");
    EXPECT_EQ(Read(outer / "Sprites/b.svg", false), "is refused by outer");
    EXPECT_EQ(Read(inner / "c.svg", true), "good c");
    EXPECT_EQ(Read(dir.Path() / "free.txt", true), "bad but unchecked");
    // Other spellings of the same files: through "." and "..", and relative to the working folder.
    EXPECT_EQ(Read(outer / "Sprites/./UI/../b.svg", false), "is refused by outer");
    EXPECT_EQ(Read(inner / ".." / "Nested" / "c.svg", true), "good c");
    EXPECT_EQ(Read((outer / "Sprites/b.svg").lexically_relative(fs::current_path()), false), "is refused by outer");
    // A folder whose name starts like the checked one's is another folder.
    Write(dir.Path() / "pkg2/x.svg", "bad x");
    Read(dir.Path() / "pkg2/x.svg", true);
    // A missing file never reaches a check.
    EXPECT_EQ(Read(outer / "Sprites/none.svg", false), "cannot be read");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer:Sprites/UI/a.svg", "outer:Sprites/b.svg", "inner:c.svg", "outer:Sprites/b.svg",
                                              "inner:c.svg", "outer:Sprites/b.svg"}));

    // An empty check takes it away; clearing takes them all.
    FileResolver::SetReadCheck(outer, {});
    EXPECT_EQ(Read(outer / "Sprites/b.svg", true), "bad b");
    Write(inner / "d.svg", "bad d");
    Read(inner / "d.svg", false);
    FileResolver::ClearReadChecks();
    Read(inner / "d.svg", true);
}

TEST_F(FileResolverRead, ChecksBelongToTheirEngine) {
    Write(dir.Path() / "f.txt", "bad");
    {
        engine::Engine other;
        FileResolver::SetReadCheck(dir.Path(), Recording("other"));
        Read(dir.Path() / "f.txt", false);
    }
    Read(dir.Path() / "f.txt", true);
}

// A tool reading a template without any engine reads it as it is.
TEST(FileResolverReadWithoutEngine, ReadsTheFile) {
    ASSERT_FALSE(engine::Context::HasCurrent());
    TempDir dir;
    Write(dir.Path() / "t.json", "{}");
    std::string bytes, error;
    EXPECT_TRUE(FileResolver::ReadFile(dir.Path() / "t.json", bytes, error)) << error;
    EXPECT_EQ(bytes, "{}");
}

}  // namespace
