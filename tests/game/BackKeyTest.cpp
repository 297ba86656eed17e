// Escape and the phone's back key do what the on-screen back does on the window that shows.
#include <string>

#include <SDL_keycode.h>

#include "GameHarness.h"
#include "engine/input/Input.h"

namespace {

TEST(BackKeyTest, EscapeClosesAnOpenPanelFirstThenGoesBack) {
    GameHarness game;
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "tap PassUI/Events/Buttons/PromptButton\n"
                       "expect PassUI/Prompt shown\n"
                       "key escape\n"
                       "expect PassUI/Prompt hidden\n"
                       "expect PassUI shown\n"
                       "expect Pass1 shown\n"
                       // Cleared: the panel goes first, then the level.
                       "tap Pass1/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "key escape\n"
                       "expect PassUI/Clearance hidden\n"
                       "expect Pass1 shown\n"
                       "expect store pass 1\n"
                       "key escape\n"
                       "expect PassUI hidden\n"
                       "expect Pass1 absent\n"
                       "expect UIHome shown\n"
                       // Home did not also take that press as a request to quit.
                       "expect UIHome/Confirm hidden\n"
                       // Level select back to home, again without asking to quit.
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect shown\n"
                       "key escape\n"
                       "expect UISelect hidden\n"
                       "expect UIHome shown\n"
                       "expect UIHome/Confirm hidden\n");
}

TEST(BackKeyTest, ThePhonesBackKeyActsLikeEscape) {
    GameHarness game;
    EXPECT_PLAYS(game, "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\nexpect PassUI shown\n");
    engine::Input::InjectKeyDown(SDLK_AC_BACK);
    EXPECT_PLAYS(game, "frames 1\n"
                       "expect PassUI hidden\n"
                       "expect UIHome shown\n");
    engine::Input::InjectKeyDown(SDLK_AC_BACK);
    EXPECT_PLAYS(game, "frames 1\nexpect UIHome/Confirm/Panel/Text text \"退出游戏？\"\n");
}

}  // namespace
