#pragma once
#include <cstdint>

#include "engine/core/Context.h"

namespace engine {

// Game time of the running engine: the sum of frame times. Kept in double, so it still advances
// by a frame after years (a float stops at 2^19 s, six days, at 60 frames a second); a frame's
// length stays a float.
class Time {
public:
    static double time() { return State().time; }
    static float deltaTime() { return State().deltaTime; }
    static uint64_t frameCount() { return State().frameCount; }

private:
    friend class Engine;
    struct Clock {
        double time = 0.0;
        float deltaTime = 0.0f;
        uint64_t frameCount = 0;
    };
    static Clock& State() { return Context::Current().Get<Clock>(); }
};

}  // namespace engine
