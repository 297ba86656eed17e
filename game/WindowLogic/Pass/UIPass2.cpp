#include "WindowLogic/Pass/UIPass2.h"

#include "Tool/ImageEventListener.h"
#include "engine/core/Lookup.h"

// A door covers the exit until it is dragged aside.
void UIPass2::Awake() {
    UIPassBase::Awake();
    _pass = 2;
    engine::Lookup find(*this);
    if (engine::Node* door = find.Node("Events/Images/DoorImage")) door->AddComponent<ImageEventListener>();
}
