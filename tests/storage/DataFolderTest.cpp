/*
 * Checks which folder is chosen for the game's data and that it exists afterwards. Each row sets
 * up a command line value and two environment variables under a temporary root, then calls
 * DataFolder::Resolve, which reads that environment. ScopedEnv puts the process environment back
 * after every row, so rows do not affect each other.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"
#include "engine/storage/DataFolder.h"

using engine::DataFolder;
using storagetest::TempDir;

namespace {

// Sets or clears an environment variable for one scope, restoring what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied, because the pointer from getenv may go stale once setenv
        // changes the variable. An unset variable leaves _old empty, which the destructor tells
        // apart from one set to "".
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* _name;
    std::optional<std::string> _old;
};

struct ResolveCase {
    const char* name;
    std::optional<std::string> cli;  // relative to the temp root
    std::optional<std::string> env;  // relative to the temp root; "" stays empty
    std::string expected;            // relative to the temp root
};

TEST(DataFolder, ResolvesCommandLineThenEnvironmentThenPlatform) {
    const std::vector<ResolveCase> cases = {
        {"command line wins", "cli/a/b", "env", "cli/a/b"},
        {"command line alone", "cli", std::nullopt, "cli"},
        {"environment", std::nullopt, "env/x", "env/x"},
        {"empty command line falls through", "", "env", "env"},
        {"platform folder", std::nullopt, std::nullopt, "xdg/SmallStudio/BrainPass"},
        {"empty environment falls through", std::nullopt, "", "xdg/SmallStudio/BrainPass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        auto under = [&](const std::optional<std::string>& rel) -> std::optional<std::string> {
            // Absent and empty values pass through as they are. Joining "" to the root would give
            // the root itself, and the fall-through rows would test nothing.
            if (!rel || rel->empty()) return rel;
            return (root.Path() / *rel).string();
        };
        // SDL's per-user folder on Linux follows XDG_DATA_HOME.
        ScopedEnv xdg("XDG_DATA_HOME", (root.Path() / "xdg").string());
        ScopedEnv env(DataFolder::EnvVar, under(c.env));

        const auto folder = DataFolder::Resolve(under(c.cli));
        EXPECT_EQ(folder, root.Path() / c.expected);
        EXPECT_TRUE(folder.is_absolute());
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folder is created";
    }
}

TEST(DataFolder, AnExistingFolderIsKept) {
    TempDir root;
    storagetest::WriteBytes(root.Path() / "store.json", "keep me");
    EXPECT_EQ(DataFolder::Resolve(root.Path().string()), root.Path());
    EXPECT_EQ(storagetest::ReadBytes(root.Path() / "store.json"), "keep me");
}

}  // namespace
