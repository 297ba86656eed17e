#include "GameRegistry.h"

#include "Boot.h"
#include "GameLogic/SceneHome.h"
#include "Pass/Pass15/Pass15_LampListener.h"
#include "Pass/Pass16/Pass16_FishListener.h"
#include "Pass/Pass17/Pass17_StabListener.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "PatchLogic/PatchWindow.h"
#include "Tool/ImageEventListener.h"
#include "WindowLogic/Pass/UIPass1.h"
#include "WindowLogic/Pass/UIPass15.h"
#include "WindowLogic/Pass/UIPass16.h"
#include "WindowLogic/Pass/UIPass17.h"
#include "WindowLogic/Pass/UIPass18.h"
#include "WindowLogic/Pass/UIPass2.h"
#include "WindowLogic/Pass/UIPass3.h"
#include "WindowLogic/Pass/UIPassWindow.h"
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
    r.Register<UIPassWindow>("UIPassWindow");
    r.Register<UIPass1>("UIPass1");
    r.Register<UIPass2>("UIPass2");
    r.Register<UIPass3>("UIPass3");
    r.Register<ImageEventListener>("ImageEventListener");
    r.Register<Pass3_ImageBoxCollider>("Pass3_ImageBoxCollider");
    r.Register<UIPass15>("UIPass15");
    r.Register<Pass15_LampListener>("Pass15_LampListener");
    r.Register<UIPass16>("UIPass16");
    r.Register<Pass16_FishListener>("Pass16_FishListener");
    r.Register<UIPass17>("UIPass17");
    r.Register<Pass17_StabListener>("Pass17_StabListener");
    r.Register<UIPass18>("UIPass18");
}
