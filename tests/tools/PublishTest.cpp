// The publish tool: a served version is a version file, a manifest signed with Ed25519 and the
// files under their SHA-256; versions only go up, and a damaged package or one the game could not
// start from is not published.
#include <gtest/gtest.h>

#include "ToolTestUtil.h"
#include "engine/assets/Ed25519.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/PackageUpdater.h"
#include "engine/assets/Sha256.h"

namespace {

using namespace tooltest;
using engine::PackageUpdater;

// BP_BINARY_DIR is a macro supplied by the build and points at the build tree, so the publish tool
// has to be built before these tests run.
const fs::path kPublish = fs::path(BP_BINARY_DIR) / "tools" / "publish" / "publish";

const std::vector<std::string> kAllFiles{"Scenes/scene_home.json", "UI/UIHome.json", "Sprites/a.svg"};

// A small built package: the home scene and window, a sprite, and their manifest.
void MakePackage(const fs::path& dir, const std::vector<std::string>& files = kAllFiles) {
    WriteText(dir / "Scenes" / "scene_home.json", "{\"format\": \"s\"}");
    WriteText(dir / "UI" / "UIHome.json", "{\"format\": \"x\"}");
    WriteText(dir / "Sprites" / "a.svg", "<svg/>");
    engine::Manifest m{"DefaultPackage", "1.0.0", {}};
    for (const std::string& f : files) {
        std::string hex;
        ASSERT_TRUE(engine::Sha256File(dir / f, hex));
        m.files.push_back({f, fs::file_size(dir / f), hex});
    }
    std::string error;
    ASSERT_TRUE(m.Save(dir / "manifest.json", error)) << error;
}

TEST(PublishTool, PublishesASignedVersionThatOnlyGoesUp) {
    TempDir dir;
    const fs::path pkg = dir.Path() / "pkg", out = dir.Path() / "out", priv = dir.Path() / "k.pem", pub = dir.Path() / "k.pub.pem";
    MakePackage(pkg);
    auto r = RunTool(kPublish, {"--new-key", priv.string(), pub.string()}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(fs::status(priv).permissions() & fs::perms::others_read, fs::perms::none);
    r = RunTool(kPublish, {"--new-key", priv.string(), pub.string()}, dir.Path());
    EXPECT_NE(r.exitCode, 0) << "an existing key must not be overwritten";

    r = RunTool(kPublish, {"--package", pkg.string(), "--version", "2", "--key", priv.string(), "--out", out.string()}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadText(out / "DefaultPackage.version"), "2\n");
    const std::string manifestText = ReadText(out / PackageUpdater::ManifestFileName("DefaultPackage", "2"));
    std::string error;
    auto manifest = engine::Manifest::Parse(manifestText, "served", error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->version, "2");
    ASSERT_EQ(manifest->files.size(), 3u);
    for (auto& f : manifest->files) {
        std::string hex;
        ASSERT_TRUE(engine::Sha256File(out / PackageUpdater::ContentFileName(f.sha256), hex)) << f.path;
        EXPECT_EQ(hex, f.sha256);
    }
    std::vector<unsigned char> sig;
    std::string sigHex = ReadText(out / PackageUpdater::SignatureFileName("DefaultPackage", "2"));
    sigHex.pop_back();
    ASSERT_TRUE(engine::FromHex(sigHex, sig));
    EXPECT_TRUE(engine::Ed25519Verify(ReadText(pub), {reinterpret_cast<const unsigned char*>(manifestText.data()), manifestText.size()},
                                      sig, error))
        << error;

    // The same or a lower version, a version that is not one, a damaged package, one without the
    // home scene or window or with no files at all (every start would stop before the home):
    // refused with the reason, and the served version stays.
    struct Refusal {
        const char* version;
        std::vector<std::string> files;
        bool damage;
        const char* reason;
    };
    const Refusal refusals[] = {
        {"2", kAllFiles, false, "not above the served version"},
        {"1.5", kAllFiles, false, "not above the served version"},
        {"3-beta", kAllFiles, false, "whole numbers"},
        {"3", kAllFiles, true, "does not match its manifest"},
        {"3", {"UI/UIHome.json", "Sprites/a.svg"}, false, "scene_home"},
        {"3", {"Scenes/scene_home.json", "Sprites/a.svg"}, false, "UIHome"},
        {"3", {}, false, "lists no files"},
    };
    int n = 0;
    for (const Refusal& c : refusals) {
        const fs::path other = dir.Path() / ("refused" + std::to_string(n++));
        MakePackage(other, c.files);
        if (c.damage) WriteText(other / "Sprites" / "a.svg", "<svg></svg>");
        r = RunTool(kPublish, {"--package", other.string(), "--version", c.version, "--key", priv.string(), "--out", out.string()}, dir.Path());
        EXPECT_EQ(r.exitCode, 1) << c.version << ": " << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_EQ(ReadText(out / "DefaultPackage.version"), "2\n") << c.version;
    }
    r = RunTool(kPublish, {"--package", pkg.string()}, dir.Path());
    EXPECT_EQ(r.exitCode, 2) << r.output;
}

}  // namespace
