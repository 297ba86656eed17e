#include <fstream>

#include "../support/TempDir.h"
#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/RasterDiskCache.h"

namespace {

using engine::Node;

class TextureBudgetTest : public uitest::UiTest {};

// Scenes one after another, each with its own large sprite: what a gone scene drew makes
// room, and what is on screen is never given up, whatever the budget.
TEST_F(TextureBudgetTest, TexturesOfGoneScenesGoWhenOverTheBudget) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    cache.SetBudget(1u << 20);
    Node* shown = nullptr;
    size_t oneScene = 0;
    for (int i = 0; i < 6; ++i) {
        if (shown) Node::Destroy(shown);
        // Each scene over the whole window in its own colour, with its own sprite size (a new
        // texture of about 0.5 MB).
        shown = Add(_canvas, "Scene" + std::to_string(i), {0, 0}, {1440, 3168});
        shown->AddComponent<engine::Image>()->SetColor({0.1f * static_cast<float>(i), 0.5f, 0.5f, 1});
        Node* star = Add(shown, "Star", {0, 0}, {700.0f + 40.0f * static_cast<float>(i), 700.0f + 40.0f * static_cast<float>(i)});
        star->AddComponent<engine::Image>()->SetSprite("star.svg");
        _platform->Render();
        Frames(3);
        _platform->Render();
        if (i == 0) oneScene = cache.GetStats().liveBytes;
        EXPECT_LE(cache.GetStats().liveBytes, (1u << 20) + oneScene * 2) << "scene " << i;
        // The star on screen is still drawn: its centre is the sprite's, not the background's.
        const SDL_Color c = PixelAtWorld({0, 0});
        EXPECT_FALSE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    }
    EXPECT_GT(cache.GetStats().evictions, 0u);
    // A budget smaller than one screen keeps the screen drawn.
    cache.SetBudget(1);
    _platform->Render();
    Frames(3);
    _platform->Render();
    EXPECT_GE(cache.GetStats().liveTextures, 1u);
}

// A panel over a scene goes when hidden over the budget; once it has come back, hidden and
// shown again within the grace it is not made again; after the grace, or once the scene under
// it is another, it goes.
TEST_F(TextureBudgetTest, APanelShownAgainSoonIsKeptOverTheSameScene) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    cache.SetBudget(1);
    _platform->SetDrawEveryFrame(true);
    auto* background = Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>();
    background->SetColor({0.95f, 0.9f, 0.8f, 1});
    Node* panel = Add(_canvas, "Panel", {0, 0}, {1240, 1320});
    auto* shape = panel->AddComponent<engine::Image>();
    shape->SetShape(engine::Image::Shape::Rounded);
    shape->SetRadius(80);
    shape->SetColor({1, 0.98f, 0.94f, 1});
    Frames(2);
    const size_t withPanel = cache.GetStats().liveTextures;
    ASSERT_GE(withPanel, 1u) << "its tinted copy (the white shape's own pixels go past the budget)";
    // Drawn once so far: it goes as soon as a frame does not draw it.
    panel->SetActive(false);
    Frames(2);
    EXPECT_LT(cache.GetStats().liveTextures, withPanel);
    panel->SetActive(true);
    Frames(2);
    EXPECT_EQ(cache.GetStats().liveTextures, withPanel);
    const uint64_t evictions = cache.GetStats().evictions;
    panel->SetActive(false);
    Frames(10);
    EXPECT_EQ(cache.GetStats().evictions, evictions) << "the hidden panel's textures went at once";
    panel->SetActive(true);
    Frames();
    EXPECT_EQ(cache.GetStats().liveTextures, withPanel);
    // Hidden for longer than the grace: the budget lets it go.
    panel->SetActive(false);
    Frames(static_cast<int>(cache.GraceFrames()) + 2);
    EXPECT_GT(cache.GetStats().evictions, evictions);
    EXPECT_LT(cache.GetStats().liveTextures, withPanel);
    // Another scene under it: what it drew goes the next frame, not after the grace.
    panel->SetActive(true);
    Frames(2);
    const uint64_t before = cache.GetStats().evictions;
    panel->SetActive(false);
    background->SetColor({0.2f, 0.3f, 0.8f, 1});
    Frames(2);
    EXPECT_GT(cache.GetStats().evictions, before);
    EXPECT_LT(cache.GetStats().liveTextures, withPanel);
}

// The panel kept after it came back stays while small pictures come (a text that changes), and
// gives way to a level's worth of new pictures over the same page: a level coming in is never
// made beside the last level's panel.
TEST_F(TextureBudgetTest, APanelKeptAfterComingBackGivesWayToANewLevel) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    cache.SetBudget(1);
    _platform->SetDrawEveryFrame(true);
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
    Node* panel = Add(_canvas, "Panel", {0, 0}, {1240, 1320});
    auto* shape = panel->AddComponent<engine::Image>();
    shape->SetShape(engine::Image::Shape::Rounded);
    shape->SetRadius(80);
    shape->SetColor({1, 0.98f, 0.94f, 1});
    for (bool shown : {true, false, true, false}) {
        panel->SetActive(shown);
        Frames(2);
    }
    const size_t panelBytes = cache.GetStats().liveBytes;
    ASSERT_GT(panelBytes, 0u) << "kept after it came back";
    Add(_canvas, "Small", {0, 1200}, {200, 200})->AddComponent<engine::Image>()->SetSprite("star.svg");
    Frames(2);
    EXPECT_EQ(cache.SpriteTextures("star.svg"), 1u);
    EXPECT_GT(cache.GetStats().liveBytes, panelBytes) << "the panel stays beside a small picture";
    // 600 x 600 pixels: more than a megabyte of new pictures.
    Add(_canvas, "Large", {0, 0}, {1200, 1200})->AddComponent<engine::Image>()->SetSprite("star.svg");
    Frames();
    EXPECT_EQ(cache.GetStats().liveBytes, 600u * 600u * 4u + 100u * 100u * 4u) << "only what the frame draws";
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, 0}), 0, 0, 255)) << "the new picture is drawn";
}

// Past the budget a large shape drawn only through its tinted copies lets its own pixels go and
// keeps the copies; a new tint brings them back for a while, a draw of the shape itself keeps
// them. Each frame equals a full redraw with every texture held.
TEST_F(TextureBudgetTest, AShapeDrawnOnlyTintedLetsItsOwnPixelsGo) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    _platform->SetDrawEveryFrame(true);
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
    auto shape = [&](const char* name, engine::Vec2 at, engine::Color c) {
        auto* image = Add(_canvas, name, at, {1240, 1320})->AddComponent<engine::Image>();
        image->SetShape(engine::Image::Shape::Rounded);
        image->SetRadius(80);
        image->SetColor(c);
        return image;
    };
    engine::Image* shadow = shape("Shadow", {0, -30}, {0.89f, 0.7f, 0.48f, 1});
    shape("Panel", {0, 0}, {1, 0.98f, 0.94f, 1});
    const auto pixels = [&] {
        SDL_Surface* s = _platform->Surface();
        const auto* p = static_cast<const Uint8*>(s->pixels);
        return std::vector<Uint8>(p, p + static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
    };
    // Drawn again from nothing with room for everything: the same picture.
    const auto sameAsHeld = [&] {
        const std::vector<Uint8> drawn = pixels();
        cache.Clear();
        cache.SetBudget(engine::TextureCache::kDefaultBudget);
        _platform->GetRenderer().Invalidate();
        _platform->Render();
        const bool same = drawn == pixels();
        cache.SetBudget(1);
        Frames(2);
        return same;
    };
    const size_t copyBytes = 620u * 660u * 4u;  // 1240 x 1320 canvas units at half scale
    cache.SetBudget(1);
    Frames(2);
    auto stats = cache.GetStats();
    EXPECT_GE(stats.pixelsLetGo, 1u);
    EXPECT_EQ(stats.liveTextures, 2u) << "the two tinted copies, without the white shape";
    EXPECT_EQ(stats.liveBytes, 2 * copyBytes);
    EXPECT_TRUE(sameAsHeld());

    // A third tint: the shape is made again for its copy and kept a while (a colour that
    // changes again soon needs it again), then lets its pixels go again.
    const uint64_t made = cache.GetStats().shapeRasterisations;
    shadow->SetColor({0.3f, 0.5f, 0.7f, 1});
    Frames(3);
    stats = cache.GetStats();
    EXPECT_EQ(stats.shapeRasterisations, made + 1);
    EXPECT_EQ(stats.liveBytes, 3 * copyBytes) << "the new copy and the white shape; the old shadow's copy went";
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, -675}), 0x4C, 0x80, 0xB3, 4)) << "the shadow in its new colour";
    Frames(static_cast<int>(cache.GraceFrames()) + 2);
    EXPECT_EQ(cache.GetStats().liveBytes, 2 * copyBytes);
    EXPECT_EQ(cache.GetStats().shapeRasterisations, made + 1);
    EXPECT_TRUE(sameAsHeld());

    // The white shape drawn itself: its pixels stay.
    shape("White", {0, 900}, {1, 1, 1, 1});
    Frames(4);
    stats = cache.GetStats();
    EXPECT_EQ(stats.liveTextures, 3u);
    EXPECT_EQ(stats.liveBytes, 3 * copyBytes);
    EXPECT_TRUE(sameAsHeld());
}

// A shape drawn only tinted whose raster is in the sprite cache is read straight into its tinted
// copy: its own pixels are not held, whatever the budget, until it is drawn as it is. Drawn
// alike either way.
TEST_F(TextureBudgetTest, AShapeDrawnOnlyTintedComesFromTheCacheStraightIntoItsCopy) {
    TempDir disk("bp-budget-tinted");
    engine::RasterDiskCache::SetFolder(disk.Path());
    struct Off {
        ~Off() { engine::RasterDiskCache::SetFolder({}); }
    } off;
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    _platform->SetDrawEveryFrame(true);
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
    auto* card = Add(_canvas, "Card", {0, 0}, {1240, 1320})->AddComponent<engine::Image>();
    card->SetShape(engine::Image::Shape::Rounded);
    card->SetRadius(80);
    card->SetColor({0.89f, 0.7f, 0.48f, 1});
    const auto pixels = [&] {
        SDL_Surface* s = _platform->Surface();
        const auto* p = static_cast<const Uint8*>(s->pixels);
        return std::vector<Uint8>(p, p + static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
    };
    // Drawn again from nothing without the sprite cache: the same picture.
    const auto sameAsMade = [&] {
        const std::vector<Uint8> drawn = pixels();
        engine::RasterDiskCache::SetFolder({});
        cache.Clear();
        _platform->GetRenderer().Invalidate();
        _platform->Render();
        const bool same = drawn == pixels();
        engine::RasterDiskCache::SetFolder(disk.Path());
        return same;
    };
    // Rasterised, saved, and read back into the copy (a large picture made while a frame is
    // prepared waits on disk); then as at the next start.
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        if (warm) {
            cache.Clear();
            _platform->GetRenderer().Invalidate();
        }
        const uint64_t before = cache.GetStats().shapeRasterisations;
        Frames(2);
        const auto stats = cache.GetStats();
        EXPECT_EQ(stats.shapeRasterisations, before + (warm ? 0 : 1));
        EXPECT_EQ(stats.liveTextures, 1u) << "only the tinted copy";
        EXPECT_EQ(stats.liveBytes, 620u * 660u * 4u);
        EXPECT_TRUE(sameAsMade());
    }

    cache.Clear();
    _platform->GetRenderer().Invalidate();
    Frames(2);
    const uint64_t rasterised = cache.GetStats().shapeRasterisations;
    // Drawn as it is too: made from the cache beside its copy.
    auto* white = Add(_canvas, "White", {0, 900}, {1240, 1320})->AddComponent<engine::Image>();
    white->SetShape(engine::Image::Shape::Rounded);
    white->SetRadius(80);
    Frames(2);
    const auto stats = cache.GetStats();
    EXPECT_EQ(stats.shapeRasterisations, rasterised);
    EXPECT_EQ(stats.liveTextures, 2u);
    EXPECT_TRUE(sameAsMade());
}

// A scene coming in over the budget (a level after the home window, each with its own
// window-sized background): what the old one drew goes before the new one's textures are
// made, so the two are never held at once, whether the new background is rasterised now
// (cold) or read from the sprite cache (warm).
TEST_F(TextureBudgetTest, ANewSceneIsNeverHeldBesideTheOneItReplaces) {
    TempDir sprites("bp-budget-sprites"), disk("bp-budget-disk");
    for (const char* colour : {"#3366CC", "#CC6633"}) {
        std::ofstream(sprites.Path() / (std::string("bg") + (colour + 1) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='1440' height='3168'><rect width='1440' height='3168' fill='" << colour
            << "'/><circle cx='720' cy='1584' r='400' fill='#FFFFFF'/></svg>";
    }
    engine::FileResolver::SetSearchRoots({sprites.Path(), uitest::DataDir()});
    engine::RasterDiskCache::SetFolder(disk.Path());
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    cache.SetBudget(1);
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        if (warm) cache.Clear();
        Node* a = Add(_canvas, "A", {0, 0}, {1440, 3168});
        a->AddComponent<engine::Image>()->SetSprite("bg3366CC.svg");
        _platform->Render();
        const size_t one = cache.GetStats().liveBytes;
        ASSERT_GT(one, 1000000u) << "a window-sized texture";
        Node::Destroy(a);
        Add(_canvas, "B", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetSprite("bgCC6633.svg");
        Frames();
        _platform->Render();
        EXPECT_LT(cache.GetStats().peakBytes, one + one / 2) << "never both backgrounds at once";
        EXPECT_TRUE(uitest::Near(PixelAtWorld({0, -1200}), 0xCC, 0x66, 0x33, 4)) << "the new scene is drawn";
        Node::Destroy(_canvas->Find("B"));
        Frames();
    }
}

// The same background with one picture swapped for another never made before (a level after
// the last one): the old picture goes before the new one is rasterised.
TEST_F(TextureBudgetTest, APictureNeverMadeBeforeIsMadeAfterTheOneItReplacesWent) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    cache.SetBudget(1);
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.9f, 0.8f, 0.7f, 1});
    Node* first = Add(_canvas, "First", {0, 0}, {900, 900});
    first->AddComponent<engine::Image>()->SetSprite("star.svg");
    _platform->Render();
    const size_t withFirst = cache.GetStats().liveBytes;
    Node::Destroy(first);
    // Another size: a texture of its own, rasterised in this frame.
    Add(_canvas, "Second", {0, 0}, {1000, 1000})->AddComponent<engine::Image>()->SetSprite("star.svg");
    Frames();
    _platform->Render();
    const size_t withSecond = cache.GetStats().liveBytes;
    EXPECT_LT(cache.GetStats().peakBytes, withFirst + withSecond / 2) << "both pictures were held at once";
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, 0}), 0, 0, 255)) << "the new picture is drawn";
}

// A picture never made, under an opaque page over the whole window, is neither drawn nor made
// while covered; it is made, and drawn, the frame the page goes.
TEST_F(TextureBudgetTest, APictureUnderACoverIsMadeOnlyOnceUncovered) {
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    Add(_canvas, "Star", {0, 0}, {500, 500})->AddComponent<engine::Image>()->SetSprite("star.svg");
    Node* page = Add(_canvas, "Page", {0, 0}, {1440, 3168});
    page->AddComponent<engine::Image>()->SetColor({0.9f, 0.8f, 0.7f, 1});
    const uint64_t before = cache.GetStats().spriteRasterisations;
    _platform->Render();
    _platform->Render();
    EXPECT_EQ(cache.GetStats().spriteRasterisations, before) << "made under the page";
    EXPECT_EQ(cache.SpriteTextures("star.svg"), 0u);
    page->SetActive(false);
    _platform->Render();
    EXPECT_EQ(cache.GetStats().spriteRasterisations, before + 1);
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, 0}), 0, 0, 255)) << "the star is drawn";
}

// Two locations holding the same bytes (the update window's background and the home's) are one
// picture: one raster, one texture, and a scene whose background is swapped for its twin paints
// nothing. A file that then changes under one of the names is drawn as it now is.
TEST_F(TextureBudgetTest, TwoLocationsWithTheSamePictureShareItsTexture) {
    TempDir sprites("bp-budget-twins");
    const auto write = [&](const char* name, const char* colour) {
        std::ofstream(sprites.Path() / name) << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' height='100' fill='"
                                             << colour << "'/></svg>";
    };
    write("first.svg", "#3366CC");
    write("twin.svg", "#3366CC");
    engine::FileResolver::SetSearchRoots({sprites.Path(), uitest::DataDir()});
    engine::TextureCache& cache = _platform->GetRenderer().Cache();
    const engine::Renderer& renderer = _platform->GetRenderer();
    Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetSprite("first.svg");
    _platform->Render();
    const uint64_t rasterised = cache.GetStats().spriteRasterisations, painted = renderer.FramesPainted();
    const size_t textures = cache.GetStats().liveTextures;
    Node::Destroy(_canvas->Find("Background"));
    Add(_canvas, "Twin", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetSprite("twin.svg");
    Frames();
    _platform->Render();
    EXPECT_EQ(cache.GetStats().spriteRasterisations, rasterised) << "the twin was rasterised again";
    EXPECT_EQ(cache.GetStats().liveTextures, textures);
    EXPECT_EQ(cache.SpriteTextures("twin.svg"), 1u);
    EXPECT_EQ(cache.SpriteTextures("first.svg"), 1u) << "the same texture, under either name";
    EXPECT_EQ(renderer.FramesPainted(), painted) << "the same pixels, painted again";
    // The twin's file changes: a new picture under its name, the first one's stays its own.
    write("twin.svg", "#CC6633");
    std::filesystem::last_write_time(sprites.Path() / "twin.svg", std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    engine::FileResolver::SetSearchRoots({sprites.Path(), uitest::DataDir()});
    _platform->Render();
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, 0}), 0xCC, 0x66, 0x33, 4)) << "drawn as the file now is";
    Add(_canvas, "First", {0, 1000}, {300, 300})->AddComponent<engine::Image>()->SetSprite("first.svg");
    _platform->Render();
    EXPECT_TRUE(uitest::Near(PixelAtWorld({0, 1000}), 0x33, 0x66, 0xCC, 4)) << "the first name keeps its picture";
}

}  // namespace
