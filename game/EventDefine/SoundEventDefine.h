#pragma once

#include "engine/bus/EventBus.h"

// Sound requests to the sound player.
struct SoundEventDefine {
    // Restarts the music; nothing sends it, the music starts by itself.
    struct PlayBgm : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct PlayClick : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct PlayWin : engine::IEventMessage {
        static void SendEventMessage();
    };
    // The music or sound switch changed in the store; the sound player follows it at once.
    struct SwitchChanged : engine::IEventMessage {
        static void SendEventMessage();
    };
};
