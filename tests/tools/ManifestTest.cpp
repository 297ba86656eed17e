/*
 * Checks the SHA-256 helpers and the Manifest built on them: verifying a folder, judging paths,
 * saving, loading and parsing. Package supplies a folder and a manifest that agree, and the tests
 * then either use the pair as it is or break one thing in it. Refusals come from tables whose rows
 * name a piece of the expected error, so a case that fails for another reason does not pass. The
 * tests share no state, since each builds its own folders.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ToolTestUtil.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/Sha256.h"

namespace {

using engine::Manifest;
using tooltest::TempDir;
using tooltest::WriteText;
namespace fs = std::filesystem;

// The span points into the string without a copy, so it must not outlive it. A temporary is fine
// as a direct call argument, as it lives until the full expression ends. Zero bytes count too,
// since the length comes from size().
std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(Sha256, KnownVectors) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // The last input has 56 bytes: with the padding byte and the 8-byte length it needs 65, one
    // more than a 64-byte block, so the padding spills into a second block.
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Sha256Hex(Bytes(c.input)), c.hex) << '"' << c.input << '"';
}

TEST(Sha256, FileMatchesInMemoryAcrossReadChunks) {
    TempDir dir;
    // Larger than one read chunk, with a length that does not divide evenly.
    std::string data(200 * 1024 + 17, '\0');
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats, zero
    // included: it starts 7, 138, 13.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    WriteText(dir.Path() / "big.bin", data);
    std::string hex;
    ASSERT_TRUE(engine::Sha256File(dir.Path() / "big.bin", hex));
    EXPECT_EQ(hex, engine::Sha256Hex(Bytes(data)));

    // hex still holds the digest from above, so this also shows that a failed read clears the old
    // result.
    EXPECT_FALSE(engine::Sha256File(dir.Path() / "absent.bin", hex));
    EXPECT_TRUE(hex.empty());
}

// A package folder with two files and a manifest that matches it.
struct Package {
    TempDir dir;
    Manifest manifest;
    Package() {
        // The order matters to the tests: files[0] is UI/Home.json, which the damage cases edit,
        // and it is not sorted by path. The WAVE text needs its explicit length of 12, or the
        // string would end at the first zero byte.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"UI/Home.json", "{\"root\": {}}"},
            {"Sounds/click.wav", std::string("RIFF\0\0\0\0WAVE", 12)},
        };
        manifest.package = "DefaultPackage";
        manifest.version = "1.0.0";
        for (const auto& [rel, data] : files) {
            WriteText(dir.Path() / rel, data);
            // Size and hash come from the text in memory, not from reading the file back, so
            // Verify compares the disk with an independent record.
            manifest.files.push_back({rel, data.size(), engine::Sha256Hex(Bytes(data))});
        }
    }
};

// The baseline for the damage cases below: their refusals mean something only if the untouched
// package passes.
TEST(Manifest, VerifyAcceptsMatchingPackage) {
    Package p;
    std::string error;
    EXPECT_TRUE(p.manifest.Verify(p.dir.Path(), error)) << error;
}

TEST(Manifest, VerifyDetectsDamage) {
    struct Case {
        const char* name;
        std::function<void(Package&)> damage;
        const char* expectInError;
    };
    const std::vector<Case> cases = {
        {"changed byte",
         [](Package& p) {
             std::string data = tooltest::ReadText(p.dir.Path() / "UI/Home.json");
             // Turns the first "o" of "root" into "n" and keeps the length at 12 bytes, so the
             // size still matches and only the hash can tell.
             data[3] ^= 0x01;
             WriteText(p.dir.Path() / "UI/Home.json", data);
         },
         "SHA-256"},
        {"missing file", [](Package& p) { fs::remove(p.dir.Path() / "Sounds/click.wav"); }, "missing"},
        {"wrong size", [](Package& p) { p.manifest.files[0].size += 1; }, "size"},
        {"grown file", [](Package& p) { WriteText(p.dir.Path() / "UI/Home.json", "{\"root\": {}} "); }, "size"},
        {"dot-dot path", [](Package& p) { p.manifest.files[0].path = "../outside.json"; }, "leaves"},
        {"dot-dot inside path", [](Package& p) { p.manifest.files[0].path = "UI/../../outside.json"; }, "leaves"},
        {"absolute path", [](Package& p) { p.manifest.files[0].path = "/etc/passwd"; }, "leaves"},
        {"backslash path", [](Package& p) { p.manifest.files[0].path = "..\\outside.json"; }, "leaves"},
        {"drive path", [](Package& p) { p.manifest.files[0].path = "C:/outside.json"; }, "leaves"},
        {"link out of the folder",
         [](Package& p) {
             // The target lies beside the package folder, named after it so that parallel runs do
             // not share one. From UI/, "../../" climbs to the package folder and then to its
             // parent.
             WriteText(p.dir.Path().parent_path() / (p.dir.Path().filename().string() + "_outside.json"), "x");
             fs::remove(p.dir.Path() / "UI/Home.json");
             fs::create_symlink("../../" + p.dir.Path().filename().string() + "_outside.json",
                                p.dir.Path() / "UI/Home.json");
             // Size and hash are made to fit the linked file, which leaves its place outside the
             // folder as the only ground for refusal.
             p.manifest.files[0].size = 1;
             p.manifest.files[0].sha256 = engine::Sha256Hex(Bytes("x"));
         },
         "leaves"},
    };
    for (const Case& c : cases) {
        // A fresh package for each case, so damage does not add up.
        Package p;
        c.damage(p);
        std::string error;
        EXPECT_FALSE(p.manifest.Verify(p.dir.Path(), error)) << c.name;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << c.name << ": " << error;
        // The link case writes outside the temporary folder, whose cleanup would not reach this
        // file. For the other cases nothing is there, and remove just returns false.
        fs::remove(p.dir.Path().parent_path() / (p.dir.Path().filename().string() + "_outside.json"));
    }
}

TEST(Manifest, SafePaths) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Dots count only as a whole segment: "..a/b" is an ordinary name, while "a/../b" is refused
    // even though it would stay inside. Empty segments, as in "a//b" or "a/", are refused as well.
    const std::vector<Case> cases = {
        {"manifest.json", true}, {"UI/Home.json", true},  {"Fonts/GameFont.otf", true}, {"a/b/c.d", true},
        {"..a/b", true},         {"", false},             {"/abs", false},              {"..", false},
        {"a/../b", false},       {"a/./b", false},        {"./a", false},               {"a//b", false},
        {"a/", false},           {"a\\b", false},         {"C:x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Manifest::IsSafePath(c.path), c.safe) << '"' << c.path << '"';
}

TEST(Manifest, SaveThenLoadKeepsEverythingSortedByPath) {
    Package p;
    TempDir out;
    std::string error;
    ASSERT_TRUE(p.manifest.Save(out.Path() / "manifest.json", error)) << error;
    // No temporary file may stay beside the saved manifest.
    EXPECT_FALSE(fs::exists(out.Path() / "manifest.json.tmp"));

    const auto loaded = Manifest::Load(out.Path() / "manifest.json", error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->package, "DefaultPackage");
    EXPECT_EQ(loaded->version, "1.0.0");
    ASSERT_EQ(loaded->files.size(), 2u);
    // Saved sorted: "Sounds/..." before "UI/...", the reverse of the order they were added in.
    EXPECT_EQ(loaded->files[0].path, "Sounds/click.wav");
    EXPECT_EQ(loaded->files[1].path, "UI/Home.json");
    // Loaded entry 1 is compared with original entry 0, as sorting swapped the two.
    EXPECT_EQ(loaded->files[1].size, p.manifest.files[0].size);
    EXPECT_EQ(loaded->files[1].sha256, p.manifest.files[0].sha256);
    EXPECT_TRUE(loaded->Verify(p.dir.Path(), error)) << error;
}

TEST(Manifest, ParseRefusesMalformedManifests) {
    // Has the right form, 64 lowercase hex digits, but belongs to no file here; Parse is given
    // only text, so it has no content to compare it with.
    const std::string hash(64, 'a');
    // Wraps one entry in an otherwise complete manifest, so a refusal must come from the entry.
    const auto withFile = [&](const std::string& file) {
        return R"({"package": "P", "version": "1", "files": [)" + file + "]}";
    };
    const std::string good = R"({"path": "a.txt", "size": 3, "sha256": ")" + hash + R"("})";
    struct Case {
        std::string text;
        const char* expectInError;
    };
    const std::vector<Case> cases = {
        {"{not json", "not valid JSON"},
        {"[]", "not an object"},
        {R"({"version": "1", "files": []})", "package"},
        {R"({"package": "P", "files": []})", "version"},
        {R"({"package": "P", "version": "1"})", "files"},
        {withFile(R"({"path": "../a.txt", "size": 3, "sha256": ")" + hash + R"("})"), "leaves"},
        {withFile(R"({"path": "/a.txt", "size": 3, "sha256": ")" + hash + R"("})"), "leaves"},
        {withFile(R"({"path": "a.txt", "size": -3, "sha256": ")" + hash + R"("})"), "size"},
        {withFile(R"({"path": "a.txt", "size": 3, "sha256": "ABC"})"), "sha256"},
        {withFile(R"({"path": "a.txt", "size": 3, "sha256": ")" + std::string(64, 'A') + R"("})"), "sha256"},
        {withFile(good + "," + good), "twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Manifest::Parse(c.text, "m.json", error)) << c.text;
        // The name passed to Parse has to appear in the error, so a reader can tell which manifest
        // was refused.
        EXPECT_NE(error.find("m.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    // The counterpart to the table: the same wrapper with a good entry is accepted, so the rows
    // above fail for what they change and not for the shared text.
    EXPECT_TRUE(Manifest::Parse(withFile(good), "m.json", error)) << error;
}

}  // namespace
