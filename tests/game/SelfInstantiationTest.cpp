/*
 * Plays the game on a content folder whose home window template also holds the scene component,
 * once without and once with a canvas of its own, then counts the live windows and the errors
 * naming the template.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "GameHarness.h"
#include "engine/core/Log.h"

namespace {

int CountNamed(GameHarness& game, const std::string& name) {
    int count = 0;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        // Nodes already being destroyed are left out, so a copy on its way out does not count.
        count += n->Name() == name && !n->IsDestroying();
        for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
    };
    for (engine::Node* top : game.App().TopLevelNodes()) walk(top);
    return count;
}

// The home window template given the home scene's own component: each copy would make the next,
// one more every frame, under its own canvas or at the top of the scene.
TEST(SelfInstantiationTest, AHomeWindowCarryingTheSceneComponentMakesNoFurtherCopies) {
    for (const bool ownCanvas : {false, true}) {
        SCOPED_TRACE(ownCanvas ? "its own node as the canvas" : "no canvas");
        ContentFixture content(ownCanvas ? "self-home-canvas" : "self-home");
        auto home = content.Read("UI/UIHome.json");
        nlohmann::json scene = {{"type", "SceneHome"}};
        if (ownCanvas) scene["CanvasDesktop"] = {{"node", "Title"}};
        home["root"]["components"].push_back(scene);
        content.Write("UI/UIHome.json", home);

        std::vector<std::string> errors;
        const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Error) errors.emplace_back(line);
        });
        {
            GameSetup setup;
            setup.contentDir = content.Dir();
            GameHarness game(setup);
            // At one copy a frame, 30 more frames would leave about 30 extra windows for the count
            // below.
            EXPECT_PLAYS(game, "until UIHome shown\nframes 30\n");
            EXPECT_EQ(CountNamed(game, "UIHome"), 1);
        }
        // Comes after the game's block, so errors logged while it shuts down are collected too.
        engine::Log::RemoveSink(sink);
        int naming = 0;
        for (const auto& e : errors) naming += e.find("UI/UIHome.json") != std::string::npos;
        // Zero would mean a silent refusal, more than one a refusal repeated.
        EXPECT_EQ(naming, 1) << ::testing::PrintToString(errors);
    }
}

}  // namespace
