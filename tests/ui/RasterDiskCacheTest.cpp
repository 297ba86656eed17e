/*
 * Draws small offscreen scenes with the raster cache in a temporary folder, and compares pixels
 * and counters from one start to the next. Each `Start` first sets shared state (log output,
 * search roots, cache folder) and then owns an engine and a platform; `Draw` renders and copies
 * the surface, and `Stats` tells what that renderer had to rasterise. Tests of a warm start let
 * one `Start` fill the folder, end it, and open another on the same folder. The inner blocks
 * matter: they close one start before the next one sets the shared cache up again.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/RasterDiskCache.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;
using engine::RasterDiskCache;

// One start of the program: its own engine and offscreen window drawing a sprite and a shape,
// with the sprite cache in `folder`.
struct Start {
    using Scene = std::function<void(engine::Node* canvas)>;
    // An empty `scene` gives the star and the disc; a given one gets the canvas and replaces both.
    // Roots and cache folder are set before the platform is made, so the first drawing already
    // uses them. Nothing here calls `Render`: a test draws when it wants to, which lets it add a
    // log sink first.
    explicit Start(const fs::path& folder, size_t maxBytes = RasterDiskCache::kDefaultMaxBytes, const Scene& scene = {},
                   std::vector<fs::path> roots = {uitest::DataDir()}) {
        engine::Log::SetStderr(false);
        engine::FileResolver::SetSearchRoots(std::move(roots));
        RasterDiskCache::SetFolder(folder, maxBytes);
        platform = std::make_unique<engine::HeadlessPlatform>();
        platform->Attach(world);
        engine::Node* canvas = world.CreateSceneNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        if (scene) {
            scene(canvas);
            return;
        }
        engine::Node* star = canvas->CreateChild("Star");
        star->SetSize({600, 600});
        star->AddComponent<engine::Image>()->SetSprite("star.svg");
        engine::Node* disc = canvas->CreateChild("Disc");
        // The star covers y from -300 to 300 and the disc from -1050 to -750, so neither hides the
        // other.
        disc->SetLocalPosition({0, -900, 0});
        disc->SetSize({500, 300});
        auto* image = disc->AddComponent<engine::Image>();
        image->SetShape(engine::Image::Shape::Circle);
        image->SetColor({0.2f, 0.7f, 0.3f, 1});
    }
    // The platform is attached to `world`, so it goes first, while the engine still exists. Stderr
    // comes back on only afterwards, which keeps what the platform logs while closing out of the
    // test output.
    ~Start() {
        platform.reset();
        engine::Log::SetStderr(true);
    }
    std::vector<Uint32> Draw() {
        platform->Render();
        SDL_Surface* s = platform->Surface();
        std::vector<Uint32> px(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        // Copied row by row because a surface's pitch can be longer than its w * 4 bytes of
        // pixels. The padding stays out of the result, so two drawings compare by their pixels
        // alone.
        for (int y = 0; y < s->h; ++y) std::memcpy(&px[static_cast<size_t>(y * s->w)], static_cast<Uint8*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
        return px;
    }
    engine::TextureCache::Stats Stats() { return platform->GetRenderer().Cache().GetStats(); }

    engine::Engine world;
    std::unique_ptr<engine::HeadlessPlatform> platform;
};

TEST(RasterDiskCacheTest, ASecondStartDrawsTheSamePixelsWithoutRasterising) {
    TempDir dir("bp-raster");
    std::vector<Uint32> cold;
    {
        Start first(dir.Path());
        cold = first.Draw();
        EXPECT_EQ(first.Stats().spriteRasterisations, 1u);
        EXPECT_EQ(first.Stats().shapeRasterisations, 1u);
        EXPECT_EQ(RasterDiskCache::GetStats().written, 2u);
    }
    Start second(dir.Path());
    EXPECT_EQ(second.Draw(), cold) << "a warm start looks exactly like a cold one";
    EXPECT_EQ(second.Stats().spriteRasterisations, 0u);
    EXPECT_EQ(second.Stats().shapeRasterisations, 0u);
    // One hit for each entry written above. With the two zeros it shows that the pixels came from
    // the files and not from rasterising the same thing again.
    EXPECT_EQ(RasterDiskCache::GetStats().hits, 2u);
}

// Texts drawn in their own font are kept like pictures: the next start draws the same pixels
// without opening the font. Another font file under the same name draws afresh; a text the
// fallback face drew (its font missing) is never kept, so it is drawn (and warned of) each start.
TEST(RasterDiskCacheTest, TextsInTheirOwnFontComeFromDiskNextStart) {
    TempDir package("bp-raster-font"), folder("bp-raster");
    // `copy_file` makes no folders, so `Fonts` has to exist first. The package is a folder of its
    // own so that its font can be swapped later under the same name.
    fs::create_directories(package.Path() / "Fonts");
    const fs::path built = fs::path(BP_BINARY_DIR);
    fs::copy_file(built / "DefaultPackage/Fonts/GameFont.otf", package.Path() / "Fonts/GameFont.otf");
    const Start::Scene texts = [](engine::Node* canvas) {
        engine::Node* white = canvas->CreateChild("White");
        white->SetSize({1200, 300});
        auto* title = white->AddComponent<engine::Text>();
        title->SetText("第1关");
        title->SetFontSize(150);
        engine::Node* tinted = canvas->CreateChild("Tinted");
        tinted->SetLocalPosition({0, -600, 0});
        tinted->SetSize({1000, 600});
        auto* line = tinted->AddComponent<engine::Text>();
        // Twelve characters at size 90 need about 1080 units and the node is 1000 wide, so this
        // text covers wrapping as well as the tint.
        line->SetText("开始游戏 开始游戏 开始游戏");
        line->SetFontSize(90);
        line->SetColor({0.55f, 0.35f, 0.2f, 1});
    };
    // The package comes first, so its font is the one found; the data folder follows for
    // everything else.
    const std::vector<fs::path> roots = {package.Path(), uitest::DataDir()};
    std::vector<Uint32> cold;
    {
        Start first(folder.Path(), RasterDiskCache::kDefaultMaxBytes, texts, roots);
        cold = first.Draw();
        EXPECT_EQ(first.Stats().textRasterisations, 2u);
        EXPECT_EQ(RasterDiskCache::GetStats().written, 2u);
    }
    {
        Start second(folder.Path(), RasterDiskCache::kDefaultMaxBytes, texts, roots);
        EXPECT_EQ(second.Draw(), cold) << "the same pixels, white and tinted";
        EXPECT_EQ(second.Stats().textRasterisations, 0u);
        EXPECT_EQ(second.Stats().textsFromDisk, 2u);
    }
    // Another font under the same name: drawn from its own bytes.
    fs::copy_file(built / "Builtin/Fonts/BuiltinFont.otf", package.Path() / "Fonts/GameFont.otf", fs::copy_options::overwrite_existing);
    {
        // Cache folder, texts and font name are as before and only the font's bytes differ. An
        // entry looked up by the name alone would bring back the old glyphs here.
        Start third(folder.Path(), RasterDiskCache::kDefaultMaxBytes, texts, roots);
        EXPECT_NE(third.Draw(), cold);
        EXPECT_EQ(third.Stats().textRasterisations, 2u);
        EXPECT_EQ(third.Stats().textsFromDisk, 0u);
    }
    // No font file at all: the fallback face draws, and nothing of it is kept.
    TempDir fellBack("bp-raster");
    // Both runs share one folder. Had the first kept its texts, the folder would not be empty and
    // the second run would rasterise fewer than two.
    for (int run = 0; run < 2; ++run) {
        Start start(fellBack.Path(), RasterDiskCache::kDefaultMaxBytes, texts);
        start.Draw();
        EXPECT_EQ(start.Stats().textRasterisations, 2u) << "run " << run;
        EXPECT_TRUE(fellBack.Entries().empty());
    }
}

// Every way an entry can be damaged on disk: it is deleted and rebuilt, and never drawn.
TEST(RasterDiskCacheTest, ADamagedEntryIsRebuiltNeverDrawn) {
    // Each damage changes one entry in place. The offsets follow the header of an entry: version
    // digits at 6, width at 24, flags at 32, coding at 44, and an 8 byte coded length at 48. When
    // the format changes they have to move with it, or a case damages something other than its
    // name says.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> damages = {
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc); }},
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"one pixel byte changed",
         [](const fs::path& p) {
             // Opening for both reading and writing keeps the content. An output stream alone
             // would truncate the file and repeat the "empty" case.
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(static_cast<std::streamoff>(fs::file_size(p) / 2));
             f.put('\x5a');
         }},
        {"bad magic",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.put('X');
         }},
        {"huge size in the header",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(24);  // the stored width
             // The largest signed 32-bit value: at 4 bytes a pixel, one row would be about 8 GB. A
             // reader that took memory by the header alone would fail on it.
             const uint32_t huge = 0x7fffffff;
             f.write(reinterpret_cast<const char*>(&huge), 4);
         }},
        {"bytes appended", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "trailing"; }},
        {"coded bytes said to be stored as they are",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(44);  // the coding
             // Only the coding field changes. The bytes behind it are still coded, so read as
             // plain pixels they would be too few and wrong.
             const uint32_t raw = 0;
             f.write(reinterpret_cast<const char*>(&raw), 4);
         }},
        {"coded bytes cut short, their length too",
         [](const fs::path& p) {
             uint64_t packed = 0;
             {
                 std::ifstream f(p, std::ios::binary);
                 f.seekg(48);  // the coded length
                 f.read(reinterpret_cast<char*>(&packed), 8);
             }
             // The length field and the file shrink by the same byte, say from 1000 to 999 coded
             // bytes, so comparing the two finds nothing amiss. The blocks close each stream
             // before the next step opens or resizes the file.
             packed -= 1;
             {
                 std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                 f.seekp(48);
                 f.write(reinterpret_cast<const char*>(&packed), 8);
             }
             fs::resize_file(p, fs::file_size(p) - 1);
         }},
        {"written by an earlier version",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(6);  // the format's version in the magic
             f.write("04", 2);
         }},
        {"opacity flag flipped",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekg(32);  // the flags
             uint32_t flags = 0;
             f.read(reinterpret_cast<char*>(&flags), 4);
             // Toggles the lowest bit and leaves the other flags. The pixels are untouched, so
             // only a check that covers the header can notice. The seek after the read is needed
             // too: a file stream must be repositioned before it turns from reading to writing.
             flags ^= 1;
             f.seekp(32);
             f.write(reinterpret_cast<const char*>(&flags), 4);
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        TempDir dir("bp-raster");
        std::vector<Uint32> fresh;
        {
            Start first(dir.Path());
            fresh = first.Draw();
        }
        // Both entries are damaged, the star's and the disc's, hence the counts of two below.
        for (const fs::path& p : dir.Entries()) damage(p);
        {
            Start second(dir.Path());
            int warnings = 0;
            // Sinks still get lines while stderr is off. This one is added after the start is
            // built, so it counts the warnings of the drawing alone, and it is removed before
            // `warnings`, which it holds by reference, goes out of scope.
            const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { warnings += level == engine::Log::Level::Warning; });
            EXPECT_EQ(second.Draw(), fresh);
            engine::Log::RemoveSink(sink);
            // An earlier version's entries are expected after an update: replaced quietly.
            EXPECT_EQ(warnings, std::string(name) == "written by an earlier version" ? 0 : 2);
            EXPECT_EQ(RasterDiskCache::GetStats().rejected, 2u);
            EXPECT_EQ(second.Stats().spriteRasterisations, 1u);
            EXPECT_EQ(second.Stats().shapeRasterisations, 1u);
        }
        // Rebuilt: the next start reads them again.
        Start third(dir.Path());
        EXPECT_EQ(third.Draw(), fresh);
        EXPECT_EQ(RasterDiskCache::GetStats().hits, 2u);
        // The start before this one rejected two, so a zero also shows that the counters begin
        // afresh with each start.
        EXPECT_EQ(RasterDiskCache::GetStats().rejected, 0u);
    }
}

TEST(RasterDiskCacheTest, TheFolderStaysWithinItsBudget) {
    uintmax_t both = 0;
    {
        TempDir dir("bp-raster");
        Start start(dir.Path());
        start.Draw();
        for (const fs::path& p : dir.Entries()) both += fs::file_size(p);
    }
    // Room for one of the two entries: the older goes.
    TempDir dir("bp-raster");
    // One byte short of both: entries of 3000 and 2000 bytes would give 4999, room for either
    // alone but not for the pair. The sizes are measured in a first folder because they depend on
    // the coding.
    const size_t budget = static_cast<size_t>(both - 1);
    Start start(dir.Path(), budget);
    start.Draw();
    uintmax_t total = 0;
    for (const fs::path& p : dir.Entries()) total += fs::file_size(p);
    // Exactly one, because an emptied folder would also be within the budget.
    EXPECT_EQ(dir.Entries().size(), 1u);
    EXPECT_LE(total, budget);
}

// Entries are coded: the star and the disc (flat colour, soft edges) take a small part of their
// pixels on disk, and still draw exactly what was rasterised (the first test).
TEST(RasterDiskCacheTest, EntriesTakeFarLessThanTheirPixels) {
    TempDir dir("bp-raster");
    Start start(dir.Path());
    start.Draw();
    const auto entries = dir.Entries();
    // Asserted, since the loop below would pass on an empty folder without checking anything.
    ASSERT_EQ(entries.size(), 2u);
    for (const fs::path& p : entries) {
        SCOPED_TRACE(p.filename().string());
        std::ifstream in(p, std::ios::binary);
        uint32_t size[2] = {};
        in.seekg(24);  // the stored width and height
        in.read(reinterpret_cast<char*>(size), sizeof size);
        // The first factor is widened so that the product is not computed in 32 bits. A raster of
        // 250 by 150, for example, has 150000 bytes of pixels and must take less than 37500 on
        // disk.
        const uintmax_t pixels = uintmax_t{size[0]} * size[1] * 4;
        // Guards the offset above: reading some other, small field as the size would fail here.
        EXPECT_GT(pixels, 100'000u);
        EXPECT_LT(fs::file_size(p) * 4, pixels);
    }
}

TEST(RasterDiskCacheTest, AFolderThatCannotBeMadeLeavesTheCacheOff) {
    TempDir dir("bp-raster");
    // The temporary stream closes at the end of the statement, leaving an ordinary file. No folder
    // can be made below a file, so the path that follows is bound to fail.
    std::ofstream(dir.Path() / "file") << "x";
    Start start(dir.Path() / "file" / "cache");
    EXPECT_FALSE(RasterDiskCache::Enabled());
    start.Draw();
    EXPECT_EQ(start.Stats().spriteRasterisations, 1u);
}

}  // namespace
