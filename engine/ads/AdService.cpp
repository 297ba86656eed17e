/*
 * Keeps one DesktopAdSdk per engine in the engine's services and ties it to the frame loop.
 * Install fills the slot and registers the pump and the due time; the static getters look the slot
 * up through the current engine.
 */
#include "engine/ads/AdService.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// The service of one engine, held by the engine's context; its pump hook goes first.
struct AdSlot {
    std::unique_ptr<DesktopAdSdk> sdk;
    ScopedFrameHook hook;
    ScopedDueSource due;
};

AdSlot* CurrentSlot() {
    if (!Engine::HasCurrent()) return nullptr;
    AdSlot* slot = Engine::Current().Services().Find<AdSlot>();
    // A slot without an sdk counts as none, so callers may dereference it.
    return slot && slot->sdk ? slot : nullptr;
}

}  // namespace

DesktopAdSdk& AdService::Install(Engine& engine, AdSettings settings) {
    AdSlot& slot = engine.Services().Get<AdSlot>();
    // The settings of a repeated call are dropped.
    if (slot.sdk) return *slot.sdk;
    slot.sdk = std::make_unique<DesktopAdSdk>(std::move(settings));
    DesktopAdSdk* sdk = slot.sdk.get();
    slot.hook = ScopedFrameHook(engine, FrameStep::MainThread, [sdk] { sdk->Pump(Time::time()); });
    slot.due = ScopedDueSource(engine, [sdk] { return sdk->DueIn(Time::time()); });
    return *sdk;
}

IRewardAdSdk* AdService::Current() {
    AdSlot* slot = CurrentSlot();
    return slot ? slot->sdk.get() : nullptr;
}

bool AdService::IsReady() {
    IRewardAdSdk* sdk = Current();
    return sdk && sdk->IsReady();
}

const AdSettings& AdService::Settings() {
    if (AdSlot* slot = CurrentSlot()) return slot->sdk->Settings();
    // Static, so the returned reference stays valid.
    static const AdSettings defaults;
    return defaults;
}

}  // namespace engine
