#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Component/Data/GameData.h"
#include "Component/Data/SaveManager.h"
#include "GameHarness.h"

namespace {

struct RangeCase {
    std::int64_t stored;
    std::int32_t read;  // what the game works with
};

// A stored progress outside 0..PassCount (a damaged or hand-edited store) reads as the nearest
// end, so the level select always offers at least level 1 and never more than PassCount levels.
TEST(StoredProgressRangeTest, OutOfRangeProgressReadsAsTheNearestLevelAndTheSelectStillOffersLevels) {
    constexpr auto Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto Min = std::numeric_limits<std::int32_t>::min();
    for (const RangeCase c : {RangeCase{Max, PassCount}, RangeCase{PassCount + 1, PassCount}, RangeCase{-1, 0},
                              RangeCase{Min, 0}, RangeCase{7, 7}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        GameSetup setup;
        setup.storeText = R"({"version":1,"values":{"pass":{"type":"int","value":)" + std::to_string(c.stored) + "}}}";
        GameHarness game(setup);
        EXPECT_EQ(SaveManager::LoadPassData(), c.read);
        const int buttons = std::min(PassCount, c.read + 1);
        EXPECT_PLAYS(game, "until UIHome shown\n"
                           "tap UIHome/Events/Buttons/SelectLevelButton\n"
                           "expect UISelect shown\n"
                           "expect UISelect/Events/Buttons/Pass children " + std::to_string(buttons) + "\n"
                           "tap UISelect/Events/Buttons/Pass/#" + std::to_string(buttons - 1) + "\n"
                           "expect PassUI/Texts/PassText text \"第" + std::to_string(buttons) + "关\"\n");
    }
}

// Clearing a level after a negative progress raises it as from 0.
TEST(StoredProgressRangeTest, ClearingAfterANegativeProgressStoresTheLevel) {
    GameSetup setup;
    setup.storeText = R"({"version":1,"values":{"pass":{"type":"int","value":-1}}})";
    GameHarness game(setup);
    SaveManager::SavePassData(1);
    EXPECT_EQ(SaveManager::LoadPassData(), 1);
}

}  // namespace
