/*
 * Plays the music and two effects in answer to messages. Awake looks up the audio sources and
 * subscribes one handler, and Start begins the music if its switch is on. The handler reads the
 * switches from SaveManager, so a changed switch has to be saved before SwitchChanged is sent.
 */
#include "Component/Sound/GameSound.h"

#include "Component/Data/SaveManager.h"
#include "EventDefine/SoundEventDefine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace {
// A missing node or component is logged and gives an empty reference, which later uses skip.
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
    // All four subscriptions share one handler that branches on the message type, so a type added
    // here needs a branch there too.
    _group.AddListener<SoundEventDefine::PlayBgm>(this, &GameSound::OnHandleEventMessage);
    _group.AddListener<SoundEventDefine::PlayClick>(this, &GameSound::OnHandleEventMessage);
    _group.AddListener<SoundEventDefine::PlayWin>(this, &GameSound::OnHandleEventMessage);
    _group.AddListener<SoundEventDefine::SwitchChanged>(this, &GameSound::OnHandleEventMessage);
}

void GameSound::Start() {
    if (auto* bgm = _bgm.Get()) {
        // Set even when music is off, since the handler later starts this source without setting
        // the loop.
        bgm->SetLoop(true);
        if (SaveManager::LoadSwitch(SaveManager::MusicKey)) bgm->Play();
    }
}

void GameSound::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    // The switches are read at each request, so a change holds from the next sound on.
    const bool music = SaveManager::LoadSwitch(SaveManager::MusicKey);
    const bool sound = SaveManager::LoadSwitch(SaveManager::SoundKey);
    if (engine::IsMessage<SoundEventDefine::PlayBgm>(message)) {
        if (music) Play(_bgm);
    } else if (engine::IsMessage<SoundEventDefine::PlayClick>(message)) {
        if (sound) Play(_click);
    } else if (engine::IsMessage<SoundEventDefine::PlayWin>(message)) {
        if (sound) Play(_win);
    } else if (engine::IsMessage<SoundEventDefine::SwitchChanged>(message)) {
        if (auto* bgm = _bgm.Get()) {
            // Music switched back on starts again; switched off it stops now.
            if (!music) {
                bgm->Stop();
            } else if (!bgm->IsPlaying()) {
                // The handler does not check which switch changed, so music already playing is
                // left to run on, not started again.
                bgm->Play();
            }
        }
        // Switching sound off cuts effects still playing; switching it on starts none.
        if (!sound) {
            if (auto* s = _click.Get()) s->Stop();
            if (auto* s = _win.Get()) s->Stop();
        }
    }
}

// The listeners hold a pointer to this object, so they must not outlive it.
void GameSound::OnDestroy() { _group.RemoveAllListener(); }
