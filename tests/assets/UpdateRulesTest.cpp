// The rules content updates rest on: version order, the file names a manifest may use, Ed25519
// signatures, which addresses may be fetched, update settings, and what a start after an
// interrupted switch uses.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "engine/assets/Ed25519.h"
#include "engine/assets/HttpDownloader.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/PackageUpdater.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Context.h"

namespace {

namespace fs = std::filesystem;
using engine::PackageUpdater;

// Creates missing parent folders first, because opening an ofstream does not. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read at once.
// Binary mode keeps the bytes as given.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(UpdateRules, VersionsCompareAsDottedWholeNumbers) {
    struct Case {
        const char *a, *b;
        // Holds 1, 0 or -1 for newer, equal or older, and nothing when a version cannot be read.
        std::optional<int> order;
    };
    // Missing parts count as zero, so "1.0.0" equals "1", and parts compare as numbers, so "1.10"
    // is newer than "1.9" although it sorts before it as text. Empty parts, signs and letters give
    // no order. Neither does 9999999999, which is larger than 32 bits can hold and so must not
    // wrap into a smaller version.
    const Case cases[] = {{"2", "1.0.0", 1},     {"1.0.0", "1", 0},   {"1.0.1", "1.0", 1}, {"0.9", "1.0.0", -1},
                          {"10", "9", 1},         {"1.10", "1.9", 1},  {"", "1", {}},       {"1.", "1", {}},
                          {"1..2", "1", {}},      {"-1", "1", {}},     {"v2", "1", {}},     {"1.0.0-beta", "1", {}},
                          {"9999999999", "1", {}}};
    for (const Case& c : cases) EXPECT_EQ(PackageUpdater::CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateRules, ManifestFileNamesStayInsideTheirFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    // The name with a zero byte is built with an explicit length of 6; a plain literal would end
    // at "UI/a", which is a fine name. One part may have 255 characters but not 256. The last case
    // joins six parts of 200 with five slashes, 1205 characters in all, so each part fits and it
    // is the whole that is too long.
    const Case cases[] = {{"UI/UIHome.json", true},
                          {"Sprites/a b.svg", true},
                          {"../x", false},
                          {"UI/../../x", false},
                          {"/etc/passwd", false},
                          {"UI\\..\\x", false},
                          {std::string("UI/a\0b", 6), false},
                          {"C:/x", false},
                          {"UI//x", false},
                          {"./x", false},
                          {"", false},
                          {"UI/\x01x", false},
                          {std::string(255, 'a'), true},
                          {std::string(256, 'a'), false},
                          {std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" + std::string(200, 'd') + "/" +
                               std::string(200, 'e') + "/" + std::string(200, 'f'),
                           false}};
    // Printing at most 40 characters keeps the message readable for the long names.
    for (const Case& c : cases) EXPECT_EQ(PackageUpdater::IsSafeFileName(c.name), c.safe) << c.name.substr(0, 40);
}

// Keys written by OpenSSL (`openssl pkey`) for the key of RFC 8032's second test: signing gives
// the RFC's signature, and keys of another kind are told apart from damaged ones.
TEST(UpdateRules, KeysOtherToolsWroteSignAndVerifyAsTheStandardSays) {
    const std::string priv = "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIEzNCJso/5banbbDRuwRTg9bijGfNaumJNqM9u1PuKb7\n-----END PRIVATE KEY-----\n";
    // The same seed in the newer form that carries the public key too (RFC 8410 section 10.3).
    const std::string privWithPublic =
        "-----BEGIN PRIVATE KEY-----\nMFECAQEwBQYDK2VwBCIEIEzNCJso/5banbbDRuwRTg9bijGfNaumJNqM9u1PuKb7\n"
        "gSEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n-----END PRIVATE KEY-----\n";
    const std::string pub = "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n-----END PUBLIC KEY-----\n";
    const std::string x25519 = "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VuAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n-----END PUBLIC KEY-----\n";
    const std::string rfcSignature =
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";
    const unsigned char message[] = {0x72};
    std::string error;
    for (const std::string* key : {&priv, &privWithPublic}) {
        std::vector<unsigned char> sig;
        ASSERT_TRUE(engine::Ed25519Sign(*key, message, sig, error)) << error;
        EXPECT_EQ(engine::ToHex(sig), rfcSignature);
    }
    std::vector<unsigned char> sig;
    ASSERT_TRUE(engine::FromHex(rfcSignature, sig));
    EXPECT_TRUE(engine::Ed25519Verify(pub, message, sig, error)) << error;

    struct Bad {
        std::string key;
        const char* error;
    };
    const Bad bad[] = {
        {x25519, "the public key is not an Ed25519 key"},
        {pub.substr(0, 40) + "!" + pub.substr(41), "not a PEM public key"},         // base64 broken
        {pub.substr(0, pub.find("-----END")), "not a PEM public key"},              // no end line
        {priv, "not a PEM public key"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(engine::Ed25519Verify(b.key, message, sig, error)) << b.key;
        EXPECT_EQ(error, b.error) << b.key;
    }
}

TEST(UpdateRules, SignaturesHoldOnlyForTheSameBytesAndKey) {
    std::string priv, pub, otherPriv, otherPub, error;
    ASSERT_TRUE(engine::Ed25519Generate(priv, pub, error)) << error;
    ASSERT_TRUE(engine::Ed25519Generate(otherPriv, otherPub, error)) << error;
    const std::string text = "{\"package\": \"DefaultPackage\"}";
    const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const unsigned char*>(s.data()), s.size()); };
    std::vector<unsigned char> sig;
    ASSERT_TRUE(engine::Ed25519Sign(priv, bytes(text), sig, error)) << error;
    EXPECT_EQ(sig.size(), 64u);
    EXPECT_TRUE(engine::Ed25519Verify(pub, bytes(text), sig, error)) << error;
    EXPECT_FALSE(engine::Ed25519Verify(otherPub, bytes(text), sig, error));
    EXPECT_FALSE(engine::Ed25519Verify(pub, bytes(text + " "), sig, error));
    auto flipped = sig;
    flipped[10] ^= 1;
    EXPECT_FALSE(engine::Ed25519Verify(pub, bytes(text), flipped, error));
    EXPECT_FALSE(engine::Ed25519Verify(pub, bytes(text), std::span(sig).first(63), error));
    EXPECT_FALSE(engine::Ed25519Verify("not a key", bytes(text), sig, error));
    EXPECT_FALSE(engine::Ed25519Verify(priv, bytes(text), sig, error)) << "a private key where the public one belongs";
    EXPECT_FALSE(engine::Ed25519Sign(pub, bytes(text), sig, error));

    std::vector<unsigned char> back;
    EXPECT_TRUE(engine::FromHex(engine::ToHex(sig), back));
    EXPECT_NE(priv.find("-----BEGIN PRIVATE KEY-----\n"), std::string::npos) << "PEM as other tools read it";
    EXPECT_NE(pub.find("-----BEGIN PUBLIC KEY-----\n"), std::string::npos);
    EXPECT_EQ(back, sig);
    EXPECT_FALSE(engine::FromHex("abc", back));
    EXPECT_FALSE(engine::FromHex("zz", back));
}

TEST(UpdateRules, OnlyHttpsOrLoopbackHttpMayBeFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // With https the host is free, while plain http is limited to this machine. The name
    // 127.0.0.1.example.com shows that the host is compared as a whole, since a prefix test would
    // let it through. Loopback does not excuse another scheme, as the ftp case shows.
    const Case cases[] = {{"https://cdn.example.com/brainpass/", true},
                          {"http://127.0.0.1:8000/", true},
                          {"http://[::1]:8000/", true},
                          {"http://localhost:8000/", true},
                          {"http://cdn.example.com/", false},
                          {"http://127.0.0.1.example.com/", false},
                          {"ftp://127.0.0.1/", false},
                          {"file:///etc/passwd", false},
                          {"not a url", false},
                          {"", false}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(engine::HttpDownloader::IsAllowedUrl(c.url, error), c.allowed) << c.url << ": " << error;
    }
}

TEST(UpdateRules, SettingsFileSetsServerAndKeyAndKeepsValuesOfBadKeys) {
    engine::Context context;
    TempDir dir;
    Write(dir.Path() / "update.pub.pem", "PEM TEXT");
    // One value has the wrong type. It must be skipped alone, without losing the keys before and
    // after it. The key file is named without a folder and is found beside the settings file.
    Write(dir.Path() / "update.json",
          R"({"url": "https://cdn.example.com/", "publicKeyFile": "update.pub.pem", "lowSpeedSeconds": "slow", "maxTransfers": 2})");
    engine::UpdateSettings s;
    engine::UpdateSettings::ApplyFile(s, dir.Path() / "update.json");
    EXPECT_EQ(s.url, "https://cdn.example.com/");
    EXPECT_EQ(s.publicKeyPem, "PEM TEXT");
    // The settings were fresh, so 15 is the value they held before the file was applied.
    EXPECT_EQ(s.lowSpeedSeconds, 15);
    EXPECT_EQ(s.maxTransfers, 2);
    // Neither a missing file nor one that is not valid JSON may wipe what an earlier file has set.
    engine::UpdateSettings::ApplyFile(s, dir.Path() / "missing.json");
    Write(dir.Path() / "bad.json", "[1, 2");
    engine::UpdateSettings::ApplyFile(s, dir.Path() / "bad.json");
    EXPECT_EQ(s.url, "https://cdn.example.com/");
    std::string pem, error;
    // Far longer than a key file may be, so it is refused although it can be read.
    Write(dir.Path() / "big.pem", std::string(20000, 'x'));
    EXPECT_FALSE(engine::UpdateSettings::ReadKeyFile(dir.Path() / "big.pem", pem, error));
    EXPECT_FALSE(engine::UpdateSettings::ReadKeyFile(dir.Path() / "none.pem", pem, error));
}

// A version folder as a switch writes it: the two start-up templates, the manifest as signed and
// its signature; `kind` changes it the way a planted or damaged folder would be.
enum class Cached { None, NoManifest, Signed, Unsigned, OtherKey, OtherVersion, DamagedStartup, NoStartup, NoFiles };

void WriteVersion(const fs::path& folder, Cached kind, const std::string& privatePem) {
    fs::create_directories(folder);
    if (kind == Cached::None || kind == Cached::NoManifest) return;
    engine::Manifest m;
    m.package = "DefaultPackage";
    m.version = kind == Cached::OtherVersion ? "3" : "2";
    const std::pair<std::string, std::string> files[] = {{"Scenes/scene_home.json", "{\"scene\": 1}"}, {"UI/UIHome.json", "{\"ui\": 1}"}};
    for (const auto& [path, text] : files) {
        if (kind == Cached::NoFiles || (kind == Cached::NoStartup && path == "UI/UIHome.json")) continue;
        Write(folder / path, text);
        m.files.push_back({path, text.size(), engine::Sha256Hex({reinterpret_cast<const unsigned char*>(text.data()), text.size()})});
    }
    // Same size, other bytes: found only by hashing.
    if (kind == Cached::DamagedStartup) Write(folder / "UI" / "UIHome.json", "{\"ui\": 2}");
    const std::string text = m.ToJson();
    Write(folder / "manifest.json", text);
    std::string key = privatePem, unusedPublic, error;
    if (kind == Cached::OtherKey) {
        ASSERT_TRUE(engine::Ed25519Generate(key, unusedPublic, error));
    }
    std::vector<unsigned char> sig;
    ASSERT_TRUE(engine::Ed25519Sign(key, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}, sig, error)) << error;
    if (kind != Cached::Unsigned) Write(folder / "manifest.sig", engine::ToHex(sig) + "\n");
}

// What an interrupted run, a planted folder or a damaged file can leave, and the folder the next
// start uses: only a version signed with the update key, for its own folder, whose start-up
// templates read back as signed.
TEST(UpdateRules, StartUsesTheCompleteVersionThePointerNamesElseTheShippedOne) {
    engine::Context context;
    TempDir dir;
    const fs::path cache = dir.Path() / "cache", shipped = dir.Path() / "shipped";
    fs::create_directories(shipped);
    engine::UpdateSettings settings;
    std::string privatePem, error;
    ASSERT_TRUE(engine::Ed25519Generate(privatePem, settings.publicKeyPem, error)) << error;
    struct Case {
        const char* name;
        const char* pointer;  // null: none
        Cached v2;
        bool halfBuiltV3;
        bool usesV2;
    };
    static const char* const kFolder = "<folder>";
    const Case cases[] = {
        {"nothing cached", nullptr, Cached::None, false, false},
        {"complete version in use", "v2\n", Cached::Signed, true, true},
        {"switch cut before the pointer moved", nullptr, Cached::Signed, false, false},
        {"pointer to a folder without manifest", "v2", Cached::NoManifest, false, false},
        {"pointer out of the cache", "../shipped", Cached::None, false, false},
        {"empty pointer", "", Cached::Signed, false, false},
        {"planted folder without a signature", "v2", Cached::Unsigned, false, false},
        {"signed with another key", "v2", Cached::OtherKey, false, false},
        {"signed manifest of another version", "v2", Cached::OtherVersion, false, false},
        {"start-up template with a flipped byte", "v2", Cached::DamagedStartup, false, false},
        {"signed version without the home window", "v2", Cached::NoStartup, false, false},
        {"signed version listing no files", "v2", Cached::NoFiles, false, false},
        {"a folder where the pointer belongs", kFolder, Cached::Signed, false, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(cache);
        fs::create_directories(cache);
        if (c.pointer == kFolder) Write(cache / "current" / "x", "v2\n");
        else if (c.pointer) Write(cache / "current", c.pointer);
        Write(cache / "current.tmp", "v3\n");
        WriteVersion(cache / "v2", c.v2, privatePem);
        if (c.halfBuiltV3) Write(cache / "v3" / "UI" / "x.json", "{}");
        PackageUpdater updater("DefaultPackage", settings, cache, shipped);
        updater.SetRequiredLocations({"scene_home", "UIHome"});
        const fs::path root = updater.PrepareLocal();
        EXPECT_EQ(root, c.usesV2 ? cache / "v2" : shipped) << c.name;
        EXPECT_FALSE(fs::exists(cache / "v3")) << c.name;
        EXPECT_FALSE(fs::exists(cache / "current.tmp")) << c.name;
        EXPECT_EQ(fs::exists(cache / "v2"), c.usesV2) << c.name;
        EXPECT_EQ(fs::exists(cache / "current"), c.usesV2) << c.name;
    }
    // Without the update key nothing cached can be trusted.
    fs::remove_all(cache);
    WriteVersion(cache / "v2", Cached::Signed, privatePem);
    Write(cache / "current", "v2\n");
    EXPECT_EQ(PackageUpdater("DefaultPackage", {}, cache, shipped).PrepareLocal(), shipped);
}

}  // namespace
