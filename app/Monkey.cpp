/*
 * Plays random pointer and key input against a ScenarioHost and checks after each random event
 * that the game still holds together. Run works in tours: it opens the next level through the home
 * and select windows, then fires a burst of random events there. The input goes through the host,
 * which also steps the frames, so the game sees it as it would a player's. Counts and the first
 * failure go into the caller's Report through _report, which Run must set before the other methods
 * use it.
 */
#include "Monkey.h"

#include <algorithm>
#include <ostream>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "engine/core/Node.h"

namespace {
// The windows a player can be in; one of them is always shown.
const char* const kWindows[] = {"UIHome", "UISelect", "PassUI"};
// Keys a player may hit, the home window's reset among them.
const char* const kKeys[] = {"K", "Space", "Escape", "Return", "A", "Left", "Up", "Backspace"};
}  // namespace

// One generator makes all the choices here, so the same seed gives the same sequence of draws.
Monkey::Monkey(ScenarioHost& host, std::uint64_t seed) : _host(host), _random(seed ^ 0x6d6f6e6b6579ull) {}

// The window size is asked for at each draw, so a change of size is followed.
float Monkey::RandomX() { return std::uniform_real_distribution<float>(0.0f, static_cast<float>(_host.WindowWidth()))(_random); }
float Monkey::RandomY() { return std::uniform_real_distribution<float>(0.0f, static_cast<float>(_host.WindowHeight()))(_random); }

void Monkey::Frames(int n) {
    for (int i = 0; i < n; ++i) _host.StepFrame();
}

// Walks the trees with an explicit stack, so later siblings come out before earlier ones. The
// pointers are for use at once: a frame may destroy nodes.
Monkey::Nodes Monkey::Shown() const {
    Nodes out;
    Nodes stack;
    for (engine::Node* top : _host.TopLevelNodes()) stack.push_back(top);
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        // Skipping a node here also skips everything below it, since its children are never
        // pushed.
        if (!n->ActiveInHierarchy() || n->IsDestroying()) continue;
        out.push_back(n);
        for (size_t i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
    }
    return out;
}

engine::Node* Monkey::ShownNamed(const std::string& name) const {
    for (engine::Node* n : Shown())
        if (n->Name() == name) return n;
    return nullptr;
}

// Press and release get a frame each, so the game sees them apart. They count as two events, also
// when GoHome or EnterLevel does the tapping.
void Monkey::Tap(float x, float y) {
    _host.PointerDown(x, y);
    Frames(1);
    _host.PointerUp();
    Frames(1);
    _pressed = false;
    _report->events += 2;
}

bool Monkey::TapNode(engine::Node* node) {
    // Null is allowed, so callers can pass the result of a failed search straight in; false means
    // nothing was tapped.
    if (!node) return false;
    const auto r = _host.ScreenRect(node);
    if (r.w <= 0 || r.h <= 0) return false;
    Tap(r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

bool Monkey::Check() {
    // Keeps the first failure: later checks return before they could overwrite it.
    if (!_report->failure.empty()) return false;
    const int pass = _host.StoredInt("pass");
    if (pass < 0 || pass > PassCount) {
        _report->failure = "the stored progress is " + std::to_string(pass) + " after event " + std::to_string(_report->events);
        return false;
    }
    bool any = false;
    for (engine::Node* n : Shown()) {
        const std::string& name = n->Name();
        for (const char* w : kWindows) {
            if (name == w) {
                any = true;
                _report->windows.insert(name);
            }
        }
        // "Pass12" right under "Canvas" counts as level 12, while "PassUI" fails the digit test.
        // The length test guarantees at least one digit, and the limit of two digits keeps
        // std::stoi in range.
        if (name.size() > 4 && name.compare(0, 4, "Pass") == 0 && n->Parent() && n->Parent()->Name() == "Canvas") {
            const std::string digits = name.substr(4);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) && digits.size() <= 2)
                _report->levels.insert(std::stoi(digits));
        }
    }
    if (!any) {
        _report->failure = "no window is shown after event " + std::to_string(_report->events);
        return false;
    }
    return true;
}

void Monkey::GoHome() {
    // Back buttons of the level window, its win panel and the select window lead home.
    for (int tries = 0; tries < 4 && !ShownNamed("UIHome"); ++tries) {
        engine::Node* back = nullptr;
        for (engine::Node* n : Shown()) {
            const std::string& name = n->Name();
            // There is no break, so the last match in Shown's order is tapped.
            if (name == "BackButton" || name == "MainButton" || name == "CloseButton") back = n;
        }
        // With nothing to tap, a frame still passes, so a window that is on its way can appear
        // before the next try.
        if (!TapNode(back)) Frames(1);
    }
}

// Stored progress is raised when too low and never lowered: level 5 needs at least 4. If a window
// or button is missing the method just returns, and the burst runs wherever the game is.
void Monkey::EnterLevel(int level) {
    GoHome();
    // The select window offers every level up to one past the progress.
    if (SaveManager::LoadPassData() < level - 1) SaveManager::SavePassData(level - 1);
    engine::Node* home = ShownNamed("UIHome");
    if (!home || !TapNode(home->Find("Events/Buttons/SelectLevelButton"))) return;
    engine::Node* select = ShownNamed("UISelect");
    engine::Node* buttons = select ? select->Find("Events/Buttons/Pass") : nullptr;
    if (!buttons) return;
    // The old buttons go at the frame's end; count only the live ones.
    Nodes live;
    for (size_t i = 0; i < buttons->ChildCount(); ++i)
        if (!buttons->Child(i)->IsDestroying()) live.push_back(buttons->Child(i));
    if (static_cast<int>(live.size()) >= level) TapNode(live[static_cast<size_t>(level - 1)]);
}

void Monkey::RandomEvent() {
    std::uniform_int_distribution<int> percent(0, 99);
    const int kind = percent(_random);
    // Of 100 draws about 30 tap a button, 30 drag, 32 send loose pointer input and 8 press a key.
    // Without a usable button a tap turns into a drag, and with no node shown that turns into
    // loose input.
    if (kind < 30) {
        // A button on screen, often near its edge.
        Nodes buttons;
        bool interactable = false;
        for (engine::Node* n : Shown())
            if (_host.HasButton(n, interactable) && interactable) buttons.push_back(n);
        if (!buttons.empty()) {
            engine::Node* b = buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(_random)];
            const auto r = _host.ScreenRect(b);
            // Stays 5% inside each edge: a button at x 100 and 200 wide is hit between 110 and
            // 290.
            std::uniform_real_distribution<float> u(0.05f, 0.95f);
            Tap(r.x + r.w * u(_random), r.y + r.h * u(_random));
            return;
        }
    }
    if (kind < 60) {
        // A drag from some piece on screen to anywhere, in a few steps.
        const Nodes shown = Shown();
        if (!shown.empty()) {
            engine::Node* n = shown[std::uniform_int_distribution<size_t>(0, shown.size() - 1)(_random)];
            const auto r = _host.ScreenRect(n);
            float x = r.x + r.w / 2, y = r.y + r.h / 2;
            _host.PointerDown(x, y);
            Frames(1);
            const int steps = std::uniform_int_distribution<int>(1, 8)(_random);
            const float tx = RandomX(), ty = RandomY();
            // Moves stop at the limit, but the release always follows, so the total can run over:
            // at 99 events of 100, one move plus press and release makes 102.
            for (int i = 1; i <= steps && _report->events < _limit; ++i) {
                // Equal steps that end on the target: from 100 to 500 in 4 steps gives 200, 300,
                // 400, 500.
                _host.PointerMove(x + (tx - x) * i / steps, y + (ty - y) * i / steps);
                Frames(1);
                ++_report->events;
            }
            _host.PointerUp();
            Frames(1);
            _report->events += 2;
            _pressed = false;
            return;
        }
    }
    if (kind < 92) {
        // Loose pointer input anywhere, including releases without a press.
        const int what = std::uniform_int_distribution<int>(0, 2)(_random);
        if (what == 0) {
            _host.PointerDown(RandomX(), RandomY());
            _pressed = true;
        } else if (what == 1) {
            _host.PointerMove(RandomX(), RandomY());
        } else {
            _host.PointerUp();
            _pressed = false;
        }
        Frames(1);
        ++_report->events;
        return;
    }
    _host.KeyDown(kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(_random)]);
    Frames(1);
    ++_report->events;
}

bool Monkey::Run(long long events, Report& report) {
    _report = &report;
    _limit = events;
    // Bursts short enough that even a short run tours every level a few times.
    const long long longest = std::clamp<long long>(events / (3 * PassCount), 20, 400);
    // A burst is between a fifth of `longest` and all of it: 4 to 20 events in the shortest runs,
    // 80 to 400 in the longest.
    std::uniform_int_distribution<long long> burst(longest / 5, longest);
    std::uniform_int_distribution<int> percent(0, 99);
    int level = 0;
    while (report.events < events) {
        // Counts 1 to PassCount and then starts again at 1.
        level = level % PassCount + 1;
        EnterLevel(level);
        ++report.tours;
        if (!Check()) return false;
        const long long end = std::min(events, report.events + burst(_random));
        while (report.events < end) {
            RandomEvent();
            // Now and then a pause, so routines, tweens and ads run their course.
            if (percent(_random) < 3) Frames(std::uniform_int_distribution<int>(10, 240)(_random));
            if (!Check()) return false;
        }
        // A loose press may still be held when the burst ends; it is let go so that the next
        // tour's taps start with the pointer up. This release is not counted as an event.
        if (_pressed) {
            _host.PointerUp();
            Frames(1);
            _pressed = false;
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Monkey::Report& report) {
    out << "monkey: " << report.events << " events in " << report.tours << " tours; levels seen " << report.levels.size()
        << " of " << PassCount << "; windows seen";
    for (const auto& w : report.windows) out << " " << w;
    // An empty failure text is what marks a good run.
    out << (report.failure.empty() ? "; every check held" : "; FAILED: " + report.failure);
    return out;
}
