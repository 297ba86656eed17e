/*
 * Plays levels 2 and 3 with scripted pointer input and checks node positions, attached components,
 * the success count and the stored progress. A level test fills a GameSetup first, starts the
 * harness from it, and lets a script walk from the home window through the level select. Node
 * pointers are looked up after that walk, once the level is open, and are then compared between
 * further scripts. The last test takes another path: it attaches the level component to an empty
 * node and sends it messages directly.
 */
#include <cmath>

#include "ContentFixture.h"
#include "GameHarness.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "Tool/ImageEventListener.h"
#include "WindowLogic/Pass/UIPass3.h"
#include "EventDefine/HomeEventDefine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

// Opens level 3 from the level select with progress 2.
const char* kToLevel3 =
    "until UIHome shown\n"
    "tap UIHome/Events/Buttons/SelectLevelButton\n"
    "tap UISelect/Events/Buttons/Pass/#2\n"
    "expect Pass3 shown\n";

// Covers a piece that never meets its slot. Such a piece keeps its listener, body and collider
// component through repeated drags, so the player can go on trying.
TEST(Level3Test, APieceDroppedAwayFromItsSlotStaysFreeAndDraggable) {
    GameSetup setup;
    setup.storedPass = 2;
    GameHarness game(setup);
    EXPECT_PLAYS(game, kToLevel3);
    engine::Node* piece = game.Find("Pass3/Events/Images/Image2");
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 start = piece->LocalPosition();
    EXPECT_PLAYS(game, "drag Pass3/Events/Images/Image2 360 1300 0.3\nwait 1\n");
    const engine::Vec3 dropped = piece->LocalPosition();
    EXPECT_NE(dropped, start);
    EXPECT_NE(piece->GetComponent<ImageEventListener>(), nullptr);
    EXPECT_NE(piece->GetComponent<engine::Rigidbody2D>(), nullptr);
    // The zero vector is the collider's value for "no slot touched yet"; a piece that has met its
    // slot holds the slot's local position here instead.
    EXPECT_EQ(piece->GetComponent<Pass3_ImageBoxCollider>()->TargetPos(), engine::Vec3{});
    // A press without movement leaves it where it is; a second drag moves it again.
    EXPECT_PLAYS(game, "press Pass3/Events/Images/Image2\nframes 5\nrelease\n");
    // An exact comparison is intended: pressing must not snap the piece's centre to the pointer or
    // let it drift during the five frames.
    EXPECT_EQ(piece->LocalPosition(), dropped);
    EXPECT_PLAYS(game, "drag Pass3/Events/Images/Image2 300 1200 0.2\n");
    EXPECT_NE(piece->LocalPosition(), dropped);
    // Dragged partly off the screen and back, it is still a free piece.
    EXPECT_PLAYS(game, "drag Pass3/Events/Images/Image2 760 1200 0.2\n"
                       "drag Pass3/Events/Images/Image2 600 1200 0.2\n"
                       "expect Pass3/Events/Buttons/ExitButton hidden\n");
    EXPECT_NE(piece->GetComponent<ImageEventListener>(), nullptr);
}

// Follows one piece from the touch to its arrival. Touching the slot sets the target and removes
// the listener, so the pointer loses the piece while the button is still down. The glide then runs
// at fixed speed, and arrival removes the collider component and raises the success count.
TEST(Level3Test, TouchingTheSlotStopsFollowingAtOnceAndGlidesHomeAt120UnitsPerSecond) {
    GameSetup setup;
    setup.storedPass = 2;
    GameHarness game(setup);
    EXPECT_PLAYS(game, kToLevel3);
    engine::Node* piece = game.Find("Pass3/Events/Images/Image2");
    engine::Node* slot = game.Find("Pass3/Picture/Slots/Slot2");
    ASSERT_TRUE(piece && slot);
    auto* level = game.Find("Pass3")->GetComponent<UIPass3>();
    // Hold the piece and move it onto its slot, then keep dragging past it.
    const auto r = game.App().ScreenRect(slot);
    // Screen coordinates of the slot's centre. The script aims 6 pixels off it in y, so that the
    // piece touches the slot with some distance still to glide.
    const float sx = r.x + r.w / 2, sy = r.y + r.h / 2;
    EXPECT_PLAYS(game, "press Pass3/Events/Images/Image2\n"
                       "move " + std::to_string(sx) + " " + std::to_string(sy + 6) + "\n"
                       "frames 1\n");
    auto* glide = piece->GetComponent<Pass3_ImageBoxCollider>();
    ASSERT_NE(glide, nullptr);
    // Piece and slot are compared by local position throughout this test, so the numbers match
    // only while both parents use the same local frame.
    EXPECT_EQ(glide->TargetPos(), slot->LocalPosition());
    EXPECT_EQ(piece->GetComponent<ImageEventListener>(), nullptr);
    // Taken after the snap and before the next step, so the difference below is the glide of a
    // single frame.
    const engine::Vec3 atSnap = piece->LocalPosition();
    EXPECT_PLAYS(game, "move 100 200\n");
    const engine::Vec3 next = piece->LocalPosition();
    // It did not follow the pointer; it moved 120/60 units towards the slot.
    EXPECT_NEAR((next - atSnap).Magnitude(), 120.0f / 60.0f, 1e-3f);
    // The length of the step alone would also fit a move away from the slot; this checks its
    // direction.
    EXPECT_LT((slot->LocalPosition() - next).Magnitude(), (slot->LocalPosition() - atSnap).Magnitude());
    const float remaining = (slot->LocalPosition() - next).Magnitude();
    // At 120 units per second, 60 units take 0.5 seconds, so the 0.6 second wait below is long
    // enough for the piece to arrive.
    EXPECT_LT(remaining, 60.0f);  // well under a second of gliding
    EXPECT_PLAYS(game, "release\nwait 0.6\n");
    EXPECT_EQ(piece->LocalPosition(), slot->LocalPosition());
    // The component goes away on arrival, which is why the glide pointer fetched above must not be
    // used from here on.
    EXPECT_EQ(piece->GetComponent<Pass3_ImageBoxCollider>(), nullptr);
    EXPECT_EQ(level->SuccessNum(), 1);
    // One piece home shows nothing; the second shows the exit and hides the pieces.
    EXPECT_PLAYS(game, "expect Pass3/Events/Buttons/ExitButton hidden\n"
                       "expect Pass3/Events/Images shown\n"
                       "drag Pass3/Events/Images/Image3 Pass3/Picture/Slots/Slot3 0.3\n"
                       "wait 1.2\n"
                       "expect Pass3/Events/Buttons/ExitButton shown\n"
                       "expect Pass3/Events/Images hidden\n");
    EXPECT_EQ(level->SuccessNum(), 2);
}

// Since the zero vector means "no target", a slot placed exactly there cannot be told apart from
// no slot. The piece may be dropped right on it, yet it neither glides nor counts as a success.
TEST(Level3Test, ASlotAtTheZeroVectorNeverAttractsItsPiece) {
    ContentFixture content("zeroslot");
    auto pass3 = content.Read("UI/Pass3.json");
    auto* slot = ContentFixture::NodeAt(pass3, "Picture/Slots/Slot2");
    ASSERT_NE(slot, nullptr);
    (*slot)["position"] = {0, 0};
    // The changed template has to be written before the harness is built, because the harness
    // receives the content directory in its constructor.
    content.Write("UI/Pass3.json", pass3);
    GameSetup setup;
    setup.storedPass = 2;
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, kToLevel3);
    engine::Node* piece = game.Find("Pass3/Events/Images/Image2");
    EXPECT_PLAYS(game, "drag Pass3/Events/Images/Image2 Pass3/Picture/Slots/Slot2 0.3\nwait 0.5\n");
    // Half a second after the drop the position is recorded; two more seconds without any change
    // show that no glide is running.
    const engine::Vec3 there = piece->LocalPosition();
    EXPECT_PLAYS(game, "wait 2\nexpect Pass3/Events/Buttons/ExitButton hidden\n");
    EXPECT_EQ(piece->LocalPosition(), there);
    // A piece that arrived home would have lost this component, so its presence is part of the
    // proof that nothing was completed.
    ASSERT_NE(piece->GetComponent<Pass3_ImageBoxCollider>(), nullptr);
    EXPECT_EQ(piece->GetComponent<Pass3_ImageBoxCollider>()->TargetPos(), engine::Vec3{});
    EXPECT_EQ(game.Find("Pass3")->GetComponent<UIPass3>()->SuccessNum(), 0);
}

// The exit is tapped twice. With the door in place the tap clears nothing and the stored progress
// stays at 1; after the door is dragged aside the same tap shows the clearance panel and stores 2.
TEST(Level2Test, TheDoorHidesTheExitUntilDraggedAside) {
    GameSetup setup;
    setup.storedPass = 1;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "tap UISelect/Events/Buttons/Pass/#1\n"
                       "tap Pass2/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance hidden\n"
                       "expect store pass 1\n");
    // Moving the pointer 100 pixels right on a 720-pixel-wide window moves the door 200 units.
    engine::Node* door = game.Find("Pass2/Events/Images/DoorImage");
    const engine::Vec3 before = door->LocalPosition();
    const auto r = game.App().ScreenRect(door);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    EXPECT_PLAYS(game, "drag " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(cx + 100) + " " +
                           std::to_string(cy) + " 0.2\n");
    // 100 pixels become 200 units, a factor of 2. The y check shows that a level drag does not
    // shift the door vertically.
    EXPECT_NEAR(door->LocalPosition().x - before.x, 200.0f, 1e-3f);
    EXPECT_NEAR(door->LocalPosition().y, before.y, 1e-3f);
    EXPECT_PLAYS(game, "drag Pass2/Events/Images/DoorImage 660 977 0.2\n"
                       "tap Pass2/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect store pass 2\n");
}

// A level whose template lost its nodes logs them and stays inert: no crash at set-up, and the
// messages it listens for do nothing.
TEST(LevelTemplateTest, ALevelMissingItsNodesStaysInert) {
    GameHarness game(GameSetup{});
    EXPECT_PLAYS(game, "until UIHome shown\n");
    int errors = 0;
    // Counts error lines by adding the comparison result, 1 or 0. The lambda holds a reference to
    // the local counter, so the sink must be removed before the function ends.
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    engine::Node* bare = game.App().GetEngine().CreateSceneNode("Pass3");
    auto* level = bare->AddComponent<UIPass3>();
    // Sent twice because two pieces home complete level 3, so the second message is the one that
    // would reach for the missing exit button and images.
    HomeEventDefine::Pass3_Success::SendEventMessage();
    HomeEventDefine::Pass3_Success::SendEventMessage();
    // The sink is still attached during these frames, so errors logged then are counted along with
    // those from set-up.
    game.Frames(2);
    engine::Log::RemoveSink(sink);
    EXPECT_GT(errors, 0);
    EXPECT_EQ(level->SuccessNum(), 0);
    EXPECT_EQ(bare->ChildCount(), 0u);
}

}  // namespace
