// The world view and the HUD through the recording renderer: the camera's mapping of the field,
// the two bars with the quota's flash, and the five labels.

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/expected_text.h"
#include "tests/support/headless_game.h"

namespace {

// The HUD's bars: filled rectangles drawn at the window's top edge, in draw order.
std::vector<ofDrawCall> bars(const HeadlessGame& game) {
    std::vector<ofDrawCall> found;
    for (const ofDrawCall& call : game.callsOf(ofDrawCall::Polygon)) {
        // A bar is recognised by its shape before any transform: four corners, the first at y 0 to
        // 25, and corner 2, which lies opposite corner 0, exactly 25 lower. The range includes 25
        // because the second bar starts there.
        bool atTop = call.local.size() == 4 && call.local[0].y >= 0 && call.local[0].y <= 25 &&
                     call.local[2].y - call.local[0].y == 25;
        // Green at full and no red fits both bars, whose blue is 128 and 0; the test on blue keeps
        // out rectangles of (0, 255, 255).
        if (atTop && call.colour.b != 255 && call.colour.g == 255 && call.colour.r == 0) found.push_back(call);
    }
    return found;
}

// The width is signed: a bar drawn leftward from its first corner gives a negative number, which
// the quota case of -640 relies on.
float width(const ofDrawCall& rect) { return rect.points[2].x - rect.points[0].x; }

const ofColor kEnergyColour{0, 255, 128, 255};
const ofColor kQuotaColour{0, 255, 0, 255};

}  // namespace

TEST(Hud, ShowsTheFiveLabelsFromTheFirstFrame) {
    HeadlessGame game;
    game.frame();
    const std::vector<expected::HudLabel> start = expected::startHud();
    std::vector<ofDrawCall> labels;
    // The ship writes a bitmap string too, so the HUD's labels are picked out by their colour.
    for (const ofDrawCall& call : game.callsOf(ofDrawCall::BitmapString))
        if (call.colour == ofColor{0, 50, 25, 255}) labels.push_back(call);
    // The loop below indexes the expected labels by the drawn ones, so a differing count has to
    // stop the test here.
    ASSERT_EQ(labels.size(), start.size());
    for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_EQ(labels[i].text, start[i].text);
        EXPECT_NEAR(labels[i].points[0].x, 5, 0.01);
        EXPECT_NEAR(labels[i].points[0].y, start[i].y, 0.01);
    }
}

TEST(Hud, BarsStartFullWidthAndSolid) {
    HeadlessGame game;
    game.frame();
    std::vector<ofDrawCall> found = bars(game);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].colour, kEnergyColour);
    EXPECT_EQ(found[1].colour, kQuotaColour);
    for (const ofDrawCall& bar : found) {
        EXPECT_TRUE(bar.filled) << "the black hole leaves filling on";
        EXPECT_NEAR(width(bar), 1280, 0.01);
        EXPECT_NEAR(bar.points[0].x, 0, 0.01);
    }
    // The bars are stacked without a gap: the energy bar covers y 0 to 25 and the quota bar starts
    // at 25.
    EXPECT_NEAR(found[0].points[0].y, 0, 0.01);
    EXPECT_NEAR(found[1].points[0].y, 25, 0.01);
}

// Widths of the quota bar and whether a full-width flash follows it, by quota and frame number.
TEST(Hud, QuotaBarShrinksAndFlashesOnlyAtExactlyZero) {
    struct Case {
        int quota;
        int frame;
        float width;
        bool flash;
    };
    // The width is 1280 * quota / 4, so a quota of 1 gives 320 and -2 gives -640, without a clamp
    // at zero. The three other quotas at frame 20 show that the frame alone brings no flash, and
    // frame 21 shows that a quota of 0 alone brings none either.
    const Case cases[] = {{4, 20, 1280, false}, {1, 20, 320, false}, {0, 20, 0, true}, {0, 21, 0, false},
                          {-2, 20, -640, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quota " << c.quota << " frame " << c.frame);
        HeadlessGame game;
        game.world.goodEssenceCount = 4;
        game.world.essencesToCollect = c.quota;
        game.runner.setFrameNum(c.frame);
        game.frame();
        std::vector<ofDrawCall> found = bars(game);
        // An empty quota bar is still recorded, with width 0, so it keeps index 1 and the flash
        // comes after it as a third bar.
        ASSERT_EQ(found.size(), c.flash ? 3u : 2u);
        EXPECT_NEAR(width(found[1]), c.width, 0.01);
        if (c.flash) {
            EXPECT_EQ(found[2].colour, kQuotaColour);
            EXPECT_NEAR(width(found[2]), 1280, 0.01);
        }
    }
}

TEST(Hud, EnergyAtOrBelowZeroShowsNoBarButItsValue) {
    for (float energy : {0.0f, -0.25f}) {
        HeadlessGame game;
        game.world.ship.energy = energy;
        game.frame();
        std::vector<ofDrawCall> found = bars(game);
        ASSERT_GE(found.size(), 1u);
        // Zero and negative widths both pass, since neither fills anything to the right of the
        // window's edge.
        EXPECT_LE(width(found[0]), 0) << energy;
        bool labelled = false;
        // The label must carry the unclamped value, so -0.25 is looked for as it is and not as 0.
        for (const ofDrawCall& call : game.callsOf(ofDrawCall::BitmapString))
            labelled = labelled || call.text == expected::hudEnergy(ofToString(energy));
        EXPECT_TRUE(labelled) << energy;
    }
}

// 1280 x 720, camera 1800 high: the field is drawn at the scale k = d / (d + 1800), with
// d = 360 / tan 30 degrees, about 0.257, and its point under the camera at (1 - k) times the
// window's centre: (475.3, 267.4).
TEST(WorldView, MapsTheFieldThroughTheCamera) {
    HeadlessGame game;
    game.world.camera = ofPoint(2500, 2500, 1800);
    game.frame();
    std::vector<ofDrawCall> polygons = game.callsOf(ofDrawCall::Polygon);
    ASSERT_FALSE(polygons.empty());
    // The field's outline has to be the first polygon drawn. Its local corners are field units,
    // while its points are window pixels after the camera.
    const ofDrawCall& frame = polygons.front();
    EXPECT_EQ(frame.colour, (ofColor{0, 0, 0, 255}));
    EXPECT_FALSE(frame.filled);
    ASSERT_EQ(frame.local.size(), 4u);
    EXPECT_EQ(frame.local[0], ofPoint(0, 0, 0));
    EXPECT_EQ(frame.local[2], ofPoint(5000, 5000, 0));
    ofPoint centre = (frame.points[0] + frame.points[2]) * 0.5f;   // field (2500, 2500), under the camera
    EXPECT_NEAR(centre.x, 475.3, 0.1);
    EXPECT_NEAR(centre.y, 267.4, 0.1);
    // The side of 5000 units divided by 50 gives the pixels for 100 units: 5000 * 0.2573 / 50 is
    // about 25.73.
    EXPECT_NEAR((frame.points[2].x - frame.points[0].x) / 50, 25.73, 0.01) << "pixels per 100 units";
    // Both differences keep their sign, so a flipped y axis would give a negative height and fail,
    // even at the right scale.
    EXPECT_NEAR(frame.points[2].y - frame.points[0].y, frame.points[2].x - frame.points[0].x, 0.01)
        << "field y grows downward like x grows rightward";
}

TEST(WorldView, WorldAndHudAreDrawnInEveryStateAndScreenTextOnlyOutsidePlay) {
    for (int state : {STATE_TITLE, STATE_PLAYING, STATE_LEVEL_DONE, STATE_GAME_OVER, STATE_WON}) {
        SCOPED_TRACE(state);
        HeadlessGame game;
        game.world.state = state;
        game.runner.setFrameNum(1);
        // This index is a global and not part of the game built for each state, so it is set again
        // to give every state the same start.
        screenTextIndex = 0;
        game.frame();
        // Exactly two bars also means that no quota flash is drawn at this frame in any of the
        // states.
        EXPECT_EQ(bars(game).size(), 2u);
        EXPECT_EQ(game.callsOf(ofDrawCall::BitmapString).size(), 6u) << "five labels and the ship's";
        std::vector<ofDrawCall> texts = game.callsOf(ofDrawCall::TrueTypeString);
        if (state == STATE_PLAYING) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].colour, kQuotaColour) << "screens draw in green";
            EXPECT_EQ(game.renderer->calls.back().kind, ofDrawCall::TrueTypeString) << "drawn last";
        }
    }
}
