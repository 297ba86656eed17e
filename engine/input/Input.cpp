#include "engine/input/Input.h"

#include "engine/ui/Screen.h"

namespace engine {

Vec3 Input::MousePosition() {
    const Vec2 p = _routing ? *_routing : _position;
    return {p.x, p.y, 0.0f};
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && _downThisFrame; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && _upThisFrame; }
bool Input::GetMouseButton(int button) { return button == 0 && _held; }
bool Input::GetKeyDown(int keycode) { return _keysDown.count(keycode) != 0; }
bool Input::GetKey(int keycode) { return _keysHeld.count(keycode) != 0; }
bool Input::TakeKeyDown(int keycode) { return _keysDown.count(keycode) != 0 && _keysTaken.insert(keycode).second; }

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
    _queue.push_back(q);
}

void Input::QueueKey(int keycode, bool down) {
    Queued q;
    q.key = true;
    q.keycode = keycode;
    q.down = down;
    _queue.push_back(q);
}

void Input::BeginFrame() {
    _downThisFrame = _upThisFrame = false;
    _keysDown.clear();
    _keysTaken.clear();
    _samples.clear();
    _routing.reset();
    auto queue = std::move(_queue);
    _queue.clear();
    for (const Queued& q : queue) {
        if (q.key) {
            if (q.down) {
                if (_keysHeld.insert(q.keycode).second) _keysDown.insert(q.keycode);
            } else {
                _keysHeld.erase(q.keycode);
            }
            continue;
        }
        if (q.action == PointerAction::Leave) {
            _present = false;
            _samples.push_back({q.action, _position});
            continue;
        }
        _position = Screen::ScreenToPointer(q.position);
        _present = true;
        if (q.action == PointerAction::Down) {
            // A second down without an up (a lost release) counts as a new press.
            _held = true;
            _downThisFrame = true;
        } else if (q.action == PointerAction::Up) {
            if (!_held) continue;  // a release with no press is noise
            _held = false;
            _upThisFrame = true;
        }
        _samples.push_back({q.action, _position});
    }
}

void Input::Reset() {
    _queue.clear();
    _samples.clear();
    _position = {};
    _routing.reset();
    _held = _downThisFrame = _upThisFrame = _present = false;
    _keysHeld.clear();
    _keysDown.clear();
    _keysTaken.clear();
}

}  // namespace engine
