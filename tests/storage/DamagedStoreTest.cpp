/*
 * Checks how a store opens when its file cannot be used, and that nothing already on disk is lost
 * by it. Each test plants bytes, or a folder, in a temporary directory and opens a KeyValueStore
 * on it. It then compares the values read, the captured log lines and the directory listing. The
 * log capture starts before the store under test opens, because opening is when damage is
 * reported. Stores are mostly closed by a scope before the files are looked at, so that whatever
 * closing does is part of the result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"
#include "engine/storage/KeyValueStore.h"

using engine::KeyValueStore;
using storagetest::Listing;
using storagetest::LogCapture;
using storagetest::ReadBytes;
using storagetest::TempDir;
using storagetest::WriteBytes;

namespace {

// The sound document from which the truncated and the oversized cases are cut or grown. It holds
// "pass" and "name", so a store that wrongly accepted such a file would show 5 and "abc" instead
// of the defaults.
const std::string GoodFile = R"({"version":1,"values":{"pass":{"type":"int","value":5},"name":{"type":"string","value":"abc"}}})";

struct DamagedCase {
    const char* name;
    // A std::string and not a C string, because the garbage case starts with a NUL byte.
    std::string bytes;
};

std::vector<DamagedCase> DamagedCases() {
    // Trailing spaces keep the JSON valid, so size is the only reason to refuse this file: it is
    // larger than MaxFileBytes by the length of GoodFile.
    std::string paddedGood = GoodFile + std::string(KeyValueStore::MaxFileBytes, ' ');
    // Many rows are a single step away from a good file. 2147483648 and -2147483649 are one
    // outside the 32-bit range, 1e300 fits a double but not a float, and "abc" has an odd number
    // of hex digits. In "good then bad" one broken entry condemns the whole file. The deep nesting
    // row would exhaust the stack of a parser that recurses once per bracket.
    return {
        {"garbage bytes", std::string("\x00\xff\x13\x89PNG garbage\x7f", 16)},
        {"truncated", GoodFile.substr(0, GoodFile.size() / 2)},
        {"truncated by one", GoodFile.substr(0, GoodFile.size() - 1)},
        {"empty", ""},
        {"only whitespace", "  \n"},
        {"array", "[1,2,3]"},
        {"bare string", "\"pass\""},
        {"null", "null"},
        {"no values", R"({"version":1})"},
        {"no version", R"({"values":{}})"},
        {"other version", R"({"version":2,"values":{}})"},
        {"version as text", R"({"version":"1","values":{}})"},
        {"values is array", R"({"version":1,"values":[]})"},
        {"untyped value", R"({"version":1,"values":{"pass":5}})"},
        {"int as text", R"({"version":1,"values":{"pass":{"type":"int","value":"5"}}})"},
        {"int as fraction", R"({"version":1,"values":{"pass":{"type":"int","value":1.5}}})"},
        {"int too large", R"({"version":1,"values":{"pass":{"type":"int","value":2147483648}}})"},
        {"int too small", R"({"version":1,"values":{"pass":{"type":"int","value":-2147483649}}})"},
        {"int missing", R"({"version":1,"values":{"pass":{"type":"int"}}})"},
        {"float as word", R"({"version":1,"values":{"v":{"type":"float","value":"half"}}})"},
        {"float past float range", R"({"version":1,"values":{"v":{"type":"float","value":1e300}}})"},
        {"float null", R"({"version":1,"values":{"v":{"type":"float","value":null}}})"},
        {"string as number", R"({"version":1,"values":{"s":{"type":"string","value":7}}})"},
        {"string bad hex", R"({"version":1,"values":{"s":{"type":"string","hex":"abc"}}})"},
        {"unknown type", R"({"version":1,"values":{"b":{"type":"bool","value":true}}})"},
        {"hex key not hex", R"({"version":1,"values":{},"hexValues":{"zz":{"type":"int","value":1}}})"},
        {"good then bad", R"({"version":1,"values":{"a":{"type":"int","value":1},"b":{"type":"int","value":[]}}})"},
        {"deep nesting", std::string(200000, '[') + std::string(200000, ']')},
        {"huge but valid", paddedGood},
    };
}

TEST(KeyValueStoreDamaged, ReadsAsDefaultsKeepsACopyAndRepairsOnWrite) {
    for (const auto& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.Path() / "store.json";
        WriteBytes(file, c.bytes);
        LogCapture log;
        {
            // This store is read but never changed, so closing it at the end of the scope must not
            // write a new store.json; the listing below depends on that.
            KeyValueStore store(dir.Path());
            EXPECT_FALSE(store.HasKey("pass"));
            EXPECT_EQ(store.GetInt("pass"), 0);
            EXPECT_EQ(store.GetString("name"), "");
            // One line for the whole visit, however many reads follow. The assertion also guards
            // the [0] accesses after it.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];
            EXPECT_NE(log.Lines()[0].find("[store]"), std::string::npos) << log.Lines()[0];
        }

        // The bad bytes are kept beside, untouched, and no longer under the store's name.
        const auto names = Listing(dir.Path());
        // A single entry means the file was renamed, not copied: store.json itself is gone.
        ASSERT_EQ(names.size(), 1u);
        const std::string kept = *names.begin();
        // A match at position 0 means "starts with"; what follows the prefix is left open.
        EXPECT_EQ(kept.rfind("store.json.damaged", 0), 0u) << kept;
        EXPECT_EQ(ReadBytes(dir.Path() / kept), c.bytes);
        EXPECT_NE(log.Lines()[0].find(kept), std::string::npos) << "the line names the kept copy";

        // A second start does not complain again, and the first write repairs the store.
        {
            // With the damaged file out of the way, the folder looks like a fresh one, so the log
            // count stays at 1.
            KeyValueStore store(dir.Path());
            EXPECT_EQ(log.Lines().size(), 1u);
            store.SetInt("pass", 6);
            EXPECT_TRUE(store.Save());
        }
        KeyValueStore repaired(dir.Path());
        EXPECT_EQ(repaired.GetInt("pass"), 6);
        EXPECT_EQ(log.Lines().size(), 1u);
        // The two entries are the new store.json and the kept copy, which the repair must not
        // remove.
        EXPECT_EQ(Listing(dir.Path()).size(), 2u);
    }
}

TEST(KeyValueStoreDamaged, AFolderInPlaceOfTheFileIsMovedAside) {
    TempDir dir;
    // Reading a directory as a file fails differently from bad content, yet it must end the same
    // way: defaults, one log line and a free name for the next save.
    std::filesystem::create_directory(dir.Path() / "store.json");
    LogCapture log;
    KeyValueStore store(dir.Path());
    EXPECT_EQ(store.GetInt("pass", -1), -1);
    EXPECT_EQ(log.Lines().size(), 1u);
    store.SetInt("pass", 2);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 2);
}

TEST(KeyValueStoreDamaged, RepeatedDamageKeepsEveryCopy) {
    TempDir dir;
    LogCapture log;
    WriteBytes(dir.Path() / "store.json", "first");
    { KeyValueStore store(dir.Path()); }
    // The second damaged file has the same name as the first, so its copy needs a name of its own
    // or it would overwrite the earlier one.
    WriteBytes(dir.Path() / "store.json", "second");
    { KeyValueStore store(dir.Path()); }
    EXPECT_EQ(log.Lines().size(), 2u);
    std::set<std::string> contents;
    // Contents are compared and not names, so the test does not depend on how copies are numbered.
    for (const auto& name : Listing(dir.Path())) contents.insert(ReadBytes(dir.Path() / name));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
}

TEST(KeyValueStoreDamaged, ALeftoverTempFileIsIgnored) {
    TempDir dir;
    {
        KeyValueStore store(dir.Path());
        store.SetInt("pass", 8);
        ASSERT_TRUE(store.Save());
    }
    // The half-written document lies next to a complete store.json, which must still be the one
    // that is read.
    WriteBytes(dir.Path() / "store.json.tmp", "{\"version\":1,\"val");  // a save cut short
    LogCapture log;
    KeyValueStore store(dir.Path());
    EXPECT_EQ(store.GetInt("pass"), 8);
    EXPECT_TRUE(log.Lines().empty());
    store.SetInt("pass", 9);
    EXPECT_TRUE(store.Save());
    // The next save also clears the leftover away, so only the store's own file remains.
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"store.json"}));
}

}  // namespace
