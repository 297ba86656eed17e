#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Random.h"

namespace {

std::vector<int> Draws(uint64_t seed, int count, int lo, int hi) {
    engine::Random::Seed(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(engine::Random::Range(lo, hi));
    return out;
}

TEST(Random, SameSeedSameDraws) {
    engine::Context context;  // a random source of its own
    EXPECT_EQ(Draws(20240611, 200, 0, 1000), Draws(20240611, 200, 0, 1000));
    EXPECT_NE(Draws(1, 200, 0, 1000), Draws(2, 200, 0, 1000));
}

TEST(Random, IntegerRangeIsHalfOpen) {
    engine::Context context;  // a random source of its own
    struct Case {
        int lo, hi;
    };
    for (const Case c : {Case{0, 2}, Case{1, 7}, Case{-3, 3}, Case{5, 6}}) {
        const auto draws = Draws(7, 2000, c.lo, c.hi);
        const std::set<int> seen(draws.begin(), draws.end());
        EXPECT_EQ(*seen.begin(), c.lo) << c.lo << ".." << c.hi;
        EXPECT_EQ(*seen.rbegin(), c.hi - 1) << "the upper bound itself is never drawn";
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value in between turns up";
    }
}

TEST(Random, EmptyRangeGivesItsLowerBound) {
    engine::Context context;  // a random source of its own
    EXPECT_EQ(engine::Random::Range(4, 4), 4);
    EXPECT_EQ(engine::Random::Range(4, 1), 4);
    EXPECT_EQ(engine::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangeStaysInside) {
    engine::Context context;  // a random source of its own
    engine::Random::Seed(3);
    for (int i = 0; i < 1000; ++i) {
        const float f = engine::Random::Range(-1.5f, 2.0f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.0f);
    }
}

// The draws are spelled out so that every build replays a seed alike; they must stay the ones
// GCC's library gives, which the scenario files were written against.
#ifdef __GLIBCXX__
TEST(Random, SameDrawsAsGccsDistributions) {
    engine::Context context;  // a random source of its own
    struct Case {
        int lo, hi;
    };
    for (const uint64_t seed : {1ull, 7ull, 20240611ull}) {
        for (const Case c : {Case{0, 4}, Case{-3, 3}, Case{0, 1000}, Case{INT_MIN, INT_MAX}, Case{-5, 2000000000}}) {
            std::mt19937_64 reference(seed);
            std::uniform_int_distribution<int> d(c.lo, c.hi - 1);
            engine::Random::Seed(seed);
            for (int i = 0; i < 500; ++i) ASSERT_EQ(engine::Random::Range(c.lo, c.hi), d(reference)) << seed << " " << c.lo << ".." << c.hi << " #" << i;
        }
        std::mt19937_64 reference(seed);
        std::uniform_real_distribution<float> f(-1.5f, 2.0f);
        engine::Random::Seed(seed);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(engine::Random::Range(-1.5f, 2.0f), f(reference)) << seed << " #" << i;
    }
}
#endif

}  // namespace
