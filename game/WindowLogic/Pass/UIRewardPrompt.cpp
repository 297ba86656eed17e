#include "WindowLogic/Pass/UIRewardPrompt.h"

#include "EventDefine/HomeEventDefine.h"
#include "Example/Example.h"
#include "GameLogic/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {
// The no-video line stands out from the panel's quiet notes.
constexpr engine::Color kNoVideoColor{0.85f, 0.33f, 0.24f, 1.0f};
}  // namespace

void UIRewardPrompt::Awake() {
    engine::Node* node = GetNode();
    const char* buttons[2][2] = {{"Prompt/PromptsButton", "tishi"}, {"Prompt/AnswerButton", "daan"}};
    for (int i = 0; i < 2; ++i) {
        engine::Node* b = node->Find(buttons[i][0]);
        engine::Node* t = b ? b->Find("Text") : nullptr;
        auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
        auto* label = t ? t->GetComponent<engine::Text>() : nullptr;
        if (!button || !label) {
            engine::Log::Error("template", node->Path() + ": UIRewardPrompt finds no button with a text at \"" + buttons[i][0] + "\"; it stays inert");
            return;
        }
        // The template's own label is kept so that Refresh can put it back after the loading text.
        _watches[i] = {button->RefAs<engine::Button>(), label->RefAs<engine::Text>(), label->GetText(), buttons[i][1]};
    }
    engine::Node* note = node->Find("Prompt/Note");
    auto* noteText = note ? note->GetComponent<engine::Text>() : nullptr;
    if (!noteText) {
        engine::Log::Error("template", node->Path() + ": UIRewardPrompt finds no text at \"Prompt/Note\"; it stays inert");
        return;
    }
    _note = noteText->RefAs<engine::Text>();
    _idleNote = noteText->GetText();
    _idleNoteColor = noteText->GetColor();
    _ready = true;
    // Added after the level window's own listeners, so the request has been sent when these run.
    for (auto& w : _watches) {
        w.button->AddClickListener([self = RefAs<UIRewardPrompt>(), kind = w.kind] {
            if (auto* prompt = self.Get(); prompt && !prompt->IsRemoved()) prompt->OnClickWatch(kind);
        });
    }
}

Example* UIRewardPrompt::Adapter() {
    Example* adapter = GameManager::Instance()->_example.Get();
    return adapter && !adapter->IsRemoved() ? adapter : nullptr;
}

// A missing adapter, a missing ad and a disposed ad all count as no ad held.
bool UIRewardPrompt::AdHeld(Example* adapter) { return adapter && adapter->rewardAd && !adapter->rewardAd->Disposed(); }

bool UIRewardPrompt::NoAdCanCome(Example* adapter) { return adapter && !AdHeld(adapter) && adapter->NoAdCanCome(); }

void UIRewardPrompt::OnClickWatch(const std::string& kind) {
    Example* adapter = Adapter();
    _failed = false;
    _errorsAtRequest = adapter ? adapter->ErrorCount() : 0;
    if (AdHeld(adapter)) {
        // The request found the ad: the video is on its way.
        _watching = true;
    } else if (NoAdCanCome(adapter)) {
        // Waiting would only end in the same news; the request's own load may still bring one.
        _failed = true;
    } else {
        _waiting = true;
        _kind = kind;
        _since = engine::Time::time();
    }
    Refresh(adapter);
}

void UIRewardPrompt::OnEnable() {
    if (_ready) Refresh(Adapter());
}

void UIRewardPrompt::OnDisable() {
    // Closing the panel or leaving the level drops a remembered request.
    _waiting = _watching = _failed = false;
    if (_ready) Refresh(Adapter());
}

void UIRewardPrompt::Update() {
    if (!_ready) return;
    Example* adapter = Adapter();
    const bool held = AdHeld(adapter);
    const int errors = adapter ? adapter->ErrorCount() : 0;
    // An ad held again ends the bad news: the buttons offer it.
    if (_failed && held) _failed = false;
    if (_waiting) {
        if (held) {
            _waiting = false;
            _watching = true;
            _errorsAtRequest = errors;
            // The level window still holds this kind as its request.
            HomeEventDefine::ShowRewardAd::SendEventMessage(_kind);
        } else if (errors > _errorsAtRequest || NoAdCanCome(adapter) || engine::Time::time() - _since >= kWaitLimit) {
            _waiting = false;
            _failed = true;
        } else {
            // An idle window must still wake to give up waiting.
            engine::Engine::Current().WakeIn(static_cast<float>(kWaitLimit - (engine::Time::time() - _since)));
        }
    } else if (_watching) {
        if (errors > _errorsAtRequest) {
            _watching = false;
            _failed = true;
        } else if (!held) {
            _watching = false;  // closed
        }
    }
    Refresh(adapter);
}

void UIRewardPrompt::Refresh(Example* adapter) {
    const bool held = AdHeld(adapter);
    const bool none = NoAdCanCome(adapter);
    for (auto& w : _watches) {
        if (auto* label = w.label.Get()) {
            const std::string want = held ? w.idleLabel : none ? std::string(kNoVideoLabel) : std::string(kLoadingLabel);
            if (label->GetText() != want) label->SetText(want);
        }
    }
    if (auto* note = _note.Get()) {
        const bool bad = _failed || none;
        const std::string want = bad ? kNoVideoNote : _waiting ? kWaitingNote : _idleNote;
        if (note->GetText() != want) note->SetText(want);
        note->SetColor(bad ? kNoVideoColor : _idleNoteColor);
    }
}
