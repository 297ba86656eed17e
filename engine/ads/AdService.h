// engine_ads: rewarded videos. The ad service with its desktop stand-in for a phone SDK, its
// callbacks handed to the main thread, and the layer that shows the video.
//
// Options: ads.json of the built-in resources, the data folder's over it (AdSettings).
// Depends on: engine_ui and what it depends on.
#pragma once
#include "engine/ads/AdSettings.h"
#include "engine/ads/DesktopAdSdk.h"
#include "engine/ads/RewardAdSdk.h"

namespace engine {

class Engine;

// The rewarded-video ad service of the running engine: the desktop stand-in for the phone SDK,
// pumped at the frame's MainThread step so its callbacks reach the game on the main thread.
class AdService {
public:
    // Creates the service of this engine with these settings (a second call returns the first).
    // The engine's context owns it; it stops with the engine.
    static DesktopAdSdk& Install(Engine& engine, AdSettings settings);
    // The SDK of the current engine, or null when none was installed.
    static IRewardAdSdk* Current();
    // The installed service is ready to load ads (false without one).
    static bool IsReady();
    // The settings of the current engine's service; the defaults without one.
    static const AdSettings& Settings();
};

}  // namespace engine
