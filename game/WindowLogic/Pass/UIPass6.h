#pragma once
#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

// Black and white pieces in a pattern; the two loose ones can be dragged but change nothing.
// Tapping the empty square at the top right reveals the exit, and the stone the pattern misses
// there when the template has one ("Board/Stones/Stone03"). The hidden button is drawn and hit
// above the loose pieces, so a piece laid on the square does not bury it.
class UIPass6 : public UIPassBase {
public:
    void Awake() override;
    void OnClickHide();

private:
    engine::NodeRef _exitButton;
    engine::ComponentRef<engine::Button> _hideButton;
    engine::NodeRef _missingStone;
};
