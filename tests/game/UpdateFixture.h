#pragma once
// Published versions made at test time: a key pair, version "2" of DefaultPackage with a changed
// home window subtitle, and a loopback server that serves them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "../support/LoopbackServer.h"
#include "../support/TempDir.h"
#include "Publisher.h"
#include "engine/assets/Ed25519.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/PackageUpdater.h"
#include "engine/assets/Sha256.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Context.h"

namespace updatetest {

namespace fs = std::filesystem;

// Has to match the shipped template byte for byte, as the constructor searches for it. Both
// subtitles take 39 bytes in UTF-8, so the changed template keeps its size and differs only in its
// hash.
inline const std::string kOldSubtitle = "20 道烧脑谜题，等你来挑战！";
inline const std::string kNewSubtitle = "新版本：20 道谜题等你挑战！";

// A file that cannot be opened reads as empty text, not as an error.
inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The subtitle text of the home window in a package folder, or empty.
inline std::string SubtitleIn(const fs::path& root) {
    const std::string text = ReadAll(root / "UI" / "UIHome.json");
    if (text.find(kNewSubtitle) != std::string::npos) return kNewSubtitle;
    if (text.find(kOldSubtitle) != std::string::npos) return kOldSubtitle;
    return {};
}

// What a clean start trusting `publicPem` would use: a complete, verified package, old or new
// and never a mix.
inline std::string ConsistentContent(const fs::path& cache, const std::string& publicPem) {
    engine::UpdateSettings settings;
    settings.publicKeyPem = publicPem;
    engine::PackageUpdater updater("DefaultPackage", settings, cache, fs::path(BP_BINARY_DIR) / "DefaultPackage");
    updater.SetRequiredLocations({"scene_home", "UIHome"});
    const fs::path root = updater.PrepareLocal();
    std::string error;
    auto manifest = engine::Manifest::Load(root / "manifest.json", error);
    if (!manifest) return "no manifest: " + error;
    if (!manifest->Verify(root, error)) return "damaged: " + error;
    const std::string subtitle = SubtitleIn(root);
    if (manifest->version == "1.0.0" && subtitle == kOldSubtitle) return "old";
    if (manifest->version == "2" && subtitle == kNewSubtitle) return "new";
    return "mixed: version " + manifest->version + " with subtitle '" + subtitle + "'";
}

// Brings the cache up to the served version without the game, as an earlier session would have.
inline bool InstallServed(const fs::path& cache, const std::string& url, const std::string& publicPem) {
    engine::Context context;
    engine::UpdateSettings settings;
    settings.url = url;
    settings.publicKeyPem = publicPem;
    engine::PackageUpdater u("DefaultPackage", settings, cache, fs::path(BP_BINARY_DIR) / "DefaultPackage");
    std::string error;
    if (!u.SetInstalled(u.PrepareLocal(), error)) return false;
    const auto run = [&] {
        engine::PackageUpdater::Result r;
        while ((r = u.Poll(20)) == engine::PackageUpdater::Result::Running) {
        }
        return r == engine::PackageUpdater::Result::Done;
    };
    u.StartVersion();
    if (!run()) return false;
    u.StartManifest();
    if (!run() || u.UpToDate()) return false;
    u.StartDownload();
    fs::path root;
    return run() && u.Switch(root, error);
}

// Inverts the middle byte of a file: same size, other bytes.
inline void FlipMiddleByte(const fs::path& file) {
    std::string text = ReadAll(file);
    text[text.size() / 2] = static_cast<char>(~text[text.size() / 2]);
    WriteAll(file, text);
}

class Published {
public:
    // Uses EXPECT_ throughout, because the ASSERT_ macros return a value-less result that a
    // constructor does not allow.
    Published() {
        std::string error;
        EXPECT_TRUE(engine::Ed25519Generate(privatePem, publicPem, error)) << error;
        WriteAll(Key(), privatePem);
        WriteAll(PublicKey(), publicPem);
        // Version 2: the shipped package with one template changed.
        const fs::path shipped = fs::path(BP_BINARY_DIR) / "DefaultPackage";
        fs::copy(shipped, Package(), fs::copy_options::recursive);
        std::string home = ReadAll(Package() / "UI" / "UIHome.json");
        const size_t at = home.find(kOldSubtitle);
        EXPECT_NE(at, std::string::npos);
        home.replace(at, kOldSubtitle.size(), kNewSubtitle);
        WriteAll(Package() / "UI" / "UIHome.json", home);
        auto manifest = engine::Manifest::Load(Package() / "manifest.json", error);
        EXPECT_TRUE(manifest) << error;
        for (auto& f : manifest->files) {
            if (f.path != "UI/UIHome.json") continue;
            f.size = home.size();
            // Hashed from the same bytes that were just written; the manifest entry has to
            // describe the file exactly or verification fails.
            f.sha256 = engine::Sha256Hex({reinterpret_cast<const unsigned char*>(home.data()), home.size()});
            // Kept because the served path is derived from the hash.
            changedSha = f.sha256;
        }
        EXPECT_TRUE(manifest->Save(Package() / "manifest.json", error)) << error;
    }

    // Changes `count` more files (sprites get a comment), so a download spans many transfers.
    void ChangeMore(int count) {
        // Has to run before PublishTo, the call that puts the files on the server.
        std::string error;
        auto manifest = engine::Manifest::Load(Package() / "manifest.json", error);
        ASSERT_TRUE(manifest) << error;
        for (auto& f : manifest->files) {
            if (count <= 0) break;
            // The home template is not an .svg, so changedSha stays right. ChangeMore(3) therefore
            // makes an update of 4 files.
            if (fs::path(f.path).extension() != ".svg") continue;
            std::string text = ReadAll(Package() / f.path) + "<!-- version 2 -->\n";
            WriteAll(Package() / f.path, text);
            f.size = text.size();
            f.sha256 = engine::Sha256Hex({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
            --count;
        }
        ASSERT_TRUE(manifest->Save(Package() / "manifest.json", error)) << error;
    }

    fs::path Key() const { return _dir.Path() / "update.pem"; }
    fs::path PublicKey() const { return _dir.Path() / "update.pub.pem"; }
    fs::path Package() const { return _dir.Path() / "package2"; }
    fs::path Out() const { return _dir.Path() / "served"; }

    // Publishes the package as `version` and puts every served file on the server.
    void PublishTo(LoopbackServer& server, const std::string& version = "2") {
        std::string error;
        // A failed ASSERT_ leaves only this function; the calling test goes on, with nothing put
        // on the server.
        ASSERT_TRUE(Publish({Package(), version, Key(), Out()}, error)) << error;
        // Keys are relative to the output folder and use forward slashes on every platform, as
        // request paths do.
        for (auto& e : fs::recursive_directory_iterator(Out()))
            if (e.is_regular_file()) server.Put(e.path().lexically_relative(Out()).generic_string(), ReadAll(e.path()));
    }
    // Serves `text` as version `version`'s manifest, signed with `pem`.
    static void ServeManifest(LoopbackServer& server, const std::string& version, const std::string& text, const std::string& pem) {
        std::vector<unsigned char> sig;
        std::string error;
        // The signature covers exactly the text served. Altered text signed with the right key
        // thus gets past the signature check and tests the manifest's own rules.
        ASSERT_TRUE(engine::Ed25519Sign(pem, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}, sig, error)) << error;
        server.Put(engine::PackageUpdater::VersionFileName("DefaultPackage"), version + "\n");
        server.Put(engine::PackageUpdater::ManifestFileName("DefaultPackage", version), text);
        server.Put(engine::PackageUpdater::SignatureFileName("DefaultPackage", version), engine::ToHex(sig) + "\n");
    }
    // Empty until PublishTo has run for that version.
    std::string ManifestText(const std::string& version = "2") const {
        return ReadAll(Out() / engine::PackageUpdater::ManifestFileName("DefaultPackage", version));
    }
    // The served path of the changed template.
    std::string ChangedFile() const { return engine::PackageUpdater::ContentFileName(changedSha); }

    std::string privatePem, publicPem, changedSha;

private:
    TempDir _dir{"bp_publish"};
};

}  // namespace updatetest
