/*
 * Sends the player's answers from the update window back to the update flow. None of them carries
 * data, so the message type is the whole answer, and a receiver must already know which failure or
 * question it belongs to.
 */
#include "EventDefine/UserEventDefine.h"

#include <memory>

void UserEventDefine::UserTryInitialize::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserTryInitialize>());
}
void UserEventDefine::UserBeginDownloadWebFiles::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserBeginDownloadWebFiles>());
}
void UserEventDefine::UserTryUpdatePackageVersion::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserTryUpdatePackageVersion>());
}
void UserEventDefine::UserTryUpdatePatchManifest::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserTryUpdatePatchManifest>());
}
void UserEventDefine::UserTryDownloadWebFiles::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserTryDownloadWebFiles>());
}
void UserEventDefine::UserUseInstalledContent::SendEventMessage() {
    engine::EventBus::Send(std::make_shared<UserUseInstalledContent>());
}
