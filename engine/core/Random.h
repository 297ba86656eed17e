#pragma once
#include <cstdint>
#include <random>

#include "engine/core/Context.h"

namespace engine {

// The game's random source, one per context. Seeded once per run so a scenario replays the same draws.
class Random {
public:
    static void Seed(uint64_t seed) { Engine().seed(seed); }
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(Engine());
    }
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
        return d(Engine());
    }

private:
    struct Source {
        std::mt19937_64 rng{std::random_device{}()};
    };
    static std::mt19937_64& Engine() { return Context::Current().Get<Source>().rng; }
};

}  // namespace engine
