#include "Component/Sound/GameSound.h"

#include "EventDefine/SoundEventDefine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace {
engine::ComponentRef<engine::AudioSource> SourceAt(engine::Node* self, const char* path) {
    engine::Node* n = self->Find(path);
    engine::AudioSource* s = n ? n->GetComponent<engine::AudioSource>() : nullptr;
    if (!s) {
        engine::Log::Error("GameSound", std::string("no audio source at \"") + path + "\"");
        return {};
    }
    return s->RefAs<engine::AudioSource>();
}

void Play(const engine::ComponentRef<engine::AudioSource>& source) {
    if (auto* s = source.Get()) s->Play();
}
}  // namespace

void GameSound::Awake() {
    _bgm = SourceAt(GetNode(), "Sounds/Bgm");
    _click = SourceAt(GetNode(), "Sounds/Click");
    _win = SourceAt(GetNode(), "Sounds/Win");
    _group.AddListener<SoundEventDefine::PlayBgm>(this, &GameSound::OnHandleEventMessage);
    _group.AddListener<SoundEventDefine::PlayClick>(this, &GameSound::OnHandleEventMessage);
    _group.AddListener<SoundEventDefine::PlayWin>(this, &GameSound::OnHandleEventMessage);
}

void GameSound::Start() {
    if (auto* bgm = _bgm.Get()) {
        bgm->SetLoop(true);
        bgm->Play();
    }
}

void GameSound::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<SoundEventDefine::PlayBgm>(message)) {
        Play(_bgm);
    } else if (engine::IsMessage<SoundEventDefine::PlayClick>(message)) {
        Play(_click);
    } else if (engine::IsMessage<SoundEventDefine::PlayWin>(message)) {
        Play(_win);
    }
}

void GameSound::OnDestroy() { _group.RemoveAllListener(); }
