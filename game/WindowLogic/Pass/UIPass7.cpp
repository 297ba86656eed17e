/*
 * Collects the rotation that each tube reports and compares the whole set with the home
 * orientation. A Pass7_TubeRotation message carries an index and a rotation, which go into _write.
 * On a full match the picture and the exit are shown, and nothing here hides them again.
 */
#include "WindowLogic/Pass/UIPass7.h"

#include <string>

#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass7/Pass7_TubeListener.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"

void UIPass7::Awake() {
    UIPassBase::Awake();
    _pass = 7;
    engine::Lookup find(*this);
    if (engine::Node* n = find.Node("Tubes")) _tubes = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/Image")) _image = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    // Has to come before InitTube: the tube listeners report as they are attached, and a report
    // sent before the subscription would leave its slot at the initial 90.
    _group.AddListener<HomeEventDefine::Pass7_TubeRotation>(this, &UIPass7::OnHandleEventMessage);
    InitTube();
}

void UIPass7::InitTube() {
    engine::Node* tubes = _tubes.Get();
    if (!tubes) return;
    for (size_t i = 0; i < tubes->ChildCount(); ++i) {
        engine::Node* tube = tubes->Child(i);
        // Child order gives the name, so the third tube becomes "2".
        tube->SetName(std::to_string(i));
        tube->AddComponent<Pass7_TubeListener>();
    }
}

void UIPass7::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass7_TubeRotation>(message)) return;
    const auto* turned = static_cast<const HomeEventDefine::Pass7_TubeRotation*>(message);
    auto data = engine::DataAs<Pass7_TubeData>(turned->Data);
    if (!data) return;
    // Only ten tubes have a place; a report from an eleventh is dropped instead of writing past the end.
    if (data->index < 0 || static_cast<size_t>(data->index) >= kTubeCount) {
        engine::Log::Error("UIPass7", "tube index " + std::to_string(data->index) + " outside 0-9");
        return;
    }
    _write[static_cast<size_t>(data->index)] = data->rotation;
    // Compares all ten slots. Nine at 0 and one at 90 is no match, so a tube that has not reported
    // yet keeps the level unsolved.
    if (_write == _answer) {
        if (_image) _image->SetActive(true);
        if (_exit) _exit->SetActive(true);
    }
}
