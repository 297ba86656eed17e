#pragma once
#include <cstdint>
#include <string>

#include "engine/bus/EventBus.h"

// Progress and failures of the start-up update flow, sent to the update window.
struct PatchEventDefine {
    // Answered by UserEventDefine::UserTryInitialize.
    struct InitializeFailed : engine::IEventMessage {
        static void SendEventMessage();
    };
    // A step began; Tips is its status line.
    struct PatchStatesChange : engine::IEventMessage {
        std::string Tips;
        static void SendEventMessage(std::string tips);
    };
    // Answered by UserEventDefine::UserBeginDownloadWebFiles.
    struct FoundUpdateFiles : engine::IEventMessage {
        int32_t TotalCount = 0;
        int64_t TotalSizeBytes = 0;
        static void SendEventMessage(int32_t totalCount, int64_t totalSizeBytes);
    };
    struct DownloadProgressUpdate : engine::IEventMessage {
        int32_t TotalDownloadCount = 0;
        int32_t CurrentDownloadCount = 0;
        int64_t TotalDownloadSizeBytes = 0;
        int64_t CurrentDownloadSizeBytes = 0;
        static void SendEventMessage(int32_t totalDownloadCount, int32_t currentDownloadCount,
                                     int64_t totalDownloadSizeBytes, int64_t currentDownloadSizeBytes);
    };
    // Answered by UserEventDefine::UserTryUpdatePackageVersion.
    struct PackageVersionUpdateFailed : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Answered by UserEventDefine::UserTryUpdatePatchManifest.
    struct PatchManifestUpdateFailed : engine::IEventMessage {
        static void SendEventMessage();
    };
    // Answered by UserEventDefine::UserTryDownloadWebFiles.
    struct WebFileDownloadFailed : engine::IEventMessage {
        std::string FileName;
        std::string Error;
        static void SendEventMessage(std::string fileName, std::string error);
    };
};
