/*
 * Renames one node at a time in a copy of the game's templates and plays the game up to the code
 * that looks that node up. A case edits the template through ContentFixture, attaches an error
 * sink, runs its script in a fresh harness, and then counts the collected lines that name the
 * missing path. The edit and the sink both have to be in place before the harness starts, or the
 * lookup would succeed or its error would be missed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "GameHarness.h"
#include "engine/core/Log.h"

namespace {

struct RenameCase {
    // Serves both as the trace label and as part of the fixture's name, so it should differ
    // between cases.
    const char* name;
    std::string file;  // template inside the package
    std::string path;  // node to rename
    std::string script;
};

// A template whose node the window or level code looks up was renamed: the game logs the template
// and the path once and carries on, instead of following a null pointer.
TEST(RenamedNodeTest, ARenamedNodeIsLoggedOnceAndTheGameCarriesOn) {
    // The scripts are built up from shared openings: the clearing script extends the one that
    // starts level 1, and the cases append what they need to reach their node.
    const std::string toSelect = "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\nframes 2\n";
    const std::string toLevel1 = "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\nframes 2\n";
    const std::string clear1 = toLevel1 + "tap Pass1/Events/Buttons/ExitButton\nframes 2\n";
    const std::vector<RenameCase> cases = {
        {"select container", "UI/UISelect.json", "Events/Buttons/Pass", toSelect + "expect UISelect shown\n"},
        {"select button label", "UI/SelectPassButton.json", "Text", toSelect + "expect UISelect shown\n"},
        {"level title", "UI/PassUI.json", "Texts/PassText", clear1 + "tap PassUI/Clearance/Clearance/NextLevelButton\nframes 2\nexpect Pass2 shown\n"},
        {"clearance panel", "UI/PassUI.json", "Clearance", clear1 + "tap PassUI/Events/Buttons/BackButton\nexpect UIHome shown\n"},
        {"win panel", "UI/PassUI.json", "Win", toLevel1 + "expect PassUI shown\n"},
        {"hint text", "UI/PassUI.json", "Prompt/Prompt/Texts/PromptsText",
         toLevel1 + "tap PassUI/Events/Buttons/PromptButton\nexpect PassUI/Prompt shown\n"},
        {"answer text", "UI/PassUI.json", "Prompt/Prompt/Texts/AnswerText",
         toLevel1 + "tap PassUI/Events/Buttons/PromptButton\nexpect PassUI/Prompt shown\n"},
        {"level 2 door", "UI/Pass2.json", "Events/Images/DoorImage", clear1 + "tap PassUI/Clearance/Clearance/NextLevelButton\nframes 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFixture content(std::string("renamed-") + c.name);
        auto tmpl = content.Read(c.file);
        // Points into the parsed template, so setting the name below changes that template in
        // place before it is written back.
        auto* node = ContentFixture::NodeAt(tmpl, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        (*node)["name"] = "Renamed";
        content.Write(c.file, tmpl);

        std::vector<std::string> errors;
        const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Error) errors.emplace_back(line);
        });
        {
            // The harness lives in its own block so that it is destroyed while the sink is still
            // attached; errors logged during shutdown are counted too.
            GameSetup setup;
            setup.contentDir = content.Dir();
            GameHarness game(setup);
            EXPECT_PLAYS(game, c.script);
        }
        engine::Log::RemoveSink(sink);
        int naming = 0;
        // The quotes around the path make this a match on the whole path: searching for a bare
        // Text would also hit Texts/PassText. A line adds at most 1, however often it repeats the
        // path.
        for (const auto& e : errors) naming += e.find("\"" + c.path + "\"") != std::string::npos;
        // Zero means the missing node went unreported, and 2 or more means the error is repeated,
        // for example on every frame.
        EXPECT_EQ(naming, 1) << "one line names the missing node; errors: " << ::testing::PrintToString(errors);
    }
}

}  // namespace
