#include "engine/ads/AdService.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Entry {
    Engine* engine;
    DesktopAdSdk* sdk;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// Owned by the engine's hook; leaves the list when the engine drops it.
struct Holder {
    Engine* engine;
    std::unique_ptr<DesktopAdSdk> sdk;
    ~Holder() {
        std::erase_if(Entries(), [this](const Entry& e) { return e.sdk == sdk.get(); });
    }
};

}  // namespace

DesktopAdSdk& AdService::Install(Engine& engine, AdSettings settings) {
    for (const Entry& e : Entries())
        if (e.engine == &engine) return *e.sdk;
    auto holder = std::make_shared<Holder>();
    holder->engine = &engine;
    holder->sdk = std::make_unique<DesktopAdSdk>(std::move(settings));
    Entries().push_back({&engine, holder->sdk.get()});
    engine.AddHook(FrameStep::MainThread, [holder] { holder->sdk->Pump(Time::time()); });
    return *holder->sdk;
}

IRewardAdSdk* AdService::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    Engine* current = &Engine::Current();
    for (const Entry& e : Entries())
        if (e.engine == current) return e.sdk;
    return nullptr;
}

bool AdService::IsReady() {
    IRewardAdSdk* sdk = Current();
    return sdk && sdk->IsReady();
}

const AdSettings& AdService::Settings() {
    if (Engine::HasCurrent()) {
        Engine* current = &Engine::Current();
        for (const Entry& e : Entries())
            if (e.engine == current) return e.sdk->Settings();
    }
    static const AdSettings defaults;
    return defaults;
}

}  // namespace engine
