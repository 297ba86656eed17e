#pragma once

namespace engine {

// The rewarded-video ad service that stands in for the phone SDK. Until an SDK is wired in it
// never becomes ready, so no ad is ever loaded or shown.
class AdService {
public:
    static bool IsReady() { return _ready; }
    // Tests and a future SDK bridge flip readiness.
    static void SetReady(bool ready) { _ready = ready; }

private:
    static inline bool _ready = false;
};

}  // namespace engine
