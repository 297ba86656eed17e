/*
 * Puts a listener on the ball and shows the exit when a Pass19_Maze message arrives. Awake
 * subscribes only after InitUI has succeeded, so with a node missing no maze message reaches this
 * level.
 */
#include "WindowLogic/Pass/UIPass19.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass19/Pass19_MazeListener.h"
#include "engine/core/Lookup.h"

void UIPass19::Awake() {
    UIPassBase::Awake();
    _pass = 19;
    if (!InitUI()) return;  // a broken template leaves the level inert
    _group.AddListener<HomeEventDefine::Pass19_Maze>(this, &UIPass19::OnHandleEventMessage);
}

bool UIPass19::InitUI() {
    engine::Lookup find(*this);
    engine::Node* ball = find.Node("Maze/Maze2/MazeImage");
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    // Covers both lookups above, so ball is not null when the listener is added.
    if (!find.Ok()) return false;
    ball->AddComponent<Pass19_MazeListener>();
    return true;
}

void UIPass19::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!engine::IsMessage<HomeEventDefine::Pass19_Maze>(message)) return;
    if (_exit) _exit->SetActive(true);
}
