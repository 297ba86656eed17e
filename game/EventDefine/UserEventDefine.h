#pragma once

#include "engine/bus/EventBus.h"

// The player's answers in the start-up update window, sent to the update operation.
struct UserEventDefine {
    struct UserTryInitialize : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct UserBeginDownloadWebFiles : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct UserTryUpdatePackageVersion : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct UserTryUpdatePatchManifest : engine::IEventMessage {
        static void SendEventMessage();
    };
    struct UserTryDownloadWebFiles : engine::IEventMessage {
        static void SendEventMessage();
    };
    // The player gives up on the update for now and plays the content already installed.
    struct UserUseInstalledContent : engine::IEventMessage {
        static void SendEventMessage();
    };
};
