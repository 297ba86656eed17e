// A built package is made ready without hashing its files; each file is hashed on its first
// read, on the bytes read. A damaged file (same size, other bytes) is refused by every reader
// (template, sprite, font, sound) as a missing one would be, and the others read.
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "engine/assets/FileVerifier.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/FileResolver.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/TextureCache.h"

namespace {

using namespace assettest;
using engine::AssetManager;
using engine::FileResolver;
using engine::OperationStatus;
using engine::PlayMode;
namespace fs = std::filesystem;

// A 16-bit mono WAV of silence.
std::string Wav(uint32_t samples) {
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF", u32(36 + samples * 2), out += "WAVE";
    out += "fmt ", u32(16), u16(1), u16(1), u32(22050), u32(22050 * 2), u16(2), u16(16);
    out += "data", u32(samples * 2);
    out.append(samples * 2, '\0');
    return out;
}

std::string Svg(const char* colour) {
    return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='") + colour +
           "'/></svg>";
}

// One changed byte in the middle: the size stays, so only the hash can tell.
void Damage(const fs::path& file) {
    std::string bytes = ReadFile(file);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    WriteFile(file, bytes);
}

class FileVerifierTest : public AssetTest {
public:
    engine::TextureCache& Cache() { return platform->GetRenderer().Cache(); }

protected:
    void SetUp() override {
        AssetTest::SetUp();
        platform = std::make_unique<engine::HeadlessPlatform>();
        platform->Attach(engine);
        // Nothing of the source tree's built-in resources may stand in for the package's files.
        fs::create_directories(dir.Path() / "Builtin");
        AssetManager::SetBuiltinRoot(dir.Path() / "Builtin");
        warnings = engine::Log::AddSink([this](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Warning) warned.emplace_back(line);
        });
        root = dir.Path() / "DefaultPackage";
        WriteFile(root / "UI/UIHome.json", TemplateText("UIHome", "home"));
        WriteFile(root / "UI/UISelect.json", TemplateText("UISelect", "select"));
        WriteFile(root / "Sprites/sun.svg", Svg("#ffcc00"));
        WriteFile(root / "Sprites/moon.svg", Svg("#3355aa"));
        const std::string font = ReadFile(fs::path(BP_BINARY_DIR) / "DefaultPackage/Fonts/GameFont.otf");
        ASSERT_FALSE(font.empty());
        WriteFile(root / "Fonts/GameFont.otf", font);
        WriteFile(root / "Fonts/Other.otf", font);
        WriteFile(root / "Sounds/click.wav", Wav(2000));
        WriteFile(root / "Sounds/win.wav", Wav(3000));
        WriteManifest(root, "DefaultPackage");
    }
    void TearDown() override {
        engine::Log::RemoveSink(warnings);
        AssetTest::TearDown();
    }
    std::shared_ptr<engine::Package> Ready(bool verify = true, PlayMode mode = PlayMode::Offline) {
        auto pkg = AssetManager::CreatePackage("DefaultPackage");
        auto op = pkg->InitializeAsync({mode, root, verify});
        StepUntilDone(op);
        EXPECT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
        AssetManager::SetDefaultPackage(pkg);
        return pkg;
    }
    bool Warned(const std::string& part) const {
        for (auto& w : warned)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
    size_t ErrorsWith(const std::string& part) const {
        size_t n = 0;
        for (auto& e : log.Errors()) n += e.find(part) != std::string::npos;
        return n;
    }

    std::unique_ptr<engine::HeadlessPlatform> platform;
    int warnings = 0;
    std::vector<std::string> warned;
    fs::path root;
};

// The package's font is a subset of the game's texts; the fallback face has every CJK glyph.
bool IsSubsetFont(TTF_Font* font) { return font && !TTF_GlyphIsProvided32(font, 0x9F98); }

struct Kind {
    const char* what;
    const char* damaged;  // file damaged after the manifest was written
    const char* intact;
    // Reads a file the way the game does; true when its content is used.
    std::function<bool(FileVerifierTest&, const std::string& file)> read;
    const char* refusal;  // part of the line the reader logs for the damaged file
};

const Kind kKinds[] = {
    {"template", "UI/UISelect.json", "UI/UIHome.json",
     [](FileVerifierTest&, const std::string& file) { return AssetManager::LoadAssetSync(fs::path(file).stem().string())->IsValid(); },
     "UI/UISelect.json: is damaged"},
    {"sprite", "Sprites/moon.svg", "Sprites/sun.svg",
     [](FileVerifierTest& t, const std::string& file) { return t.Cache().Sprite(file, 32, 32).texture != nullptr; },
     "sprite \"Sprites/moon.svg\" is damaged"},
    {"font", "Fonts/Other.otf", "Fonts/GameFont.otf",
     [](FileVerifierTest& t, const std::string& file) {
         // The fallback face stands in for a font that is refused.
         return IsSubsetFont(t.Cache().Font(file, 40));
     },
     "font \"Fonts/Other.otf\" is damaged"},
    {"sound", "Sounds/win.wav", "Sounds/click.wav",
     [](FileVerifierTest&, const std::string& file) {
         const auto path = FileResolver::Resolve(file);
         return path && engine::AudioClip::Load(file, *path, false) != nullptr;
     },
     "Sounds/win.wav: is damaged"},
};

TEST_F(FileVerifierTest, ADamagedFileOfEachKindIsRefusedWhenReadAndTheOthersRead) {
    uint64_t listedBytes = 0;
    for (const Kind& k : kKinds) {
        Damage(root / k.damaged);
        listedBytes += fs::file_size(root / k.damaged) + fs::file_size(root / k.intact);
    }
    auto pkg = Ready();
    ASSERT_TRUE(pkg->IsInitialized());
    ASSERT_NE(pkg->Verifier(), nullptr);
    EXPECT_EQ(pkg->Verifier()->HashedFiles(), 0u) << "nothing is hashed before it is read";

    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(k.read(*this, k.intact));
        EXPECT_FALSE(k.read(*this, k.damaged));
        EXPECT_TRUE(Warned(k.refusal) || log.Logged(k.refusal)) << k.refusal;
        EXPECT_EQ(ErrorsWith("DefaultPackage: damaged package: " + root.string() + ": '" + k.damaged + "' has SHA-256 "), 1u);
    }
    EXPECT_EQ(pkg->Verifier()->HashedFiles(), 8u);
    EXPECT_EQ(pkg->Verifier()->HashedBytes(), listedBytes);

    // Read again, by the readers and straight from the disk: a file that passed is not hashed
    // again, one that failed is refused again and not logged again.
    log.Clear();
    pkg->UnloadUnused();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(k.read(*this, k.intact));
        EXPECT_FALSE(k.read(*this, k.damaged));
        std::string bytes, why;
        EXPECT_TRUE(FileResolver::ReadFile(root / k.intact, bytes, why)) << why;
        EXPECT_EQ(bytes, ReadFile(root / k.intact));
        EXPECT_FALSE(FileResolver::ReadFile(root / k.damaged, bytes, why));
        EXPECT_EQ(bytes, "");
    }
    EXPECT_EQ(ErrorsWith("damaged package"), 0u);
    EXPECT_EQ(pkg->Verifier()->HashedFiles(), 8u);
}

// What lies below a verified package but is not what its manifest lists is not used either.
TEST_F(FileVerifierTest, FilesNotListedOrChangedInSizeSinceAreRefused) {
    auto pkg = Ready();
    WriteFile(root / "Sprites/stray.svg", Svg("#ff0000"));
    WriteFile(root / "Sprites/sun.svg", Svg("#ffcc00") + "\n");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(Cache().Sprite("Sprites/stray.svg", 32, 32).Usable());
        EXPECT_FALSE(Cache().Sprite("Sprites/sun.svg", 32, 32).Usable());
        std::string bytes, why;
        EXPECT_FALSE(FileResolver::ReadFile(root / "Sprites/sun.svg", bytes, why));
        EXPECT_NE(why.find("is damaged"), std::string::npos) << why;
    }
    EXPECT_TRUE(Warned("sprite \"Sprites/stray.svg\" is not listed in the manifest of package DefaultPackage"));
    EXPECT_EQ(ErrorsWith("'Sprites/stray.svg' is not listed in the manifest; refused"), 1u);
    EXPECT_EQ(ErrorsWith("'Sprites/sun.svg' has size " + std::to_string(Svg("#ffcc00").size() + 1)), 1u);
    EXPECT_EQ(pkg->Verifier()->HashedFiles(), 0u);
}

// Raw content and a package not verified read their bytes as they are; making a verified
// package ready again without verification drops its check.
TEST_F(FileVerifierTest, UnverifiedContentReadsAsItIs) {
    const std::string sun = ReadFile(root / "Sprites/sun.svg");
    auto pkg = Ready();
    Damage(root / "Sprites/sun.svg");
    std::string bytes, why;
    EXPECT_FALSE(FileResolver::ReadFile(root / "Sprites/sun.svg", bytes, why));
    for (PlayMode mode : {PlayMode::Offline, PlayMode::EditorSimulation}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Ready(false, mode);
        EXPECT_EQ(pkg->Verifier(), nullptr);
        EXPECT_TRUE(FileResolver::ReadFile(root / "Sprites/sun.svg", bytes, why)) << why;
        EXPECT_NE(bytes, sun);
        EXPECT_EQ(bytes.size(), sun.size());
    }
}

}  // namespace
