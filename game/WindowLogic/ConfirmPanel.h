#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"

// A yes/no question over a window: "Panel/Text", "Panel/ConfirmButton" and "Panel/CancelButton"
// below its node, which starts hidden and covers the window so nothing beneath takes a tap.
// Escape or the back key cancels, Return confirms.
class ConfirmPanel : public engine::Component {
public:
    void Awake() override;
    void Update() override;

    // Shows the question; onConfirm runs once if the player confirms.
    void Open(const std::string& question, std::function<void()> onConfirm);
    bool IsOpen() const;

    void OnClickConfirm();
    void OnClickCancel();

private:
    void Close();

    std::function<void()> _onConfirm;
};
