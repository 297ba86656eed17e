/*
 * Checks a mask whose window is another node: the masked square stays where it is while the window
 * moves, and both drawing and hit testing must follow the window. The fixture finds the window
 * through NodeContext, a small resolver that also collects error messages. Each check moves or
 * hides the window, renders, then asks RedAt for the pixel and HitAt for the topmost node at the
 * same point. The last test configures masks directly with bad settings and counts the messages.
 */
#include "UiTestSupport.h"
#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycaster.h"

namespace {

using engine::Node;
using engine::Vec2;
using uitest::Near;

class NodeContext : public engine::TemplateContext {
public:
    explicit NodeContext(Node* root) : _root(root) {}
    Node* ResolveNode(const nlohmann::json& ref) override {
        // A reference of the wrong form gives null like an unknown name, so the JSON is never read
        // as a string unless it is one.
        if (!ref.is_object() || !ref.contains("node") || !ref["node"].is_string()) return nullptr;
        return _root->Find(ref["node"].get<std::string>());
    }
    void Fail(const std::string& message) override { failures.push_back(message); }
    std::vector<std::string> failures;

private:
    Node* _root;
};

// A red square fixed in the middle, seen only through a circular window (a lens) that moves.
class MaskWindowTest : public uitest::UiTest {
protected:
    MaskWindowTest() {
        // The window must exist before Configure runs, since it is looked up by name below the
        // canvas.
        _lens = Add(_canvas, "Lens", {-600, -1000}, {400, 400});
        _hidden = Add(_canvas, "Hidden", {0, 0}, {400, 400});
        _hidden->AddComponent<engine::Image>()->SetColor({1, 0, 0, 1});
        auto mask = std::make_shared<engine::Mask>();
        NodeContext ctx(_canvas);
        mask->Configure(nlohmann::json::parse(R"({"type": "Mask", "window": {"node": "Lens"}, "shape": "circle"})"), ctx);
        EXPECT_TRUE(ctx.failures.empty());
        _hidden->AttachComponent(mask, true);
    }
    bool RedAt(Vec2 world) const { return Near(PixelAtWorld(world), 255, 0, 0); }
    // A hit on some other node counts as a miss here.
    bool HitAt(Vec2 world) const { return engine::Raycaster::TopmostAt(world) == _hidden; }

    Node* _lens = nullptr;
    Node* _hidden = nullptr;
};

TEST_F(MaskWindowTest, TheSubtreeShowsAndTakesHitsOnlyInsideTheWindowsCircle) {
    _platform->Render();
    EXPECT_FALSE(RedAt({0, 0})) << "window elsewhere";
    EXPECT_FALSE(HitAt({0, 0}));

    _lens->SetLocalPosition({0, 0, 0});
    _platform->Render();
    // Centre and just inside the rim, but not the corners of the window's square.
    for (Vec2 p : {Vec2{0, 0}, Vec2{185, 0}, Vec2{0, -185}, Vec2{120, 120}}) {
        EXPECT_TRUE(RedAt(p)) << p.x << "," << p.y;
        EXPECT_TRUE(HitAt(p)) << p.x << "," << p.y;
    }
    // In the 400 square but outside its circle of radius 200: (180, 180) is about 255 from the
    // centre, while (120, 120) above is about 170.
    for (Vec2 p : {Vec2{180, 180}, Vec2{-180, 180}, Vec2{-185, -185}}) {
        EXPECT_FALSE(RedAt(p)) << p.x << "," << p.y;
        EXPECT_FALSE(HitAt(p)) << p.x << "," << p.y;
    }

    // Half over: only the overlap shows.
    _lens->SetLocalPosition({300, 0, 0});
    // The window now spans x from 100 to 500, so 150 is inside it and -150 is not, though the red
    // square covers both.
    _platform->Render();
    EXPECT_TRUE(RedAt({150, 0}));
    EXPECT_FALSE(RedAt({-150, 0}));
    EXPECT_FALSE(HitAt({-150, 0}));
}

TEST_F(MaskWindowTest, AHiddenOrDestroyedWindowShowsNothing) {
    _lens->SetLocalPosition({0, 0, 0});
    _lens->SetActive(false);
    _platform->Render();
    EXPECT_FALSE(RedAt({0, 0}));
    EXPECT_FALSE(HitAt({0, 0}));
    _lens->SetActive(true);
    _platform->Render();
    EXPECT_TRUE(RedAt({0, 0}));
    Node::Destroy(_lens);
    Frames();
    _platform->Render();
    EXPECT_FALSE(RedAt({0, 0}));
    EXPECT_FALSE(HitAt({0, 0}));
}

TEST(MaskSettingsTest, AWindowThatNamesNoNodeOrAnUnknownShapeIsRefused) {
    engine::Engine engine;
    Node* root = engine.CreateSceneNode("Root");
    for (const char* settings : {R"({"window": {"node": "Nowhere"}})", R"({"shape": "star"})"}) {
        // A new context for each setting, so the count of one belongs to that setting alone.
        NodeContext ctx(root);
        engine::Mask mask;
        mask.Configure(nlohmann::json::parse(settings), ctx);
        EXPECT_EQ(ctx.failures.size(), 1u) << settings;
    }
}

}  // namespace
