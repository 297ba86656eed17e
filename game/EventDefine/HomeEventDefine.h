#pragma once
#include <any>

#include "engine/bus/EventBus.h"

// Game flow and level messages. Data carries a std::shared_ptr to a GameData record, a
// std::string or an engine::NodeRef, as each message's comment says.
struct HomeEventDefine {
    // Open the level select window.
    struct LoadSelect : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Start playing from level 1.
    struct StartPass : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct CloseHome : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct OpenHome : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Back from a level: the level removes itself.
    struct BackPass : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Data: PassData of the level just cleared.
    struct ClearanceUI : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // Data: the PassData that came with SelectPass.
    struct RefreshPassUI : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // The cleared level removes itself before the next one loads.
    struct UnloadPass : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Data: the PassData kept from ClearanceUI; the receiver moves it on to the next level in place.
    struct LoadPass : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // Data: a new PassData of the chosen level.
    struct SelectPass : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    struct Pass3_Success : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct Pass4_MagnifierEnter : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct Pass4_MagnifierExit : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Data: Pass7_TubeData.
    struct Pass7_TubeRotation : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // Data: Pass9_GetLigature; the receiver calls its action before the send returns.
    struct Pass9_GetCurrLigature : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // Data: the circle's NodeRef.
    struct Pass9_Light : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // Data: Pass11_Butterfly.
    struct Pass11_ButterflyColor : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    struct Pass12_Win : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct Pass14_Expression : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct Pass15_Lamp : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Data: the fish's NodeRef (level 16).
    struct Pass15_Fish : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    struct Pass17_Stab : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct Pass19_Maze : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Kept for completeness; nothing sends or receives it.
    struct LoadRewardAd : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Data: std::string "tishi" (hint) or "daan" (answer).
    struct ShowRewardAd : engine::IEventMessage {
        std::any Data;
        static void SendEventMessage(std::any data);
    };
    // The ad paid out; carries nothing, the level window remembers what it asked for.
    struct RewardCallBack : engine::IEventMessage {
        static void SendEventMessage();
    };
};
