#include "WindowLogic/Pass/UIPass3.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "Tool/ImageEventListener.h"

void UIPass3::Awake() {
    UIPassBase::Awake();
    _pass = 3;
    _successNum = 0;
    for (const char* path : {"Events/Images/Image2", "Events/Images/Image3"}) {
        engine::Node* piece = GetNode()->Find(path);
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
        GetNode()->Find("Events/Buttons/ExitButton")->SetActive(true);
        GetNode()->Find("Events/Images")->SetActive(false);
    }
}
