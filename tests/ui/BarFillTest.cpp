// A bar's fill grows through every width from the same two pictures, and looks like the rounded
// bar of that width it replaces.
#include <cmath>
#include <cstdlib>

#include "UiTestSupport.h"
#include "engine/ui/BarFill.h"
#include "engine/ui/Image.h"

namespace {

using engine::Node;

class BarFillTest : public uitest::UiTest {
protected:
    BarFillTest() {
        Node* bg = Add(_canvas, "Background", {0, 0}, {1440, 3168});
        bg->AddComponent<engine::Image>()->SetColor({0.95f, 0.83f, 0.65f, 1});
        _bar = Add(_canvas, "Bar", {0, 0}, {1012, 44});
        engine::BarFill::Make(_bar, kFill);
        // What the fill replaces: a rounded rectangle of the fill's width, from the same left end.
        _reference = Add(_canvas, "Reference", {0, 400}, {1012, 44});
        auto* image = _reference->AddComponent<engine::Image>();
        image->SetShape(engine::Image::Shape::Rounded);
        image->SetRadius(22);
        image->SetColor(kFill);
        _platform->SetDrawEveryFrame(true);
    }
    void ShowBoth(float fraction) {
        engine::BarFill::Show(_bar, fraction);
        const float w = 1012 * fraction;
        _reference->SetSize({w, 44});
        _reference->SetLocalPosition({-506 + w * 0.5f, 400, 0});
        _platform->Render();
    }
    engine::TextureCache::Stats Stats() { return _platform->GetRenderer().Cache().GetStats(); }

    static constexpr engine::Color kFill{1.0f, 0.55f, 0.26f, 1};
    Node* _bar = nullptr;
    Node* _reference = nullptr;
};

TEST_F(BarFillTest, GrowsThroughEveryWidthFromTwoPictures) {
    ShowBoth(0.0f);
    const uint64_t before = Stats().shapeRasterisations;
    engine::BarFill::Show(_bar, 0.0f);
    for (int i = 0; i <= 300; ++i) {
        engine::BarFill::Show(_bar, static_cast<float>(i) / 300.0f);
        _platform->Render();
    }
    // The full-length fill and the disc (the reference bar was made once, before).
    EXPECT_LE(Stats().shapeRasterisations - before, 2u);
}

TEST_F(BarFillTest, LooksLikeTheRoundedBarOfItsWidth) {
    const engine::PixelRect bar = engine::Screen::ScreenRect(_bar);
    const engine::PixelRect ref = engine::Screen::ScreenRect(_reference);
    const int dy = static_cast<int>(std::lround(ref.y - bar.y));
    for (float fraction : {0.05f, 0.1f, 0.37f, 0.5f, 0.93f, 1.0f}) {
        SCOPED_TRACE(fraction);
        ShowBoth(fraction);
        long total = 0, worst = 0, n = 0;
        for (int y = static_cast<int>(bar.y) - 2; y < static_cast<int>(bar.y + bar.h) + 2; ++y)
            for (int x = static_cast<int>(bar.x) - 2; x < static_cast<int>(bar.x + bar.w) + 2; ++x) {
                const SDL_Color a = PixelAt(x, y), b = PixelAt(x, y + dy);
                const long d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                total += d;
                worst = std::max(worst, d);
                ++n;
            }
        // The fill is there, to its width, and no further.
        const int w = static_cast<int>(bar.w * fraction);
        EXPECT_TRUE(uitest::Near(PixelAt(static_cast<int>(bar.x) + w / 2, static_cast<int>(bar.y + bar.h / 2)), 255, 140, 66, 4));
        if (fraction < 1.0f) {
            EXPECT_FALSE(uitest::Near(PixelAt(static_cast<int>(bar.x) + w + 3, static_cast<int>(bar.y + bar.h / 2)), 255, 140, 66, 30));
        }
        // Edges may differ by the rasteriser's rounding where the disc meets the cut; nowhere a
        // missing or extra piece of fill.
        EXPECT_LT(static_cast<double>(total) / static_cast<double>(n), 0.5);
        EXPECT_LE(worst, 64);
    }
}

}  // namespace
