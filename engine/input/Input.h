// engine_input: the pointer and the keyboard of the current frame. Device events and injected
// ones (scenarios, the monkey) share one queue, applied in the frame's event step; the pointer
// handler interfaces components implement are declared here.
//
// Options: none.
// Depends on: engine_core.
#pragma once
#include <optional>
#include <set>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Math.h"

namespace engine {

// Pointer and keyboard state of the current frame. Device events and injected events go
// through the same queue, applied in the frame's event step. One pointer: the mouse, or the
// first finger on a touch screen.
class Input {
public:
    enum class PointerAction { Down, Move, Up, Leave };
    // One pointer event of this frame, in the game's convention (bottom-left origin, y up).
    struct PointerSample {
        PointerAction action;
        Vec2 position;
    };

    // Pointer position in window pixels, bottom-left origin, y up (z is 0). A held mouse keeps
    // reporting past the window's edges.
    static Vec3 MousePosition();
    // The same kept inside the window: past an edge it reads as on that edge. What a drag moves
    // follows this one, so a piece stays where the player can see it and take hold of it again.
    static Vec3 MousePositionInWindow();
    // Button 0 went down / up in this frame, or is held. Other buttons read as never pressed.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    // The key (SDL key code, 'k' == 107) went down in this frame, or is held.
    static bool GetKeyDown(int keycode);
    static bool GetKey(int keycode);
    // The key went down in this frame and nothing has taken it yet; takes it. One press of a
    // back key then acts once: it closes a panel, not also the window beneath it.
    static bool TakeKeyDown(int keycode);
    // Whether a pointer is over the window (a lifted finger is not).
    static bool PointerPresent() { return S()._present; }

    // Queue input for the next event step, as a device would. Positions are window pixels with
    // the top-left origin, like device coordinates.
    static void InjectPointerDown(Vec2 screenPixelsTopLeft);
    static void InjectPointerMove(Vec2 screenPixelsTopLeft);
    static void InjectPointerUp(Vec2 screenPixelsTopLeft);
    // A key tap: down in the next frame (GetKeyDown true there), released at once.
    static void InjectKeyDown(int keycode);

    // Backend side: queue a device event (top-left pixels), or the pointer leaving (finger lifted).
    static void QueuePointer(PointerAction action, Vec2 screenPixelsTopLeft);
    static void QueueKey(int keycode, bool down);
    // Applies the queue: this frame's flags start fresh. Runs in the frame's event step.
    static void BeginFrame();
    // The pointer events applied in this frame, in order.
    static const std::vector<PointerSample>& FrameSamples() { return S()._samples; }
    // While one event is routed, handlers read its position as the pointer position.
    static void SetRoutingPosition(std::optional<Vec2> pointer) { S()._routing = pointer; }
    // Forgets every state and queued event.
    static void Reset();

private:
    struct Queued {
        bool key = false;
        PointerAction action = PointerAction::Move;
        Vec2 position{};
        int keycode = 0;
        bool down = false;
    };
    struct State {
        std::vector<Queued> _queue;
        std::vector<PointerSample> _samples;
        Vec2 _position{};
        std::optional<Vec2> _routing;
        bool _held = false, _downThisFrame = false, _upThisFrame = false, _present = false;
        std::set<int> _keysHeld, _keysDown, _keysTaken;
    };
    static State& S() { return Context::Current().Get<State>(); }
};

}  // namespace engine
