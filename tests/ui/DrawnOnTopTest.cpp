// A panel with a dimmed backdrop over the whole window comes up over a busy screen: only the new
// draws are painted, over the picture already there, and the result is a full redraw's.
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "../support/SurfacePixels.h"

namespace {

using engine::Node;

class DrawnOnTopTest : public uitest::UiTest {
protected:
    DrawnOnTopTest() {
        Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
        star = Add(_canvas, "Star", {-300, 900}, {333, 333});
        star->AddComponent<engine::Image>()->SetSprite("star.svg");
        star->SetLocalScale({1.2f, 1.2f, 1});
        auto* title = Add(_canvas, "Title", {0, -700}, {1200, 200})->AddComponent<engine::Text>();
        title->SetText("第1关");
        title->SetFontSize(100);
        overlay = Add(_canvas, "Overlay", {0, 0}, {1440, 3168});
        Add(overlay, "Dim", {0, -184}, {1440, 2800})->AddComponent<engine::Image>()->SetColor({0.23f, 0.14f, 0.08f, 0.65f});
        auto* panel = Add(overlay, "Panel", {0, 0}, {1240, 1320})->AddComponent<engine::Image>();
        panel->SetShape(engine::Image::Shape::Rounded);
        panel->SetRadius(80);
        panel->SetColor({1, 0.98f, 0.94f, 1});
        overlay->SetActive(false);
    }
    std::vector<Uint32> Pixels() const {
        return testsupport::SurfacePixels(_platform->Surface());
    }
    Node* overlay;
    Node* star;
};

TEST_F(DrawnOnTopTest, OnlyTheNewDrawsArePaintedOverTheLastPicture) {
    _platform->SetDrawEveryFrame(true);
    Frames();
    engine::Renderer& r = _platform->GetRenderer();
    overlay->SetActive(true);
    Frames();
    const auto& stats = r.LastFrame();
    EXPECT_FALSE(stats.cleared);
    EXPECT_EQ(stats.skipped, 3) << "the background, the star and the title were drawn again";
    const std::vector<Uint32> drawn = Pixels();
    r.Invalidate();
    _platform->Render();
    EXPECT_TRUE(drawn == Pixels()) << "differs from a full redraw";
    // A draw below the new ones changes in the same frame: not only drawing on top any more.
    overlay->SetActive(false);
    Frames();
    star->SetLocalPosition({-200, 800, 0});
    overlay->SetActive(true);
    Frames();
    const std::vector<Uint32> again = Pixels();
    r.Invalidate();
    _platform->Render();
    EXPECT_TRUE(again == Pixels()) << "differs from a full redraw";
}

}  // namespace
