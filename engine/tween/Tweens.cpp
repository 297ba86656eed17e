#include "engine/tween/Tweens.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace engine {
namespace {
// The tween service of one engine, held by the engine's context; its hook goes with it.
struct TweensSlot {
    std::unique_ptr<Tweens> tweens;
    ScopedFrameHook hook;  // goes before the service
    ScopedDueSource due;
};
}  // namespace

Tweens& Tweens::Install(Engine& engine) {
    TweensSlot& slot = engine.Services().Get<TweensSlot>();
    if (slot.tweens) return *slot.tweens;
    slot.tweens.reset(new Tweens());
    Tweens* service = slot.tweens.get();
    slot.hook = ScopedFrameHook(engine, FrameStep::Tweens, [service] { service->Step(Time::deltaTime()); });
    // A playing tween moves every frame.
    slot.due = ScopedDueSource(engine, [service] { return service->ActiveCount() > 0 ? 0.0f : std::numeric_limits<float>::infinity(); });
    return *service;
}

Tweens& Tweens::Current() { return Install(Engine::Current()); }

Tweens::~Tweens() = default;

std::shared_ptr<detail::TweenCore> Tweens::Add(std::shared_ptr<detail::TweenCore> core) {
    // Made in this frame, played from the next one.
    core->readyFrame = Time::frameCount();
    _playing.push_back(core);
    return core;
}

Tween Tweens::AddMove(Node* node, unsigned axes, Vec3 to, float duration) {
    if (!node) {
        Log::Warning("tween", "a tween needs a node to move");
        return {};
    }
    auto core = std::make_shared<detail::TweenCore>(detail::TweenCore::Kind::Move);
    core->target = node->Ref();
    core->axes = axes;
    core->to = to;
    core->duration = std::max(duration, 0.0f);
    return Tween(Add(std::move(core)));
}

void Tweens::Step(float dt) {
    const uint64_t frame = Time::frameCount();
    // A snapshot: callbacks may start, kill or append tweens; new ones wait for the next frame.
    const auto playing = _playing;
    for (const auto& core : playing) {
        if (!core->Active() || core->nested) continue;
        // Gone targets drop a tween even before it plays, so a waiting one does not linger.
        if (!core->TargetsAlive()) {
            core->killed = true;
            continue;
        }
        if (frame <= core->readyFrame) continue;
        if (core->kind == detail::TweenCore::Kind::Sequence && core->entries.empty() && core->length == 0.0) continue;
        core->Advance(dt);
    }
    std::erase_if(_playing, [](const auto& c) { return !c->Active() || c->nested; });
}

size_t Tweens::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(_playing.begin(), _playing.end(), [](const auto& c) { return c->Active() && !c->nested; }));
}

void Tweens::KillAll() {
    for (auto& c : _playing) c->killed = true;
}

Tween TweenLocalMove(Node* node, Vec3 to, float duration) {
    return Tweens::Current().AddMove(node, 1u | 2u | 4u, to, duration);
}

Tween TweenLocalMoveX(Node* node, float x, float duration) {
    return Tweens::Current().AddMove(node, 1u, {x, 0.0f, 0.0f}, duration);
}

Tween TweenLocalMoveY(Node* node, float y, float duration) {
    return Tweens::Current().AddMove(node, 2u, {0.0f, y, 0.0f}, duration);
}

Sequence Tweens::AddSequence() {
    return Sequence(Add(std::make_shared<detail::TweenCore>(detail::TweenCore::Kind::Sequence)));
}

Sequence TweenSequence() { return Tweens::Current().AddSequence(); }

}  // namespace engine
