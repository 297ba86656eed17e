#include "GameRegistry.h"

#include "Boot.h"
#include "GameLogic/SceneHome.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "PatchLogic/PatchWindow.h"
#include "Tool/BackKeyListener.h"
#include "Tool/ImageEventListener.h"
#include "Tool/PopIn.h"
#include "Tool/ScreenFade.h"
#include "WindowLogic/Pass/UIPass1.h"
#include "WindowLogic/Pass/UIPass2.h"
#include "WindowLogic/Pass/UIPass3.h"
#include "WindowLogic/Pass/UIPassWindow.h"
#include "WindowLogic/ConfirmPanel.h"
#include "WindowLogic/SelectProgressText.h"
#include "WindowLogic/SoundSwitches.h"
#include "WindowLogic/UIHomeWindow.h"
#include "WindowLogic/UISelectWindow.h"
#include "engine/assets/ComponentRegistry.h"

void RegisterGameComponents() {
    engine::RegisterEngineComponents();
    auto& r = engine::ComponentRegistry::Instance();
    if (r.Has("Boot")) return;  // already done
    r.Register<Boot>("Boot");
    r.Register<PatchWindow>("PatchWindow");
    r.Register<SceneHome>("SceneHome");
    r.Register<UIHomeWindow>("UIHomeWindow");
    r.Register<UISelectWindow>("UISelectWindow");
    r.Register<ConfirmPanel>("ConfirmPanel");
    r.Register<SoundSwitches>("SoundSwitches");
    r.Register<BackKeyListener>("BackKeyListener");
    r.Register<PopIn>("PopIn");
    r.Register<ScreenFade>("ScreenFade");
    r.Register<SelectProgressText>("SelectProgressText");
    r.Register<UIPassWindow>("UIPassWindow");
    r.Register<UIPass1>("UIPass1");
    r.Register<UIPass2>("UIPass2");
    r.Register<UIPass3>("UIPass3");
    r.Register<ImageEventListener>("ImageEventListener");
    r.Register<Pass3_ImageBoxCollider>("Pass3_ImageBoxCollider");
}
