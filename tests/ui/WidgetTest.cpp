/*
 * Checks that UI components turn JSON settings into state, report unusable settings and keep their
 * layout or points as the scene changes. Each test hands Configure a FakeContext, which looks up
 * node references below the canvas and collects failure messages, so the number of messages tells
 * whether the settings were accepted. The grid and line tests go on to attach the configured
 * component to a node, change the scene and call Frames() before checking what should hold after a
 * frame.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"

namespace {

using engine::Node;
using nlohmann::json;

// Resolves node references below a root and keeps the failures.
class FakeContext : public engine::TemplateContext {
public:
    explicit FakeContext(Node* root) : _root(root) {}
    // Anything but an object with a string under "node" gives null, and an empty path means the
    // root itself. The contains test has to come before the indexing, because operator[] on a
    // const json must not be given an absent key.
    Node* ResolveNode(const json& ref) override {
        if (!ref.is_object() || !ref.contains("node") || !ref["node"].is_string()) return nullptr;
        const std::string path = ref["node"].get<std::string>();
        return path.empty() ? _root : _root->Find(path);
    }
    // Records and returns instead of throwing, so Configure carries on after a bad setting and one
    // call can leave several messages.
    void Fail(const std::string& message) override { failures.push_back(message); }
    std::vector<std::string> failures;

private:
    // Borrowed, not owned: the root has to outlive the context.
    Node* _root;
};

class WidgetTest : public uitest::UiTest {};

TEST_F(WidgetTest, ImageReadsItsSettings) {
    Node* n = Add(_canvas, "N", {0, 0}, {100, 100});
    auto* image = n->AddComponent<engine::Image>();
    FakeContext ctx(_canvas);
    image->Configure(json::parse(R"({"color": "#FF000080", "sprite": "Sprites/a.svg", "shape": "rounded", "radius": 12,
                                     "raycast": false, "enabled": false})"),
                     ctx);
    EXPECT_TRUE(ctx.failures.empty());
    EXPECT_FLOAT_EQ(image->GetColor().r, 1.0f);
    // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(image->GetColor().a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(image->Sprite(), "Sprites/a.svg");
    EXPECT_EQ(image->GetShape(), engine::Image::Shape::Rounded);
    EXPECT_FLOAT_EQ(image->Radius(), 12.0f);
    EXPECT_FALSE(image->RaycastTarget());
    EXPECT_FALSE(image->Enabled());
}

TEST_F(WidgetTest, TextReadsItsSettingsWithDefaults) {
    Node* n = Add(_canvas, "N", {0, 0}, {100, 100});
    auto* text = n->AddComponent<engine::Text>();
    // Defaults are read before Configure. The JSON below then sets raycast and wrap to the
    // opposite values, so a key that was ignored would show.
    EXPECT_FALSE(text->RaycastTarget());
    EXPECT_TRUE(text->Wrap());
    EXPECT_EQ(text->Font(), "Fonts/GameFont.otf");
    FakeContext ctx(_canvas);
    text->Configure(json::parse(R"({"text": "出口", "fontSize": 72, "color": "#FFFFFF", "align": "right", "valign": "bottom",
                                    "wrap": false, "raycast": true})"),
                    ctx);
    EXPECT_TRUE(ctx.failures.empty());
    EXPECT_EQ(text->GetText(), "出口");
    EXPECT_FLOAT_EQ(text->FontSize(), 72.0f);
    EXPECT_EQ(text->GetAlign(), engine::Text::Align::Right);
    EXPECT_EQ(text->GetVAlign(), engine::Text::VAlign::Bottom);
    EXPECT_FALSE(text->Wrap());
    EXPECT_TRUE(text->RaycastTarget());
}

TEST_F(WidgetTest, BadSettingsAreReported) {
    struct Bad {
        const char* type;
        const char* settings;
    };
    // Each row holds a single fault, such as a word outside the allowed set, a wrong JSON type, a
    // one-number point, a node that can't be found or a count of zero.
    const Bad cases[] = {
        {"Image", R"({"shape": "star"})"},
        {"Image", R"({"shape": 3})"},
        {"Image", R"({"color": "red"})"},
        {"Text", R"({"align": "middle"})"},
        {"Text", R"({"valign": "center"})"},
        {"Text", R"({"fontSize": "big"})"},
        {"Button", R"({"interactable": 1})"},
        {"LineRenderer", R"({"points": [[0, 0], [1]]})"},
        {"LineRenderer", R"({"frame": {"node": "Nowhere"}})"},
        {"GridLayout", R"({"columns": 0})"},
        {"GridLayout", R"({"cell": [1, 2, 3]})"},
        {"GridLayout", R"({"start": "bottom"})"},
    };
    engine::ComponentRegistry registry;
    engine::RegisterUiComponents(registry);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.settings);
        auto component = registry.Create(c.type);
        ASSERT_NE(component, nullptr);
        // A fresh context for each row keeps one row's failures out of the next row's count.
        FakeContext ctx(_canvas);
        component->Configure(json::parse(c.settings), ctx);
        // Exactly one: a fault passed over in silence fails here, and so does one reported twice.
        EXPECT_EQ(ctx.failures.size(), 1u);
    }
}

TEST_F(WidgetTest, CanvasTakesTheReferenceSizeAndReadsItsSorting) {
    EXPECT_EQ(_canvas->Size(), (engine::Vec2{1440, 3168}));
    auto canvas = std::make_shared<engine::Canvas>();
    FakeContext ctx(_canvas);
    canvas->Configure(json::parse(R"({"type": "Canvas", "overrideSorting": true, "sortingOrder": 10})"), ctx);
    EXPECT_TRUE(ctx.failures.empty());
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 10);
    // A fraction is refused as a sorting order. The context is the one used above, still empty, so
    // the single message comes from this call.
    canvas->Configure(json::parse(R"({"sortingOrder": 1.5})"), ctx);
    EXPECT_EQ(ctx.failures.size(), 1u);
}

TEST_F(WidgetTest, GridPlacesShownChildrenInRowsFromTheTopAndRelaysOnChange) {
    Node* grid = Add(_canvas, "Grid", {0, 0}, {1000, 1000});
    for (char name : std::string("01234")) grid->CreateChild(std::string(1, 'C') + name);
    FakeContext ctx(_canvas);
    auto layout = std::make_shared<engine::GridLayout>();
    layout->Configure(json::parse(R"({"cell": [100, 50], "spacing": [10, 20], "columns": 3})"), ctx);
    ASSERT_TRUE(ctx.failures.empty());
    grid->AttachComponent(layout, true);
    // 3 columns: width 320, 2 rows: height 120. Row 0 at y = 35, row 1 at y = -35.
    const engine::Vec3 expected[] = {{-110, 35, 0}, {0, 35, 0}, {110, 35, 0}, {-110, -35, 0}, {0, -35, 0}};
    // Positions are cell centres measured from the grid's middle. The left edge is -160, so the
    // first centre is -160 + 50 = -110, and the next ones follow at steps of 100 + 10. The top
    // edge is 60, so row 0 sits at 60 - 25 = 35 and row 1 is 50 + 20 lower. No frame runs between
    // attaching and this check, so the layout must already be done.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid->Child(i)->LocalPosition(), expected[i]);
        EXPECT_EQ(grid->Child(i)->Size(), (engine::Vec2{100, 50}));
    }
    // A child moved by code keeps its place until the set of children changes.
    Frames();
    grid->Child(0)->SetLocalPosition({500, 500, 0});
    Frames();
    EXPECT_EQ(grid->Child(0)->LocalPosition(), (engine::Vec3{500, 500, 0}));
    // Hiding a child counts as a change to the set: the later children close the gap, and C0 loses
    // the place given to it by hand.
    grid->Child(1)->SetActive(false);
    Frames();
    // Four shown: C0, C2, C3 in the first row, C4 in the second.
    EXPECT_EQ(grid->Child(0)->LocalPosition(), (engine::Vec3{-110, 35, 0}));
    EXPECT_EQ(grid->Child(2)->LocalPosition(), (engine::Vec3{0, 35, 0}));
    EXPECT_EQ(grid->Child(4)->LocalPosition(), (engine::Vec3{-110, -35, 0}));
    // A single row is centred on its own width.
    layout->SetColumns(10);
    // The width comes from the four shown cells, not from the ten columns allowed: 4 * 100 + 3 *
    // 10 = 430, so the first centre is -215 + 50 = -165. This too is checked without running a
    // frame.
    EXPECT_EQ(grid->Child(0)->LocalPosition(), (engine::Vec3{-165, 0, 0}));
}

TEST_F(WidgetTest, LineRendererKeepsPointsAndItsFrame) {
    Node* frame = Add(_canvas, "Frame", {100, 0}, {10, 10});
    Node* n = Add(_canvas, "Line", {0, 0}, {10, 10});
    FakeContext ctx(_canvas);
    auto line = std::make_shared<engine::LineRenderer>();
    // "Frame" is looked up during Configure, so that node has to exist under the canvas by now.
    // Points may have two or three numbers.
    line->Configure(json::parse(R"({"width": 8, "color": "#00FF00", "points": [[0, 0], [10, 20, 3]], "frame": {"node": "Frame"}})"), ctx);
    ASSERT_TRUE(ctx.failures.empty());
    n->AttachComponent(line, true);
    EXPECT_EQ(line->Frame(), frame);
    EXPECT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), (engine::Vec3{10, 20, 3}));
    EXPECT_FLOAT_EQ(line->Width(), 8);

    // Growing the count adds points at the origin.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), (engine::Vec3{}));
    line->SetPosition(2, {1, 2, 0});
    EXPECT_EQ(line->GetPosition(2), (engine::Vec3{1, 2, 0}));
    int errors = 0;
    // The lambda holds a reference to the local counter, so the sink is removed before the test
    // ends.
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    line->SetPosition(3, {9, 9, 9});  // outside: refused, logged
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(line->PositionCount(), 3);
    line->SetPositionCount(0);
    EXPECT_EQ(line->PositionCount(), 0);

    // A frame that goes falls back to the line's own node.
    Node::Destroy(frame);
    Frames();
    // Only compared with the line's own node, as the destroyed frame's pointer must not be used
    // any more.
    EXPECT_EQ(line->Frame(), n);
}

}  // namespace
