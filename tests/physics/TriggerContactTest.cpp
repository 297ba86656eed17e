// Trigger contacts: who hears them, when they begin and end, and what takes part.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
using physicstest::Lines;
using physicstest::PhysicsTest;

// The empty subclass only gives these tests a suite name of their own. The scene helpers and the
// log come from PhysicsTest, and GoogleTest builds a new fixture for each test, so no contact
// carries over from one test to the next.
class Triggers : public PhysicsTest {};

TEST_F(Triggers, EnterAndExitReachBothNodesOncePerContact) {
    engine::Node* piece = Piece("piece", 0, 0, true);
    Piece("slot", 500, 0, false);
    Frames();
    EXPECT_EQ(Take(), Lines{}) << "apart: no contact";

    // The boxes are 100 wide, so centres 80 apart (420 and 500) overlap by 20.
    MoveTo(piece, 420, 0);
    Frames();
    Lines enter = Take();
    // Sorted because the test leaves open which of the two sides hears first.
    std::sort(enter.begin(), enter.end());
    EXPECT_EQ(enter, (Lines{"piece enter slot", "slot enter piece"}));

    Frames(30);
    EXPECT_EQ(Take(), Lines{}) << "a contact that goes on is not reported again, also once a body would sleep";

    // At 300 the centres are 200 apart, which leaves a gap of 100 between the boxes.
    MoveTo(piece, 300, 0);
    Frames();
    Lines exit = Take();
    std::sort(exit.begin(), exit.end());
    EXPECT_EQ(exit, (Lines{"piece exit slot", "slot exit piece"}));
}

TEST_F(Triggers, ContactsBeginInTheFrameOfTheMoveAndBeforeUpdates) {
    engine::Node* piece = Piece("piece", 0, 0, true);
    Piece("slot", 500, 0, false);
    // This is frame 1, run before the mover exists, so it logs nothing and the frame numbers below
    // start from a known count.
    Frames();
    // Moved during frame 2's updates: the contact is seen in frame 3's physics step.
    struct Mover : engine::Component {
        engine::Node* target = nullptr;
        Lines* lines = nullptr;
        void Update() override {
            lines->push_back("update");
            // The move happens in one frame only; the second update just marks where frame 3's
            // updates fall in the log.
            if (engine::Time::frameCount() == 2) target->SetLocalPosition({500, 0, 0});
        }
    };
    auto* mover = _engine.CreateSceneNode("mover")->AddComponent<Mover>();
    // Both pointers must be set before the next frame, because Update uses them without a null
    // check.
    mover->target = piece;
    // Sharing the fixture's log puts update lines and contact lines into one sequence, which is
    // what makes their order testable.
    mover->lines = &_lines;
    Frames(2);
    Lines got = Take();
    // The four lines are frame 2's update, the two enter lines and frame 3's update. It is an
    // assertion that stops the test because got[3] is read below.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "update");
    EXPECT_EQ(got[3], "update") << "frame 3: contacts are dispatched in the physics step, before the updates";
}

// Contacts need a trigger on one side and a moving body on one side.
TEST_F(Triggers, ContactArisesOnlyWithARigidBodyAndATrigger) {
    // Each row sets which side has a rigid body and which side is a trigger. One of each is
    // enough, on the same node or on different ones, and then both nodes hear the contact.
    struct Case {
        bool movingA, movingB, triggerA, triggerB, contact;
    };
    const Case cases[] = {
        {false, false, true, true, false},  // two still colliders never meet
        {true, false, true, true, true},    {false, true, true, true, true},   {true, true, true, true, true},
        {true, false, false, true, true},   {true, false, true, false, true},
        {true, false, false, false, false},  // solid against solid: no trigger, no report
    };
    for (const Case& c : cases) {
        // Every row gets its own engine, so bodies and contacts of an earlier row cannot add to
        // the count.
        engine::Engine world;
        Lines lines;
        auto make = [&](const char* name, float x, bool moving, bool trigger) {
            engine::Node* n = world.CreateSceneNode(name);
            n->SetLocalPosition({x, 0, 0});
            n->AddComponent<engine::BoxCollider2D>()->SetTrigger(trigger);
            if (moving) n->AddComponent<engine::Rigidbody2D>();
            n->AddComponent<physicstest::ContactLog>(lines);
            return n;
        };
        make("a", 0, c.movingA, c.triggerA);
        engine::Node* b = make("b", 300, c.movingB, c.triggerB);
        // The first step runs with the boxes 300 apart, so whatever is logged later comes from the
        // move.
        world.Step(physicstest::kFrame);
        // Centres 50 apart make the boxes overlap by half their width.
        b->SetLocalPosition({50, 0, 0});  // both moving or one: the overlap is the same
        world.Step(physicstest::kFrame);
        // The extra step would push the count above 2 if a lasting contact were reported again.
        world.Step(physicstest::kFrame);
        SCOPED_TRACE(testing::Message() << "moving " << c.movingA << c.movingB << " trigger " << c.triggerA << c.triggerB);
        // Two lines mean one enter for each node, also where only one of them is a trigger.
        EXPECT_EQ(lines.size(), c.contact ? 2u : 0u);
    }
}

TEST_F(Triggers, TurningTheTriggerFlagStartsAndEndsTheContact) {
    engine::Node* piece = Piece("piece", 0, 0, true);
    engine::Node* slot = Piece("slot", 50, 0, false);
    // Pieces are made as triggers. With both flags off the boxes overlap by 50 but are solid
    // against solid, so nothing is reported.
    piece->GetComponent<engine::BoxCollider2D>()->SetTrigger(false);
    slot->GetComponent<engine::BoxCollider2D>()->SetTrigger(false);
    Frames(2);
    EXPECT_EQ(Take(), Lines{});
    // One trigger is enough, and nothing moves: the flag alone has to make the physics step look
    // at the pair again.
    slot->GetComponent<engine::BoxCollider2D>()->SetTrigger(true);
    Frames();
    EXPECT_EQ(Take().size(), 2u) << "reported in the frame the flag turned on";
    slot->GetComponent<engine::BoxCollider2D>()->SetTrigger(false);
    Frames();
    Lines exit = Take();
    std::sort(exit.begin(), exit.end());
    EXPECT_EQ(exit, (Lines{"piece exit slot", "slot exit piece"}));
}

// The piece overlaps the slot by 40 from the start, while the third box waits far away for the
// second half of the test.
TEST_F(Triggers, RemovingTheRigidBodyEndsItsContactsAndNoNewOnesForm) {
    engine::Node* piece = Piece("piece", 0, 0, true);
    Piece("slot", 60, 0, false);
    Piece("other", 1000, 0, false);
    Frames();
    EXPECT_EQ(Take().size(), 2u);

    // Only the component is destroyed; the node and its collider stay. Lookups miss it at once,
    // but the exit is reported by the next frame.
    engine::Node::Destroy(piece->GetComponent<engine::Rigidbody2D>());
    EXPECT_EQ(piece->GetComponent<engine::Rigidbody2D>(), nullptr) << "removed at once for lookups";
    Frames();
    Lines exit = Take();
    std::sort(exit.begin(), exit.end());
    EXPECT_EQ(exit, (Lines{"piece exit slot", "slot exit piece"}));

    // This puts the piece exactly on top of "other", so only the missing rigid body can keep a
    // contact from forming.
    MoveTo(piece, 1000, 0);
    Frames(3);
    EXPECT_EQ(Take(), Lines{}) << "a still piece over a still collider makes no contact";
    // Install hands back the world that already exists, so it serves as a getter here. The three
    // bodies are those of piece, slot and other.
    EXPECT_EQ(engine::PhysicsWorld::Install(_engine).BodyCount(), 3u) << "the collider stays, only still";

    // The piece still lies on "other", so the contact has to begin without any move.
    piece->AddComponent<engine::Rigidbody2D>();
    Frames();
    EXPECT_EQ(Take().size(), 2u) << "a new rigid body makes it take part again";
}

// Level 3's piece: on touching a collider with its own tag it gives up its rigid body and keeps
// the slot's position as its target; other tags leave it free.
class SnapOnTag : public engine::Component, public engine::ITriggerHandler2D {
public:
    // Counts every enter before it looks at the tag, so touches of foreign slots show up in
    // contacts but not in snaps. It only records the slot's position and does not move the piece.
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        ++contacts;
        if (GetNode()->Tag() != other.Tag()) return;
        // This runs inside contact dispatch, so the world must cope with a body losing its rigid
        // body while events are being delivered. The contact that caused it ends in the next
        // frame.
        engine::Node::Destroy(GetNode()->GetComponent<engine::Rigidbody2D>());
        // A local position is enough because the test puts piece and slots under the same parent.
        target = other.GetNode()->LocalPosition();
        ++snaps;
    }
    int contacts = 0;
    int snaps = 0;
    engine::Vec3 target{};
};

// Walks one piece over a foreign slot, then its own, then both again. The counters show what the
// handler did, and the log shows what the world reported.
TEST_F(Triggers, PieceSnapsOnlyOnItsOwnTagAndThenTouchesNothing) {
    engine::Node* images = _engine.CreateSceneNode("Images");
    engine::Node* piece = Piece("Image2", -400, 0, true, images);
    piece->SetTag("piece2");
    auto* snap = piece->AddComponent<SnapOnTag>();
    engine::Node* wrong = Piece("Slot3", 0, 0, false, images);
    wrong->SetTag("piece3");
    engine::Node* slot = Piece("Slot2", 400, 120, false, images);
    slot->SetTag("piece2");
    Frames();

    // The piece is 30 from Slot3, an overlap of 70, and 370 from Slot2 along x, so it touches just
    // one slot.
    MoveTo(piece, 30, 0);  // over the slot of the other piece
    Frames(2);
    EXPECT_EQ(snap->contacts, 1);
    EXPECT_EQ(snap->snaps, 0);
    EXPECT_NE(piece->GetComponent<engine::Rigidbody2D>(), nullptr) << "a foreign tag leaves the piece free";

    // Now it is 20 off Slot2 on both axes and 380 from Slot3, so one frame ends the first contact
    // and begins the second.
    MoveTo(piece, 380, 100);  // off the wrong slot, onto its own
    Frames();
    EXPECT_EQ(snap->snaps, 1);
    EXPECT_EQ(snap->target, (engine::Vec3{400, 120, 0}));
    // Drops the lines logged so far, so that the next check sees the exits alone.
    Take();

    Frames();
    Lines exit = Take();
    std::sort(exit.begin(), exit.end());
    EXPECT_EQ(exit, (Lines{"Image2 exit Slot2", "Slot2 exit Image2"})) << "the snap ends the contact";

    MoveTo(piece, 0, 0);  // back over the wrong slot, and onto its own again
    Frames();
    MoveTo(piece, 400, 120);
    Frames();
    // The two are the first touch of Slot3 and the first touch of Slot2; the second pass over both
    // adds none.
    EXPECT_EQ(snap->contacts, 2) << "without its rigid body the piece meets nothing";
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(Triggers, HiddenNodesTakeNoPartAndTheirContactsEnd) {
    Piece("piece", 0, 0, true);
    engine::Node* slot = Piece("slot", 50, 0, false);
    Frames();
    Take();

    // Hiding the node ends the contact although neither box has moved.
    slot->SetActive(false);
    Frames();
    EXPECT_EQ(Take(), Lines{"piece exit slot"}) << "the shown side hears the end; a hidden node hears nothing";
    Frames(2);
    EXPECT_EQ(Take(), Lines{});

    slot->SetActive(true);
    Frames();
    EXPECT_EQ(Take().size(), 2u) << "shown again over the piece: a new contact";

    engine::Node* group = _engine.CreateSceneNode("group");
    // The parent is hidden before the child is added, so the new collider is never active, though
    // it lies exactly over the moving piece.
    group->SetActive(false);
    Piece("inside", 0, 0, false, group);
    Frames(2);
    EXPECT_EQ(Take(), Lines{}) << "a collider under a hidden parent is out too";
}

TEST_F(Triggers, DisabledColliderTakesNoPart) {
    Piece("piece", 0, 0, true);
    engine::Node* slot = Piece("slot", 50, 0, false);
    // Switches off the collider alone, with the node still active, and does so before the first
    // frame so that no contact exists yet.
    slot->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(Take(), Lines{});
    // The boxes already overlap by 50, so enabling the collider has to start the contact without a
    // move.
    slot->GetComponent<engine::BoxCollider2D>()->SetEnabled(true);
    Frames();
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(Triggers, ACallbackMayDestroyNodesOfLaterEvents) {
    // The piece touches two slots in one step; whoever hears first destroys the piece.
    engine::Node* piece = Piece("piece", 1000, 0, true);
    // The slots sit at -60 and 60. A piece at 0 overlaps each by 40, while the slots are 120 apart
    // and do not reach each other.
    Piece("left", -60, 0, false)->GetComponent<physicstest::ContactLog>()->onEnter = [](engine::Collider2D& other) {
        engine::Node::Destroy(other.GetNode());
    };
    Piece("right", 60, 0, false)->GetComponent<physicstest::ContactLog>()->onEnter = [](engine::Collider2D& other) {
        engine::Node::Destroy(other.GetNode());
    };
    // All three callbacks destroy the same node, so the test holds whichever of them is called
    // first.
    piece->GetComponent<physicstest::ContactLog>()->onEnter = [piece](engine::Collider2D&) { engine::Node::Destroy(piece); };
    Frames();
    // Both contacts begin in this one step, so events that name the piece are still due when it is
    // destroyed.
    MoveTo(piece, 0, 0);
    Frames();
    const Lines got = Take();
    ASSERT_FALSE(got.empty());
    // After the first line the piece is being destroyed: it hears nothing more.
    for (size_t i = 1; i < got.size(); ++i) EXPECT_FALSE(got[i].starts_with("piece ")) << got[i];
    // Gives the destruction time to finish, so the checks below see the scene and the world
    // without the piece.
    Frames(2);
    EXPECT_EQ(_engine.SceneRoot()->Find("piece"), nullptr);
    EXPECT_EQ(Take(), Lines{}) << "a collider that is gone takes its contacts with it";
    EXPECT_EQ(engine::PhysicsWorld::Install(_engine).BodyCount(), 2u);
}

TEST_F(Triggers, ACallbackMayRemoveTheOtherSidesHandler) {
    engine::Node* piece = Piece("piece", 1000, 0, true);
    engine::Node* slot = Piece("slot", 0, 0, false);
    // Builds a callback that removes the contact log of the given node. The node pointer is
    // captured by value, because the callback outlives this call, and the component is looked up
    // only when the callback runs.
    auto drop = [](engine::Node* n) {
        return [n](engine::Collider2D&) { engine::Node::Destroy(n->GetComponent<physicstest::ContactLog>()); };
    };
    // The callbacks are crossed: each side removes the other's log, so exactly one line can be
    // written whatever the order.
    piece->GetComponent<physicstest::ContactLog>()->onEnter = drop(slot);
    slot->GetComponent<physicstest::ContactLog>()->onEnter = drop(piece);
    Frames();
    MoveTo(piece, 0, 0);
    Frames();
    EXPECT_EQ(Take().size(), 1u) << "whoever hears first removes the other's handler, which then hears nothing";
    // The boxes still overlap while one side has no handler left; these frames only have to run
    // through.
    Frames(2);
}

TEST_F(Triggers, ShapesFollowTheWorldTransform) {
    // The distances sit close to the limit where half widths add up. At scale 1.5 the piece
    // reaches 75, plus 50 for the still box: 120 touches and 130 does not. Turned by 45 degrees
    // its corner reaches about 70.7, so 115 touches where an unturned box would stop at 100. Under
    // a parent scale of 2 it reaches 100, so 140 is inside the limit of 150.
    struct Case {
        const char* what;
        float x;
        float scale;
        float rotation;
        float parentScale;
        bool circle;
        bool contact;
    };
    // A 100 x 100 still box at the origin against a moving piece at (x, 0).
    const Case cases[] = {
        {"overlapping boxes", 99, 1, 0, 1, false, true},
        {"boxes one unit apart", 101, 1, 0, 1, false, false},
        {"scaled piece reaches", 120, 1.5f, 0, 1, false, true},
        {"scaled piece falls short", 130, 1.5f, 0, 1, false, false},
        {"rotated corner reaches", 115, 1, 45, 1, false, true},
        {"parent scale counts", 140, 1, 0, 2, false, true},
        {"circle of radius 50 reaches", 99, 1, 0, 1, true, true},
        {"circle falls short", 101, 1, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        engine::Engine world;
        Lines lines;
        engine::Node* still = world.CreateSceneNode("still");
        // No trigger flag is set on either node, so the rows that expect a contact rely on the
        // colliders' default.
        still->AddComponent<engine::BoxCollider2D>();
        still->AddComponent<physicstest::ContactLog>(lines);
        engine::Node* parent = world.CreateSceneNode("parent");
        parent->SetLocalScale({c.parentScale, c.parentScale, 1});
        engine::Node* piece = parent->CreateChild("piece");
        // Divided by the parent's scale so that the world position is x again: 140 under a scale
        // of 2 is a local 70.
        piece->SetLocalPosition({c.x / c.parentScale, 0, 0});
        piece->SetLocalScale({c.scale, c.scale, 1});
        piece->SetRotationZ(c.rotation);
        if (c.circle) {
            piece->AddComponent<engine::CircleCollider2D>();
        } else {
            piece->AddComponent<engine::BoxCollider2D>();
        }
        piece->AddComponent<engine::Rigidbody2D>();
        world.Step(physicstest::kFrame);
        // One line and not two, because only the still node carries a log.
        EXPECT_EQ(lines.size(), c.contact ? 1u : 0u) << c.what;
    }
}

TEST_F(Triggers, SizeAndOffsetPlaceTheBox) {
    engine::Node* piece = Piece("piece", 0, 0, true);
    Piece("slot", 300, 0, false);
    auto* box = piece->GetComponent<engine::BoxCollider2D>();
    EXPECT_EQ(box->Size(), (engine::Vec2{100, 100})) << "the node's size by default";
    Frames();
    EXPECT_EQ(Take(), Lines{});

    // The box is now centred at 220, which is 80 from the slot, so it overlaps by 20 while the
    // node stays at 0.
    box->SetOffset({220, 0});
    Frames();
    EXPECT_EQ(Take().size(), 2u) << "the offset moves the shape";
    box->SetOffset({0, 0});
    // The box reaches 280 to the right and the slot begins at 250, so they still overlap by 30.
    // Offset and size change between two frames, so no step sees the state in between, where the
    // boxes are apart.
    box->SetSize({560, 10});
    Frames();
    EXPECT_EQ(Take(), Lines{}) << "resized in place over the slot: the contact goes on, no exit and enter";
    // The right edge drops back to 50, far short of the slot's left edge at 250.
    box->SetSize({100, 10});
    Frames();
    EXPECT_EQ(Take().size(), 2u) << "shrunk: the contact ends";
}

TEST_F(Triggers, OneWorldPerEngineInstalledByTheFirstCollider) {
    engine::PhysicsWorld& first = engine::PhysicsWorld::Install(_engine);
    EXPECT_EQ(&first, &engine::PhysicsWorld::Install(_engine));
    Piece("a", 0, 0, true);
    Piece("b", 0, 0, false);
    Frames();
    EXPECT_EQ(first.BodyCount(), 2u);
    // A touching pair counts once here, while the log gets one line from each of its two nodes.
    EXPECT_EQ(first.TouchingCount(), 1u);
    EXPECT_EQ(Take().size(), 2u) << "one world, so every contact is reported once";
}

TEST_F(Triggers, CollidersOfOneNodeDoNotTouchEachOther) {
    engine::Node* n = Piece("piece", 0, 0, true);
    // The circle shares its centre with the piece's box. On two separate nodes this pair would
    // touch, since the piece has a rigid body and a trigger.
    n->AddComponent<engine::CircleCollider2D>();
    Frames(2);
    EXPECT_EQ(Take(), Lines{});
}

}  // namespace
