#pragma once
#include <cstdint>

namespace engine {

// Game time of the running engine: the sum of frame times, 32-bit like every timer of the game.
class Time {
public:
    static float time() { return _time; }
    static float deltaTime() { return _deltaTime; }
    static uint64_t frameCount() { return _frameCount; }

private:
    friend class Engine;
    static inline float _time = 0.0f;
    static inline float _deltaTime = 0.0f;
    static inline uint64_t _frameCount = 0;
};

}  // namespace engine
