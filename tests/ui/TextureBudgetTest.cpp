#include "UiTestSupport.h"
#include "engine/ui/Image.h"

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
        // A new drawn size is a new texture (about 0.5 MB), as a new scene's background is.
        shown = Add(_canvas, "Scene" + std::to_string(i), {0, 0}, {700.0f + 40.0f * static_cast<float>(i), 700.0f + 40.0f * static_cast<float>(i)});
        shown->AddComponent<engine::Image>()->SetSprite("star.svg");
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

}  // namespace
