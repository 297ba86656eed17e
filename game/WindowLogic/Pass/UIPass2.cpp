#include "WindowLogic/Pass/UIPass2.h"

#include "Tool/ImageEventListener.h"

// A door covers the exit until it is dragged aside.
void UIPass2::Awake() {
    UIPassBase::Awake();
    _pass = 2;
    GetNode()->Find("Events/Images/DoorImage")->AddComponent<ImageEventListener>();
}
