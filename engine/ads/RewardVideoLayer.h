#pragma once
#include <functional>
#include <string>

#include "engine/ads/AdSettings.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

class Text;

// The full-screen layer a rewarded ad plays in, above every other layer: a short animation of the
// game's own art, a countdown, a progress bar and a close button. The countdown runs on game time.
// It reports once that the video has finished (the reward is earned), and once that it was closed
// (or failed, or destroyed from outside). While it is shown it takes Escape and the back key
// before anything beneath can: they act as its close button.
class RewardVideoLayer : public Component {
public:
    enum class Event { Finished, Closed, Failed };
    using Report = std::function<void(Event)>;
    static constexpr int kSortingOrder = 1000;
    static constexpr const char* kNodeName = "RewardVideo";

    // Builds the layer at the top of the current engine's kept nodes and starts the video.
    static RewardVideoLayer* Open(const AdSettings& settings, Report report);

    void Update() override;
    void OnDestroy() override;
    // The close button: closes the layer; before the end of the video the reward is lost.
    void Close();
    // Removes the layer without reporting anything more (the ad was disposed).
    void Dismiss();

    bool Finished() const { return _finished; }
    float Elapsed() const { return _elapsed; }

private:
    void Animate();
    void Emit(Event e);
    void TakeBackKeys();

    AdSettings _settings;
    Report _report;
    float _elapsed = 0.0f;
    bool _finished = false;
    bool _closed = false;
    bool _failed = false;
    // Runs before every component's update, so no window under the video sees the keys.
    ScopedFrameHook _backKeys;
};

}  // namespace engine
