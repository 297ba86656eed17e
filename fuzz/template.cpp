// Template reader: any bytes as a level template, parsed, then instantiated with the game's own
// components and run for a few frames, as the game would on a downloaded package.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "GameRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    fuzz::EmptyScratch();
    engine::Engine engine;
    RegisterGameComponents();
    engine::KeyValueStore::Open(fuzz::Scratch());
    std::string error;
    const auto tmpl = engine::Template::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "UI/Fuzz.json", error);
    fuzz::Require(tmpl != nullptr || error.rfind("UI/Fuzz.json: ", 0) == 0);
    if (tmpl && engine::Instantiate(*tmpl, nullptr)) {
        engine.Step(1.0f / 60.0f);
        // The window and level messages a player's clicks cause, so their handlers run too.
        auto data = std::make_shared<PassData>();
        data->pass = PassCount;
        HomeEventDefine::StartPass::SendEventMessage();
        HomeEventDefine::LoadSelect::SendEventMessage();
        HomeEventDefine::RefreshPassUI::SendEventMessage(data);
        HomeEventDefine::ClearanceUI::SendEventMessage(data);
        HomeEventDefine::RewardCallBack::SendEventMessage();
        for (int i = 0; i < 2; ++i) engine.Step(1.0f / 60.0f);
        HomeEventDefine::BackPass::SendEventMessage();
        engine.Step(1.0f / 60.0f);
    }
    return 0;
}
