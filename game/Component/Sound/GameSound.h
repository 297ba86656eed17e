#pragma once
#include "engine/bus/EventBus.h"
#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

// Plays the game's three sounds on the sound messages; the music loops for the whole run.
class GameSound : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnHandleEventMessage(const engine::IEventMessage* message);

private:
    engine::EventGroup _group;
    engine::ComponentRef<engine::AudioSource> _bgm;
    engine::ComponentRef<engine::AudioSource> _click;
    engine::ComponentRef<engine::AudioSource> _win;
};
