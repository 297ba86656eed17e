/*
 * Queues pointer and key events and turns them into the state of one frame. The Queue and Inject
 * functions only append; BeginFrame clears the last frame's results and replays the queue in
 * arrival order, and the getters read what it left until the next call. Positions enter with a
 * top-left origin and are flipped during the replay.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Screen.h"

namespace engine {

Vec3 Input::MousePosition() {
    // While an event is routed its own position wins over the last one of the frame.
    const Vec2 p = S()._routing ? *S()._routing : S()._position;
    return {p.x, p.y, 0.0f};
}

Vec3 Input::MousePositionInWindow() {
    const Vec3 p = MousePosition();
    // On the outermost pixels' centres, so what follows it is drawn in the window.
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // The inner max keeps the upper bound from falling below 0.5, which std::clamp requires, even
    // for a window of size 0. At width 720, x = -30 reads as 0.5 and x = 800 as 719.5.
    return {std::clamp(p.x, 0.5f, std::max(w - 0.5f, 0.5f)), std::clamp(p.y, 0.5f, std::max(h - 0.5f, 0.5f)), 0.0f};
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && S()._downThisFrame; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S()._upThisFrame; }
bool Input::GetMouseButton(int button) { return button == 0 && S()._held; }
bool Input::GetKeyDown(int keycode) { return S()._keysDown.count(keycode) != 0; }
bool Input::GetKey(int keycode) { return S()._keysHeld.count(keycode) != 0; }
// The insert succeeds once per key and frame, so a second caller gets false while GetKeyDown stays
// true.
bool Input::TakeKeyDown(int keycode) { return S()._keysDown.count(keycode) != 0 && S()._keysTaken.insert(keycode).second; }

void Input::InjectPointerDown(Vec2 p) { QueuePointer(PointerAction::Down, p); }
void Input::InjectPointerMove(Vec2 p) { QueuePointer(PointerAction::Move, p); }
void Input::InjectPointerUp(Vec2 p) { QueuePointer(PointerAction::Up, p); }
void Input::InjectKeyDown(int keycode) {
    QueueKey(keycode, true);
    QueueKey(keycode, false);
}

void Input::QueuePointer(PointerAction action, Vec2 p) {
    Queued q;
    q.action = action;
    q.position = p;
    S()._queue.push_back(q);
}

void Input::QueueKey(int keycode, bool down) {
    Queued q;
    q.key = true;
    q.keycode = keycode;
    q.down = down;
    S()._queue.push_back(q);
}

void Input::BeginFrame() {
    S()._downThisFrame = S()._upThisFrame = false;
    S()._keysDown.clear();
    S()._keysTaken.clear();
    S()._samples.clear();
    S()._routing.reset();
    auto queue = std::move(S()._queue);
    S()._queue.clear();
    for (const Queued& q : queue) {
        if (q.key) {
            if (q.down) {
                // A repeated down for a key already held inserts nothing and so is not a new
                // press.
                if (S()._keysHeld.insert(q.keycode).second) S()._keysDown.insert(q.keycode);
            } else {
                S()._keysHeld.erase(q.keycode);
            }
            continue;
        }
        if (q.action == PointerAction::Leave) {
            S()._present = false;
            // Leaving carries no position of its own, so the last known one is reported.
            S()._samples.push_back({q.action, S()._position});
            continue;
        }
        S()._position = Screen::ScreenToPointer(q.position);
        S()._present = true;
        if (q.action == PointerAction::Down) {
            // A second down without an up (a lost release) counts as a new press.
            S()._held = true;
            // A quick tap within one frame leaves both the down and up flags set, with _held
            // false.
            S()._downThisFrame = true;
        } else if (q.action == PointerAction::Up) {
            if (!S()._held) continue;  // a release with no press is noise
            S()._held = false;
            S()._upThisFrame = true;
        }
        S()._samples.push_back({q.action, S()._position});
    }
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
