/*
 * Fills the component registry with the engine's components and then the game's own, pairing each
 * class with the string that templates use for it. It has to run before a template naming one of
 * these classes is built. Repeated calls are harmless to the game's entries, because the first
 * name registered serves as the marker that the list is already in place.
 */
#include "GameRegistry.h"

#include "Boot.h"
#include "Example/Example.h"
#include "GameLogic/SceneHome.h"
#include "Pass/Pass3/Pass3_ImageBoxCollider.h"
#include "Pass/Pass4/Pass4_MagnifierImage.h"
#include "Pass/Pass5/Pass5_ExitImageEventListener.h"
#include "Pass/Pass7/Pass7_TubeListener.h"
#include "Pass/Pass9/Pass9_LigatureImageListener.h"
#include "Pass/Pass11/Pass11_ButterflyListener.h"
#include "Pass/Pass12/Pass12_BalloonListener.h"
#include "Pass/Pass14/Pass14_ExpressionLinstener.h"
#include "Pass/Pass15/Pass15_LampListener.h"
#include "Pass/Pass16/Pass16_FishListener.h"
#include "Pass/Pass17/Pass17_StabListener.h"
#include "Pass/Pass19/Pass19_MazeListener.h"
#include "PatchLogic/PatchWindow.h"
#include "Tool/BackKeyListener.h"
#include "Tool/ImageEventListener.h"
#include "Tool/PopIn.h"
#include "Tool/ScreenFade.h"
#include "WindowLogic/ConfirmPanel.h"
#include "WindowLogic/Pass/UIPass1.h"
#include "WindowLogic/Pass/UIPass2.h"
#include "WindowLogic/Pass/UIPass3.h"
#include "WindowLogic/Pass/UIPass4.h"
#include "WindowLogic/Pass/UIPass5.h"
#include "WindowLogic/Pass/UIPass6.h"
#include "WindowLogic/Pass/UIPass7.h"
#include "WindowLogic/Pass/UIPass8.h"
#include "WindowLogic/Pass/UIPass9.h"
#include "WindowLogic/Pass/UIPass10.h"
#include "WindowLogic/Pass/UIPass11.h"
#include "WindowLogic/Pass/UIPass12.h"
#include "WindowLogic/Pass/UIPass13.h"
#include "WindowLogic/Pass/UIPass14.h"
#include "WindowLogic/Pass/UIPass15.h"
#include "WindowLogic/Pass/UIPass16.h"
#include "WindowLogic/Pass/UIPass17.h"
#include "WindowLogic/Pass/UIPass18.h"
#include "WindowLogic/Pass/UIPass19.h"
#include "WindowLogic/Pass/UIPass20.h"
#include "WindowLogic/Pass/UIPassWindow.h"
#include "WindowLogic/Pass/UIRewardPrompt.h"
#include "WindowLogic/SelectProgressText.h"
#include "WindowLogic/SoundSwitches.h"
#include "WindowLogic/UIHomeWindow.h"
#include "WindowLogic/UISelectWindow.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/EngineComponents.h"

void RegisterGameComponents() {
    // Stands before the guard, so it runs on every call, including those that then return early.
    engine::RegisterEngineComponents();
    auto& r = engine::ComponentRegistry::Instance();
    // "Boot" stands for the whole list, because it is the first name registered below. If that
    // entry were dropped or renamed without changing this test, a second call would register
    // everything again.
    if (r.Has("Boot")) return;  // already done
    // Start-up, the home scene and the ad adapter.
    r.Register<Boot>("Boot");
    r.Register<PatchWindow>("PatchWindow");
    // The string is written by hand and not derived from the type, so renaming a class means
    // changing the type, this string and the templates that use it together.
    r.Register<SceneHome>("SceneHome");
    r.Register<Example>("Example");
    // Windows.
    r.Register<UIHomeWindow>("UIHomeWindow");
    r.Register<UISelectWindow>("UISelectWindow");
    r.Register<UIPassWindow>("UIPassWindow");
    r.Register<UIRewardPrompt>("UIRewardPrompt");
    // Shared pieces: drag, feedback, keys, switches.
    r.Register<ConfirmPanel>("ConfirmPanel");
    r.Register<SoundSwitches>("SoundSwitches");
    r.Register<BackKeyListener>("BackKeyListener");
    r.Register<PopIn>("PopIn");
    r.Register<ScreenFade>("ScreenFade");
    r.Register<SelectProgressText>("SelectProgressText");
    // The Pass3 piece looks this component up on its own node and destroys it when it snaps, which
    // ends the dragging.
    r.Register<ImageEventListener>("ImageEventListener");
    // Levels, each with its pieces.
    r.Register<UIPass1>("UIPass1");
    // A new level needs its include and its line here, and also an asset called "Pass" plus its
    // number, since SceneHome builds the name that way.
    r.Register<UIPass2>("UIPass2");
    r.Register<UIPass3>("UIPass3");
    // Pieces follow the window of their level. Levels 1, 2, 6, 8, 10, 13, 18 and 20 register a
    // window class and no piece of their own.
    r.Register<Pass3_ImageBoxCollider>("Pass3_ImageBoxCollider");
    r.Register<UIPass4>("UIPass4");
    r.Register<Pass4_MagnifierImage>("Pass4_MagnifierImage");
    r.Register<UIPass5>("UIPass5");
    r.Register<Pass5_ExitImageEventListener>("Pass5_ExitImageEventListener");
    r.Register<UIPass6>("UIPass6");
    r.Register<UIPass7>("UIPass7");
    r.Register<Pass7_TubeListener>("Pass7_TubeListener");
    r.Register<UIPass8>("UIPass8");
    r.Register<UIPass9>("UIPass9");
    r.Register<Pass9_LigatureImageListener>("Pass9_LigatureImageListener");
    r.Register<UIPass10>("UIPass10");
    r.Register<UIPass11>("UIPass11");
    r.Register<Pass11_ButterflyListener>("Pass11_ButterflyListener");
    r.Register<UIPass12>("UIPass12");
    r.Register<Pass12_BalloonListener>("Pass12_BalloonListener");
    r.Register<UIPass13>("UIPass13");
    r.Register<UIPass14>("UIPass14");
    // The spelling "Linstener" is the same in the class, the header name and this key, so a
    // template has to spell it this way too.
    r.Register<Pass14_ExpressionLinstener>("Pass14_ExpressionLinstener");
    r.Register<UIPass15>("UIPass15");
    r.Register<Pass15_LampListener>("Pass15_LampListener");
    r.Register<UIPass16>("UIPass16");
    r.Register<Pass16_FishListener>("Pass16_FishListener");
    r.Register<UIPass17>("UIPass17");
    r.Register<Pass17_StabListener>("Pass17_StabListener");
    r.Register<UIPass18>("UIPass18");
    r.Register<UIPass19>("UIPass19");
    r.Register<Pass19_MazeListener>("Pass19_MazeListener");
    // Apart from "Boot", which the guard tests, this function does not depend on the order of the
    // entries.
    r.Register<UIPass20>("UIPass20");
}
