#pragma once
#include <cstdint>

#include "engine/core/Context.h"

namespace engine {

// Game time of the running engine: the sum of frame times, 32-bit like every timer of the game.
class Time {
public:
    static float time() { return State().time; }
    static float deltaTime() { return State().deltaTime; }
    static uint64_t frameCount() { return State().frameCount; }

private:
    friend class Engine;
    struct Clock {
        float time = 0.0f;
        float deltaTime = 0.0f;
        uint64_t frameCount = 0;
    };
    static Clock& State() { return Context::Current().Get<Clock>(); }
};

}  // namespace engine
