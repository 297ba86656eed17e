/*
 * Plays levels 7 and 8 through scripted taps and compares what the screen shows with the state
 * each level reports, the tube angles or the cell marks. The helpers write their taps from the
 * state at the moment of the call, so a script has to be built once the level is open and played
 * before other taps change it. A level pointer is good only until that level is left. Starts are
 * random, so the solved starts come from fixed seeds, set right before the tap that opens the
 * level. Two tests read the JSON templates instead of playing.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "GameHarness.h"
#include "Pass/Pass7/Pass7_TubeListener.h"
#include "WindowLogic/Pass/UIPass7.h"
#include "WindowLogic/Pass/UIPass8.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/Random.h"
#include "engine/ui/Text.h"

namespace {

const std::string kMark = "\u00D7";

const char* kToSelect =
    "until UIHome shown\n"
    "tap UIHome/Events/Buttons/SelectLevelButton\n";

// The game with progress 7 stored, at the level select (levels 1-8 open).
GameSetup Progress7() {
    GameSetup setup;
    setup.storedPass = 7;
    return setup;
}

// Zero times gives an empty string, so a tube that is already home adds nothing to a script.
std::string Tap(const std::string& path, int times = 1) {
    std::string s;
    for (int i = 0; i < times; ++i) s += "tap " + path + "\n";
    return s;
}

// Taps that bring every tube of the level home from where it stands.
std::string TubesHome(const UIPass7& level) {
    std::string s;
    // A tap adds a quarter turn, so 270 needs (360 - 270) / 90 = 1 tap and 90 needs 3. For 0 the
    // division gives 4, and the remainder turns that into no taps instead of a full turn.
    for (size_t i = 0; i < UIPass7::kTubeCount; ++i) s += Tap("Pass7/Tubes/" + std::to_string(i), ((360 - level.Write()[i]) / 90) % 4);
    return s;
}

// Taps that turn the marks of level 8 into `want`.
std::string CellsTo(const UIPass8& level, const std::array<std::string, UIPass8::kCellCount>& want) {
    std::string s;
    // A tap toggles a cell, so one tap on each cell that differs is enough, and cells that already
    // match must be left alone.
    for (size_t k = 0; k < UIPass8::kCellCount; ++k)
        if (level.Write()[k] != want[k]) s += Tap("Pass8/Block/Block/#" + std::to_string(k));
    return s;
}

// The # index counts children from 0, so level 7 is #6. The script waits for the home window
// first, which lets a test call this again after going back. The result is null when the window or
// its component is not there, so callers assert it before use.
UIPass7* OpenLevel7(GameHarness& game) {
    EXPECT_PLAYS(game, std::string(kToSelect) + "tap UISelect/Events/Buttons/Pass/#6\nexpect Pass7 shown\n");
    engine::Node* root = game.Find("Pass7");
    return root ? root->GetComponent<UIPass7>() : nullptr;
}

UIPass8* OpenLevel8(GameHarness& game) {
    EXPECT_PLAYS(game, std::string(kToSelect) + "tap UISelect/Events/Buttons/Pass/#7\nexpect Pass8 shown\n");
    engine::Node* root = game.Find("Pass8");
    return root ? root->GetComponent<UIPass8>() : nullptr;
}

// Seeds whose first draws make an already solved start: ten draws of 0 in [0, 4) for level 7,
// and 25 draws in [0, 2) that are 0 exactly on the target's marks for level 8.
constexpr uint64_t kSolvedSeed7 = 604863;
// Of all starts, one in 4^10 = 1048576 is solved for level 7 and one in 2^25 = 33554432 for level
// 8. Both seeds hold only while the levels make their draws in the same number, order and range;
// otherwise new seeds have to be found.
constexpr uint64_t kSolvedSeed8 = 59625245;

}  // namespace

// ---- level 7

TEST(Level7Test, WholeTurnsReadZeroAndEveryAngleIsBroughtIntoOneTurn) {
    const struct {
        float in, out;
    } table[] = {{0, 0}, {90, 90}, {360, 0}, {720, 0}, {450, 90}, {-90, 270}, {-360, 0}, {359.5f, 359.5f}};
    // Exact comparison is fine here, since every input and result is a value that a float holds
    // exactly.
    for (const auto& c : table) EXPECT_EQ(Pass7_TubeListener::NormalizedAngle(c.in), c.out) << c.in;
    // A hair below 0 must not come back as 360, which would read as a whole turn short of 0.
    const float z = Pass7_TubeListener::NormalizedAngle(-1e-6f);
    // Floats just below 360 lie about 0.00003 apart, so -0.000001 + 360 rounds to exactly 360.
    // Adding a turn to a negative angle is therefore not enough to stay below 360.
    EXPECT_GE(z, 0.0f);
    EXPECT_LT(z, 360.0f);
}

TEST(Level7Test, TubesAreNumberedInChildOrderAndHaveAllReportedWhenTheLevelStarts) {
    GameHarness game(Progress7());
    UIPass7* level = OpenLevel7(game);
    ASSERT_NE(level, nullptr);
    engine::Node* tubes = game.Find("Pass7/Tubes");
    ASSERT_NE(tubes, nullptr);
    ASSERT_EQ(tubes->ChildCount(), UIPass7::kTubeCount);
    for (size_t i = 0; i < tubes->ChildCount(); ++i) {
        engine::Node* tube = tubes->Child(i);
        // The name has to equal the child index, because the other tests use one number both in
        // the path Pass7/Tubes/N and as the index into Write().
        EXPECT_EQ(tube->Name(), std::to_string(i));
        EXPECT_NE(tube->GetComponent<Pass7_TubeListener>(), nullptr);
        // Each started at a quarter turn and its report is what the node shows.
        const float z = Pass7_TubeListener::NormalizedAngle(tube->RotationZ());
        EXPECT_EQ(std::fmod(z, 90.0f), 0.0f) << i;
        EXPECT_EQ(level->Write()[i], static_cast<int32_t>(z)) << i;
    }
}

TEST(Level7Test, ATubeAt270IsHomeInOneTapAndATubeAt0NeedsFour) {
    GameHarness game(Progress7());
    UIPass7* level = OpenLevel7(game);
    ASSERT_NE(level, nullptr);
    // -1 stands for not found, and the first match of each kind is kept.
    int at270 = -1, at0 = -1;
    for (size_t i = 0; i < UIPass7::kTubeCount; ++i) {
        if (level->Write()[i] == 270 && at270 < 0) at270 = static_cast<int>(i);
        if (level->Write()[i] == 0 && at0 < 0) at0 = static_cast<int>(i);
    }
    ASSERT_TRUE(at270 >= 0 && at0 >= 0) << "the seeded start has a tube at 270 and one at 0";
    EXPECT_PLAYS(game, Tap("Pass7/Tubes/" + std::to_string(at270)));
    EXPECT_EQ(level->Write()[at270], 0);
    const std::string tube0 = "Pass7/Tubes/" + std::to_string(at0);
    // The fourth tap goes from 270 to 360, which has to be reported as 0.
    for (int32_t want : {90, 180, 270, 0}) {
        EXPECT_PLAYS(game, Tap(tube0));
        EXPECT_EQ(level->Write()[at0], want);
    }
}

TEST(Level7Test, TheExitComesWithTheLastTubeHomeAndStaysWhenATubeTurnsAway) {
    GameHarness game(Progress7());
    UIPass7* level = OpenLevel7(game);
    ASSERT_NE(level, nullptr);
    std::string taps = TubesHome(*level);
    ASSERT_FALSE(taps.empty()) << "the seeded start is not solved";
    // Splits off the last tap line, the quarter turn that brings the last tube home. The search
    // starts two characters before the end, ahead of the closing newline. If the start is one tap
    // from solved, nothing is left in front and only the expectations are played.
    const size_t lastLine = taps.rfind("tap ", taps.size() - 2);
    const std::string last = taps.substr(lastLine);
    taps.erase(lastLine);
    EXPECT_PLAYS(game, taps + "expect Pass7/Events/Buttons/ExitButton hidden\nexpect Pass7/Events/Buttons/Image hidden\n");
    EXPECT_PLAYS(game, last + "expect Pass7/Events/Buttons/Image shown\nexpect Pass7/Events/Buttons/ExitButton shown\n");
    for (int32_t r : level->Write()) EXPECT_EQ(r, 0);
    EXPECT_PLAYS(game, "tap Pass7/Tubes/3\n"
                       "expect Pass7/Events/Buttons/ExitButton shown\n"
                       "expect Pass7/Events/Buttons/Image shown\n"
                       "tap Pass7/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect store pass 7\n");
    // The tap made after solving did turn tube 3 from 0 to 90, so the exit stayed although the
    // tubes no longer matched.
    EXPECT_EQ(level->Write()[3], 90);
}

TEST(Level7Test, AStartWithEveryTubeHomeShowsTheExitAtOnce) {
    {
        // The braces end this context before the harness below is built.
        engine::Context check;  // the draws a fresh game makes from this seed
        engine::Random::Seed(kSolvedSeed7);
        for (int i = 0; i < 10; ++i) ASSERT_EQ(engine::Random::Range(0, 4), 0) << "the fixture seed no longer draws ten zeros";
    }
    GameHarness game(Progress7());
    EXPECT_PLAYS(game, kToSelect);
    // Seeded after the walk to the level select, so that the level's own draws are the first ones
    // taken from the seed. OpenLevel7 plays the whole route in one script and leaves no place to
    // do this.
    engine::Random::Seed(kSolvedSeed7);
    EXPECT_PLAYS(game, "tap UISelect/Events/Buttons/Pass/#6\n"
                       "expect Pass7/Events/Buttons/Image shown\n"
                       "expect Pass7/Events/Buttons/ExitButton shown\n");
}

TEST(Level7Test, LeavingMidLevelLeavesNoListenerAndAFreshLoadScramblesAgain) {
    GameHarness game(Progress7());
    UIPass7* level = OpenLevel7(game);
    ASSERT_NE(level, nullptr);
    // A copy, because the level it came from is gone by the time of the comparison.
    const auto first = level->Write();
    const std::type_index tube(typeid(HomeEventDefine::Pass7_TubeRotation));
    EXPECT_EQ(engine::EventBus::ListenerCount(tube), 1u);
    EXPECT_PLAYS(game, "tap Pass7/Tubes/0\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "expect Pass7 absent\n");
    // Counted before the level is opened again, since the new load adds a listener of its own.
    EXPECT_EQ(engine::EventBus::ListenerCount(tube), 0u);
    level = OpenLevel7(game);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->Write(), first);
}

// ---- level 8

TEST(Level8Test, TwentyFiveCellsEachToggledByItsOwnTapAndRestoredByASecond) {
    GameHarness game(Progress7());
    UIPass8* level = OpenLevel8(game);
    ASSERT_NE(level, nullptr);
    engine::Node* grid = game.Find("Pass8/Block/Block");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->ChildCount(), UIPass8::kCellCount);
    const std::vector<std::string> start = level->Write();
    ASSERT_EQ(start.size(), UIPass8::kCellCount);
    for (size_t k = 0; k < UIPass8::kCellCount; ++k) {
        auto* text = grid->Child(k)->Find("Text")->GetComponent<engine::Text>();
        EXPECT_EQ(text->GetText(), start[k]);
        EXPECT_TRUE(start[k].empty() || start[k] == kMark);
        const std::string cell = "Pass8/Block/Block/#" + std::to_string(k);
        EXPECT_PLAYS(game, Tap(cell));
        // Only entry k may differ from the start, so a tap that also changed a neighbour would
        // fail here. The second tap below puts the start back for the next cell.
        std::vector<std::string> want = start;
        want[k] = start[k].empty() ? kMark : "";
        EXPECT_EQ(level->Write(), want) << "tap on child " << k;
        EXPECT_EQ(text->GetText(), want[k]);
        EXPECT_PLAYS(game, Tap(cell));
        EXPECT_EQ(level->Write(), start) << "second tap on child " << k;
    }
}

TEST(Level8Test, TheExitComesExactlyWhenTheMarksMatchTheTargetAndStays) {
    GameHarness game(Progress7());
    UIPass8* level = OpenLevel8(game);
    ASSERT_NE(level, nullptr);
    const auto& answer = level->Answer();
    EXPECT_EQ(std::count(answer.begin(), answer.end(), kMark), 16);
    // Every target cell marked and one empty cell marked too: not yet.
    auto extra = answer;
    const size_t spare = 1;  // empty in the target
    ASSERT_TRUE(answer[spare].empty());
    extra[spare] = kMark;
    // The exit stays once shown, so the way here must not pass through the target. Cells are
    // tapped in child order, which puts the wrong mark on cell 1 in place near the beginning.
    EXPECT_PLAYS(game, CellsTo(*level, extra) + "expect Pass8/Events/Buttons/ExitButton hidden\n");
    // Then one target cell left empty: not yet either.
    EXPECT_PLAYS(game, Tap("Pass8/Block/Block/#0") + "expect Pass8/Events/Buttons/ExitButton hidden\n" +
                           Tap("Pass8/Block/Block/#1") +
                           "expect Pass8/Events/Buttons/ExitButton hidden\nexpect Pass8/Events/Buttons/Image hidden\n");
    // Cell 0 is now the only difference. It was cleared before the extra mark on cell 1, because
    // the other order would have matched the target on the way. The marks went 17, 16, 15, so the
    // exit also stayed hidden at the right count on the wrong cells.
    EXPECT_PLAYS(game, Tap("Pass8/Block/Block/#0") + "expect Pass8/Events/Buttons/Image shown\nexpect Pass8/Events/Buttons/ExitButton shown\n");
    EXPECT_EQ(level->Write(), std::vector<std::string>(answer.begin(), answer.end()));
    // Spoiling the picture afterwards leaves the exit.
    EXPECT_PLAYS(game, Tap("Pass8/Block/Block/#12") +
                           "expect Pass8/Events/Buttons/ExitButton shown\n"
                           "tap Pass8/Events/Buttons/ExitButton\n"
                           "expect store pass 8\n");
}

TEST(Level8Test, EveryLoadDrawsANewGrid) {
    GameHarness game(Progress7());
    UIPass8* level = OpenLevel8(game);
    ASSERT_NE(level, nullptr);
    const auto first = level->Write();
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\nexpect Pass8 absent\n");
    level = OpenLevel8(game);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(game.Find("Pass8/Block/Block")->ChildCount(), UIPass8::kCellCount);
    EXPECT_NE(level->Write(), first);
}

TEST(Level8Test, AStartThatMatchesTheTargetShowsTheExitAtOnce) {
    // The target can be read from an object that belongs to no window, so the seed is checked
    // before a game exists.
    const UIPass8 target;
    {
        engine::Context check;  // the draws a fresh game makes from this seed
        engine::Random::Seed(kSolvedSeed8);
        // One draw for each cell in child order, where 0 means a mark and 1 an empty cell.
        for (size_t k = 0; k < UIPass8::kCellCount; ++k)
            ASSERT_EQ(engine::Random::Range(0, 2) == 0, target.Answer()[k] == kMark) << "the fixture seed no longer draws the target";
    }
    GameHarness game(Progress7());
    EXPECT_PLAYS(game, kToSelect);
    // Set just before the opening tap, so that the first 25 draws go to the grid.
    engine::Random::Seed(kSolvedSeed8);
    EXPECT_PLAYS(game, "tap UISelect/Events/Buttons/Pass/#7\n"
                       "expect Pass8/Events/Buttons/Image shown\n"
                       "expect Pass8/Events/Buttons/ExitButton shown\n");
    UIPass8* level = game.Find("Pass8")->GetComponent<UIPass8>();
    EXPECT_EQ(level->Write(), std::vector<std::string>(level->Answer().begin(), level->Answer().end()));
}

// The clues printed beside the grid are the runs of the level's target, line by line and
// column by column, so the picture can be worked out from the screen.
TEST(Level8Test, ThePrintedCluesDescribeTheTarget) {
    std::ifstream in(std::string(BP_SOURCE_DIR) + "/content/DefaultPackage/UI/Pass8.json");
    const nlohmann::json tmpl = nlohmann::json::parse(in);
    std::map<std::string, std::string> texts;
    // A std::function, because the lambda has to call itself for the children. Nodes without
    // components or children fall back to empty arrays.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& n, const std::string& path) {
        for (const auto& c : n.value("components", nlohmann::json::array()))
            if (c["type"] == "Text") texts[path] = c.value("text", "");
        for (const auto& child : n.value("children", nlohmann::json::array())) walk(child, path + "/" + child["name"].get<std::string>());
    };
    // The root's own name is left out, so the keys begin with /Block.
    walk(tmpl["root"], "");
    const UIPass8 level;
    // cellAt turns a position 0 to 4 along a line into a cell index, so the same code serves rows
    // and columns. Marks at positions 0, 1 and 3 give 2 and 1, and a line without marks gives an
    // empty list.
    auto runs = [&](auto cellAt) {
        std::vector<int> out;
        int run = 0;
        for (int i = 0; i < 5; ++i) {
            if (level.Answer()[cellAt(i)] == kMark) {
                ++run;
            } else if (run) {
                out.push_back(run);
                run = 0;
            }
        }
        // A run that reaches the end of the line has no empty cell after it to close it.
        if (run) out.push_back(run);
        return out;
    };
    auto numbers = [](const std::string& s) {
        std::vector<int> out;
        std::istringstream words(s);
        for (int n; words >> n;) out.push_back(n);
        return out;
    };
    for (int k = 0; k < 5; ++k) {
        const std::string path = "/Block/RowClues/Row" + std::to_string(k);
        // Checked first, because texts[path] would quietly add an empty entry for a missing node.
        ASSERT_TRUE(texts.count(path)) << path;
        EXPECT_EQ(numbers(texts[path]), runs([&](int i) { return k * 5 + i; })) << "line " << k;
    }
    for (int j = 0; j < 5; ++j) {
        std::vector<int> printed;
        // A column's clues are spread over nodes numbered from 0, read from the top number up
        // until one is missing, so a gap in the numbering would cut the list short.
        for (int i = 0; texts.count("/Block/ColumnClues/Col" + std::to_string(j) + "_" + std::to_string(i)); ++i)
            for (int n : numbers(texts["/Block/ColumnClues/Col" + std::to_string(j) + "_" + std::to_string(i)])) printed.push_back(n);
        // Column 2 is made of cells 2, 7, 12, 17 and 22.
        EXPECT_EQ(printed, runs([&](int i) { return i * 5 + j; })) << "column " << j;
    }
}

// Tubes turn in place about their centres, so each is a square that keeps its footprint, and
// nothing shown on solving lies over a tube and takes its taps.
TEST(Level7Test, TubesAreSquaresAtZeroThatTakeTapsAndTheSolvedArtLeavesThemFree) {
    std::ifstream in(std::string(BP_SOURCE_DIR) + "/content/DefaultPackage/UI/Pass7.json");
    const nlohmann::json tmpl = nlohmann::json::parse(in);
    // Both pointers refer into tmpl, which has to stay alive and unchanged while they are used.
    const nlohmann::json* tubes = nullptr;
    const nlohmann::json* buttons = nullptr;
    for (const auto& c : tmpl["root"]["children"]) {
        if (c["name"] == "Tubes") tubes = &c;
        if (c["name"] == "Events")
            for (const auto& b : c["children"])
                if (b["name"] == "Buttons") buttons = &b;
    }
    ASSERT_TRUE(tubes && buttons);
    ASSERT_EQ((*tubes)["children"].size(), UIPass7::kTubeCount);
    struct Rect {
        float x0, y0, x1, y1;
    };
    // The position is taken as the centre, so x 100 with width 60 covers 70 to 130.
    auto rectOf = [](const nlohmann::json& n) {
        const float x = n["position"][0], y = n["position"][1], w = n["size"][0], h = n["size"][1];
        return Rect{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
    };
    // The comparisons are strict, so rectangles that only share an edge do not overlap.
    auto overlap = [](Rect a, Rect b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
    for (const auto& tube : (*tubes)["children"]) {
        EXPECT_EQ(tube["size"][0], tube["size"][1]);
        EXPECT_EQ(tube.value("rotation", 0.0f), 0.0f) << "home is the drawn orientation";
        // The image has to be the tube's first component. A missing raycast entry counts as true,
        // and a missing rotation above counts as 0.
        const auto& image = tube["components"][0];
        EXPECT_EQ(image["type"], "Image");
        EXPECT_TRUE(image.value("raycast", true));
        for (const auto& shown : (*buttons)["children"])
            EXPECT_FALSE(overlap(rectOf(tube), rectOf(shown))) << shown["name"] << " lies over a tube";
    }
}
