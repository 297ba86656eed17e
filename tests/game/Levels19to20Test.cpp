#include <array>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "GameHarness.h"
#include "Pass/Pass19/Pass19_MazeListener.h"
#include "WindowLogic/Pass/UIPass19.h"
#include "WindowLogic/Pass/UIPass20.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace {

std::string Num(float v) { return std::to_string(v); }

// Counts the click sounds requested while it lives.
struct ClickCounter {
    ClickCounter() { _group.AddListener<SoundEventDefine::PlayClick>(this, &ClickCounter::OnHandleEventMessage); }
    void OnHandleEventMessage(const engine::IEventMessage*) { ++count; }
    int count = 0;

private:
    engine::EventGroup _group;
};

// A start with every level up to 20 open, in a window of this size.
GameSetup AllOpenTo20(int width = 720, int height = 1584) {
    GameSetup setup;
    setup.storedPass = 19;
    setup.width = width;
    setup.height = height;
    return setup;
}

// ---- level 19

class Level19Test : public ::testing::Test {
protected:
    void Open(GameSetup setup) {
        // The assignment below builds the new harness before it destroys the one it replaces, so
        // without this reset a second Open would have two games alive at once.
        game.reset();  // one game at a time
        game = std::make_unique<GameHarness>(setup);
        EXPECT_PLAYS(*game, OpenLevel(19));
        ball = game->Find("Pass19/Maze/Maze2/MazeImage");
        exit = game->Find("Pass19/Events/Buttons/ExitButton");
        ASSERT_TRUE(ball && exit);
        maze = ball->GetComponent<Pass19_MazeListener>();
        ASSERT_NE(maze, nullptr);
    }
    // The ball's centre in window pixels.
    engine::Vec2 BallOnScreen() {
        const auto r = game->App().ScreenRect(ball);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    std::unique_ptr<GameHarness> game;
    engine::Node* ball = nullptr;
    engine::Node* exit = nullptr;
    Pass19_MazeListener* maze = nullptr;
};

TEST_F(Level19Test, ExactlyTheLineShowsNothingTheFirstFrameBelowDoesAndTheBallThenStaysPut) {
    Open(AllOpenTo20());
    ASSERT_GE(ball->LocalPosition().y, Pass19_MazeListener::kExitHeight);
    // 2 canvas units per pixel at 720 x 1584: bring the ball to exactly -725.
    const engine::Vec2 c = BallOnScreen();
    const float toLine = (ball->LocalPosition().y - Pass19_MazeListener::kExitHeight) / 2.0f;
    EXPECT_PLAYS(*game, "press Pass19/Maze/Maze2/MazeImage\n"
                        "move " + Num(c.x) + " " + Num(c.y + toLine) + "\n");
    EXPECT_EQ(ball->LocalPosition().y, -725.0f);
    EXPECT_FALSE(exit->ActiveSelf());
    EXPECT_TRUE(maze->IsPlay());
    // Held still on the line, nothing changes either.
    EXPECT_PLAYS(*game, "frames 5\n");
    EXPECT_FALSE(exit->ActiveSelf());
    // Half a pixel further: one unit below, shown in that very frame.
    EXPECT_PLAYS(*game, "move " + Num(c.x) + " " + Num(c.y + toLine + 0.5f) + "\n");
    EXPECT_EQ(ball->LocalPosition().y, -726.0f);
    EXPECT_TRUE(exit->ActiveSelf());
    EXPECT_FALSE(maze->IsPlay());
    // Still held: the ball no longer follows, up or down, nor after a new press.
    const engine::Vec3 frozen = ball->LocalPosition();
    EXPECT_PLAYS(*game, "move 100 300\nframes 3\nmove 600 1500\nrelease\n"
                        "drag Pass19/Maze/Maze2/MazeImage 360 200 0.3\n");
    EXPECT_EQ(ball->LocalPosition(), frozen);
    EXPECT_PLAYS(*game, "tap Pass19/Events/Buttons/ExitButton\n"
                        "expect PassUI/Clearance shown\n"
                        "expect store pass 19\n");
}

TEST_F(Level19Test, TheBallCrossesTheMazeFreelyAndStaysUnderThePointer) {
    for (auto [w, h] : {std::array<int, 2>{720, 1584}, std::array<int, 2>{360, 792}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(AllOpenTo20(w, h));
        // Through walls in every direction, staying above the line.
        const std::vector<std::array<float, 2>> steps = {{0.30f, 0.0f}, {-0.55f, 0.0f}, {0.0f, 0.25f}, {0.25f, -0.15f}, {-0.1f, 0.2f}};
        for (const auto& step : steps) {
            const engine::Vec2 from = BallOnScreen();
            const engine::Vec3 before = ball->LocalPosition();
            const float tx = from.x + step[0] * w, ty = from.y + step[1] * h;
            EXPECT_PLAYS(*game, "drag " + Num(from.x) + " " + Num(from.y) + " " + Num(tx) + " " + Num(ty) + " 0.2\n");
            EXPECT_NEAR(ball->LocalPosition().x - before.x, step[0] * 1440.0f, 0.05f);
            EXPECT_NEAR(ball->LocalPosition().y - before.y, -step[1] * 3168.0f, 0.05f);
            const engine::Vec2 now = BallOnScreen();
            EXPECT_NEAR(now.x, tx, 0.05f);
            EXPECT_NEAR(now.y, ty, 0.05f);
            EXPECT_FALSE(exit->ActiveSelf());
        }
        EXPECT_TRUE(maze->IsPlay());
    }
}

// Unloaded in the middle of a drag, nothing is left to touch the ball.
TEST_F(Level19Test, RemovedMidDragLeavesNothingRunning) {
    Open(AllOpenTo20());
    const engine::Vec2 c = BallOnScreen();
    EXPECT_PLAYS(*game, "press Pass19/Maze/Maze2/MazeImage\nmove " + Num(c.x + 40) + " " + Num(c.y + 40) + "\n");
    EXPECT_TRUE(maze->IsDown());
    // The level goes while the pointer still holds the ball.
    HomeEventDefine::BackPass::SendEventMessage();
    EXPECT_PLAYS(*game, "move 360 1500\nframes 3\nrelease\nexpect Pass19 absent\n"
                        "tap PassUI/Events/Buttons/BackButton\n");
    // A stray report afterwards reaches no level.
    HomeEventDefine::Pass19_Maze::SendEventMessage();
    game->Frames(2);
    EXPECT_PLAYS(*game, OpenLevel(19) + "expect Pass19/Events/Buttons/ExitButton hidden\n");
}

// ---- level 20

const engine::Color kWhite{1, 1, 1, 1};

engine::Color ColorOf(UIPass20::Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

class Level20Test : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(AllOpenTo20());
        EXPECT_PLAYS(*game, OpenLevel(20));
        engine::Node* root = game->Find("Pass20");
        ASSERT_NE(root, nullptr);
        level = root->GetComponent<UIPass20>();
        ASSERT_NE(level, nullptr);
        for (int k = 0; k < 20; ++k) {
            engine::Node* cell = game->Find("Pass20/Brush/Brush1/Cell" + std::to_string(k));
            ASSERT_NE(cell, nullptr) << k;
            ASSERT_EQ(cell->Parent()->Child(k), cell) << "cells in child order";
            cells[k] = cell->GetComponent<engine::Image>();
            ASSERT_NE(cells[k], nullptr);
        }
    }
    static std::string Button(int n) { return "Pass20/Brush/Brush3/BrushButton" + std::to_string(n); }
    bool Shown(const std::string& path) {
        engine::Node* n = game->Find(path);
        return n && n->ActiveSelf();
    }
    // Taps the brush buttons in this order ("2413"), each stroke played out.
    void Paint(const std::string& order) {
        for (char b : order) EXPECT_PLAYS(*game, "tap " + Button(b - '0') + "\nwait 0.2\n");
    }
    std::unique_ptr<GameHarness> game;
    UIPass20* level = nullptr;
    std::array<engine::Image*, 20> cells{};
};

TEST_F(Level20Test, OnlyTheTwoOrdersOfTheTargetShowTheExitEveryOtherFullOrderOffersRetry) {
    struct Case {
        const char* buttons;  // BrushButton numbers in the order tapped
        const char* write;
        bool solved;
    };
    // Later strokes cover earlier ones where they cross. The target needs red (1) over yellow (2)
    // and blue (4), and purple (3) over red, so 2 and 4 come first in either order, then 1, then
    // 3. In 2431 red comes after purple and spoils their shared cell. The expected record is each
    // button number less one: 2413 gives 1302.
    const std::vector<Case> cases = {
        {"2413", "1302", true},  {"4213", "3102", true},  {"1234", "0123", false},
        {"2431", "1320", false}, {"3241", "2130", false}, {"4231", "3120", false},
    };
    const UIPass20::Color32 red = level->BrushColor(0), yellow = level->BrushColor(1), purple = level->BrushColor(2),
                            blue = level->BrushColor(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        Paint(std::string(c.buttons).substr(0, 3));
        // A partial attempt shows neither button, and every used brush is gone.
        EXPECT_FALSE(Shown("Pass20/Events/Buttons/ExitButton"));
        EXPECT_FALSE(Shown("Pass20/Events/Buttons/ReButton"));
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(Button(c.buttons[i] - '0')));
        Paint(std::string(1, c.buttons[3]));
        EXPECT_EQ(level->Write(), c.write);
        EXPECT_EQ(Shown("Pass20/Events/Buttons/ExitButton"), c.solved);
        EXPECT_EQ(Shown("Pass20/Events/Buttons/ReButton"), !c.solved);
        for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Shown(Button(n)));
        if (c.solved) {
            // The picture of the target card: red column over yellow and blue, purple row over red.
            const std::array<UIPass20::Color32, 20> target = {red,    yellow, yellow, yellow, red, {},     {},     {},     purple, purple,
                                                              purple, purple, red,    {},     {},  {},     red,    blue,   blue,   blue};
            for (int k = 0; k < 20; ++k) {
                // Entries left as {} are cells no brush reaches; their alpha of 0 selects white.
                // Cells run in rows of four, so index 8 starts the third row, where purple lies
                // over red.
                const engine::Color want = target[k].a ? ColorOf(target[k]) : kWhite;
                EXPECT_EQ(cells[k]->GetColor(), want) << "cell " << k;
            }
            EXPECT_PLAYS(*game, "tap Pass20/Events/Buttons/ExitButton\nexpect PassUI/Win shown\nexpect store pass 20\n"
                                "tap PassUI/Win/Win/MainButton\n");
            EXPECT_PLAYS(*game, OpenLevel(20));
            // The level was opened anew, so level and cells have to be fetched again. The retry
            // branch stays in the same level and needs no refresh.
            level = game->Find("Pass20")->GetComponent<UIPass20>();
            for (int k = 0; k < 20; ++k) cells[k] = game->Find("Pass20/Brush/Brush1/Cell" + std::to_string(k))->GetComponent<engine::Image>();
        } else {
            EXPECT_PLAYS(*game, "tap Pass20/Events/Buttons/ReButton\n");
        }
    }
}

TEST_F(Level20Test, RetryWhitensEveryCellBringsBackTheBrushesAndStartsAFreshAttempt) {
    ClickCounter clicks;
    Paint("1234");
    EXPECT_EQ(clicks.count, 4);
    ASSERT_TRUE(Shown("Pass20/Events/Buttons/ReButton"));
    EXPECT_PLAYS(*game, "tap Pass20/Events/Buttons/ReButton\n");
    EXPECT_EQ(clicks.count, 5);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(cells[k]->GetColor(), kWhite) << "cell " << k;
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Shown(Button(n))) << n;
    EXPECT_FALSE(Shown("Pass20/Events/Buttons/ReButton"));
    EXPECT_EQ(level->Write(), "");
    // The new attempt is judged on its own strokes only.
    Paint("421");
    // Had the four strokes before the retry been kept, the record would be 0123310 here. With 3
    // added the order is 4213, one of the two that solve the level.
    EXPECT_EQ(level->Write(), "310");
    EXPECT_FALSE(Shown("Pass20/Events/Buttons/ExitButton"));
    Paint("3");
    EXPECT_TRUE(Shown("Pass20/Events/Buttons/ExitButton"));
    EXPECT_FALSE(Shown("Pass20/Events/Buttons/ReButton"));
}

TEST_F(Level20Test, ABrushClickedWhileAStrokeRunsDoesNothing) {
    ClickCounter clicks;
    EXPECT_PLAYS(*game, "tap " + Button(2) + "\n");
    ASSERT_TRUE(level->IsPlay());
    // Two frames into the yellow stroke: the blue brush is tapped.
    EXPECT_PLAYS(*game, "tap " + Button(4) + "\n");
    EXPECT_TRUE(level->IsPlay());
    // The ignored tap leaves no trace: no second sound, the brush still there, and further down no
    // blue cell. Yellow and blue share no cells, so the stroke that did run cannot upset the
    // colour check.
    EXPECT_EQ(clicks.count, 1);
    EXPECT_TRUE(Shown(Button(4)));
    EXPECT_PLAYS(*game, "wait 0.2\n");
    EXPECT_FALSE(level->IsPlay());
    EXPECT_EQ(level->Write(), "1");
    for (int k : level->BrushIndexs(3)) EXPECT_EQ(cells[k]->GetColor(), kWhite) << "cell " << k;
    // Between strokes it works again, and a used brush stays hidden.
    EXPECT_PLAYS(*game, "tap " + Button(4) + "\nwait 0.2\n");
    EXPECT_EQ(clicks.count, 2);
    EXPECT_EQ(level->Write(), "13");
    EXPECT_FALSE(Shown(Button(2)));
    EXPECT_FALSE(Shown(Button(4)));
}

TEST_F(Level20Test, AStrokePaintsItsCellsOneByOneTheFirstAtTheClick) {
    for (int v : {0, 1}) {
        SCOPED_TRACE(v);
        // The second round goes on in the same attempt, which is why 01 is expected at the end.
        // Red already lies where the yellow row crosses it, so cells are compared with the
        // stroke's own colour and not with white.
        const std::vector<int32_t>& order = level->BrushIndexs(v);
        const engine::Color paint = ColorOf(level->BrushColor(v));
        EXPECT_PLAYS(*game, "press " + Button(v + 1) + "\nrelease\n");
        // The click's own frame painted the first cell only.
        std::vector<float> paintedAt(order.size(), -1.0f);
        paintedAt[0] = engine::Time::time();
        EXPECT_EQ(cells[order[0]]->GetColor(), paint);
        for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(cells[order[i]]->GetColor(), paint) << "cell " << order[i];
        for (int frame = 0; frame < 30; ++frame) {
            game->Frames(1);
            size_t painted = 0;
            while (painted < order.size() && cells[order[painted]]->GetColor() == paint) ++painted;
            // Never a cell out of turn.
            for (size_t i = painted; i < order.size(); ++i) EXPECT_NE(cells[order[i]]->GetColor(), paint) << "cell " << order[i];
            for (size_t i = 0; i < painted; ++i)
                if (paintedAt[i] < 0) paintedAt[i] = engine::Time::time();
            // Recorded only once the last cell's wait is over.
            if (painted < order.size()) {
                EXPECT_TRUE(level->IsPlay());
            }
        }
        // One cell per 0.02 s of game time: each at least that long after the one before, and no
        // two in the same frame.
        for (size_t i = 1; i < order.size(); ++i) {
            ASSERT_GE(paintedAt[i], 0.0f) << "cell " << order[i] << " never painted";
            // A wait ends on the first frame at or past 0.02 s. At 60 frames a second one frame
            // gives 0.0167, too early, and two give 0.0333, which lies below the upper bound of
            // 0.0367.
            EXPECT_GE(paintedAt[i] - paintedAt[i - 1], 0.02f - 1e-6f) << "cell " << order[i];
            EXPECT_LT(paintedAt[i] - paintedAt[i - 1], 0.02f + 1.0f / 60.0f) << "cell " << order[i];
        }
        EXPECT_FALSE(level->IsPlay());
        EXPECT_EQ(level->Write(), v == 0 ? "0" : "01");
    }
}

// Left by the back button in the middle of a stroke, the level is gone with its stroke; played
// again it starts fresh.
TEST_F(Level20Test, LeftMidStrokeNothingRunsOnAndTheLevelStartsFreshAgain) {
    EXPECT_PLAYS(*game, "tap " + Button(1) + "\n");
    ASSERT_TRUE(level->IsPlay());
    // Half a second is longer than the rest of the stroke, so one that outlived its level would
    // have time to run on. The old level pointer must not be used after this; again is the new
    // one.
    EXPECT_PLAYS(*game, "tap PassUI/Events/Buttons/BackButton\nwait 0.5\nexpect Pass20 absent\nexpect UIHome shown\n");
    EXPECT_PLAYS(*game, OpenLevel(20));
    UIPass20* again = game->Find("Pass20")->GetComponent<UIPass20>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Write(), "");
    EXPECT_FALSE(again->IsPlay());
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(game->Find("Pass20/Brush/Brush1/Cell" + std::to_string(k))->GetComponent<engine::Image>()->GetColor(), kWhite);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Shown(Button(n)));
}

// A picture short of its twenty cells is a broken template: logged, and no brush does anything.
TEST(Level20TemplateTest, ACellContainerShortOfTwentyCellsLeavesTheBrushesInert) {
    ContentFixture content("pass20short");
    auto pass20 = content.Read("UI/Pass20.json");
    auto* cellsNode = ContentFixture::NodeAt(pass20, "Brush/Brush1");
    ASSERT_NE(cellsNode, nullptr);
    (*cellsNode)["children"].erase((*cellsNode)["children"].size() - 1);
    content.Write("UI/Pass20.json", pass20);
    GameSetup setup = AllOpenTo20();
    setup.contentDir = content.Dir();
    int errors = 0;
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    GameHarness game(setup);
    EXPECT_PLAYS(game, OpenLevel(20));
    engine::Log::RemoveSink(sink);
    EXPECT_GT(errors, 0);
    ClickCounter clicks;
    EXPECT_PLAYS(game, "tap Pass20/Brush/Brush3/BrushButton1\nwait 0.2\n"
                       "expect Pass20/Brush/Brush3/BrushButton1 shown\n");
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(game.Find("Pass20")->GetComponent<UIPass20>()->Write(), "");
    EXPECT_EQ(game.Find("Pass20/Brush/Brush1/Cell16")->GetComponent<engine::Image>()->GetColor(), kWhite);
}

TEST(Level19TemplateTest, ALevelWithoutItsBallStaysInert) {
    GameHarness game(GameSetup{});
    EXPECT_PLAYS(game, "until UIHome shown\n");
    // The node is built without the template, so the component finds no children. The maze message
    // and two frames must then pass without adding any.
    engine::Node* bare = game.App().GetEngine().CreateSceneNode("Pass19");
    bare->AddComponent<UIPass19>();
    HomeEventDefine::Pass19_Maze::SendEventMessage();
    game.Frames(2);
    EXPECT_EQ(bare->ChildCount(), 0u);
}

}  // namespace
