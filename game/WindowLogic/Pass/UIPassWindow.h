#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <string>

#include "engine/bus/EventBus.h"
#include "Component/Data/GameData.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

// The frame every level is played in: title, back, prompt panel with hint and answer, and the
// clearance and win panels.
class UIPassWindow : public engine::Component {
public:
    UIPassWindow();
    void Awake() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);

    void RefreshPromptUI();
    void RefreshUI();
    void OnClickNextLevel();
    void OnClickPrompt();
    void OnClickClosePrompt();
    void OnClickPrompts();
    void OnClickAnswer();
    void OnClickMain();
    void OnClickBack();

    int32_t CurrentPass() const { return _pass; }

private:
    // The nodes the window shows and hides, resolved once at set-up.
    enum Part { Win, Clearance, Prompt, PromptsButton, PromptsText, AnswerButton, AnswerText, PartCount };

    void SetTitle(int32_t pass);
    void Show(Part part, bool shown);
    void SetText(const engine::ComponentRef<engine::Text>& text, const std::string& value);

    engine::EventGroup _group;
    std::array<engine::NodeRef, PartCount> _parts;
    engine::ComponentRef<engine::Text> _passText, _promptsText, _answerText;
    // The PassData of the level last cleared or selected; the controller raises its pass in place.
    std::any _clearanceData;
    std::string _rewardType;
    std::array<std::string, PassCount> _promptsTexts;
    std::array<std::string, PassCount> _answerTexts;
    int32_t _pass = 1;
};
