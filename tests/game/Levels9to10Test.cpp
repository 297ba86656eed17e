/*
 * Plays levels 9 and 10 through scripted taps, presses and moves, then checks the nodes, the frame
 * timing and the stored progress that result. Each fixture starts a game with the previous level
 * stored, opens its own level from the select screen and keeps raw pointers into the live scene,
 * which are valid only while that level is open. The level 9 checks turn the points of the drawn
 * line back into circle names, while the level 10 checks count frames from a click until the cards
 * take taps again. The last two tests build their own games, one to solve both levels at several
 * window sizes and one to attach the level components to bare nodes.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EventDefine/HomeEventDefine.h"
#include "GameHarness.h"
#include "Pass/Pass9/Pass9_LigatureImageListener.h"
#include "WindowLogic/Pass/UIPass10.h"
#include "WindowLogic/Pass/UIPass9.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"

namespace {

// ---- level 9

const char* kToLevel9 =
    "until UIHome shown\n"
    "tap UIHome/Events/Buttons/SelectLevelButton\n"
    "tap UISelect/Events/Buttons/Pass/#8\n"
    "expect Pass9 shown\n";

// Circles sit in a grid of four columns and five rows, read row by row, so a step of 1 moves
// sideways and a step of 4 moves up or down. Both paths visit the same sixteen circles from
// "Image1" to "Image20". This one also serves the helpers below as the list of circle names, so it
// must keep naming each circle once.
const std::vector<std::string> kPathA = {"Image1",  "Image2", "Image3", "Image4",  "Image8",  "Image12", "Image11", "Image10",
                                         "Image6",  "Image5", "Image9", "Image13", "Image17", "Image18", "Image19", "Image20"};
// Differs from the first path only in how it covers the upper left: down to "Image5" and back up
// through "Image6" and "Image2" before going right.
const std::vector<std::string> kPathB = {"Image1",  "Image5",  "Image6", "Image2",  "Image3",  "Image4",  "Image8",  "Image12",
                                         "Image11", "Image10", "Image9", "Image13", "Image17", "Image18", "Image19", "Image20"};

std::string Circle(const std::string& name) { return "Pass9/Ligature/Ligature/" + name; }

// Pointer moves onto each circle in turn (the pointer is expected to be held already).
std::string MovesOver(const std::vector<std::string>& names) {
    std::string s;
    // One script line per circle, so each is entered in its own step and the level sees the
    // circles in the given order.
    for (const auto& n : names) s += "move " + Circle(n) + "\n";
    return s;
}

// Opens level 9 for each test and gives access to both the level's own records and the line
// renderer, so that a test can check that the two agree.
class Level9Test : public ::testing::Test {
protected:
    void SetUp() override {
        GameSetup setup;
        // With 8 levels stored as passed, the script can open entry #8 of the select screen, which
        // is level 9.
        setup.storedPass = 8;
        game = std::make_unique<GameHarness>(setup);
        EXPECT_PLAYS(*game, kToLevel9);
        engine::Node* root = game->Find("Pass9");
        ASSERT_NE(root, nullptr);
        level = root->GetComponent<UIPass9>();
        line = game->Find("Pass9/LineRenderer")->GetComponent<engine::LineRenderer>();
        ASSERT_TRUE(level && line);
        // A fatal failure here keeps the test body from running, so the tests can rely on sixteen
        // registered circles.
        ASSERT_EQ(level->LigatureCount(), 16u);
    }
    engine::Node* Node(const std::string& name) { return game->Find(Circle(name)); }
    // An erased line has to be gone in four places: the level's point list, the renderer, the
    // current end and the lit flag of each circle. A leftover in one of them would affect the next
    // stroke.
    void ExpectNoLine() {
        EXPECT_TRUE(level->LineRendererNums().empty());
        EXPECT_EQ(line->PositionCount(), 0);
        EXPECT_EQ(level->CurrLigature(), nullptr);
        for (const auto& name : kPathA) EXPECT_FALSE(level->LigatureOf(Node(name))->isLight) << name;
    }
    // The line's points in order, as circle names.
    std::vector<std::string> LitNames() {
        std::vector<std::string> out;
        // Each point is matched to a circle by exact position, so this relies on the level copying
        // the recorded position unchanged. A circle that was added twice appears twice, and a
        // point that matches no circle adds no name.
        for (const engine::Vec3& p : line->Positions())
            for (const auto& name : kPathA)
                if (level->LigatureOf(Node(name))->position == p) out.push_back(name);
        return out;
    }
    std::unique_ptr<GameHarness> game;
    // Owned by the scene inside the game, as is the line. Once the level is left, look the
    // component up again instead of using these.
    UIPass9* level = nullptr;
    engine::LineRenderer* line = nullptr;
};

TEST_F(Level9Test, OnlyTheBlackCircleStartsALine) {
    for (const char* start : {"Image2", "Image5", "Image6", "Image20"}) {
        // The moves include "Image1", so this also shows that dragging over the black circle with
        // the button held is not enough: the press itself has to land on it.
        EXPECT_PLAYS(*game, "press " + Circle(start) + "\n" + MovesOver({"Image1", "Image2", "Image3", "Image5", "Image6"}) + "release\n");
        ExpectNoLine();
    }
    // Merely hovering over circles with no button held draws nothing either.
    EXPECT_PLAYS(*game, "move " + Circle("Image1") + "\n" + MovesOver({"Image2", "Image3"}));
    ExpectNoLine();
}

TEST_F(Level9Test, OnlyAFreeOrthogonalNeighbourOfTheEndIsAdded) {
    // Child indices start at 0, so index 6 is column 2 of row 1 (6 = 1 * 4 + 2), a cell with no
    // circle in it.
    engine::Node* cell7 = game->Find("Pass9/Ligature/Ligature")->Child(6);
    ASSERT_NE(cell7, nullptr);
    const auto r = game->App().ScreenRect(cell7);
    // The centre of the cell in screen coordinates, since the script's move also accepts a bare x
    // and y in place of a node path.
    const std::string emptyCell = std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2);
    EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n");
    EXPECT_EQ(LitNames(), std::vector<std::string>{"Image1"});
    // Diagonal: nothing, and the end stays "Image1", so "Image2" is taken next.
    EXPECT_PLAYS(*game, MovesOver({"Image6"}));
    EXPECT_EQ(LitNames(), std::vector<std::string>{"Image1"});
    EXPECT_EQ(level->CurrLigature(), Node("Image1"));
    EXPECT_PLAYS(*game, MovesOver({"Image2"}));
    EXPECT_EQ(LitNames(), (std::vector<std::string>{"Image1", "Image2"}));
    // Back onto the line, onto the end again, two steps away, and onto an empty cell: nothing.
    EXPECT_PLAYS(*game, MovesOver({"Image1", "Image2", "Image4", "Image10"}) + "move " + emptyCell + "\n" + MovesOver({"Image2"}));
    EXPECT_EQ(LitNames(), (std::vector<std::string>{"Image1", "Image2"}));
    EXPECT_EQ(level->CurrLigature(), Node("Image2"));
    // "Image6" lies below "Image2" and "Image5" beside "Image6", so both are added. "Image1" is a
    // direct neighbour of "Image5" but already on the line, so the line cannot close into a loop.
    EXPECT_PLAYS(*game, MovesOver({"Image6", "Image5", "Image1"}));
    EXPECT_EQ(LitNames(), (std::vector<std::string>{"Image1", "Image2", "Image6", "Image5"}));
    // The renderer must show exactly the list the level keeps, in the same order.
    EXPECT_EQ(line->Positions(), level->LineRendererNums());
}

TEST_F(Level9Test, ReleasingAfterFifteenCirclesErasesTheWholeLine) {
    // The full path without its last circle, "Image20": one short of a win.
    const std::vector<std::string> fifteen(kPathA.begin(), kPathA.end() - 1);
    // The moves begin at the second name because the press has already put "Image1" on the line.
    EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n" + MovesOver({fifteen.begin() + 1, fifteen.end()}));
    EXPECT_EQ(LitNames(), fifteen);
    EXPECT_PLAYS(*game, "expect Pass9/Events/Buttons/ExitButton hidden\nrelease\n");
    ExpectNoLine();
    EXPECT_PLAYS(*game,
                 "expect Pass9/Events/Buttons/ExitButton hidden\n"
                 "expect Pass9/Events/Buttons/Image hidden\n");
    // Nothing carries over: the next stroke starts from scratch.
    EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n" + MovesOver({"Image2"}) + "release\n");
    ExpectNoLine();
}

TEST_F(Level9Test, EitherFullPathShowsTheExitAndImageWhichStayAfterTheRelease) {
    // Both paths are drawn in the same game, so the second stroke begins after a win and must
    // still build its line from nothing.
    for (const auto* path : {&kPathA, &kPathB}) {
        EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n" + MovesOver({path->begin() + 1, path->end()}));
        EXPECT_EQ(LitNames(), *path);
        // The line runs through the drawn centres of the circles.
        engine::Node* frame = line->Frame();
        ASSERT_EQ(frame, game->Find("Pass9/Ligature"));
        for (size_t k = 0; k < path->size(); ++k) {
            const engine::Vec3 p = line->GetPosition(static_cast<int>(k));
            // Line points are local to the Pass9/Ligature node, while the circles sit one level
            // deeper. Both are taken to world space before they are compared, with a small
            // tolerance for float rounding.
            const engine::Vec2 at = frame->LocalToWorld().Apply({p.x, p.y});
            const engine::Vec2 centre = Node((*path)[k])->WorldPosition();
            EXPECT_NEAR(at.x, centre.x, 0.01f) << (*path)[k];
            EXPECT_NEAR(at.y, centre.y, 0.01f) << (*path)[k];
        }
        EXPECT_PLAYS(*game,
                     "expect Pass9/Events/Buttons/ExitButton shown\n"
                     "expect Pass9/Events/Buttons/Image shown\n"
                     "release\n"
                     "expect Pass9/Events/Buttons/ExitButton shown\n"
                     "expect Pass9/Events/Buttons/Image shown\n");
        // Winning does not keep the line: the release erases it as usual, and only the two buttons
        // remain.
        ExpectNoLine();
    }
    EXPECT_PLAYS(*game, "tap Pass9/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 9\n");
}

// A second press on the black circle while a line is held appends it again; the win counts
// points, so fifteen circles and the repeated start make sixteen.
TEST_F(Level9Test, ASecondPressOnTheStartAppendsItAgainAndPointsAreCounted) {
    const std::vector<std::string> fifteen(kPathA.begin(), kPathA.end() - 1);
    EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n" + MovesOver({fifteen.begin() + 1, fifteen.end()}));
    EXPECT_PLAYS(*game, "expect Pass9/Events/Buttons/ExitButton hidden\n");
    // Calls the listener directly, because the scripted pointer is still held down from the first
    // press and the line must not be released in between.
    Node("Image1")->GetComponent<Pass9_LigatureImageListener>()->OnPointerDown({});
    EXPECT_EQ(level->CurrLigature(), Node("Image1"));
    EXPECT_EQ(line->PositionCount(), 16);
    EXPECT_EQ(line->GetPosition(15), line->GetPosition(0));
    EXPECT_PLAYS(*game, "expect Pass9/Events/Buttons/ExitButton shown\nrelease\n");
}

// Derives the expected neighbours from the enabled images in the scene and compares them with the
// table in the code, so moving a circle in the template without updating the table fails here.
TEST_F(Level9Test, TheAdjacencyTableJoinsExactlyTheOrthogonalNeighboursOfTheDrawnGrid) {
    const auto names = UIPass9::GetNames();
    EXPECT_EQ(names.size(), 16u);
    engine::Node* container = game->Find("Pass9/Ligature/Ligature");
    ASSERT_EQ(container->ChildCount(), 20u);
    // Gives the name of the circle at a column and row, or an empty string when the place is
    // outside the grid or its image is missing or disabled. Treating both cases alike lets the
    // neighbour search below skip the edges without special handling.
    auto cellName = [&](int col, int row) -> std::string {
        if (col < 0 || col > 3 || row < 0 || row > 4) return "";
        engine::Node* cell = container->Child(static_cast<size_t>(row * 4 + col));
        auto* image = cell->GetComponent<engine::Image>();
        return image && image->Enabled() ? cell->Name() : "";
    };
    for (int i = 0; i < 20; ++i) {
        const int col = i % 4, row = i / 4;
        const std::string name = cellName(col, row);
        engine::Node* cell = container->Child(static_cast<size_t>(i));
        if (name.empty()) {
            EXPECT_EQ(level->LigatureOf(cell), nullptr) << "cell " << i;
            // An empty cell must not catch the pointer, since it has no record that could answer
            // for it.
            EXPECT_FALSE(cell->GetComponent<engine::Image>()->RaycastTarget() && cell->GetComponent<engine::Image>()->Enabled());
            continue;
        }
        ASSERT_TRUE(names.count(name)) << name;
        std::set<std::string> want;
        // Offsets for up, left, right and down. For "Image1" at column 0, row 0, up and left fall
        // outside the grid, which leaves "Image2" and "Image5".
        for (auto [dc, dr] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}})
            if (auto n = cellName(col + dc, row + dr); !n.empty()) want.insert(n);
        const auto& listed = names.at(name);
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), want) << name;
        // The set comparison above ignores order and hides repeats, so the sizes are compared as
        // well.
        EXPECT_EQ(listed.size(), want.size()) << name << " lists a neighbour twice";
        // Every circle carries its listener and its record holds its neighbours' nodes.
        EXPECT_NE(cell->GetComponent<Pass9_LigatureImageListener>(), nullptr);
        const auto record = level->LigatureOf(cell);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->nearObj.size(), listed.size());
        // Here order does matter: entry k of the record must be the node named by entry k of the
        // table.
        for (size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(record->nearObj[k].Get(), container->FindChild(listed[k]));
    }
    // With a single neighbour, "Image20" can only be an end of the line. As the line starts at
    // "Image1", one that visits each circle once has to finish here.
    EXPECT_EQ(names.at("Image20"), std::vector<std::string>{"Image19"});
}

TEST_F(Level9Test, LeavingMidStrokeLeavesNothingBehind) {
    EXPECT_PLAYS(*game, "press " + Circle("Image1") + "\n" + MovesOver({"Image2", "Image3"}));
    // Sends the back message while the pointer is still held, so the level goes away with its
    // stroke unfinished.
    HomeEventDefine::BackPass::SendEventMessage();
    // The moves use plain coordinates because the circles are expected to be gone by now. They and
    // the release check that nothing still listens for the old stroke.
    EXPECT_PLAYS(*game, "frames 1\n" + std::string("move 300 900\nmove 200 500\nrelease\nframes 2\nexpect Pass9 absent\n"));
    // Played again, it starts fresh.
    EXPECT_PLAYS(*game,
                 "tap PassUI/Events/Buttons/BackButton\n"
                 "tap UIHome/Events/Buttons/SelectLevelButton\n"
                 "tap UISelect/Events/Buttons/Pass/#8\n"
                 "expect Pass9/Events/Buttons/ExitButton hidden\n");
    // A new component: the fixture's pointer belongs to the level that was left.
    auto* again = game->Find("Pass9")->GetComponent<UIPass9>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->LineRendererNums().empty());
}

// ---- level 10

const char* kToLevel10 =
    "until UIHome shown\n"
    "tap UIHome/Events/Buttons/SelectLevelButton\n"
    "tap UISelect/Events/Buttons/Pass/#9\n"
    "expect Pass10 shown\n";

// Opens level 10 for each test and keeps its three cards, their covers and the exit at hand. Array
// index k stands for the node "Button" k + 1, so index 1 is the middle card that holds the exit.
class Level10Test : public ::testing::Test {
protected:
    void SetUp() override {
        GameSetup setup;
        setup.storedPass = 9;
        game = std::make_unique<GameHarness>(setup);
        EXPECT_PLAYS(*game, kToLevel10);
        Resolve();
    }
    // The nodes of the level now playing.
    void Resolve() {
        // Must be called again each time the level is reopened, because the new level has new
        // nodes and the stored pointers still refer to the old ones.
        engine::Node* root = game->Find("Pass10");
        ASSERT_NE(root, nullptr);
        level = root->GetComponent<UIPass10>();
        for (int k = 0; k < 3; ++k) {
            cards[k] = game->Find("Pass10/Card/Card/Button" + std::to_string(k + 1));
            // An active cover means the card lies face down, an inactive one that it is face up.
            covers[k] = game->Find("Pass10/Card/Card/Button" + std::to_string(k + 1) + "/Text");
            ASSERT_TRUE(cards[k] && covers[k]);
        }
        exit = game->Find("Pass10/Card/Card/Button2/ExitButton");
        ASSERT_TRUE(level && exit);
    }
    bool Interactable(int k) const { return cards[k]->GetComponent<engine::Button>()->Interactable(); }
    bool AnyInteractable() const { return Interactable(0) || Interactable(1) || Interactable(2); }
    bool AllInteractable() const { return Interactable(0) && Interactable(1) && Interactable(2); }
    // Taps a card or button and returns the frame of the click (the release frame).
    uint64_t Click(const std::string& path) {
        EXPECT_PLAYS(*game, "tap " + path + "\n");
        return engine::Time::frameCount();
    }
    // Runs frames until a card takes taps, at most `limit`; returns that frame (0 when none did).
    uint64_t RunUntilChoosable(int limit) {
        // Looks before it advances, so cards that already take taps cost no frame. The limit keeps
        // a level that never gets there from hanging the test.
        for (int n = 0; n < limit; ++n) {
            if (AnyInteractable()) break;
            game->Frames(1);
        }
        EXPECT_TRUE(AllInteractable() || !AnyInteractable()) << "the cards become choosable together";
        return AnyInteractable() ? engine::Time::frameCount() : 0;
    }
    // Left-to-right order of the cards when all three stand in the row, as "123".
    std::string RowOrder() const {
        // Slots are matched by exact position, so a card in motion gives an empty string. With
        // card 2 at -430, card 1 at 0 and card 3 at 430 the result is "213". Two cards in one slot
        // would leave a "?" behind.
        std::string order = "???";
        for (int k = 0; k < 3; ++k) {
            const engine::Vec3 p = cards[k]->LocalPosition();
            if (p.y != 0.0f) return "";
            const int slot = p.x == -430.0f ? 0 : p.x == 0.0f ? 1 : p.x == 430.0f ? 2 : -1;
            if (slot < 0) return "";
            order[slot] = static_cast<char>('1' + k);
        }
        return order;
    }
    void ExpectStartingPlaces() {
        for (int k = 0; k < 3; ++k) {
            // For k = 0, 1 and 2 this gives x = -430, 0 and 430, the same three slots that
            // RowOrder recognises.
            EXPECT_EQ(cards[k]->LocalPosition(), (engine::Vec3{-430.0f + 430.0f * k, 0.0f, 0.0f})) << "card " << k + 1;
            EXPECT_EQ(cards[k]->LocalScale().x, 1.0f) << "card " << k + 1;
        }
    }
    std::unique_ptr<GameHarness> game;
    UIPass10* level = nullptr;
    engine::Node* cards[3] = {};
    engine::Node* covers[3] = {};
    engine::Node* exit = nullptr;
};

// Frames from the click to the frame in which the cards take taps again (1/60 s frames):
// start: 0.2 s wait (12), flip (18 more), shuffle 4.8 s (288);
// wrong card: flip (18), 0.5 s face up (30), flip (18), shuffle (288).
constexpr int64_t kStartToChoosable = 12 + 18 + 288;
// The sums are 318 frames (5.3 s) after the start button and 354 frames (5.9 s) after a wrong
// card.
constexpr int64_t kWrongToChoosable = 18 + 30 + 18 + 288;
// Game time is summed in floats, so a wait may land a frame late.
constexpr int64_t kSlack = 1;

// Before the start the cards lie face up and the exit is in plain sight, so it has to be disabled
// as well as the cards, or the level could be left as won at once.
TEST_F(Level10Test, NothingAnswersATapBeforeTheStart) {
    EXPECT_PLAYS(*game,
                 "tap Pass10/Card/Card/Button1\n"
                 "tap Pass10/Card/Card/Button2\n"
                 "tap Pass10/Card/Card/Button3\n"
                 "tap Pass10/Card/Card/Button2/ExitButton\n"
                 "frames 30\n"
                 "expect PassUI/Clearance hidden\n"
                 "expect store pass 9\n"
                 "expect Pass10/Card/Card/Button2/ExitButton shown\n"
                 "expect Pass10/Card/Card/Button2/ExitButton disabled\n"
                 "expect Pass10/Events/Buttons/StartButton shown\n");
    EXPECT_EQ(level->RunningCoroutines(), 0u);
    EXPECT_FALSE(AnyInteractable());
    ExpectStartingPlaces();
    for (engine::Node* cover : covers) EXPECT_FALSE(cover->ActiveSelf());
}

TEST_F(Level10Test, AFlipTakesNineteenFramesAndEndsAtExactlyOne) {
    Click("Pass10/Events/Buttons/StartButton");
    // Up to the first step of the flip.
    for (int waited = 0; cards[0]->LocalScale().x == 1.0f && waited < 60; ++waited) game->Frames(1);
    std::vector<float> scales{cards[0]->LocalScale().x};
    size_t coveredAt = 0;
    while (scales.back() != 1.0f && scales.size() < 40) {
        game->Frames(1);
        scales.push_back(cards[0]->LocalScale().x);
        // Records the first frame with the cover on, counted from 1 because the scale of that
        // frame has just been added.
        if (!coveredAt && covers[0]->ActiveSelf()) coveredAt = scales.size();
    }
    ASSERT_EQ(scales.size(), 19u);
    EXPECT_EQ(scales.back(), 1.0f);
    // Nine frames shrinking; in the tenth the scale passes 0, the faces turn and growing begins; nine more.
    EXPECT_NEAR(scales[0], 0.9f, 1e-6f);
    // This loop and the one for growing leave out the step from index 8 to 9, where the direction
    // turns and neither comparison need hold.
    for (size_t i = 1; i < 9; ++i) EXPECT_LT(scales[i], scales[i - 1]);
    EXPECT_NEAR(scales[9], 0.1f, 1e-6f);
    for (size_t i = 10; i < 19; ++i) EXPECT_GT(scales[i], scales[i - 1]);
    EXPECT_EQ(coveredAt, 10u);
    // All three turned together, and only on x.
    for (engine::Node* card : cards) EXPECT_EQ(card->LocalScale(), (engine::Vec3{1.0f, 1.0f, 1.0f}));
    for (engine::Node* cover : covers) EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_FALSE(exit->ActiveSelf());
}

TEST_F(Level10Test, TheShuffleTakesEveryCardRoundAndBackAndOnlyThenTakesTaps) {
    const uint64_t clicked = Click("Pass10/Events/Buttons/StartButton");
    EXPECT_PLAYS(*game, "expect Pass10/Events/Buttons/StartButton hidden\n");
    std::vector<std::string> orders{"123"};
    float length = 0.0f;
    for (int n = 0; n < kStartToChoosable + 10 && !AnyInteractable(); ++n) {
        game->Frames(1);
        // Read while the sequence is active, so the last value is still at hand once the shuffle
        // has ended.
        if (level->CurrentSequence().IsActive()) length = level->CurrentSequence().Duration();
        const std::string order = RowOrder();
        // Notes an order only when the cards stand in their slots and it differs from the last
        // one, so cards that rest for several frames count once.
        if (!order.empty() && order != orders.back()) orders.push_back(order);
    }
    ASSERT_TRUE(AllInteractable());
    const int64_t took = static_cast<int64_t>(engine::Time::frameCount() - clicked);
    EXPECT_GE(took, kStartToChoosable);
    EXPECT_LE(took, kStartToChoosable + kSlack);
    // Card 2 goes middle, left, right, middle; the others follow the rotation.
    EXPECT_EQ(orders, (std::vector<std::string>{"123", "213", "231", "321", "312", "132", "123"}));
    ExpectStartingPlaces();
    EXPECT_NEAR(length, 4.8f, 1e-5f);
}

TEST_F(Level10Test, AWrongCardShowsHalfASecondThenReshufflesBeforeTheNextTap) {
    Click("Pass10/Events/Buttons/StartButton");
    ASSERT_NE(RunUntilChoosable(kStartToChoosable + 10), 0u);
    // Card 1 is tried twice to show that a wrong choice can be repeated after later shuffles, with
    // the same timing.
    for (int wrong : {1, 3, 1}) {
        const int k = wrong - 1;
        const uint64_t clicked = Click("Pass10/Card/Card/Button" + std::to_string(wrong));
        // All cards must be locked in the frame of the click itself, or a second tap could start
        // another flip on top of this one.
        EXPECT_FALSE(AnyInteractable());
        // The flip has nineteen steps and the first falls in the frame of the click, so 18 more
        // frames complete it.
        game->Frames(18);
        EXPECT_FALSE(covers[k]->ActiveSelf()) << "face up";
        EXPECT_EQ(cards[k]->LocalScale().x, 1.0f);
        // Still face up just before the half second is over.
        game->Frames(29);
        EXPECT_FALSE(covers[k]->ActiveSelf());
        EXPECT_EQ(cards[k]->LocalScale().x, 1.0f);
        // Covered again; a tap on the middle card meanwhile does nothing.
        game->Frames(30);
        EXPECT_TRUE(covers[k]->ActiveSelf());
        Click("Pass10/Card/Card/Button2");
        EXPECT_TRUE(covers[1]->ActiveSelf()) << "card 2 stays covered";
        // Frames already spent on the checks above count towards the total, so the full duration
        // is a generous limit here.
        const uint64_t choosable = RunUntilChoosable(static_cast<int>(kWrongToChoosable));
        ASSERT_NE(choosable, 0u);
        const int64_t took = static_cast<int64_t>(choosable - clicked);
        EXPECT_GE(took, kWrongToChoosable);
        EXPECT_LE(took, kWrongToChoosable + kSlack);
        ExpectStartingPlaces();
    }
    // The middle card always holds the exit.
    EXPECT_PLAYS(*game,
                 "tap Pass10/Card/Card/Button2\n"
                 "frames 19\n"
                 "expect Pass10/Card/Card/Button2/Text hidden\n"
                 "expect Pass10/Card/Card/Button2/ExitButton shown\n"
                 "expect Pass10/Card/Card/Button2/ExitButton interactable\n"
                 "wait 6\n");
    // Found: the cards stay untouchable.
    EXPECT_FALSE(AnyInteractable());
    EXPECT_PLAYS(*game, "tap Pass10/Card/Card/Button2/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 10\n");
}

TEST_F(Level10Test, LeavingMidFlipOrMidShuffleLeavesNoTweenOrRoutine) {
    // The flip runs from about frame 12 to frame 30 and the shuffle from there to about 318. So 20
    // frames stop inside the flip, and 2 seconds (120 frames) inside the shuffle.
    for (const char* when : {"frames 20\n", "wait 2\n"}) {
        EXPECT_PLAYS(*game, "tap Pass10/Events/Buttons/StartButton\n" + std::string(when));
        // Checks that something really was running when the level was left, since otherwise the
        // check for no tweens afterwards would prove nothing. The sum is used because the work may
        // be in a routine, in a tween or in both.
        EXPECT_GT(level->RunningCoroutines() + engine::Tweens::Current().ActiveCount(), 0u) << when;
        EXPECT_PLAYS(*game, "tap PassUI/Events/Buttons/BackButton\nframes 2\nexpect Pass10 absent\n");
        EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 0u) << when;
        // Well past where the shuffle would have ended, a fresh level 10 starts from its template.
        EXPECT_PLAYS(*game,
                     "frames 400\n"
                     "tap UIHome/Events/Buttons/SelectLevelButton\n"
                     "tap UISelect/Events/Buttons/Pass/#9\n"
                     "expect Pass10/Events/Buttons/StartButton shown\n");
        // The cards found earlier belong to the level that was left, so they must be looked up
        // again before their places are checked.
        Resolve();
        ExpectStartingPlaces();
        EXPECT_FALSE(AnyInteractable());
    }
}

}  // namespace

namespace {

// Both levels take their input through the engine's hit tests, so they play the same at any
// window shape, letterboxed or not.
TEST(Levels9to10Shapes, BothLevelsSolveAtEveryWindowShape) {
    struct Shape {
        int w, h;
    };
    // The widths and heights range from tall and narrow to wider than high.
    for (Shape s : {Shape{720, 1584}, Shape{1080, 1920}, Shape{1200, 1000}, Shape{500, 1800}}) {
        GameSetup setup;
        setup.storedPass = 8;
        setup.width = s.w;
        setup.height = s.h;
        GameHarness game(setup);
        // One unbroken run through both levels, with level 10 entered by the next level button.
        // The wait of 5.4 s is 324 frames, a little more than the 318 the start needs plus one
        // frame of slack. If the shuffle gets longer, this wait must grow too.
        EXPECT_PLAYS(game, std::string(kToLevel9) + "press " + Circle("Image1") + "\n" + MovesOver({kPathB.begin() + 1, kPathB.end()}) +
                               "release\n"
                               "tap Pass9/Events/Buttons/ExitButton\n"
                               "expect store pass 9\n"
                               "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                               "tap Pass10/Events/Buttons/StartButton\n"
                               "wait 5.4\n"
                               "tap Pass10/Card/Card/Button2\n"
                               "frames 19\n"
                               "tap Pass10/Card/Card/Button2/ExitButton\n"
                               "expect store pass 10\n");
    }
}

}  // namespace

namespace {

// A level whose template lost its nodes logs them and stays inert: its messages and operations
// do nothing, and nothing crashes.
TEST(Levels9to10Template, ALevelMissingItsNodesStaysInert) {
    GameHarness game(GameSetup{});
    EXPECT_PLAYS(game, "until UIHome shown\n");
    int errors = 0;
    // Adds 1 for each message logged at error level, since the comparison yields 0 or 1. The sink
    // holds a reference to the counter, so it has to be removed before the counter goes out of
    // scope.
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    // A node with the level's name but no children, so the component finds none of the nodes it
    // looks for.
    engine::Node* bare9 = game.App().GetEngine().CreateSceneNode("Pass9");
    auto* level9 = bare9->AddComponent<UIPass9>();
    HomeEventDefine::Pass9_Light::SendEventMessage(bare9->Ref());
    auto request = std::make_shared<Pass9_GetLigature>();
    request->obj = bare9->Ref();
    bool answered = false;
    // Runs only if the level answers the request. With no circles registered there is nothing to
    // answer with, so the flag must stay false.
    request->action = [&](std::shared_ptr<Pass9_GetLigatureCallBack>) { answered = true; };
    HomeEventDefine::Pass9_GetCurrLigature::SendEventMessage(request);
    engine::Node* bare10 = game.App().GetEngine().CreateSceneNode("Pass10");
    auto* level10 = bare10->AddComponent<UIPass10>();
    // Called directly because this level has no buttons to tap.
    level10->OnClickStart();
    level10->OnClickCard(1);
    level10->OnClickCard(2);
    // Gives a routine or tween wrongly started by the calls above time to run and cause trouble
    // before the checks.
    game.Frames(30);
    engine::Log::RemoveSink(sink);
    EXPECT_GT(errors, 0);
    EXPECT_FALSE(answered);
    EXPECT_EQ(level9->LigatureCount(), 0u);
    EXPECT_TRUE(level9->LineRendererNums().empty());
    EXPECT_EQ(level10->RunningCoroutines(), 0u);
    EXPECT_EQ(engine::Tweens::Current().ActiveCount(), 0u);
    // They still go on back.
    HomeEventDefine::BackPass::SendEventMessage();
    game.Frames(1);
    EXPECT_PLAYS(game, "expect Pass9 absent\nexpect Pass10 absent\n");
}

}  // namespace
