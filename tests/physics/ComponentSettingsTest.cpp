// Template settings of the physics and audio components, and their listing for the registry.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

// Collects the messages of Fail so that a test can count them. Every node reference resolves to
// null, so it suits only settings that name no nodes.
class RecordingContext : public engine::TemplateContext {
public:
    engine::Node* ResolveNode(const nlohmann::json&) override { return nullptr; }
    void Fail(const std::string& message) override { failures.push_back(message); }
    std::vector<std::string> failures;
};

TEST(ComponentSettings, CollidersReadTriggerSizeOffsetAndRadius) {
    engine::Engine world;
    engine::Node* n = world.CreateSceneNode("n");
    n->SetSize({300, 200});
    RecordingContext ctx;

    // This box is not attached to a node, so only settings that need none are checked on it.
    engine::BoxCollider2D box;
    box.Configure(nlohmann::json::object(), ctx);
    EXPECT_TRUE(box.IsTrigger()) << "templates make triggers by default";
    EXPECT_EQ(box.Offset(), (engine::Vec2{0, 0}));

    auto* configured = n->AddComponent<engine::BoxCollider2D>();
    configured->Configure(nlohmann::json{{"trigger", false}, {"size", {40, 50}}, {"offset", {5, -6}}}, ctx);
    EXPECT_FALSE(configured->IsTrigger());
    EXPECT_EQ(configured->Size(), (engine::Vec2{40, 50}));
    EXPECT_EQ(configured->Offset(), (engine::Vec2{5, -6}));

    // The node is resized after Configure: a size copied at that time would still be 300 by 200.
    auto* followsNode = n->AddComponent<engine::BoxCollider2D>();
    followsNode->Configure(nlohmann::json::object(), ctx);
    n->SetSize({320, 210});
    EXPECT_EQ(followsNode->Size(), (engine::Vec2{320, 210})) << "without a size the box follows the node";

    // The node is 320 wide by now, so the default radius is 160.
    auto* circle = n->AddComponent<engine::CircleCollider2D>();
    circle->Configure(nlohmann::json::object(), ctx);
    EXPECT_FLOAT_EQ(circle->Radius(), 160.0f) << "half the node's width";
    circle->Configure(nlohmann::json{{"radius", 12.5}}, ctx);
    EXPECT_FLOAT_EQ(circle->Radius(), 12.5f);
    EXPECT_TRUE(ctx.failures.empty());

    // Failures add up in ctx, which is why it was checked to be empty just before. The text as
    // radius and the number 1 as trigger each add one.
    circle->Configure(nlohmann::json{{"radius", "big"}, {"trigger", 1}}, ctx);
    EXPECT_EQ(ctx.failures.size(), 2u) << "wrong types are reported";
}

TEST(ComponentSettings, AudioSourceReadsClipLoopVolumeAndPlayOnAwake) {
    RecordingContext ctx;
    engine::AudioSource s;
    // The volume of 1.5 is above the range and becomes 1. The empty failure list at the end shows
    // that this is not reported as an error.
    s.Configure(nlohmann::json{{"clip", "Sounds/click.wav"}, {"loop", true}, {"volume", 1.5}, {"playOnAwake", true}}, ctx);
    EXPECT_EQ(s.ClipLocation(), "Sounds/click.wav");
    EXPECT_TRUE(s.Loop());
    EXPECT_FLOAT_EQ(s.Volume(), 1.0f) << "clamped to 0..1";
    EXPECT_TRUE(s.PlayOnAwake());
    engine::AudioSource defaults;
    defaults.Configure(nlohmann::json::object(), ctx);
    EXPECT_FALSE(defaults.Loop());
    EXPECT_FALSE(defaults.PlayOnAwake());
    EXPECT_FLOAT_EQ(defaults.Volume(), 1.0f);
    EXPECT_TRUE(ctx.failures.empty());
}

}  // namespace
