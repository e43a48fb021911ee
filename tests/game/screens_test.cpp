// The four text screens through the recording renderer: every line with its text and position,
// the shared index's timing, the values shown after real transitions, and a missing font.

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/expected_text.h"
#include "tests/support/headless_game.h"

namespace {

struct Window {
    int width, height;
    float x, y;
};
const Window kWindows[] = {{1920, 1080, 384, 540}, {1366, 768, 273, 384}};

// Draws one frame whose number is no multiple of 60, so the index stays where the test put it.
std::string lineShown(HeadlessGame& game, int index) {
    screenTextIndex = index;
    game.runner.setFrameNum(61);
    game.frame();
    return game.screenText();
}

// Every line of a screen, on two window sizes, at a fifth of the width and half the height.
void expectScreenLines(int state, const std::vector<std::string>& lines) {
    for (const Window& window : kWindows) {
        HeadlessGame game(GameOptions().window(window.width, window.height));
        game.world.state = state;
        game.world.level = 3;
        game.world.ship.distance = 2.5f;
        game.world.ship.essencesCollected = 5;
        for (size_t i = 0; i < lines.size(); i++) {
            SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " line " << i);
            EXPECT_EQ(lineShown(game, static_cast<int>(i)), lines[i]);
            for (const ofDrawCall& text : game.callsOf(ofDrawCall::TrueTypeString)) {
                EXPECT_EQ(text.local[0], ofPoint(window.x, window.y));
                EXPECT_EQ(text.colour, (ofColor{0, 255, 0, 255}));
            }
        }
        EXPECT_EQ(lineShown(game, static_cast<int>(lines.size())), lines[0]) << "the index is taken modulo N";
    }
}

}  // namespace

TEST(TitleScreen, ShowsItsEighteenLines) {
    HeadlessGame game;
    std::vector<std::string> lines = expected::titleLines();
    lines[14] = lineShown(game, 14);
    lines[16] = lineShown(game, 16);
    expectScreenLines(STATE_TITLE, lines);
}

// Six rows each; the same but for one space at the start of line 14's fifth row.
TEST(TitleScreen, CreditsAreSixRowsDifferingInOneLeadingSpace) {
    HeadlessGame game;
    std::string first = lineShown(game, 14);
    std::string second = lineShown(game, 16);
    for (const std::string& credits : {first, second}) {
        EXPECT_EQ(std::count(credits.begin(), credits.end(), '\n'), 5);
        EXPECT_NE(credits.back(), '\n');
    }
    size_t fifthRow = 0;
    for (int row = 0; row < 4; row++) fifthRow = first.find('\n', fifthRow) + 1;
    ASSERT_EQ(first[fifthRow], ' ');
    EXPECT_NE(second[fifthRow], ' ');
    EXPECT_EQ(first.substr(0, fifthRow) + first.substr(fifthRow + 1), second);
}

// The screens below show level 3, distance 2.5 and 5 essences collected (expectScreenLines).
TEST(LevelDoneScreen, ShowsItsTenLines) { expectScreenLines(STATE_LEVEL_DONE, expected::levelDoneLines(3, "2.5")); }

TEST(GameOverScreen, ShowsItsFourteenLines) {
    expectScreenLines(STATE_GAME_OVER, expected::endLines(false, 3, "2.5", 5));
}

TEST(WinScreen, ShowsItsFourteenLines) { expectScreenLines(STATE_WON, expected::endLines(true, 3, "2.5", 5)); }

// The program's first frame is number 0, a multiple of 60: the title opens on its line 1.
TEST(ScreenTiming, TitleOpensOnTheSpaceAndFirstShowsItsNameAtFrame1020) {
    HeadlessGame game;
    int firstName = -1;
    for (int frame = 0; frame <= 1020 && firstName < 0; frame++) {
        ASSERT_EQ(ofGetFrameNum(), frame);
        game.frame();
        std::string text = game.screenText();
        if (frame < 60) {
            EXPECT_EQ(text, " ") << frame;
        } else if (frame < 120) {
            EXPECT_EQ(text, expected::kPressAnyKey) << frame;
        }
        if (text == expected::kGameName) firstName = frame;
    }
    EXPECT_EQ(firstName, 1020);
}

// Entered on a multiple of 60 a screen opens on line 1; a new line every 60 frames, N lines a cycle.
TEST(ScreenTiming, EachScreenCyclesItsLinesEverySixtyFrames) {
    const std::pair<int, int> screens[] = {
        {STATE_TITLE, 18}, {STATE_LEVEL_DONE, 10}, {STATE_GAME_OVER, 14}, {STATE_WON, 14}};
    for (auto [state, count] : screens) {
        SCOPED_TRACE(state);
        HeadlessGame game;
        game.world.state = state;
        game.runner.setFrameNum(120);
        screenTextIndex = 0;
        for (int frame = 0; frame <= 60 * count; frame++) {
            game.frame();
            ASSERT_EQ(screenTextIndex, (1 + frame / 60) % count) << frame;
        }
    }
}

TEST(ScreenTiming, EnteredBetweenMultiplesLineZeroStaysUntilTheNext) {
    HeadlessGame game;
    game.world.state = STATE_GAME_OVER;
    game.runner.setFrameNum(100);
    for (int frame = 100; frame < 120; frame++) {
        game.frame();
        EXPECT_EQ(game.screenText(), expected::kGameOver);
    }
    game.frame();
    EXPECT_EQ(game.screenText(), "");
}

TEST(ScreenValues, AfterLevelZerosBlackHole) {
    HeadlessGame game;
    Universe& world = game.world;
    besideOpenBlackHole(world);
    game.app->onUpdate();
    ASSERT_EQ(world.state, STATE_LEVEL_DONE);
    const std::vector<std::string> lines = expected::levelDoneLines(1, "1");
    for (int line : {0, 2, 4}) EXPECT_EQ(lineShown(game, line), lines[line]);
}

TEST(ScreenValues, GameOverInTheFirstLevelShowsLevelZero) {
    HeadlessGame game;
    Universe& world = game.world;
    world.state = STATE_PLAYING;
    calmWorld(world);
    world.ship.alive = false;
    game.app->onUpdate();
    ASSERT_EQ(world.state, STATE_GAME_OVER);
    const std::vector<std::string> lines = expected::endLines(false, 0, "0", 0);
    for (int line : {2, 4}) EXPECT_EQ(lineShown(game, line), lines[line]);
}

TEST(ScreenValues, AWinShowsLevelEleven) {
    HeadlessGame game;
    Universe& world = game.world;
    world.level = 10;
    besideOpenBlackHole(world);
    game.app->onUpdate();
    const std::vector<std::string> levelDone = expected::levelDoneLines(11, "1");
    for (int line : {0, 4}) EXPECT_EQ(lineShown(game, line), levelDone[line]);
    game.runner.keyUp('x');
    game.app->onUpdate();
    ASSERT_EQ(world.state, STATE_WON);
    EXPECT_EQ(lineShown(game, 2), expected::endLines(true, 11, "1", 0)[2]);
}

TEST(ScreenValues, DistancesAreWrittenInShortestForm) {
    const std::pair<float, const char*> cases[] = {{3.0f, "3"}, {0, "0"}, {12.345678f, "12.3457"}, {2.5f, "2.5"}};
    HeadlessGame game;
    game.world.state = STATE_GAME_OVER;
    for (auto [distance, text] : cases) {
        game.world.ship.distance = distance;
        EXPECT_EQ(lineShown(game, 4), expected::endLines(false, 0, text, 0)[4]);
    }
}

// Without the font the screens stay blank and say so on every call; world and HUD still draw.
TEST(Screens, AMissingFontDrawsNoTextAndLogsEachTime) {
    ScratchFolder empty;
    HeadlessGame game(GameOptions().data(empty.path));
    for (int state : {STATE_TITLE, STATE_LEVEL_DONE, STATE_GAME_OVER, STATE_WON}) {
        game.world.state = state;
        game.log.clear();
        lineShown(game, 0);
        const std::vector<std::string> errors = game.log.messages();
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& e) { return e.find("font not allocated") != std::string::npos; }),
                  1)
            << state;
        EXPECT_TRUE(game.callsOf(ofDrawCall::TrueTypeString).empty());
        EXPECT_FALSE(game.callsOf(ofDrawCall::Polygon).empty());
        EXPECT_EQ(game.callsOf(ofDrawCall::BitmapString).size(), 6u);
    }
}
