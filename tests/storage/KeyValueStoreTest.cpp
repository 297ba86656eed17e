/*
 * Checks the key-value store from the outside: what it returns, what it leaves in its folder and
 * what it logs. Tests work in fresh temporary folders, and those about persistence write through
 * one store object, let it go or save it, then read through a second one opened on the same
 * folder, so the answer has to come from the file. The round-trip test drives one table of values
 * through both halves, writing them all before checking any. Where log lines are counted, the
 * capture is set up before the store, so that lines logged while opening count too.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"
#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/storage/KeyValueStore.h"

using engine::KeyValueStore;
using storagetest::Listing;
using storagetest::LogCapture;
using storagetest::ReadBytes;
using storagetest::TempDir;
using storagetest::WriteBytes;

namespace {

TEST(KeyValueStore, AbsentKeysReadAsDefaults) {
    TempDir dir;
    LogCapture log;
    KeyValueStore store(dir.Path());
    EXPECT_FALSE(store.HasKey("pass"));
    EXPECT_EQ(store.GetInt("pass"), 0);
    EXPECT_EQ(store.GetFloat("pass"), 0.0f);
    EXPECT_EQ(store.GetString("pass"), "");
    EXPECT_EQ(store.GetInt("pass", 42), 42);
    EXPECT_EQ(store.GetFloat("pass", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("pass", "x"), "x");
    EXPECT_TRUE(log.Lines().empty()) << "a fresh folder is not damage";
    EXPECT_TRUE(Listing(dir.Path()).empty()) << "reading must not create files";
}

// One key is set three times with different types. The fallbacks differ from anything a conversion
// would give: reading 5 as a float would yield 5.0, not -1.0, and reading "7" as an int would
// yield 7, not -1.
TEST(KeyValueStore, EachKeyHoldsOneTypedValue) {
    TempDir dir;
    KeyValueStore store(dir.Path());
    store.SetInt("k", 5);
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k"), 5);
    EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f) << "an int is not read as a float";
    EXPECT_EQ(store.GetString("k", "d"), "d");

    store.SetFloat("k", 2.5f);
    EXPECT_EQ(store.GetFloat("k"), 2.5f);
    EXPECT_EQ(store.GetInt("k", -1), -1) << "the float replaced the int";

    store.SetString("k", "7");
    EXPECT_EQ(store.GetString("k"), "7");
    EXPECT_EQ(store.GetInt("k", -1), -1) << "text is never parsed as a number";
}

// The alternative held by the variant decides which setter writes the value and which getter must
// give it back; the key also labels a failure.
struct RoundTripCase {
    std::string key;
    std::variant<std::int32_t, float, std::string> value;
};

std::vector<RoundTripCase> RoundTripCases() {
    using L = std::numeric_limits<float>;
    using I = std::numeric_limits<std::int32_t>;
    // Values that a text format easily loses: JSON has no number for infinity or NaN, and its
    // strings are Unicode, which the "not utf8" bytes are not. The text with a NUL gives its
    // length, 3, because a plain literal would end at the "a".
    return {
        {"int zero", 0},
        {"int min", I::min()},
        {"int max", I::max()},
        {"int -1", -1},
        {"float tenth", 0.1f},
        {"float -0", -0.0f},
        {"float denorm", L::denorm_min()},
        {"float max", L::max()},
        {"float lowest", L::lowest()},
        {"float inf", L::infinity()},
        {"float -inf", -L::infinity()},
        {"float nan", L::quiet_NaN()},
        {"text empty", std::string()},
        {"text cjk", std::string("第20关 通关")},
        {"text escapes", std::string("\"quoted\" \\ back\nnew\tline")},
        {"text nul", std::string("a\0b", 3)},
        {"text not utf8", std::string("\xff\xfe\xc0\x80 lone \xed\xa0\x80")},
        {"text long", std::string(20000, 'z')},
    };
}

// The fallbacks 12345 and "default" are not in the table, so a value that is lost or has the wrong
// type cannot pass for the right one. A failed ASSERT leaves only this helper, and the caller's
// loop goes on to the next case.
void ExpectSame(const KeyValueStore& store, const RoundTripCase& c) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(store.HasKey(c.key));
    if (const auto* i = std::get_if<std::int32_t>(&c.value)) {
        EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    } else if (const auto* f = std::get_if<float>(&c.value)) {
        const float got = store.GetFloat(c.key, 12345.0f);
        // NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(*f)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, *f);
            // -0.0f == 0.0f holds, so a lost minus sign shows only here.
            EXPECT_EQ(std::signbit(got), std::signbit(*f));
        }
    } else {
        EXPECT_EQ(store.GetString(c.key, "default"), std::get<std::string>(c.value));
    }
}

TEST(KeyValueStore, ValuesSurviveReopen) {
    TempDir dir;
    LogCapture log;
    const auto cases = RoundTripCases();
    {
        KeyValueStore store(dir.Path());
        for (const auto& c : cases) {
            // Just one of the three pointers is non-null for a case, so each key is set once.
            if (const auto* i = std::get_if<std::int32_t>(&c.value)) store.SetInt(c.key, *i);
            if (const auto* f = std::get_if<float>(&c.value)) store.SetFloat(c.key, *f);
            if (const auto* t = std::get_if<std::string>(&c.value)) store.SetString(c.key, *t);
        }
        ASSERT_TRUE(store.Save());
    }
    KeyValueStore reopened(dir.Path());
    for (const auto& c : cases) ExpectSame(reopened, c);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"store.json"})) << "no temp file is left behind";
}

TEST(KeyValueStore, FileHasTheDocumentedShape) {
    TempDir dir;
    {
        KeyValueStore store(dir.Path());
        store.SetInt("pass", 5);
        store.SetFloat("vol", 0.5f);
        store.SetString("name", "abc");
        ASSERT_TRUE(store.Save());
    }
    // Compared as parsed documents, so key order and spacing are free to change. 0.5 is exact in
    // binary and therefore equal whether held as float or double.
    const auto doc = nlohmann::json::parse(ReadBytes(dir.Path() / "store.json"));
    const auto expected = nlohmann::json::parse(R"({"version":1,"values":{
        "pass":{"type":"int","value":5},
        "vol":{"type":"float","value":0.5},
        "name":{"type":"string","value":"abc"}}})");
    EXPECT_EQ(doc, expected);
}

TEST(KeyValueStore, UnsavedChangesAreSavedWhenTheStoreCloses) {
    TempDir dir;
    {
        KeyValueStore store(dir.Path());
        store.SetInt("pass", 9);
    }
    // Save was never called; the 9 can only have been written as the first store was destroyed.
    EXPECT_EQ(KeyValueStore(dir.Path()).GetInt("pass"), 9);
}

TEST(KeyValueStore, OpenReplacesTheSharedStore) {
    TempDir a;
    TempDir b;
    engine::Context context;
    KeyValueStore::Open(a.Path());
    KeyValueStore::Instance().SetInt("pass", 3);  // not saved by hand: replacing must keep it
    KeyValueStore::Open(b.Path());
    EXPECT_EQ(KeyValueStore::Instance().DataDir(), b.Path());
    EXPECT_FALSE(KeyValueStore::Instance().HasKey("pass"));
    KeyValueStore::Open(a.Path());
    EXPECT_EQ(KeyValueStore::Instance().GetInt("pass"), 3);
    // Closed before the listing, so that a write made on closing would be seen as well.
    KeyValueStore::Close();
    EXPECT_FALSE(Listing(b.Path()).count("store.json")) << "an untouched store writes nothing";
}

// Keys that look like paths must stay inside the one file.
TEST(KeyValueStore, KeysNeverBecomeFiles) {
    TempDir root;
    // The store sits one level below the temporary root, so a key such as "../x" used as a path
    // would land in the root, where the listing shows it.
    const auto dataDir = root.Path() / "data";
    std::filesystem::create_directory(dataDir);
    const std::vector<std::string> keys = {
        "../x", "../../escape", "/etc/passwd", "", ".", "..", "a/b/c", "store.json", "store.json.tmp",
        "C:\\Windows\\x", "ключ", "关卡", "\xff\xfe", std::string("nul\0key", 7), "new\nline", "~/.bashrc",
    };
    std::error_code ec;
    const auto passwdTime = std::filesystem::last_write_time("/etc/passwd", ec);
    {
        KeyValueStore store(dataDir);
        // Each key gets its own number, 100 for "../x", 101 for "../../escape" and so on, so two
        // keys that fell together would show as a wrong value.
        for (std::size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<std::int32_t>(i) + 100);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(Listing(root.Path()), (std::set<std::string>{"data"}));
    EXPECT_EQ(Listing(dataDir), (std::set<std::string>{"store.json"}));
    // Without a readable time from before there is nothing to compare, and the check is skipped.
    if (!ec) {
        EXPECT_EQ(std::filesystem::last_write_time("/etc/passwd"), passwdTime);
    }

    KeyValueStore reopened(dataDir);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(reopened.GetInt(keys[i], -1), static_cast<std::int32_t>(i) + 100) << "key #" << i;
    EXPECT_FALSE(reopened.HasKey("nul")) << "a NUL inside a key is part of it";
}

TEST(KeyValueStore, RefusesToSaveAFileThatWouldReadAsDamaged) {
    TempDir dir;
    LogCapture log;
    KeyValueStore store(dir.Path());
    store.SetInt("pass", 4);
    ASSERT_TRUE(store.Save());
    const std::string good = ReadBytes(dir.Path() / "store.json");

    // The text alone is as long as the whole file may be, so the JSON around it takes the file
    // over the limit.
    store.SetString("big", std::string(KeyValueStore::MaxFileBytes, 'x'));
    log.Clear();
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("store.json"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.Path() / "store.json"), good) << "the last good file stays";

    // A refused save must not spoil the open store: once the large value is replaced, the next
    // save goes through.
    store.SetString("big", "small again");
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore(dir.Path()).GetString("big"), "small again");
}

TEST(KeyValueStore, SaveIntoAMissingFolderFailsWithALogLine) {
    TempDir dir;
    LogCapture log;
    KeyValueStore store(dir.Path() / "gone");
    store.SetInt("pass", 1);
    EXPECT_FALSE(store.Save());
    // Counted while the store is still open, so the one line covers opening and this save, not the
    // closing.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("gone"), std::string::npos);
}

}  // namespace
