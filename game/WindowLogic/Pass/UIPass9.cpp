/*
 * Draws a line through circles while the pointer is down. A circle's listener first asks for the
 * records of the line's current end and of itself, and gets them through a callback; a Pass9_Light
 * message then makes that circle the new end and adds its point. When the line has as many points
 * as there are recorded circles, the picture and the exit are shown. Lifting the pointer clears
 * the line but keeps the records, which InitLigature builds once.
 */
#include "WindowLogic/Pass/UIPass9.h"

#include "EventDefine/HomeEventDefine.h"
#include "Pass/Pass9/Pass9_LigatureImageListener.h"
#include "engine/core/Log.h"
#include "engine/core/Lookup.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

namespace {
// Distance between neighbouring circles, canvas units.
constexpr float kCell = 320.0f;
constexpr size_t kColumns = 4;
}  // namespace

void UIPass9::Awake() {
    UIPassBase::Awake();
    _pass = 9;
    _ligatureImages.clear();
    _currLigature = {};
    _lineRendererNums.clear();
    engine::Lookup find(*this);
    if (auto* line = find.Get<engine::LineRenderer>("LineRenderer")) _lineRenderer = line->RefAs<engine::LineRenderer>();
    if (engine::Node* n = find.Node("Events/Buttons/Image")) _image = n->Ref();
    if (engine::Node* n = find.Node("Events/Buttons/ExitButton")) _exit = n->Ref();
    engine::Node* container = find.Node("Ligature/Ligature");
    if (!find.Ok() || !container) return;  // a broken template leaves the level inert
    // Needs the renderer and the nodes looked up above, and fills _ligatureImages, without which
    // both messages below would find no record.
    InitLigature();
    _group.AddListener<HomeEventDefine::Pass9_GetCurrLigature>(this, &UIPass9::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::Pass9_Light>(this, &UIPass9::OnHandleEventMessage);
}

void UIPass9::InitLigature() {
    const auto names = GetNames();
    engine::Node* container = GetNode()->Find("Ligature/Ligature");
    if (!container) return;
    // Points are offsets from here: child 6 stands in column 2 of row 1, which gives origin plus
    // (640, -320, 0).
    const engine::Vec3 origin = container->LocalPosition();
    for (size_t i = 0; i < container->ChildCount(); ++i) {
        engine::Node* child = container->Child(i);
        auto* image = child->GetComponent<engine::Image>();
        child->AddComponent<Pass9_LigatureImageListener>();
        // The listener is already attached, but without a record LigatureOf returns null for this
        // child and Light ignores it.
        if (!image || !image->Enabled()) continue;  // an empty cell takes no part
        auto record = std::make_shared<Pass9_Ligature>();
        record->isLight = false;
        // The grid, not the child's own position, fixes the point, so the line meets the centres
        // only if the circles stand on it.
        record->position = origin + engine::Vec3{kCell * static_cast<float>(i % kColumns), -kCell * static_cast<float>(i / kColumns), 0.0f};
        auto near = names.find(child->Name());
        // Such a circle keeps an empty neighbour list but is still recorded, so it still counts
        // towards the number of points needed.
        if (near == names.end()) {
            engine::Log::Error("Pass9", "circle \"" + child->Name() + "\" has no neighbours listed; it joins no line");
        } else {
            for (const std::string& name : near->second) {
                engine::Node* neighbour = container->FindChild(name);
                if (!neighbour) engine::Log::Error("Pass9", "no circle \"" + name + "\" next to \"" + child->Name() + "\"");
                // A missing neighbour leaves an empty reference, so the list keeps the length and
                // order of the names.
                record->nearObj.push_back(neighbour ? neighbour->Ref() : engine::NodeRef());
            }
        }
        record->thisObj = child->Ref();
        // Keyed by the node's address, because messages identify a circle by its node and not by
        // its name.
        _ligatureImages[child] = record;
    }
}

std::map<std::string, std::vector<std::string>> UIPass9::GetNames() {
    // A difference of 1 is a step sideways and 4 a step to the next row, so "Image4" and "Image5"
    // are not linked across the row's end. Links go both ways: a name added to one list needs its
    // counterpart in the other. "Image7" and "Image14" to "Image16" have no entry.
    return {
        {"Image1", {"Image2", "Image5"}},
        {"Image2", {"Image1", "Image3", "Image6"}},
        {"Image3", {"Image2", "Image4"}},
        {"Image4", {"Image3", "Image8"}},
        {"Image5", {"Image1", "Image6", "Image9"}},
        {"Image6", {"Image2", "Image5", "Image10"}},
        {"Image8", {"Image4", "Image12"}},
        {"Image9", {"Image5", "Image10", "Image13"}},
        {"Image10", {"Image6", "Image9", "Image11"}},
        {"Image11", {"Image10", "Image12"}},
        {"Image12", {"Image8", "Image11"}},
        {"Image13", {"Image9", "Image17"}},
        {"Image17", {"Image13", "Image18"}},
        {"Image18", {"Image17", "Image19"}},
        {"Image19", {"Image18", "Image20"}},
        {"Image20", {"Image19"}},
    };
}

std::shared_ptr<Pass9_Ligature> UIPass9::LigatureOf(const engine::Node* circle) const {
    // A null node and an unknown one both end at end(), so callers test for null only once.
    auto it = circle ? _ligatureImages.find(circle) : _ligatureImages.end();
    return it == _ligatureImages.end() ? nullptr : it->second;
}

void UIPass9::OnHandleEventMessage(const engine::IEventMessage* message) {
    UIPassBase::OnHandleEventMessage(message);
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::Pass9_GetCurrLigature>(message)) {
        auto* msg = static_cast<const HomeEventDefine::Pass9_GetCurrLigature*>(message);
        auto request = engine::DataAs<Pass9_GetLigature>(msg->Data);
        if (!request || !request->action) return;
        // Answered inside the send, so the circle decides on the line as it is now.
        auto reply = std::make_shared<Pass9_GetLigatureCallBack>();
        // Null before the first circle is lit and again after EraseLine, which tells the circle
        // that no line has been started.
        reply->currLiguture = LigatureOf(_currLigature.Get());
        reply->thisLiguture = LigatureOf(request->obj.Get());
        request->action(reply);
    } else if (engine::IsMessage<HomeEventDefine::Pass9_Light>(message)) {
        auto* msg = static_cast<const HomeEventDefine::Pass9_Light*>(message);
        if (const auto* circle = engine::DataValue<engine::NodeRef>(msg->Data)) Light(circle->Get());
    }
}

void UIPass9::Light(engine::Node* circle) {
    auto record = LigatureOf(circle);
    if (!record) return;  // not one of this level's circles
    _currLigature = circle->Ref();
    record->isLight = true;
    // Each accepted message adds a point; with sixteen recorded circles the sixteenth point meets
    // the test below.
    _lineRendererNums.push_back(record->position);
    engine::LineRenderer* line = _lineRenderer.Get();
    // Without a renderer the circle still counts as lit, but the exit test is not reached.
    if (!line) return;
    // The count is set first so that each index written in the loop exists; all points are then
    // written again from the list.
    line->SetPositionCount(static_cast<int>(_lineRendererNums.size()));
    for (size_t k = 0; k < _lineRendererNums.size(); ++k) line->SetPosition(static_cast<int>(k), _lineRendererNums[k]);
    // Points are counted, not distinct circles.
    if (static_cast<size_t>(line->PositionCount()) == _ligatureImages.size()) {
        if (engine::Node* n = _image.Get()) n->SetActive(true);
        if (engine::Node* n = _exit.Get()) n->SetActive(true);
    }
}

void UIPass9::EraseLine() {
    // Only the flags go back; positions and neighbours hold for the whole level. Flags, current
    // circle, points and drawn line must be reset together, or the next line would start from
    // leftovers of this one.
    for (auto& [node, record] : _ligatureImages) record->isLight = false;
    _currLigature = {};
    _lineRendererNums.clear();
    if (engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(0);
}

void UIPass9::Update() {
    // Lifting the pointer starts over; what was shown stays shown.
    if (engine::Input::GetMouseButtonUp(0)) EraseLine();
}
