/*
 * Checks the kit's free helper functions: range mapping, number text, random draws, noise, data
 * paths and logging. Each test calls a helper directly and compares the result with worked values
 * or bounds, while LogCollector captures what is logged. The seed and the data path root are state
 * held by the kit and outlive a single call, so tests that depend on them set them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/ofLog.h"
#include "kit/ofUtils.h"
#include "tests/support/log_and_files.h"

TEST(OfMap, MapsLinearlyWithAndWithoutClamp) {
    struct Case { float v, inMin, inMax, outMin, outMax; bool clamp; float expected; };
    // Without clamp the line runs on past its ends: 35 in 0 to 25 is 1.4 of the way, so 250 + 1.4
    // * 300 = 670.
    const Case cases[] = {
        {0, 0, 55, 0.01f, 2.0f, false, 0.01f},
        {55, 0, 55, 0.01f, 2.0f, false, 2.0f},
        {-5, 0, 10, 0, 100, false, -50},
        {-5, 0, 10, 0, 100, true, 0},
        {20, 0, 10, 0, 100, true, 100},
        {5, 0, 10, 1.0f, 0.01f, true, 0.505f},
        {20, 0, 10, 1.0f, 0.01f, true, 0.01f},      // reversed outputs clamp to the smaller one
        {-1, 0, 10, 1.0f, 0.01f, true, 1.0f},
        {35, 0, 25, 250, 550, false, 670},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ofMap(c.v, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp), c.expected, 1e-4)
            << c.v << " in [" << c.inMin << ", " << c.inMax << "]";
}

TEST(OfMap, NarrowInputRangeWarnsAndGivesOutMin) {
    LogCollector log;
    EXPECT_EQ(ofMap(3, 2, 2, 7, 9), 7);
    // Stops the test here if nothing was logged, since the next lines index the first entry.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, OF_LOG_WARNING);
    EXPECT_NE(log.lines[0].second.find("divide by zero"), std::string::npos);
}

TEST(OfToString, IntsAndFloatsAsTheGameShowsThem) {
    EXPECT_EQ(ofToString(0), "0");
    EXPECT_EQ(ofToString(-12), "-12");
    // Six significant digits, trailing zeros dropped: 12.345678 becomes 12.3457. Exponents appear
    // once a seventh digit is needed before the point (1e6) or the value falls below 0.0001.
    const std::pair<float, const char*> floats[] = {
        {0.55f, "0.55"}, {3.0f, "3"}, {12.345678f, "12.3457"}, {2.5f, "2.5"}, {0.0f, "0"},
        {-0.05f, "-0.05"}, {1e6f, "1e+06"}, {999999.0f, "999999"}, {0.0001f, "0.0001"}, {0.00001f, "1e-05"},
    };
    for (auto [value, text] : floats) EXPECT_EQ(ofToString(value), text) << value;
}

TEST(OfRandom, StaysInHalfOpenRangeWhateverTheOrderOfBounds) {
    ofSeedRandom(7);
    for (int i = 0; i < 100000; i++) {
        float a = ofRandom(0.9f, 1.1f);
        ASSERT_GE(a, 0.9f);
        ASSERT_LT(a, 1.1f);
        float b = ofRandom(1.0f, -1.0f);
        ASSERT_GE(b, -1.0f);
        ASSERT_LT(b, 1.0f);
        float c = ofRandom(4.0f);
        ASSERT_GE(c, 0.0f);
        ASSERT_LT(c, 4.0f);
    }
    // Equal bounds leave a half-open range empty, so the bound itself is the expected answer.
    EXPECT_EQ(ofRandom(3.0f, 3.0f), 3.0f);
}

// Where a range is narrow for its magnitude, low + (high - low) * u rounds to high for many draws
// (half of them from 1e8 to 1e8 + 8, where no float lies between the two). The range stays half
// open all the same, and every float in it is still drawn.
TEST(OfRandom, NeverReachesTheUpperBoundThroughRounding) {
    struct Case { float low, high; size_t floatsInRange; };
    // Floats near 1e8 lie 8 apart, so a span of 64 holds 64 / 8 = 8 of them with the upper bound
    // left out. From 16777216 (2^24) they lie 2 apart, giving 8 / 2 = 4.
    const Case cases[] = {{1e8f, 1e8f + 8, 1}, {1e8f, 1e8f + 64, 8}, {-1e8f - 64, -1e8f, 8},
                          {16777216.0f, 16777224.0f, 4}};
    ofSeedRandom(11);
    for (const Case& c : cases) {
        std::set<float> drawn;
        for (int i = 0; i < 20000; i++) {
            const float value = ofRandom(c.low, c.high);
            // Fixed notation is needed in the message: the default six digits would print 1e8 and
            // 1e8 + 8 alike.
            ASSERT_GE(value, c.low) << std::fixed << c.low << " to " << c.high;
            ASSERT_LT(value, c.high) << std::fixed << c.low << " to " << c.high;
            drawn.insert(value);
        }
        EXPECT_EQ(drawn.size(), c.floatsInRange) << std::fixed << c.low << " to " << c.high;
    }
}

TEST(OfRandom, SeedRepeatsAndThreadsHaveTheirOwnGenerator) {
    ofSeedRandom(42);
    float first = ofRandom(1.0f), second = ofRandom(1.0f);
    ofSeedRandom(42);
    // These draws fall between the reseeding and the repeat, so a generator shared by threads
    // would have moved on 1000 steps and the comparisons would fail.
    std::thread other([] { for (int i = 0; i < 1000; i++) ofRandom(1.0f); });
    other.join();
    EXPECT_EQ(ofRandom(1.0f), first);
    EXPECT_EQ(ofRandom(1.0f), second);
}

TEST(OfRandom, TruncatedCountsCoverEveryValue) {
    ofSeedRandom(3);
    // Slot 15 exists so that a draw reaching the upper bound is counted and reported, not written
    // past the end.
    std::vector<int> seen(16, 0);
    for (int i = 0; i < 20000; i++) seen[static_cast<int>(ofRandom(5, 15))]++;
    for (int n = 5; n < 15; n++) EXPECT_GT(seen[n], 0) << n;
    EXPECT_EQ(seen[15], 0);
}

TEST(OfNoise, StaysInUnitRangeAndMovesSmoothly) {
    float lowest = 1, highest = 0;
    for (int i = 0; i < 200000; i++) {
        // Runs from -300 to just under 700, so negative inputs and the crossing of zero are
        // covered.
        float x = i * 0.005f - 300.0f;
        float v = ofNoise(x), next = ofNoise(x + 0.005f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ASSERT_LT(std::fabs(next - v), 0.05f) << x;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 0.25f);    // it really moves over its range
    EXPECT_GT(highest, 0.75f);
}

TEST(OfToDataPath, ResolvesUnderTheDataFolder) {
    ofSetDataPathRoot("/tmp/somewhere");
    EXPECT_EQ(ofToDataPath("sounds/a.wav"), "/tmp/somewhere/sounds/a.wav");
    EXPECT_EQ(ofToDataPath("/abs/file.png"), "/abs/file.png");
    // The root stays set after the test, so the temporary one must not be left behind.
    ofSetDataPathRoot(KALVORA_DATA_DIR);
    EXPECT_EQ(ofToDataPath("04B_03B_.TTF"), std::string(KALVORA_DATA_DIR) + "/04B_03B_.TTF");
}

TEST(OfLog, LevelsHaveTheirNamesAndTheThresholdFilters) {
    // Indexed by the level's own value, so the order must match the enum, counting from verbose at
    // 0.
    const char* names[] = {"verbose", "notice", "warning", "error", "fatal error", "silent"};
    for (int l = OF_LOG_VERBOSE; l <= OF_LOG_SILENT; l++)
        EXPECT_STREQ(ofGetLogLevelName(static_cast<ofLogLevel>(l)), names[l]);
    LogCollector log;
    ofLog(OF_LOG_VERBOSE) << "hidden";
    ofLog(OF_LOG_ERROR) << "shown " << 3;
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "shown 3");
}
