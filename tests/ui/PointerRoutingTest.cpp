/*
 * Drives the pointer input of a UI scene with injected events and checks which nodes get which
 * callbacks, in what order. Handlers on the nodes append lines to one shared log; a table of cases
 * changes a standard scene, plays a list of pointer acts and compares the filtered log with the
 * expected lines. Further tests check hit shapes, the polled input state, positions past the
 * window's edges, nodes that vanish during a press, keys and the look of a button. Cases in the
 * table share one engine, so the scene, the pointer and the log are reset before each.
 */
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/input/PointerHandlers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

using engine::Node;
using engine::Vec2;

// Logs every pointer callback as "<node>.<Event>".
class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler {
public:
    // The log is held by reference, so recorders on different nodes write to one list and the
    // order between nodes can be checked. It must outlive the component.
    explicit Recorder(std::vector<std::string>& log) : _log(log) {}
    void OnPointerDown(const engine::PointerEvent& e) override {
        Note("Down");
        // The name is copied rather than the pointer kept, so it can be read after the node is
        // gone. It is empty when the event names no pressed node.
        pressNodeAtDown = e.pressNode ? e.pressNode->Name() : "";
    }
    void OnPointerUp(const engine::PointerEvent&) override { Note("Up"); }
    void OnPointerClick(const engine::PointerEvent&) override { Note("Click"); }
    void OnPointerEnter(const engine::PointerEvent&) override { Note("Enter"); }
    void OnPointerExit(const engine::PointerEvent&) override { Note("Exit"); }
    std::string pressNodeAtDown;

private:
    void Note(const char* what) { _log.push_back(GetNode()->Name() + "." + what); }
    std::vector<std::string>& _log;
};

// Only clicks: takes the press when nothing above has a down handler.
class ClickOnly : public engine::Component, public engine::IPointerClickHandler {
public:
    // Has no down handler on purpose: a node with only this component can log a click but never a
    // press or release.
    explicit ClickOnly(std::vector<std::string>& log) : _log(log) {}
    void OnPointerClick(const engine::PointerEvent&) override { _log.push_back(GetNode()->Name() + ".Click"); }

private:
    std::vector<std::string>& _log;
};

// Scene used by every case: two overlapping pieces A (below) and B (above) at the centre,
// an empty spot at (0, 1000), a button at (0, -800).
constexpr Vec2 kCentre{0, 0};
constexpr Vec2 kEmpty{0, 1000};
// A spans x from -200 to 200 and B from -100 to 100, so x = -150 lies on A alone.
constexpr Vec2 kOnlyA{-150, 0};  // A is wider than B
constexpr Vec2 kButton{0, -800};

// Filled by Build. The pointers own nothing and dangle once their node is destroyed, so a test
// that destroys one must not use it after the next frames.
struct Scene {
    Node* a;
    Node* b;
    Node* button;
    Recorder* ra;
    Recorder* rb;
};

// Frame lets time pass without new input, and its point is ignored. DownUpSameFrame gives both
// events to a single step.
enum class Op { Down, Move, Up, DownUpSameFrame, Frame };
struct Act {
    Op op;
    Vec2 at;
};

// One row of the table. A null setup leaves the standard scene as it is; otherwise it runs after
// Build and before the log is cleared, so what it causes at once is not compared.
struct Case {
    const char* name;
    std::function<void(Scene&, std::vector<std::string>&)> setup;
    std::vector<Act> acts;
    std::set<std::string> kinds;  // which events to compare; empty: all
    std::vector<std::string> expected;
};

class PointerRoutingTest : public uitest::UiTest {
protected:
    // B is added after A, so it lies on top where they overlap. The button reports through its
    // click listener instead of a Recorder, so only a real click of the button shows in the log,
    // as "Button.Listener".
    Scene Build() {
        Scene s;
        s.a = Add(_canvas, "A", kCentre, {400, 200});
        s.a->AddComponent<engine::Image>();
        s.ra = s.a->AddComponent<Recorder>(_log);
        s.b = Add(_canvas, "B", kCentre, {200, 200});
        s.b->AddComponent<engine::Image>();
        s.rb = s.b->AddComponent<Recorder>(_log);
        s.button = Add(_canvas, "Button", kButton, {300, 150});
        s.button->AddComponent<engine::Image>();
        s.button->AddComponent<engine::Button>()->AddClickListener([this] { _log.push_back("Button.Listener"); });
        return s;
    }
    void Run(const std::vector<Act>& acts) {
        for (const Act& a : acts) {
            switch (a.op) {
                case Op::Down: Down(a.at); break;
                case Op::Move: Move(a.at); break;
                case Op::Up: Up(a.at); break;
                case Op::DownUpSameFrame:
                    // Both events are injected before any frame runs, so the router meets the
                    // press and the release together and must lose neither.
                    engine::Input::InjectPointerDown(engine::Screen::WorldToScreen(a.at));
                    engine::Input::InjectPointerUp(engine::Screen::WorldToScreen(a.at));
                    Frames();
                    break;
                case Op::Frame: Frames(); break;
            }
        }
    }
    std::vector<std::string> _log;
};

// Keeps the lines whose event is in the set, in their order. The event is what follows the last
// dot: "B.Down" gives "Down", and a node name with dots in it would still work.
std::vector<std::string> Filter(const std::vector<std::string>& log, const std::set<std::string>& kinds) {
    if (kinds.empty()) return log;
    std::vector<std::string> out;
    for (const auto& line : log) {
        const auto dot = line.rfind('.');
        // For a line without a dot, rfind gives npos, and adding 1 wraps to 0, so the whole line
        // is compared.
        if (kinds.count(line.substr(dot + 1))) out.push_back(line);
    }
    return out;
}

// Leaves out Enter and Exit, so cases about presses need not list the hover changes that the same
// moves cause.
const std::set<std::string> kPress{"Down", "Up", "Click", "Listener"};

TEST_F(PointerRoutingTest, RoutesByTheTable) {
    const std::vector<Case> cases = {
        {"press goes to the topmost of overlapping images", nullptr,
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a later sibling drawn first is no longer on top", [](Scene& s, auto&) { s.b->SetSiblingIndex(0); },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"an image that takes no pointer input lets the press through",
         [](Scene& s, auto&) { s.b->GetComponent<engine::Image>()->SetRaycastTarget(false); },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"a disabled image lets the press through",
         [](Scene& s, auto&) { s.b->GetComponent<engine::Image>()->SetEnabled(false); },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"a text takes no pointer input unless asked",
         [](Scene& s, auto&) {
             // A later sibling of B that covers the centre, so it is drawn above B. B still gets
             // the press only because a text is no target by default.
             Node* t = s.b->Parent()->CreateChild("Label");
             t->SetSize({400, 400});
             t->AddComponent<engine::Text>()->SetText("x");
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a text that takes pointer input takes the press for its handler ancestor",
         [](Scene& s, auto&) {
             Node* t = s.b->CreateChild("Label");
             // The label is 400 wide and reaches x = -150, where B itself, 200 wide, does not. The
             // press there lands on the label above A and climbs to B, its nearest ancestor with a
             // handler.
             t->SetSize({400, 400});
             auto* text = t->AddComponent<engine::Text>();
             text->SetText("x");
             text->SetRaycastTarget(true);
         },
         {{Op::Down, kOnlyA}, {Op::Up, kOnlyA}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a hidden node takes nothing", [](Scene& s, auto&) { s.b->SetActive(false); },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, {}, {"A.Enter", "A.Down", "A.Up", "A.Click"}},
        {"a node being destroyed takes nothing", [](Scene& s, auto&) { Node::Destroy(s.b); },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"a removed handler takes nothing, the press goes on up",
         [](Scene& s, auto& log) {
             Node* child = s.b->CreateChild("Child");
             child->SetSize({200, 200});
             child->AddComponent<engine::Image>();
             // Only the Recorder is destroyed; the child and its image stay and are still hit. The
             // acts begin with a plain frame so that the removal is complete before the press,
             // which then goes up to B.
             Node::Destroy(child->AddComponent<Recorder>(log));
         },
         {{Op::Frame, {}}, {Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a press on a child without handlers goes to the nearest ancestor with one",
         [](Scene& s, auto&) {
             Node* child = s.b->CreateChild("Child");
             child->SetSize({100, 100});
             // The image makes the child the topmost hit, but it has no handler of its own, so
             // this tells the node that is hit from the node that is pressed.
             child->AddComponent<engine::Image>();
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a release outside still reaches the pressed node, without a click", nullptr,
         {{Op::Down, kCentre}, {Op::Move, kEmpty}, {Op::Up, kEmpty}}, kPress, {"B.Down", "B.Up"}},
        {"a release over another node reaches the pressed node only", nullptr,
         {{Op::Down, kCentre}, {Op::Move, kOnlyA}, {Op::Up, kOnlyA}}, kPress, {"B.Down", "B.Up"}},
        {"a press on nothing, released over a node, clicks nothing", nullptr,
         {{Op::Down, kEmpty}, {Op::Move, kCentre}, {Op::Up, kCentre}}, kPress, {}},
        {"press and release in one frame click", nullptr, {{Op::DownUpSameFrame, kCentre}}, kPress,
         {"B.Down", "B.Up", "B.Click"}},
        {"a button clicks when pressed and released over it", nullptr, {{Op::Down, kButton}, {Op::Up, kButton}},
         kPress, {"Button.Listener"}},
        {"a button does not click when released elsewhere", nullptr,
         {{Op::Down, kButton}, {Op::Move, kEmpty}, {Op::Up, kEmpty}}, kPress, {}},
        {"a button pressed, left and re-entered clicks", nullptr,
         {{Op::Down, kButton}, {Op::Move, kEmpty}, {Op::Move, kButton}, {Op::Up, kButton}}, kPress, {"Button.Listener"}},
        {"a button does not click when the press began elsewhere", nullptr,
         {{Op::Down, kEmpty}, {Op::Move, kButton}, {Op::Up, kButton}}, kPress, {}},
        {"a button that is not interactable does not click",
         [](Scene& s, auto&) { s.button->GetComponent<engine::Button>()->SetInteractable(false); },
         {{Op::Down, kButton}, {Op::Up, kButton}}, kPress, {}},
        {"a non-interactable button still blocks what lies below it",
         [](Scene& s, auto&) {
             s.button->GetComponent<engine::Button>()->SetInteractable(false);
             // A is moved right under the button and, being 400 by 200, covers its whole 300 by
             // 150. If the disabled button let the press through, A.Down would be in the log, and
             // the expected list is empty.
             s.a->SetLocalPosition({0, -800, 0});
             s.a->SetSiblingIndex(0);
         },
         {{Op::Down, kButton}, {Op::Up, kButton}}, kPress, {}},
        {"a click-only handler takes the press when nothing has a down handler",
         [](Scene& s, auto& log) {
             Node* c = s.a->Parent()->CreateChild("ClickOnly");
             // Spans y from 500 to 700, clear of A, B and the button, so no down handler can
             // compete for the press.
             c->SetLocalPosition({0, 600, 0});
             c->SetSize({200, 200});
             c->AddComponent<engine::Image>();
             c->AddComponent<ClickOnly>(log);
         },
         {{Op::Down, {0, 600}}, {Op::Up, {0, 600}}}, kPress, {"ClickOnly.Click"}},
        {"enter and exit follow the pointer, held or not", nullptr,
         {{Op::Move, kOnlyA}, {Op::Move, kCentre}, {Op::Down, kCentre}, {Op::Move, kOnlyA}, {Op::Move, kEmpty}, {Op::Up, kEmpty}},
         {"Enter", "Exit"}, {"A.Enter", "A.Exit", "B.Enter", "B.Exit", "A.Enter", "A.Exit"}},
        {"enter reaches ancestors not already hovered, once",
         [](Scene& s, auto& log) {
             Node* child = s.a->CreateChild("AChild");
             // The child spans x from -175 to -125. Moving from -120 to -150 and back enters and
             // leaves the child, while the pointer stays within A, so A gets one Enter and no
             // Exit.
             child->SetLocalPosition({-150, 0, 0});
             child->SetSize({50, 50});
             child->AddComponent<engine::Image>();
             child->AddComponent<Recorder>(log);
         },
         {{Op::Move, {-120, 0}}, {Op::Move, {-150, 0}}, {Op::Move, {-120, 0}}}, {"Enter", "Exit"},
         {"A.Enter", "AChild.Enter", "AChild.Exit"}},
        {"a mask cuts off hits outside its rectangle",
         [](Scene& s, auto&) {
             // B sits in a small mask; its part outside the mask is not hit, A below is.
             Node* mask = s.b->Parent()->CreateChild("Mask");
             // The mask spans -50 to 50 on both axes. At x = 80 the pointer is still within B's
             // rectangle but cut off by the mask, so A is pressed; at the centre B is.
             mask->SetSize({100, 100});
             mask->AddComponent<engine::Mask>();
             s.b->SetParent(mask);
         },
         {{Op::Down, {80, 0}}, {Op::Up, {80, 0}}, {Op::Down, {0, 0}}, {Op::Up, {0, 0}}}, kPress,
         {"A.Down", "A.Up", "A.Click", "B.Down", "B.Up", "B.Click"}},
        {"a canvas that overrides sorting is hit above later siblings",
         [](Scene& s, auto&) {
             auto* layer = s.b->AddComponent<engine::Canvas>();
             layer->SetOverrideSorting(true);
             layer->SetSortingOrder(10);
             // By child order alone B would now lie below A, so a press on B can only come from
             // its sorting order of 10.
             s.b->SetSiblingIndex(0);
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"B.Down", "B.Up", "B.Click"}},
        {"a layer of a negative order lies below the scene",
         [](Scene& s, auto&) {
             auto* layer = s.b->AddComponent<engine::Canvas>();
             layer->SetOverrideSorting(true);
             // B is still the later sibling and would be on top by child order; the order of -1 is
             // what puts it below A.
             layer->SetSortingOrder(-1);
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"a canvas that does not override sorting keeps the child order",
         [](Scene& s, auto&) {
             // The same order of 10 as in the overriding case, but without the override it has no
             // effect, and sibling index 0 leaves B below A.
             s.b->AddComponent<engine::Canvas>()->SetSortingOrder(10);
             s.b->SetSiblingIndex(0);
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"A.Down", "A.Up", "A.Click"}},
        {"a node kept across scenes is drawn, and hit, above the scene",
         [](Scene& s, auto& log) {
             // Hangs from the persistent root and not from the canvas, so clearing the canvas does
             // not remove it.
             Node* top = engine::Engine::Current().PersistentRoot()->CreateChild("Kept");
             top->SetSize({100, 100});
             top->AddComponent<engine::Image>();
             top->AddComponent<Recorder>(log);
             (void)s;
         },
         {{Op::Down, kCentre}, {Op::Up, kCentre}}, kPress, {"Kept.Down", "Kept.Up", "Kept.Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case.
        for (size_t i = 0; i < _canvas->ChildCount(); ++i) Node::Destroy(_canvas->Child(i));
        // Nodes under the persistent root must be cleared too, or one left by a case would lie
        // above the scene and take the presses of the cases after it.
        Node* kept = _engine.PersistentRoot();
        for (size_t i = 0; i < kept->ChildCount(); ++i) Node::Destroy(kept->Child(i));
        // Ends any press still held and then parks the pointer away from every piece of the scene,
        // so a case starts with nothing pressed or hovered. The cases that compare Enter depend on
        // this.
        Up(kEmpty);
        Move({0, 1500});
        Scene s = Build();
        if (c.setup) c.setup(s, _log);
        // Cleared only now, because the reset above and the setup can log lines of their own, such
        // as an Exit from the old scene.
        _log.clear();
        Run(c.acts);
        EXPECT_EQ(Filter(_log, c.kinds), c.expected);
    }
}

TEST_F(PointerRoutingTest, NodesAreHitWhereTheyAreDrawn) {
    struct HitCase {
        const char* name;
        std::function<void(Node*)> shape;
        Vec2 inside, outside;
    };
    // The bar is 400 by 80. Turned a quarter, it reaches 200 up but only 40 sideways, so (0, 180)
    // hits and (180, 0) misses. Doubled by its parent it reaches x = 400, between 350 and 450. As
    // an ellipse with half axes 200 and 40, (190, 0) gives 0.90, inside, while (180, 35) gives
    // 0.81 + 0.77 = 1.58, outside, although the rectangle holds both.
    const HitCase cases[] = {
        {"turned a quarter", [](Node* n) { n->SetRotationZ(90); }, {0, 180}, {180, 0}},
        {"scaled up by its parent", [](Node* n) { n->Parent()->SetLocalScale({2, 2, 1}); }, {350, 0}, {450, 0}},
        {"squashed to nothing", [](Node* n) { n->SetLocalScale({0, 1, 1}); }, {1000, 1000}, {0, 0}},
        {"a circle image, hit inside its ellipse only",
         [](Node* n) { n->GetComponent<engine::Image>()->SetShape(engine::Image::Shape::Circle); }, {190, 0}, {180, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Add(_canvas, "Holder", {0, 0}, {10, 10});
        Node* bar = Add(holder, "Bar", {0, 0}, {400, 80});
        bar->AddComponent<engine::Image>();
        bar->AddComponent<Recorder>(_log);
        // Runs after the components are added, since the circle case looks up the bar's image, and
        // with the holder in place, since the scaled case changes the parent.
        c.shape(bar);
        _log.clear();
        Down(c.inside);
        Up(c.inside);
        Down(c.outside);
        Up(c.outside);
        // A bar of no width can be hit nowhere, so here both presses must miss and the log stays
        // empty. In the other cases exactly one of the two presses lands.
        const bool squashed = std::string(c.name) == "squashed to nothing";
        EXPECT_EQ(Filter(_log, {"Down"}), squashed ? std::vector<std::string>{} : std::vector<std::string>{"Bar.Down"});
        Node::Destroy(holder);
        // Lets the destruction finish, so the old bar is not under the next one.
        Frames();
    }
}

TEST_F(PointerRoutingTest, PressEventNamesThePressedNodeAndUpdatesTheInputState) {
    Scene s = Build();
    // Lies over the centre of B and has an image but no handler, so the hovered node and the
    // pressed node differ: the child is under the pointer, and B takes the press.
    Node* child = s.b->CreateChild("Child");
    child->SetSize({100, 100});
    child->AddComponent<engine::Image>();
    const engine::Vec2 screen = engine::Screen::WorldToScreen(kCentre);
    engine::Input::InjectPointerDown(screen);
    Frames();
    EXPECT_EQ(s.rb->pressNodeAtDown, "B");
    EXPECT_EQ(_platform->Router().PressedNode(), s.b);
    EXPECT_EQ(_platform->Router().HoveredNode(), child);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(1));
    // Pointer position: screen pixels, bottom-left origin.
    EXPECT_FLOAT_EQ(engine::Input::MousePosition().x, screen.x);
    // Injected points count y from the top and MousePosition counts it from the bottom, hence the
    // height minus y.
    EXPECT_FLOAT_EQ(engine::Input::MousePosition().y, static_cast<float>(engine::Screen::Height()) - screen.y);
    // A second frame without new input: the "went down" state lasts for one frame, while the "is
    // held" state goes on until the release.
    Frames();
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    engine::Input::InjectPointerUp(screen);
    Frames();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(_platform->Router().PressedNode(), nullptr);
}

TEST_F(PointerRoutingTest, AHeldPointerPastTheEdgesReadsOnTheEdgeInTheWindow) {
    const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
    struct Case {
        engine::Vec2 screen;  // top-left origin, as a device reports it
        engine::Vec2 pointer;  // what the game reads: bottom-left origin, inside the window
    };
    // Each row flips y and then limits both axes to between 0.5 and the size minus 0.5. For
    // example, y = -90 flips to h + 90 and is held at h - 0.5, while x = -300 is held at 0.5.
    const Case cases[] = {
        // Past an edge: on the centre of the outermost pixel.
        {{-300, 400}, {0.5f, h - 400}},    {{w + 50, 400}, {w - 0.5f, h - 400}}, {{200, -90}, {200, h - 0.5f}},
        {{200, h + 90}, {200, 0.5f}},      {{-5, -5}, {0.5f, h - 0.5f}},          {{w * 0.5f, h * 0.5f}, {w * 0.5f, h * 0.5f}},
    };
    // The press starts in the middle of the window, and the moves that follow are all made with
    // the pointer held.
    engine::Input::InjectPointerDown({w * 0.5f, h * 0.5f});
    Frames();
    for (const Case& c : cases) {
        engine::Input::InjectPointerMove(c.screen);
        Frames();
        EXPECT_FLOAT_EQ(engine::Input::MousePositionInWindow().x, c.pointer.x) << c.screen.x << "," << c.screen.y;
        EXPECT_FLOAT_EQ(engine::Input::MousePositionInWindow().y, c.pointer.y) << c.screen.x << "," << c.screen.y;
        // The plain position stays as reported: a bounded slide may use the overshoot.
        EXPECT_FLOAT_EQ(engine::Input::MousePosition().x, c.screen.x);
    }
    // A release far outside the window must still count, or the button would stay held.
    engine::Input::InjectPointerUp({-300, 400});
    Frames();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
}

TEST_F(PointerRoutingTest, ADestroyedPressedNodeIsDroppedSafely) {
    Scene s = Build();
    Down(kCentre);
    Node::Destroy(s.b);
    Frames();  // B is gone now
    // Drops B's own press from the log, so that the check below sees only what the release causes.
    _log.clear();
    Up(kCentre);
    // A now lies under the pointer but gets nothing either: a release goes to the node that took
    // the press, and that one is gone.
    EXPECT_EQ(Filter(_log, kPress), std::vector<std::string>{});
    // The next press works as usual and lands on A.
    Down(kCentre);
    Up(kCentre);
    EXPECT_EQ(Filter(_log, kPress), (std::vector<std::string>{"A.Down", "A.Up", "A.Click"}));
}

TEST_F(PointerRoutingTest, AHandlerThatHidesItsNodeOnPressGetsNoRelease) {
    Scene s = Build();
    class HideOnDown : public engine::Component, public engine::IPointerDownHandler {
    public:
        void OnPointerDown(const engine::PointerEvent&) override { GetNode()->SetActive(false); }
    };
    // Sits on B beside its Recorder, so the node is hidden while its press is being handed out.
    s.b->AddComponent<HideOnDown>();
    Down(kCentre);
    Up(kCentre);
    // B's Recorder sees the press, but no release or click follows. A, uncovered by then, gets
    // neither.
    EXPECT_EQ(Filter(_log, kPress), std::vector<std::string>{"B.Down"});
}

TEST_F(PointerRoutingTest, KeysGoDownForOneFrame) {
    engine::Input::InjectKeyDown('k');
    Frames();
    // 107 is the character code of 'k', so a key can be asked for by number or by character.
    EXPECT_TRUE(engine::Input::GetKeyDown(107));
    EXPECT_FALSE(engine::Input::GetKeyDown('j'));
    Frames();
    EXPECT_FALSE(engine::Input::GetKeyDown(107));
}

TEST_F(PointerRoutingTest, ButtonLooksPressedWhileHeldOverItAndDisabledWhenNotInteractable) {
    Scene s = Build();
    auto* button = s.button->GetComponent<engine::Button>();
    // Taken before the press, as the reference that the pressed tint must be darker than.
    const engine::Color normal = button->TintMultiplier();
    Down(kButton);
    EXPECT_TRUE(button->IsPressed());
    const engine::Color pressed = button->TintMultiplier();
    EXPECT_LT(pressed.r, normal.r);
    // Pressing darkens the colour but keeps it opaque; a button that is not interactable also
    // loses alpha, which tells the two looks apart.
    EXPECT_EQ(pressed.a, 1.0f);
    Move(kEmpty);
    // The pointer is still held but no longer over the button, so the pressed look goes without
    // waiting for the release.
    EXPECT_FALSE(button->IsPressed());
    Up(kEmpty);
    button->SetInteractable(false);
    EXPECT_LT(button->TintMultiplier().a, 1.0f);
    EXPECT_LT(button->TintMultiplier().r, 1.0f);
}

}  // namespace
