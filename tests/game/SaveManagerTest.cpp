/*
 * Checks how SaveManager reads, raises and resets the player's progress and stores values by type,
 * both in memory and in the file on disk. The fixture points the shared KeyValueStore at a
 * temporary directory, SaveManager works on that shared store, and a second store opened on the
 * same directory shows what a restart would find. Table-driven tests delete the file and reopen
 * the shared store for each case, in that order, so that no value from the previous case remains
 * in memory.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "../storage/StorageTestUtil.h"
#include "engine/core/Context.h"
#include "engine/storage/KeyValueStore.h"

using engine::KeyValueStore;
using storagetest::IdentityOf;
using storagetest::TempDir;

namespace {

class SaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override { KeyValueStore::Open(_dir.Path()); }

    // The file that the write checks compare before and after a save.
    std::filesystem::path File() const { return _dir.Path() / "store.json"; }
    // What a restarted game would read from disk.
    std::optional<std::int32_t> PassOnDisk() const {
        // A separate instance reads the file itself, so a value that is only held in the shared
        // store's memory does not count. A missing key gives nullopt, which keeps "never written"
        // apart from a stored 0.
        KeyValueStore disk(_dir.Path());
        if (!disk.HasKey("pass")) return std::nullopt;
        return disk.GetInt("pass", -999);
    }

    // Declared before the context and therefore destroyed after it, so the directory still exists
    // while the context shuts down.
    TempDir _dir;
    engine::Context _context;  // the shared store, saved as it goes
};

TEST_F(SaveManagerTest, FreshInstallationReadsZero) {
    EXPECT_EQ(SaveManager::LoadPassData(), 0);
    EXPECT_EQ(SaveManager::LoadDataInt("anything"), 0);
    EXPECT_EQ(SaveManager::LoadDataFloat("anything"), 0.0f);
    EXPECT_EQ(SaveManager::LoadDataString("anything"), "");
}

// One starting value, one save and the result. The expected value is the raw number in the file,
// which can lie outside the range that loading returns.
struct RaiseCase {
    std::optional<std::int32_t> stored;  // nullopt: fresh installation
    std::int32_t saved;
    std::optional<std::int32_t> expected;
    bool writes;
};

// The new value is compared with the clamped stored one, but what is written is not clamped.
// Stored -3 reads as 0, so saving -1 is refused and -3 stays on disk. A stored maximum reads as
// PassCount, so saving the maximum counts as a raise and writes again.
TEST_F(SaveManagerTest, SavePassDataOnlyRaises) {
    constexpr auto Max = std::numeric_limits<std::int32_t>::max();
    const std::vector<RaiseCase> cases = {
        {std::nullopt, 1, 1, true},
        {std::nullopt, 0, std::nullopt, false},  // 0 is not above the default 0
        {std::nullopt, -1, std::nullopt, false},
        {5, 3, 5, false},
        {5, 5, 5, false},
        {5, 6, 6, true},
        {8, 1, 8, false},  // replaying level 1 after level 8
        {0, 1, 1, true},
        {19, 20, 20, true},
        {20, 20, 20, false},
        // Out-of-range stored values read as the nearer of 0 and PassCount before the compare.
        {-3, -1, -3, false},
        {Max, Max, Max, true},
        {Max - 1, Max, Max, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "none")
                                        << ", SavePassData(" << c.saved << ")");
        std::filesystem::remove(File());
        KeyValueStore::Open(_dir.Path());
        if (c.stored) SaveManager::SaveData("pass", *c.stored);
        // Taken after the starting value is stored, so a difference later can come only from
        // SavePassData.
        const auto before = IdentityOf(File());

        SaveManager::SavePassData(c.saved);

        // Loading clamps, so the expected raw value is clamped the same way: -3 loads as 0 and the
        // maximum as PassCount.
        EXPECT_EQ(SaveManager::LoadPassData(), std::clamp(c.expected.value_or(0), 0, PassCount));
        EXPECT_EQ(PassOnDisk(), c.expected) << "each write is flushed at once";
        EXPECT_EQ(IdentityOf(File()) != before, c.writes) << "a save that does not raise must not touch the file";
    }
}

// Covers values that SavePassData alone could not lower, such as 20, as well as ones outside the
// range.
TEST_F(SaveManagerTest, InitPassDataResetsWhateverWasStored) {
    const std::vector<std::optional<std::int32_t>> storedValues = {std::nullopt, 0, 1, 8, 20, -5,
                                                                   std::numeric_limits<std::int32_t>::max()};
    for (const auto& stored : storedValues) {
        SCOPED_TRACE(stored ? std::to_string(*stored) : "none");
        std::filesystem::remove(File());
        KeyValueStore::Open(_dir.Path());
        if (stored) SaveManager::SaveData("pass", *stored);

        SaveManager::InitPassData();
        EXPECT_EQ(SaveManager::LoadPassData(), 0);
        EXPECT_EQ(PassOnDisk(), std::optional<std::int32_t>(0)) << "the reset is written, not just forgotten";

        // After a stored 20 this save would be refused as no raise; that it succeeds shows that
        // the reset really lowered the compared value.
        SaveManager::SavePassData(1);
        EXPECT_EQ(SaveManager::LoadPassData(), 1);
        EXPECT_EQ(PassOnDisk(), std::optional<std::int32_t>(1));
    }
}

TEST_F(SaveManagerTest, ProgressSurvivesARestart) {
    SaveManager::SavePassData(7);
    // Closing and reopening drops the store in memory, so the 7 has to come back from the file.
    KeyValueStore::Close();
    KeyValueStore::Open(_dir.Path());
    EXPECT_EQ(SaveManager::LoadPassData(), 7);
}

// Literals must land in the overload their type implies, and each write is on disk at once.
TEST_F(SaveManagerTest, SaveDataPicksTheOverloadOfTheLiteral) {
    SaveManager::SaveData("i", 5);
    SaveManager::SaveData("f", 2.5f);
    SaveManager::SaveData("s", "text");
    SaveManager::SaveData("t", std::string("more"));
    // A null C string is stored as an empty string under an existing key, as the HasKey check
    // below confirms.
    SaveManager::SaveData("c", static_cast<const char*>(nullptr));

    KeyValueStore disk(_dir.Path());
    // Values are not converted between types: the int stored under "i" gives the caller's default
    // when read as a float, and the float under "f" does the same when read as an int.
    EXPECT_EQ(disk.GetInt("i", -1), 5);
    EXPECT_EQ(disk.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(disk.GetFloat("f", -1.0f), 2.5f);
    EXPECT_EQ(disk.GetInt("f", -1), -1);
    EXPECT_EQ(disk.GetString("s", "d"), "text");
    EXPECT_EQ(disk.GetString("t", "d"), "more");
    EXPECT_TRUE(disk.HasKey("c"));
    EXPECT_EQ(disk.GetString("c", "d"), "");

    EXPECT_EQ(SaveManager::LoadDataInt("i"), 5);
    EXPECT_EQ(SaveManager::LoadDataFloat("f"), 2.5f);
    EXPECT_EQ(SaveManager::LoadDataString("s"), "text");
    EXPECT_EQ(SaveManager::LoadDataInt("s"), 0) << "another type reads as the default";
    EXPECT_EQ(SaveManager::LoadDataString("i"), "");
}

}  // namespace
