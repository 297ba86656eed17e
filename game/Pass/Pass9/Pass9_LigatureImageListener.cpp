/*
 * Turns pointer events on a grid cell into Pass9_Light events that carry the cell's node. A press
 * decides from the node's name alone, while entering a cell first sends a request and decides in
 * GetLigatureCallBack once the reply comes.
 */
#include "Pass/Pass9/Pass9_LigatureImageListener.h"

#include <algorithm>

#include "EventDefine/HomeEventDefine.h"

void Pass9_LigatureImageListener::OnPointerDown(const engine::PointerEvent&) {
    // Only the start circle begins a line, and it does so even while a line is held.
    if (GetNode()->Name() == "Image1") HomeEventDefine::Pass9_Light::SendEventMessage(GetNode()->Ref());
}

void Pass9_LigatureImageListener::OnPointerEnter(const engine::PointerEvent&) {
    auto request = std::make_shared<Pass9_GetLigature>();
    request->obj = GetNode()->Ref();
    auto self = RefAs<Pass9_LigatureImageListener>();
    // The request holds a reference that is resolved when the reply comes, not a raw this, so a
    // reply for a listener that no longer resolves is dropped.
    request->action = [self](std::shared_ptr<Pass9_GetLigatureCallBack> reply) {
        if (auto* listener = self.Get()) listener->GetLigatureCallBack(std::move(reply));
    };
    HomeEventDefine::Pass9_GetCurrLigature::SendEventMessage(request);
}

void Pass9_LigatureImageListener::GetLigatureCallBack(std::shared_ptr<Pass9_GetLigatureCallBack> reply) {
    if (!reply || !reply->currLiguture || !reply->thisLiguture) return;  // no line drawn
    const auto& near = reply->thisLiguture->nearObj;
    engine::Node* end = reply->currLiguture->thisObj.Get();
    // Neighbours are compared by node identity; a line end that no longer resolves matches
    // nothing.
    const bool nextToEnd = end && std::any_of(near.begin(), near.end(), [end](const engine::NodeRef& n) { return n.Get() == end; });
    if (nextToEnd && !reply->thisLiguture->isLight) HomeEventDefine::Pass9_Light::SendEventMessage(GetNode()->Ref());
}
