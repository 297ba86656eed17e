#pragma once
#include <functional>
#include <string>

#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

// The built-in update window: shows the update flow's status and progress, and asks the player
// to retry a failed step or to agree to a download.
class PatchWindow : public engine::Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);
    void OnClickConfirm();
    void OnClickRetry();
    void OnClickSkip();
    // The player gives up waiting on a transfer and plays the installed content.
    void OnClickBusySkip();

    // How long a step runs before the window offers to play the installed content meanwhile.
    static constexpr float kBusyOfferSeconds = 1.5f;

    float Progress() const { return _progress; }

private:
    void SetStatus(const std::string& text);
    void ShowBusySkip(bool shown);
    void ShowProgress();
    // `offerInstalled`: a second button lets the player go on with the installed content.
    void Ask(const std::string& text, bool retry, std::function<void()> answer, bool offerInstalled = false);

    engine::EventGroup _group;
    std::function<void()> _answer;
    float _progress = 0.0f;
    float _targetProgress = 0.0f;
    // Seconds the current step has run with no question on screen; the flow is over once done.
    float _busySeconds = 0.0f;
    bool _asking = false;
    bool _done = false;
};
