#include "WindowLogic/Pass/UIPass10.h"

#include <string>
#include <vector>

#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Tool/BindClick.h"
#include "engine/core/Lookup.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr float kFlipStep = 0.1f;
constexpr float kMove = 0.2f;  // seconds per shuffle move
constexpr float kLeft = -430.0f, kMiddle = 0.0f, kRight = 430.0f, kRow = 0.0f, kDip = -600.0f;

// A flip is written out in each routine (routines cannot await one another): shrink the x-scale
// by 0.1 a frame until it is at or below 0, run the midpoint in that same frame, then grow by 0.1
// a frame until it is at or above 1. From 1 that is 19 frames, ending at exactly 1.
//
// One step of a flip on the x-scale of every card, in 32-bit floats. Returns the first card's
// new x-scale, which decides for all of them.
float StepScale(const std::vector<engine::NodeRef>& cards, float delta) {
    float first = 0.0f;
    bool any = false;
    for (const engine::NodeRef& ref : cards) {
        engine::Node* card = ref.Get();
        if (!card) continue;
        engine::Vec3 s = card->LocalScale();
        s.x += delta;
        card->SetLocalScale(s);
        if (!any) first = s.x;
        any = true;
    }
    return any ? first : (delta < 0.0f ? 0.0f : 1.0f);  // nothing left to turn: end the flip
}

}  // namespace

void UIPass10::Awake() {
    _pass = 10;
    _group.AddListener<HomeEventDefine::BackPass, UIPassBase>(this, &UIPassBase::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::UnloadPass, UIPassBase>(this, &UIPassBase::OnHandleEventMessage);
    engine::Lookup find(*this);
    engine::Node* start = find.Node("Events/Buttons/StartButton");
    auto* exitButton = find.Get<engine::Button>("Card/Card/Button2/ExitButton");
    for (int k = 1; k <= 3; ++k) {
        const std::string path = "Card/Card/Button" + std::to_string(k);
        if (auto* card = find.Get<engine::Button>(path)) _cards[k - 1] = card->GetNode()->Ref();
        if (engine::Node* cover = find.Node(path + "/Text")) _covers[k - 1] = cover->Ref();
    }
    if (!find.Ok() || !start) return;  // a broken template leaves the level inert
    _start = start->Ref();
    _exit = exitButton->GetNode()->Ref();
    _ready = true;
    BindClick<UIPass10>(this, "Events/Buttons/StartButton", &UIPass10::OnClickStart);
    BindClick<UIPassBase>(this, "Card/Card/Button2/ExitButton", &UIPassBase::OnClickExit);
    BindClick<UIPass10>(this, "Card/Card/Button1", &UIPass10::OnClickCard1);
    BindClick<UIPass10>(this, "Card/Card/Button2", &UIPass10::OnClickCard2);
    BindClick<UIPass10>(this, "Card/Card/Button3", &UIPass10::OnClickCard3);
}

engine::Node* UIPass10::Card(int v) const { return v >= 1 && v <= 3 ? _cards[v - 1].Get() : nullptr; }

void UIPass10::SetCardsInteractable(bool on) {
    for (const engine::NodeRef& ref : _cards)
        if (engine::Node* card = ref.Get())
            if (auto* button = card->GetComponent<engine::Button>()) button->SetInteractable(on);
}

void UIPass10::OnClickStart() {
    if (!_ready) return;
    SoundEventDefine::PlayClick::SendEventMessage();
    if (engine::Node* start = _start.Get()) start->SetActive(false);
    StartCoroutine(IE_PlayCardAnim());
}

void UIPass10::OnClickCard(int v) {
    if (!_ready) return;
    StartCoroutine(IE_DipslayCard2(v));
}

engine::Routine UIPass10::IE_PlayCardAnim() {
    const std::vector<engine::NodeRef> cards(_cards.begin(), _cards.end());
    co_await engine::WaitForSeconds{0.2f};
    while (StepScale(cards, -kFlipStep) > 0.0f) co_await engine::WaitForFrame{};
    if (engine::Node* exit = _exit.Get()) exit->SetActive(false);
    for (const engine::NodeRef& cover : _covers)
        if (engine::Node* n = cover.Get()) n->SetActive(true);
    while (StepScale(cards, kFlipStep) < 1.0f) co_await engine::WaitForFrame{};
    Shuffle();
}

engine::Routine UIPass10::IE_DipslayCard2(int v) {
    SetCardsInteractable(false);
    if (!Card(v)) co_return;
    const std::vector<engine::NodeRef> card{_cards[v - 1]};
    const engine::NodeRef cover = _covers[v - 1];
    while (StepScale(card, -kFlipStep) > 0.0f) co_await engine::WaitForFrame{};
    if (engine::Node* n = cover.Get()) n->SetActive(false);
    if (engine::Node* exit = _exit.Get(); v == 2 && exit) {
        exit->SetActive(true);
        if (auto* button = exit->GetComponent<engine::Button>()) button->SetInteractable(true);
    }
    while (StepScale(card, kFlipStep) < 1.0f) co_await engine::WaitForFrame{};
    if (v == 2) co_return;  // found: the exit waits, the cards stay untouchable
    co_await engine::WaitForSeconds{0.5f};
    while (StepScale(card, -kFlipStep) > 0.0f) co_await engine::WaitForFrame{};
    if (engine::Node* n = cover.Get()) n->SetActive(true);
    while (StepScale(card, kFlipStep) < 1.0f) co_await engine::WaitForFrame{};
    Shuffle();
}

void UIPass10::Shuffle() {
    engine::Node* c1 = Card(1);
    engine::Node* c2 = Card(2);
    engine::Node* c3 = Card(3);
    if (!c1 || !c2 || !c3) return;
    // The previous shuffle has always finished by now; it is replaced, not stopped.
    _sequence = engine::TweenSequence();
    // Ends with the level too, so no move or callback outlives it.
    _sequence.SetLink(GetNode());
    for (const auto& list : {std::array{c1, c2, c3}, std::array{c2, c3, c1}, std::array{c3, c1, c2}}) CardAnim(list);
    auto self = RefAs<UIPass10>();
    _sequence.AppendCallback([self] {
        if (UIPass10* level = self.Get()) level->SetCardsInteractable(true);
    });
}

void UIPass10::CardAnim(const std::array<engine::Node*, 3>& list) {
    auto moveX = [&](engine::Node* card, float x) { _sequence.Append(engine::TweenLocalMoveX(card, x, kMove).SetEase(engine::Ease::Linear)); };
    auto moveY = [&](engine::Node* card, float y) { _sequence.Append(engine::TweenLocalMoveY(card, y, kMove).SetEase(engine::Ease::Linear)); };
    // The left card dips under the row to the middle while the middle one slides left; then the
    // right card dips to the middle while the first slides out right.
    moveY(list[0], kDip);
    moveX(list[0], kMiddle);
    moveX(list[1], kLeft);
    moveY(list[0], kRow);
    moveY(list[2], kDip);
    moveX(list[2], kMiddle);
    moveX(list[0], kRight);
    moveY(list[2], kRow);
}
