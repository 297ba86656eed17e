/*
 * Runs the fish level as a coroutine and a message handler that share the list of uncaught fish.
 * Awake gathers the pictures before it starts the coroutine, which picks a random fish, shows it
 * briefly and hides it again. A fish message takes that fish off the list, fills the next catch
 * slot and, at the fifth catch, stops the coroutine and shows the exit.
 */
#include "WindowLogic/Pass/UIPass16.h"

#include <algorithm>

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass16/Pass16_FishListener.h"
#include "engine/core/Lookup.h"
#include "engine/core/Random.h"

void UIPass16::Awake() {
    UIPassBase::Awake();
    _pass = 16;
    _fishs.clear();
    _catches.clear();
    _fishNum = 0;
    _isFish = false;
    InitUI();
    StartCoroutine(IE_FishAnim());
    _group.AddListener<HomeEventDefine::Pass15_Fish>(this, &UIPass16::OnHandleEventMessage);
}

void UIPass16::InitUI() {
    engine::Lookup find(*this);
    engine::Node* fish = find.Node("Fish/Fish");
    engine::Node* catches = find.Node("Catches");
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    if (!find.Ok()) return;  // a broken template leaves the level inert
    for (size_t i = 0; i < fish->ChildCount(); ++i) {
        engine::Lookup one(fish->Child(i));
        engine::Node* puffed = one.Node("Image2");
        if (!puffed) continue;
        puffed->AddComponent<Pass16_FishListener>();
        _fishs.push_back(puffed->Ref());
    }
    for (size_t i = 0; i < catches->ChildCount(); ++i)
        if (engine::Node* filled = catches->Child(i)->FindChild("Caught")) _catches.push_back(filled->Ref());
}

engine::Routine UIPass16::IE_FishAnim() {
    // Never draws from an empty list: with every fish caught the cycle ends.
    while (!_fishs.empty()) {
        // True from a catch until the next cycle starts; it tells the code after the second wait
        // whether the picture is still its to hide.
        _isFish = false;
        co_await engine::WaitForSeconds{1.0f};
        if (_fishs.empty()) co_return;
        const int r = engine::Random::Range(0, static_cast<int>(_fishs.size()));
        // Held by value: a catch during the wait erases from _fishs, so index r could then mean
        // another fish or lie past the end.
        const engine::NodeRef shown = _fishs[static_cast<size_t>(r)];
        if (shown) shown->SetActive(true);
        co_await engine::WaitForSeconds{0.4f};
        // A catch in the meantime has hidden the fish and taken it off the list.
        if (!_isFish && shown) shown->SetActive(false);
        co_await engine::WaitForFrame{};
    }
}

void UIPass16::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    const auto* fish = dynamic_cast<const HomeEventDefine::Pass15_Fish*>(message);
    if (!fish || !engine::IsMessage<HomeEventDefine::Pass15_Fish>(message)) return;
    _isFish = true;
    if (const engine::NodeRef* caught = engine::DataValue<engine::NodeRef>(fish->Data)) {
        auto it = std::find(_fishs.begin(), _fishs.end(), *caught);
        if (it != _fishs.end()) _fishs.erase(it);
    }
    _fishNum += 1;
    // Slots fill in catch order, whichever fish it was: the third catch shows _catches[2]. With
    // fewer slots than catches the count still goes on.
    if (static_cast<size_t>(_fishNum) <= _catches.size()) {
        if (const engine::NodeRef& slot = _catches[static_cast<size_t>(_fishNum - 1)]) slot->SetActive(true);
    }
    if (_fishNum == 5) {
        StopAllCoroutines();
        if (_exit) _exit->SetActive(true);
    }
}
