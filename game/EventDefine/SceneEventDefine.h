#pragma once

#include "engine/bus/EventBus.h"

// Scene changes.
struct SceneEventDefine {
    struct ChangeToHomeScene : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Nothing sends it; the game controller listens and does nothing.
    struct ChangeToBattleScene : engine::IEventMessage {
        static void SendEventMessage();
    };
};
