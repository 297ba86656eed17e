#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Component/Data/SaveManager.h"
#include "GameHarness.h"

namespace {

// Progress that cannot be saved is told to the player once a session, over the screen, and the
// game plays on; a save that works shows nothing. (A folder under the temporary file's name
// fails every save even for root, as a read-only or full data folder does for a player.)
TEST(SaveFailureNoticeTest, AFailedSaveIsToldOnceAndTheGamePlaysOn) {
    for (const bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "saves fail" : "saves work");
        GameHarness game;
        if (blocked) {
            std::filesystem::create_directories(game.DataDir() / "store.json.tmp");
            std::ofstream(game.DataDir() / "store.json.tmp" / "keep") << "x";
        }
        const std::string notice = blocked ? "expect Notice shown\n"
                                             "expect Notice/Pill/Text text \"" + std::string(SaveManager::kSaveFailedText) + "\"\n"
                                           : "expect Notice absent\n";
        EXPECT_PLAYS(game, "until UIHome shown\n"
                           "tap UIHome/Events/Buttons/StartGameButton\n"
                           "tap Pass1/Events/Buttons/ExitButton\n" + notice +
                           // The notice takes no input: the clearance panel under it still works.
                           "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                           "expect Pass2 shown\n"
                           "wait 4\n"
                           "expect Notice absent\n"
                           // A second failed save (the progress reset) tells nothing more.
                           "tap PassUI/Events/Buttons/BackButton\n"
                           "key k\n"
                           "tap UIHome/Confirm/Panel/ConfirmButton\n"
                           "expect Notice absent\n");
        EXPECT_EQ(engine::KeyValueStore(game.DataDir()).GetInt("pass", -1), blocked ? -1 : 0);
    }
}

}  // namespace
