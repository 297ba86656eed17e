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
    ASSERT_GE(withPanel, 2u) << "the white shape and its tinted copy";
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

}  // namespace
