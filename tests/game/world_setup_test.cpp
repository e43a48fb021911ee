#include <gtest/gtest.h>

#include "game/Universe.h"

TEST(LevelBounds, SideFollowsTheLevel) {
    const std::pair<int, float> cases[] = {{-3, 5000}, {0, 5000}, {1, 10000}, {2, 15000}, {3, 20000},
                                           {4, 25000}, {5, 30000}, {6, 35000}, {11, 35000}};
    for (auto [level, side] : cases) {
        Universe universe{};
        universe.level = level;
        universe.setLevelBounds();
        EXPECT_EQ(universe.bounds.min, ofPoint(0, 0, 0)) << level;
        EXPECT_EQ(universe.bounds.max, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.size, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.center, ofPoint(side / 2, side / 2, 0)) << level;
    }
}
