#include "GameLogic/SceneHome.h"

#include <algorithm>
#include <string>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "EventDefine/HomeEventDefine.h"
#include "Example/Example.h"
#include "Example/ExampleRewardAd.h"
#include "GameLogic/GameManager.h"
#include "engine/ads/AdService.h"
#include "engine/assets/Template.h"
#include "engine/core/TemplateContext.h"
#include "engine/core/Log.h"
#include "engine/platform/TemplatePictures.h"
#include "engine/ui/PictureWarmup.h"

namespace {
// What a level is drawn from, asked for ahead of need: its template, and the one its code makes
// its grid's cells from.
void WarmPass(int32_t pass) {
    engine::WarmTemplatePictures("Pass" + std::to_string(pass));
    if (pass == 8) engine::WarmTemplatePictures("Pass8_Button");
}
}  // namespace

// The key is optional: without it the reference stays as it was. A key that resolves to no node is
// reported through the context and leaves the reference untouched.
void SceneHome::Configure(const nlohmann::json& settings, engine::TemplateContext& context) {
    if (auto it = settings.find("CanvasDesktop"); it != settings.end()) {
        engine::Node* canvas = context.ResolveNode(*it);
        if (!canvas) context.Fail("\"CanvasDesktop\" names no node");
        else CanvasDesktop = canvas->Ref();
    }
}

void SceneHome::Awake() {
    // One handler serves these five types and tells them apart with IsMessage, so a new message
    // needs a line here and a branch there.
    _group.AddListener<HomeEventDefine::LoadSelect>(this, &SceneHome::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::StartPass>(this, &SceneHome::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::LoadPass>(this, &SceneHome::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::SelectPass>(this, &SceneHome::OnHandleEventMessage);
    _group.AddListener<HomeEventDefine::ShowRewardAd>(this, &SceneHome::OnHandleEventMessage);
}

void SceneHome::Start() {
    _windowHandle = engine::AssetManager::LoadAssetSync("UIHome");
    // A home window that carries this component would make a copy of itself every frame.
    if (auto tmpl = _windowHandle->GetTemplate(); tmpl && engine::InsideInstanceOf(GetNode(), *tmpl)) {
        engine::Log::Error("SceneHome", tmpl->File() + ": the home scene's component sits inside the home window it makes; "
                                                       "not making another");
        return;
    }
    _windowHandle->InstantiateSync(CanvasDesktop.Get());
    StartCoroutine(IE_LoadRewardAd());
    // Where the home window leads: the level window with the first level (its start button) and
    // the level select, the likelier first (what is asked first is made first): a player who
    // has passed a level picks the next one in the select.
    const auto select = [] {
        for (const char* next : {"UISelect", "SelectPassButton"}) engine::WarmTemplatePictures(next);
    };
    const bool fresh = SaveManager::LoadPassData() == 0;
    if (!fresh) select();
    engine::WarmTemplatePictures("PassUI");
    WarmPass(1);
    if (fresh) select();
}

void SceneHome::LoadPassTemplate(int32_t pass) {
    auto handle = engine::AssetManager::LoadAssetSync("Pass" + std::to_string(pass));
    handle->InstantiateSync(CanvasDesktop.Get());
    // Shown when its pictures are in, if that is by the next frame (a level shows within two).
    engine::PictureWarmup::ShowWhole(1, true);
    handle->Release();
    // The next level's pictures are made while this one is played.
    if (pass >= 1 && pass < PassCount) WarmPass(pass + 1);
}

void SceneHome::OnHandleEventMessage(const engine::IEventMessage* message) {
    if (!message) return;
    if (engine::IsMessage<HomeEventDefine::LoadSelect>(message)) {
        HomeEventDefine::CloseHome::SendEventMessage();
        // The level window and the newest open level, the likeliest pick.
        engine::WarmTemplatePictures("PassUI");
        WarmPass(std::clamp(SaveManager::LoadPassData() + 1, 1, PassCount));
        if (_uiSelect) return;
        _uiSelect = engine::AssetManager::LoadAssetSync("UISelect");
        _uiSelect->InstantiateSync(CanvasDesktop.Get());
    } else if (engine::IsMessage<HomeEventDefine::StartPass>(message)) {
        HomeEventDefine::CloseHome::SendEventMessage();
        LoadPassUI();
        LoadPassTemplate(1);
    } else if (engine::IsMessage<HomeEventDefine::LoadPass>(message)) {
        HomeEventDefine::CloseHome::SendEventMessage();
        auto* msg = static_cast<const HomeEventDefine::LoadPass*>(message);
        auto data = engine::DataAs<PassData>(msg->Data);
        if (!data) return;
        data->pass += 1;  // in place: the level window reads the same record after the send
        LoadPassTemplate(data->pass);
    } else if (engine::IsMessage<HomeEventDefine::SelectPass>(message)) {
        LoadPassUI();
        auto* msg = static_cast<const HomeEventDefine::SelectPass*>(message);
        auto data = engine::DataAs<PassData>(msg->Data);
        if (!data) return;
        LoadPassTemplate(data->pass);
        HomeEventDefine::RefreshPassUI::SendEventMessage(msg->Data);
    }
}

void SceneHome::LoadPassUI() {
    if (_passUI) return;
    _passUI = engine::AssetManager::LoadAssetSync("PassUI");
    _passUI->InstantiateSync(CanvasDesktop.Get());
}

engine::Routine SceneHome::IE_LoadRewardAd() {
    for (;;) {
        // Looked up again on each round, so no raw pointer is carried across the one-second wait.
        GameManager* gm = GameManager::Instance();
        Example* adapter = gm->_example.Get();
        engine::Log::Debug("this._Example: " + (adapter && adapter->GetNode() ? adapter->GetNode()->Name() + " (Example)" : std::string()));
        if (gm->_currExampleType == 0) {
            // Becoming ready only changes the state; the load branch is reached on the next round
            // at the earliest, a second later.
            if (engine::AdService::IsReady()) {
                gm->_currExampleType = 1;
                engine::Log::Debug("GameManager.Instance._currExampleType: 1");
            }
        } else if (gm->_currExampleType == 1 && adapter && !adapter->IsRemoved() && !adapter->rewardAd) {
            engine::Log::Debug("GameManager.Instance._currExampleType: LoadRewardAd");
            ExampleRewardAd::LoadReward(adapter, false);
        }
        co_await engine::WaitForSeconds{1.0f};
    }
}

void SceneHome::OnDestroy() {
    // Unsubscribing comes first, so no message can load a window while the handles are being let
    // go.
    _group.RemoveAllListener();
    if (_windowHandle) {
        _windowHandle->Release();
        _windowHandle.reset();
    }
    if (_uiSelect) {
        _uiSelect->Release();
        _uiSelect.reset();
    }
    if (engine::AssetManager::IsInitialized()) {
        // Runs after the releases above, so that what those handles held can count as unused, and
        // blocks until the unload has finished.
        if (auto package = engine::AssetManager::GetPackage("DefaultPackage")) package->UnloadUnusedAssetsAsync()->WaitForCompletion();
    }
}
