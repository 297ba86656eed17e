#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"

namespace {

using namespace assettest;

class TemplateNumbers : public AssetTest {};

struct NumberCase {
    const char* what;
    std::string text;
    std::string error;  // empty: accepted
};

// Numbers are 32-bit floats in the game: anything JSON can spell but a float cannot hold is
// refused at the number itself, with file, line and column.
TEST_F(TemplateNumbers, NumbersAFloatCannotHoldAreRefusedWithLineAndColumn) {
    const std::string head = "{\"format\": \"brainpass-template/1\",\n \"root\": {\"name\": \"T\", ";
    const std::vector<NumberCase> cases = {
        {"beyond double", head + "\"position\": [1e999, 0]}}", "UI/T.json: line 2, column 37: the number 1e999 is out of range"},
        {"beyond double, negative", head + "\"rotation\": -1E+999}}", "UI/T.json: line 2, column 36: the number -1E+999 is out of range"},
        {"beyond float", head + "\"size\": [10, 1e39]}}", "UI/T.json: line 2, column 37: the number 1e39 is out of range"},
        {"in a component setting", head + "\"components\": [{\"type\": \"Probe\", \"id\": \"x\", \"n\": 4e38}]}}",
         "UI/T.json: line 2, column 73: the number 4e38 is out of range"},
        {"inside a string is text", head + "\"tag\": \"1e999\", \"rotation\": 3.4e38}}", ""},
        {"tiny numbers round to zero", head + "\"rotation\": 1e-999}}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto t = engine::Template::Parse(c.text, "UI/T.json", error);
        if (c.error.empty()) {
            EXPECT_NE(t, nullptr) << error;
        } else {
            EXPECT_EQ(t, nullptr);
            // Compares just the start of the message, so the parser may add more text after the
            // expected part.
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        }
    }
}

// Nesting past the JSON limit (the stack would run out in the walks over the document) and
// positions, sizes and scales beyond any screen (pixel arithmetic on them overflows) are refused
// at load, naming the file and the place.
TEST_F(TemplateNumbers, TemplatesBeyondTheLimitsAreRefusedAtLoad) {
    const std::string head = "{\"format\": \"brainpass-template/1\",\n \"root\": {\"name\": \"T\", ";
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    auto setting = [&](const std::string& value) {
        return head + "\"components\": [{\"type\": \"Probe\", \"id\": \"x\", \"n\": " + value + "}]}}";
    };
    const std::vector<NumberCase> cases = {
        {"nested 300,000 deep", setting(nested(300000)), "UI/T.json: line 2, column 325: arrays and objects are nested deeper than 256"},
        {"nested 253 deep (the limit)", setting(nested(252)), ""},
        {"nested 254 deep", setting(nested(253)), "UI/T.json: line 2, column 325: arrays"},
        {"brackets inside a string", setting("\"" + std::string(1000, '[') + "\""), ""},
        {"position of 3.4e38", head + "\"position\": [3.4e38, 0]}}", "UI/T.json: root: \"position\" must lie within"},
        {"depth of -1e6", head + "\"position\": [0, 0, -1e6]}}", "UI/T.json: root: \"position\" must lie within"},
        {"size of 1e30", head + "\"size\": [1e30, 10]}}", "UI/T.json: root: \"size\" must lie within"},
        {"scale of -1e5", head + "\"scale\": [1, -1e5]}}", "UI/T.json: root: \"scale\" must lie within"},
        {"scales composing past reach", head + "\"scale\": [900, 900], \"children\": [{\"name\": \"A\", \"scale\": [900, 1], \"size\": [1, 1], "
                                             "\"children\": [{\"name\": \"B\", \"size\": [10, 10]}]}]}}",
         "UI/T.json: root/children[0]/children[0]: with the positions and scales above it"},
        {"the largest of each, alone", head + "\"position\": [100000, -100000], \"size\": [100000, 1], "
                                            "\"children\": [{\"name\": \"A\", \"scale\": [1000, 1000], \"size\": [1, 1]}]}}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto t = engine::Template::Parse(c.text, "UI/T.json", error);
        if (c.error.empty()) {
            EXPECT_NE(t, nullptr) << error;
        } else {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        }
    }
}

// Component settings that feed pixel arithmetic (widths, radii, cells, points) are held to the
// same reach: the instance is refused naming the setting, and nothing is left in the scene.
TEST_F(TemplateNumbers, ComponentSettingsBeyondReachRefuseTheInstance) {
    struct SettingCase {
        const char* what;
        std::string component;
        bool accepted;
    };
    const std::vector<SettingCase> cases = {
        {"a line 3.4e38 wide", R"({"type": "LineRenderer", "width": 3.4e38, "points": [[0, 0], [10, 0]]})", false},
        {"a line point at -1e30", R"({"type": "LineRenderer", "width": 4, "points": [[0, 0], [-1e30, 0]]})", false},
        {"a corner radius of 1e20", R"({"type": "Image", "shape": "rounded", "radius": 1e20})", false},
        {"a grid cell of 5e6", R"({"type": "GridLayout", "cell": [5e6, 10]})", false},
        {"ordinary values", R"({"type": "LineRenderer", "width": 12, "points": [[0, 0], [1000000, -1000000]]})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto t = engine::Template::Parse(
            R"({"format": "brainpass-template/1", "root": {"name": "T", "components": [)" + c.component + "]}}", "UI/T.json", error);
        ASSERT_NE(t, nullptr) << error;
        LogCapture log;
        const size_t before = engine.SceneRoot()->ChildCount();
        engine::Node* made = engine::Instantiate(*t, nullptr);
        EXPECT_EQ(made != nullptr, c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.Logged("must lie within")) << "the refusal names the limit";
            EXPECT_EQ(engine.SceneRoot()->ChildCount(), before);
        } else if (made) {
            engine::Node::Destroy(made);
            engine.Step(1.0f / 60.0f);
        }
    }
}

// Instantiates its own template below itself at set-up, as a scene component placed inside the
// template it loads would.
class SelfInstantiating : public engine::Component {
public:
    // The registry creates the component without arguments, so the template reaches it through
    // this static. While it is null, Awake does nothing.
    static inline std::shared_ptr<const engine::Template> Own;
    void Awake() override {
        if (Own) engine::Instantiate(*Own, GetNode());
    }
};

TEST_F(TemplateNumbers, ATemplateThatInstantiatesItselfIsRefusedAtTheFirstNesting) {
    auto& registry = engine::ComponentRegistry::Instance();
    // The registry is shared by the whole process, so a repeated run must not register the type
    // twice. Registration comes before Parse, which refuses unknown component types.
    if (!registry.Has("SelfInstantiating")) registry.Register<SelfInstantiating>("SelfInstantiating");
    std::string error;
    SelfInstantiating::Own = engine::Template::Parse(
        R"({"format": "brainpass-template/1", "root": {"name": "Loop", "children": [{"name": "Inner", "components": [{"type": "SelfInstantiating"}]}]}})",
        "UI/Loop.json", error);
    ASSERT_NE(SelfInstantiating::Own, nullptr) << error;
    LogCapture log;
    engine::Node* root = engine::Instantiate(*SelfInstantiating::Own, nullptr);
    SelfInstantiating::Own.reset();
    ASSERT_NE(root, nullptr);
    // The outer copy stands; just the call made from Inner's Awake is refused, which leaves Inner
    // without children.
    EXPECT_EQ(root->Find("Inner")->ChildCount(), 0u) << "no copy nested inside itself";
    EXPECT_TRUE(log.Logged("UI/Loop.json")) << "the refusal names the template";
    // Further frames show that no refused copy turns up later beside the one root.
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
    EXPECT_EQ(engine.SceneRoot()->ChildCount(), 1u);
}

}  // namespace
