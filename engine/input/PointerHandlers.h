#pragma once
#include "engine/core/Math.h"

namespace engine {

class Node;

// One pointer callback. The nodes are valid for the call only; keep a NodeRef to hold on.
struct PointerEvent {
    // Pointer position in window pixels, bottom-left origin, y up.
    Vec3 position{};
    // The node that took the current press, or null when none is held.
    Node* pressNode = nullptr;
    // The topmost node under the pointer that takes pointer input, or null.
    Node* hoverNode = nullptr;
};

// Components that want pointer callbacks on their node inherit these besides Component.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

// Receives the release of a press it took, wherever the pointer is then.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

// A release over the same node that took the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

// The pointer, held or not, moved onto this node or one of its descendants.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& event) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& event) = 0;
};

}  // namespace engine
