/*
 * Gives both picture pieces a drag listener and a collider component, then counts Pass3_Success
 * messages. The second message shows the exit and hides the images. The subscription comes last,
 * after the nodes have been checked.
 */
#include "WindowLogic/Pass/UIPass3.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "Tool/ImageEventListener.h"
#include "engine/core/Lookup.h"

void UIPass3::Awake() {
    UIPassBase::Awake();
    _pass = 3;
    _successNum = 0;
    engine::Lookup find(*this);
    // Either entry may be null until the check below has passed; the loop dereferences both
    // without testing them again.
    engine::Node* pieces[] = {find.Node("Events/Images/Image2"), find.Node("Events/Images/Image3")};
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (engine::Node* n = find.Node("Events/Images")) _images = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    for (engine::Node* piece : pieces) {
        piece->AddComponent<ImageEventListener>();
        piece->AddComponent<Pass3_ImageBoxCollider>();
    }
    _group.AddListener<HomeEventDefine::Pass3_Success>(this, &UIPass3::OnHandleEventMessage);
}

void UIPass3::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass3_Success>(message)) return;
    _successNum += 1;
    if (_successNum == 2) {
        if (_exit) _exit->SetActive(true);
        // Hiding the parent node takes both pieces off the screen together.
        if (_images) _images->SetActive(false);
    }
}
