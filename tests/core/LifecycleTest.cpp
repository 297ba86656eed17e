// The order in which the engine calls a component, and deferred destruction.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace {
using coretest::EngineTest;
using coretest::Recorder;
using Lines = std::vector<std::string>;

// Gives each test its own engine and journal. Recorders made through Add write to that one
// journal, so the order of its lines is the order of calls across components.
class Lifecycle : public EngineTest {
protected:
    // The journal name is independent of the node's name, and the recorder keeps a reference to
    // the fixture's journal.
    Recorder* Add(engine::Node* node, const std::string& name) { return node->AddComponent<Recorder>(_journal, name); }
    // The journal without the per-frame Update lines.
    Lines WithoutUpdates() const {
        Lines out;
        std::copy_if(_journal.lines.begin(), _journal.lines.end(), std::back_inserter(out),
                     [](const std::string& l) { return !l.ends_with(".Update"); });
        return out;
    }
};

// Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first frame
// and is not repeated in the second.
TEST_F(Lifecycle, AwakeAndOnEnableAtAddStartBeforeTheFirstUpdate) {
    Add(NewNode("a"), "a");
    EXPECT_EQ(_journal.lines, (Lines{"a.Awake", "a.OnEnable"}));
    Frames(2);
    EXPECT_EQ(_journal.lines, (Lines{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

// The order that counts is that of the components, not of their nodes: the nodes are made first,
// second, child, but the components s, c, f. All the Starts of a frame come before its Updates.
TEST_F(Lifecycle, UpdatesRunInCreationOrderNotTreeOrder) {
    engine::Node* first = NewNode("first");
    engine::Node* second = NewNode("second");
    engine::Node* child = first->CreateChild("child");
    Add(second, "s");
    Add(child, "c");
    Add(first, "f");
    _journal.Clear();
    Frames(2);
    EXPECT_EQ(_journal.lines, (Lines{"s.Start", "c.Start", "f.Start", "s.Update", "c.Update", "f.Update", "s.Update",
                                     "c.Update", "f.Update"}));
}

TEST_F(Lifecycle, AddedDuringUpdateStartsInTheNextFrame) {
    engine::Node* node = NewNode("host");
    Recorder* host = Add(node, "host");
    // The flag lives inside the stored lambda and std::exchange returns its old value, so only the
    // first Update adds a component. Without it, every frame would add another "late".
    host->onUpdate = [this, node, added = false]() mutable {
        if (!std::exchange(added, true)) Add(node, "late");
    };
    Frames(2);
    EXPECT_EQ(_journal.lines, (Lines{"host.Awake", "host.OnEnable", "host.Start", "host.Update", "late.Awake",
                                     "late.OnEnable", "late.Start", "host.Update", "late.Update"}))
        << "the start step of frame 2 comes before its updates";
}

TEST_F(Lifecycle, HiddenNodesGetNoStartOrUpdateUntilShown) {
    engine::Node* node = NewNode("window");
    // Hidden before the component is added, so AddComponent runs Awake but holds OnEnable back.
    node->SetActive(false);
    Add(node, "w");
    Frames(2);
    EXPECT_EQ(_journal.lines, (Lines{"w.Awake"}));
    node->SetActive(true);
    // OnEnable comes from SetActive itself, before the next frame; Start still waits for that
    // frame.
    EXPECT_EQ(_journal.lines.back(), "w.OnEnable");
    Frames(1);
    EXPECT_EQ(_journal.lines, (Lines{"w.Awake", "w.OnEnable", "w.Start", "w.Update"}));
}

TEST_F(Lifecycle, HidingAndShowingReachesTheWholeSubtree) {
    engine::Node* window = NewNode("window");
    engine::Node* panel = window->CreateChild("panel");
    engine::Node* closed = window->CreateChild("closed");
    Add(window, "w");
    Add(panel, "p");
    Add(closed, "x");
    closed->SetActive(false);  // its own flag keeps it off whatever the parent does
    Frames(1);
    _journal.Clear();

    window->SetActive(false);
    // The parent is told before its child. There is no "x" line because that node was already off
    // and nothing changes for it.
    EXPECT_EQ(_journal.lines, (Lines{"w.OnDisable", "p.OnDisable"}));
    _journal.Clear();
    Frames(2);
    EXPECT_TRUE(_journal.lines.empty()) << "hidden nodes get no Update";

    window->SetActive(true);
    EXPECT_EQ(_journal.lines, (Lines{"w.OnEnable", "p.OnEnable"}));
    window->SetActive(true);  // no change, no call
    EXPECT_EQ(_journal.lines.size(), 2u);
    _journal.Clear();
    Frames(1);
    // No second Start: both components started in the first frame, and showing them again only
    // brings OnEnable and further Updates.
    EXPECT_EQ(_journal.lines, (Lines{"w.Update", "p.Update"}));
}

// A component with no Update of its own is left out of the update step after its first frame;
// one started later (hidden until now) still updates in creation order, and the routines and
// delayed calls of a component without Update still run.
TEST_F(Lifecycle, OnlyComponentsWithAnUpdateAreCalledEachFrame) {
    // Overrides nothing, so it has no Update for the engine to call.
    struct Plain : engine::Component {};
    engine::Node* shownLater = NewNode("later");
    shownLater->SetActive(false);
    Add(shownLater, "later");
    std::vector<Plain*> plain;
    for (int i = 0; i < 40; ++i) plain.push_back(NewNode("plain" + std::to_string(i))->AddComponent<Plain>());
    Add(NewNode("r"), "r");
    int fired = 0;
    // Due between the second and third frame, so it fires in the third of the three frames stepped
    // here. The half frame keeps the due time away from a frame boundary, where float rounding
    // could decide.
    plain[7]->Invoke([&fired] { ++fired; }, 2.5f * coretest::kFrame);
    Frames(1);
    // Of 42 components only the recorders remain. The hidden one counts although it has not
    // started yet.
    EXPECT_EQ(World().PerFrameComponents(), 2u) << "the two recorders: one updating, one waiting to be shown";
    shownLater->SetActive(true);
    _journal.Clear();
    Frames(2);
    // "later" starts a frame after "r" but was added before it, so it takes its place ahead of "r"
    // in the update order.
    EXPECT_EQ(_journal.lines, (Lines{"later.Start", "later.Update", "r.Update", "later.Update", "r.Update"}));
    EXPECT_EQ(fired, 1) << "a delayed call of a component without Update";
    EXPECT_EQ(World().PerFrameComponents(), 2u);
}

// SetEnabled acts on one component as SetActive does on a node: OnDisable and OnEnable come at
// once, the two frames between bring no Update, and Start is not repeated.
TEST_F(Lifecycle, DisabledComponentGetsNoUpdate) {
    Recorder* r = Add(NewNode("n"), "r");
    Frames(1);
    r->SetEnabled(false);
    Frames(2);
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(_journal.lines, (Lines{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.OnDisable", "r.OnEnable", "r.Update"}));
}

// Tear-down goes level by level, not branch by branch: root, then A and B, then A1. Going down
// each branch first would put a1 before b. Within a node, each component gets OnDisable and
// OnDestroy before the next one is touched.
TEST_F(Lifecycle, TearDownRunsParentsBeforeChildrenComponentsInOrder) {
    engine::Node* root = NewNode("Pass7");
    engine::Node* a = root->CreateChild("A");
    engine::Node* b = root->CreateChild("B");
    engine::Node* a1 = a->CreateChild("A1");
    Add(a1, "a1");  // created first, torn down last
    Add(root, "r1");
    Add(root, "r2");
    Add(b, "b");
    Add(a, "a");
    const engine::NodeRef refs[] = {root->Ref(), a->Ref(), b->Ref(), a1->Ref()};
    Frames(1);
    _journal.Clear();

    // Runs in the second frame, ahead of the updates, so the request must already suppress that
    // frame's Update calls. Both hooks capture locals by reference, so no frame may be stepped
    // after the test body ends.
    World().AddHook(engine::FrameStep::Pointer, [&] {
        if (engine::Time::frameCount() == 2) engine::Node::Destroy(root);
    });
    bool seenInFrame = false;
    World().AddHook(engine::FrameStep::Tweens, [&] {
        if (engine::Time::frameCount() != 2) return;
        // Later in the same frame the refs still resolve, and the whole subtree is marked although
        // only the root was passed to Destroy.
        for (auto& r : refs) EXPECT_TRUE(r && r->IsDestroying());
        seenInFrame = true;
    });
    Frames(1);
    // Without this, a hook that never ran would silently skip the checks inside it.
    EXPECT_TRUE(seenInFrame);
    EXPECT_EQ(_journal.lines, (Lines{"r1.OnDisable", "r1.OnDestroy", "r2.OnDisable", "r2.OnDestroy", "a.OnDisable",
                                     "a.OnDestroy", "b.OnDisable", "b.OnDestroy", "a1.OnDisable", "a1.OnDestroy"}))
        << "no Update after the destroy request, then parents before children";
    for (auto& r : refs) EXPECT_FALSE(r);
    EXPECT_EQ(World().SceneRoot()->ChildCount(), 0u);
}

TEST_F(Lifecycle, ChildDestroyedBeforeItsParentInOneFrameIsStillTornDownAfterIt) {
    engine::Node* root = NewNode("Pass9");
    engine::Node* circle = root->CreateChild("Circle1");
    Add(circle, "circle");
    Add(root, "level");
    _journal.Clear();
    engine::Node::Destroy(circle);  // a piece goes first, then the whole level, in the same frame
    engine::Node::Destroy(root);
    Frames(1);
    // The child was requested first, yet the parent is torn down first, so the order follows the
    // tree and not the requests.
    EXPECT_EQ(WithoutUpdates(), (Lines{"level.OnDisable", "level.OnDestroy", "circle.OnDisable", "circle.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingAChildKeepsTheRestOfTheTree) {
    engine::Node* root = NewNode("root");
    engine::Node* piece = root->CreateChild("piece");
    engine::Node* other = root->CreateChild("other");
    Add(piece, "p");
    engine::Node::Destroy(piece);
    EXPECT_EQ(root->ChildCount(), 2u) << "deferred";
    Frames(1);
    // An assertion rather than an expectation, because Child(0) below needs a child to be there.
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(root->Child(0), other);
    // OnDisable and OnDestroy still come for a component that was destroyed before its Start,
    // since it had been enabled.
    EXPECT_EQ(WithoutUpdates(), (Lines{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"})) << "never started";
}

TEST_F(Lifecycle, DestroyRequestedDuringTearDownIsFlushedInTheSameFrame) {
    engine::Node* level = NewNode("level");
    engine::Node* window = NewNode("window");
    Add(level, "l")->onDestroy = [window] { engine::Node::Destroy(window); };
    Add(window, "w");
    const engine::NodeRef windowRef = window->Ref();
    engine::Node::Destroy(level);
    Frames(1);
    EXPECT_FALSE(windowRef);
    // The level is already marked before the frame, so "l" never starts, while "w" still does. The
    // window's destruction is requested from l.OnDestroy and completes in the same tear-down,
    // after the level's.
    EXPECT_EQ(WithoutUpdates(), (Lines{"l.Awake", "l.OnEnable", "w.Awake", "w.OnEnable", "w.Start", "l.OnDisable",
                                       "l.OnDestroy", "w.OnDisable", "w.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsNode) {
    engine::Node* node = NewNode("n");
    Recorder* gone = Add(node, "gone");
    Add(node, "stays");
    Frames(1);
    _journal.Clear();
    engine::Node::Destroy(gone);
    // Lookup skips the component as soon as its destruction is requested, although its OnDisable
    // and OnDestroy come only at the end of the frame, after "stays" has updated.
    EXPECT_EQ(node->GetComponent<Recorder>()->Name(), "stays") << "a removed component is not found any more";
    Frames(1);
    EXPECT_EQ(_journal.lines, (Lines{"stays.Update", "gone.OnDisable", "gone.OnDestroy"}));
    EXPECT_EQ(node->Components().size(), 1u);
}

TEST_F(Lifecycle, RefsOfDestroyedNodesAndComponentsReadAsNull) {
    engine::Node* node = NewNode("n");
    Recorder* r = Add(node, "r");
    const engine::NodeRef nodeRef = node->Ref();
    const auto compRef = r->RefAs<Recorder>();
    // Copied while the node is alive, to show that a copy turns null along with the ref it came
    // from.
    const engine::NodeRef copy = nodeRef;
    ASSERT_TRUE(compRef);
    engine::Node::Destroy(node);
    engine::Node::Destroy(node);  // twice is once
    Frames(1);
    EXPECT_FALSE(nodeRef);
    EXPECT_FALSE(copy);
    EXPECT_EQ(nodeRef.Get(), nullptr);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(std::count(_journal.lines.begin(), _journal.lines.end(), "r.OnDestroy"), 1);
}

TEST_F(Lifecycle, EngineShutdownTearsDownWhatIsLeft) {
    // Declared outside the block because the recorders hold a reference to it and still write to
    // it while the engine is being destroyed.
    coretest::Journal journal;
    {
        engine::Engine world;
        engine::Node* kept = world.CreateSceneNode("Boot");
        kept->AddComponent<Recorder>(journal, "boot");
        world.KeepAcrossScenes(kept);
        world.CreateSceneNode("home")->AddComponent<Recorder>(journal, "home");
        world.Step(coretest::kFrame);
        // Clears the scene's nodes but leaves the kept one under the persistent root; the step
        // after it completes the tear-down of "home".
        world.ClearScene();
        world.Step(coretest::kFrame);
        EXPECT_EQ(world.PersistentRoot()->ChildCount(), 1u);
        EXPECT_EQ(world.SceneRoot()->ChildCount(), 0u);
    }
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "home.OnDestroy"), 1);
    // "boot" survived ClearScene, so its OnDestroy comes from the engine's destructor at the end
    // of the block. The count above shows that "home" is not torn down a second time there.
    EXPECT_EQ(journal.lines.back(), "boot.OnDestroy");
}

}  // namespace
