#include <string>

#include <gtest/gtest.h>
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

// A link planted where the save writes its temporary file must neither be written through nor
// end up as the store; planted before the store opens (a stale leftover) or while it is open.
TEST(StoreTempFile, APlantedLinkIsNeverWrittenThroughNorBecomesTheStore) {
    for (const bool plantedAfterOpen : {false, true}) {
        SCOPED_TRACE(plantedAfterOpen ? "planted while open" : "planted before open");
        TempDir dir, elsewhere;
        const auto victim = elsewhere.Path() / "victim.txt";
        WriteBytes(victim, "not yours");
        const auto tmp = dir.Path() / "store.json.tmp";
        if (!plantedAfterOpen) {
            ASSERT_EQ(::symlink(victim.c_str(), tmp.c_str()), 0);
        }
        LogCapture log;
        KeyValueStore store(dir.Path());
        if (plantedAfterOpen) {
            ASSERT_EQ(::symlink(victim.c_str(), tmp.c_str()), 0);
        }
        store.SetInt("pass", 3);
        EXPECT_TRUE(store.Save());

        EXPECT_EQ(ReadBytes(victim), "not yours");
        struct stat st {};
        ASSERT_EQ(::lstat((dir.Path() / "store.json").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "store.json must be a file of our own, not a link";
        EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"store.json"}));
        EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 3);
    }
}

TEST(StoreTempFile, AStaleTempFileIsRemovedWhenTheStoreOpens) {
    TempDir dir;
    WriteBytes(dir.Path() / "store.json.tmp", "{\"version\":1,\"val");  // a save cut short by a kill
    KeyValueStore store(dir.Path());
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{}));
}

// A folder under the temporary file's name would refuse every save: an empty one is removed when
// the store opens, one with files in it is left alone and named, once at opening and at each save.
TEST(StoreTempFile, AFolderInTheWayIsRemovedWhenEmptyAndNamedOtherwise) {
    for (const bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "with a file in it" : "empty");
        TempDir dir;
        const auto tmp = dir.Path() / "store.json.tmp";
        std::filesystem::create_directory(tmp);
        if (withFiles) WriteBytes(tmp / "keep", "x");
        LogCapture log;
        KeyValueStore store(dir.Path());
        EXPECT_EQ(log.Lines().size(), withFiles ? 1u : 0u);
        store.SetInt("pass", 5);
        EXPECT_EQ(store.Save(), !withFiles);
        if (withFiles) {
            ASSERT_EQ(log.Lines().size(), 2u);
            EXPECT_NE(log.Lines()[1].find(tmp.string()), std::string::npos) << log.Lines()[1];
            EXPECT_EQ(ReadBytes(tmp / "keep"), "x");
        } else {
            EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 5);
        }
    }
}

}  // namespace
