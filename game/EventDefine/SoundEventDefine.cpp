/*
 * Sends the sound requests as empty messages, where the message type alone tells the receiver what
 * to do. Each call allocates its own message.
 */
#include "EventDefine/SoundEventDefine.h"

#include <memory>

void SoundEventDefine::PlayBgm::SendEventMessage() { engine::EventBus::Send(std::make_shared<PlayBgm>()); }
void SoundEventDefine::PlayClick::SendEventMessage() { engine::EventBus::Send(std::make_shared<PlayClick>()); }
void SoundEventDefine::PlayWin::SendEventMessage() { engine::EventBus::Send(std::make_shared<PlayWin>()); }
void SoundEventDefine::SwitchChanged::SendEventMessage() { engine::EventBus::Send(std::make_shared<SwitchChanged>()); }
