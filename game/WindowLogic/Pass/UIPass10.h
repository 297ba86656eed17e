#pragma once
#include <array>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"

// Three cards: after the start they turn face down and are shuffled; the exit is on card 2, and
// every shuffle brings each card back to where it began.
class UIPass10 : public UIPassBase {
public:
    // Runs without the base's set-up: the exit sits inside card 2.
    void Awake() override;

    void OnClickStart();
    // Turns card v (1-3) face up as a timed sequence.
    void OnClickCard(int v);
    engine::Routine IE_DipslayCard2(int v);
    engine::Routine IE_PlayCardAnim();
    // Appends one rotation of the shuffle (eight moves) to _sequence: list[0] left, list[1]
    // middle, list[2] right before; list[1] left, list[2] middle, list[0] right after.
    void CardAnim(const std::array<engine::Node*, 3>& list);

    const engine::Sequence& CurrentSequence() const { return _sequence; }

private:
    void OnClickCard1() { OnClickCard(1); }
    void OnClickCard2() { OnClickCard(2); }
    void OnClickCard3() { OnClickCard(3); }
    // The card node of v (1-3), or null.
    engine::Node* Card(int v) const;
    void SetCardsInteractable(bool on);
    // Starts a new shuffle; the cards take taps again at its end.
    void Shuffle();

    engine::Sequence _sequence;
    bool _ready = false;  // every node below was found
    std::array<engine::NodeRef, 3> _cards;
    std::array<engine::NodeRef, 3> _covers;
    engine::NodeRef _exit;
    engine::NodeRef _start;
};
