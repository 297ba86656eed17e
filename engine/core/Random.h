#pragma once
#include <cmath>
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
        // Spelled out rather than std::uniform_int_distribution, whose draws differ between
        // standard libraries: a run replays the same on every build (this is the multiply-shift
        // method with rejection, draw for draw what GCC's library does for a 64-bit source).
        auto& rng = Engine();
        const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        unsigned __int128 product = static_cast<unsigned __int128>(rng()) * range;
        uint64_t low = static_cast<uint64_t>(product);
        if (low < range) {
            const uint64_t threshold = (0 - range) % range;
            while (low < threshold) {
                product = static_cast<unsigned __int128>(rng()) * range;
                low = static_cast<uint64_t>(product);
            }
        }
        return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(product >> 64));
    }
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        // One 64-bit draw scaled to [0, 1) in float, as GCC's library does, for the same reason.
        float unit = static_cast<float>(Engine()()) / 18446744073709551616.0f;
        if (unit >= 1.0f) unit = std::nextafter(1.0f, 0.0f);
        return unit * (maxInclusive - minInclusive) + minInclusive;
    }

private:
    struct Source {
        std::mt19937_64 rng{std::random_device{}()};
    };
    static std::mt19937_64& Engine() { return Context::Current().Get<Source>().rng; }
};

}  // namespace engine
