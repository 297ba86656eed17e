/*
 * Builds the messages that report the update flow's progress and failures, and sends them on the
 * event bus. Messages with fields are filled completely before the send, so a receiver does not
 * see a half-set one.
 */
#include "EventDefine/PatchEventDefine.h"

#include <memory>
#include <utility>

void PatchEventDefine::InitializeFailed::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<InitializeFailed>());
}

void PatchEventDefine::PatchStatesChange::SendEventMessage(std::string tips) {
    auto message = std::make_shared<PatchStatesChange>();
    // The text was taken by value, so moving it into the message saves a second copy.
    message->Tips = std::move(tips);
    engine::EventBus::Send(message);
}

// The byte total is 64-bit because a 32-bit signed value ends at 2,147,483,647, just under 2 GiB.
void PatchEventDefine::FoundUpdateFiles::SendEventMessage(int32_t totalCount, int64_t totalSizeBytes) {
    auto message = std::make_shared<FoundUpdateFiles>();
    message->TotalCount = totalCount;
    message->TotalSizeBytes = totalSizeBytes;
    engine::EventBus::Send(message);
}

// Totals come before current values in both pairs. Two swapped arguments of the same type would
// still compile, so check the order at each call.
void PatchEventDefine::DownloadProgressUpdate::SendEventMessage(int32_t totalDownloadCount, int32_t currentDownloadCount,
                                                                int64_t totalDownloadSizeBytes,
                                                                int64_t currentDownloadSizeBytes) {
    auto message = std::make_shared<DownloadProgressUpdate>();
    message->TotalDownloadCount = totalDownloadCount;
    message->CurrentDownloadCount = currentDownloadCount;
    message->TotalDownloadSizeBytes = totalDownloadSizeBytes;
    message->CurrentDownloadSizeBytes = currentDownloadSizeBytes;
    engine::EventBus::Send(message);
}

void PatchEventDefine::PackageVersionUpdateFailed::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<PackageVersionUpdateFailed>());
}

void PatchEventDefine::PatchManifestUpdateFailed::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<PatchManifestUpdateFailed>());
}

// Both parameters are strings: the file name goes first, then the error text.
void PatchEventDefine::WebFileDownloadFailed::SendEventMessage(std::string fileName, std::string error) {
    auto message = std::make_shared<WebFileDownloadFailed>();
    message->FileName = std::move(fileName);
    message->Error = std::move(error);
    engine::EventBus::Send(message);
}
