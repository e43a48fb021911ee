/*
 * Checks how ofRecordingRenderer turns coordinates into window pixels and what it keeps of each
 * drawing call. The tests call the renderer directly, without making it the current one, and
 * nearly all of them begin with setupScreen, since the view it sets is what lookAt, translate and
 * rotateZ then build on. The project method shows the view in force at that moment, while calls
 * holds the points as they were mapped when drawn. The expected camera figures are worked out
 * separately from the window height and the height of the camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit_testing/ofRecordingRenderer.h"

namespace {
const double kPi = 3.14159265358979323846;

// d and k of the default screen view and a camera at height cz over it.
double screenDistance(int height) { return height / 2.0 / std::tan(kPi / 6); }

// A failure is reported at these lines and not at the caller's, which is why the loops below add a
// SCOPED_TRACE naming their case.
void expectNear(const ofPoint& actual, double x, double y, double tolerance = 1e-3) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}
}  // namespace

TEST(RecordingRenderer, ScreenViewMapsThePlaneOneToOneOntoPixels) {
    const int sizes[][2] = {{1280, 720}, {1920, 1080}, {640, 480}};
    // The last point lies outside every window in the list, so the mapping must carry on past the
    // edges and not clamp.
    const ofPoint points[] = {{0, 0}, {5, 110}, {640, 360}, {1279.5f, 2.25f}, {-30, 900}};
    for (auto [w, h] : sizes) {
        ofRecordingRenderer renderer;
        renderer.setupScreen(w, h);
        for (const ofPoint& p : points) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << p.x << "," << p.y);
            expectNear(renderer.project(p), p.x, p.y);
        }
    }
}

TEST(RecordingRenderer, CameraLookingDownShrinksTheFieldByK) {
    struct Case { int w, h; float cx, cy, cz; };
    const Case cases[] = {{1280, 720, 2500, 2500, 1800}, {1280, 720, 0, 0, 1800}, {1920, 1080, 12000, 300, 5500},
                          {1280, 720, 700, 400, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " camera " << c.cx << "," << c.cy << "," << c.cz);
        ofRecordingRenderer renderer;
        renderer.setupScreen(c.w, c.h);
        renderer.lookAt(c.cx, c.cy, c.cz, c.cx, c.cy, 0, 0, 1, 0);
        // For a window 720 high d is 360 / tan 30° = 623.54, and with the camera at 1800 k is
        // 623.54 / 2423.54 = 0.2573.
        const double d = screenDistance(c.h), k = d / (d + c.cz);
        for (const ofPoint offset : {ofPoint(0, 0), ofPoint(100, 0), ofPoint(-250, 70), ofPoint(30, -400)}) {
            const ofPoint field(c.cx + offset.x, c.cy + offset.y);
            // The point that stays at the window's centre is half a window right of and below the
            // camera's position, not the one under it. With 1280 x 720 and the camera at 2500,
            // 2500, the field point 2500 lands at 640 - 0.2573 * 640 = 475.3. The wider tolerance
            // leaves room for float rounding: near 12000 neighbouring floats are about 0.001
            // apart.
            expectNear(renderer.project(field), c.w / 2.0 + k * (field.x - c.cx - c.w / 2.0),
                       c.h / 2.0 + k * (field.y - c.cy - c.h / 2.0), 1e-2);
        }
    }
}

TEST(RecordingRenderer, TheGamesCameraFigures) {
    ofRecordingRenderer renderer;
    renderer.setupScreen(1280, 720);
    renderer.lookAt(2500, 2500, 1800, 2500, 2500, 0, 0, 1, 0);
    const ofPoint under = renderer.project({2500, 2500});
    expectNear(under, 475, 267, 1.0);
    // A step of 100 in the field is 100 * k = 25.73 pixels in the window.
    EXPECT_NEAR(renderer.project({2600, 2500}).x - under.x, 25.7, 0.05);
    EXPECT_NEAR(renderer.project({2500, 2600}).y - under.y, 25.7, 0.05);   // field y grows downward too
}

TEST(RecordingRenderer, PushTranslateRotatePop) {
    ofRecordingRenderer renderer;
    renderer.setupScreen(800, 600);
    renderer.pushMatrix();
    renderer.translate(100, 50, 0);
    // The transform set last acts on a point first: (10, 0) turns to (0, 10), then moves to (100,
    // 60). In the other order it would land at (-50, 110).
    renderer.rotateZ(90);
    expectNear(renderer.project({10, 0}), 100, 60);
    renderer.pushMatrix();
    renderer.rotateZ(-90);
    // The inner turn cancels the outer one and leaves only the shift. The pop after it must bring
    // back the turned view, not the plain screen.
    expectNear(renderer.project({10, 0}), 110, 50);
    renderer.popMatrix();
    expectNear(renderer.project({10, 0}), 100, 60);
    renderer.popMatrix();
    expectNear(renderer.project({10, 0}), 10, 0);
    renderer.popMatrix();   // one pop too many keeps the view rather than reading past the stack
    expectNear(renderer.project({10, 0}), 10, 0);
}

TEST(RecordingRenderer, SetupScreenReplacesTheCameraView) {
    ofRecordingRenderer renderer;
    renderer.setupScreen(1280, 720);
    renderer.lookAt(2500, 2500, 1800, 2500, 2500, 0, 0, 1, 0);
    renderer.setupScreen(1280, 720);
    // If the second setupScreen were added to the camera view instead of replacing it, this point
    // would not come back to its own coordinates.
    expectNear(renderer.project({5, 110}), 5, 110);
}

TEST(RecordingRenderer, RecordsEachKindWithItsColourAndWindowPoints) {
    ofRecordingRenderer renderer;
    renderer.setupScreen(1280, 720);
    // The shift makes window points differ from the points passed in, so the checks can tell
    // points from local: the corner (5, 5) is recorded as (15, 25) in points and stays (5, 5) in
    // local.
    renderer.translate(10, 20, 0);
    const ofColor red{255, 0, 0, 255}, faint{0, 50, 25, 40};
    ofImage empty;
    renderer.background({34, 34, 34, 255});
    const ofPoint corners[] = {{0, 0}, {5, 0}, {5, 5}};
    renderer.polygon(corners, 3, false, red);
    renderer.line({0, 0}, {1, 2}, faint);
    renderer.bitmapString("level 0", 5, 80, faint);
    // The renderer records an image even when it is empty; leaving empty images out is up to
    // ofImage::draw.
    renderer.image(empty, 1, 2, 32, 16, red);

    ASSERT_EQ(renderer.calls.size(), 5u);
    EXPECT_EQ(renderer.calls[0].kind, ofDrawCall::Background);
    EXPECT_EQ(renderer.calls[0].colour, (ofColor{34, 34, 34, 255}));
    const ofDrawCall& polygon = renderer.calls[1];
    EXPECT_EQ(polygon.kind, ofDrawCall::Polygon);
    EXPECT_FALSE(polygon.filled);
    EXPECT_EQ(polygon.colour, red);
    ASSERT_EQ(polygon.points.size(), 3u);
    expectNear(polygon.points[2], 15, 25);
    EXPECT_EQ(polygon.local[2], ofPoint(5, 5));
    EXPECT_EQ(renderer.calls[2].colour, faint);
    expectNear(renderer.calls[2].points[1], 11, 22);
    EXPECT_EQ(renderer.calls[3].text, "level 0");
    expectNear(renderer.calls[3].points[0], 15, 100);
    EXPECT_EQ(renderer.calls[4].kind, ofDrawCall::Image);
    expectNear(renderer.calls[4].points[0], 11, 22);
    // The corner opposite the first: 1 + 32 + 10 = 43 and 2 + 16 + 20 = 38.
    expectNear(renderer.calls[4].points[1], 43, 38);
}

TEST(RecordingRenderer, WithoutKeepingItStoresNothingButStillTracksTheView) {
    // Passing false turns off the keeping of calls only. Transforms must still take effect, as the
    // projection at the end shows.
    ofRecordingRenderer renderer(false);
    renderer.setupScreen(1280, 720);
    renderer.background({0, 0, 0, 255});
    const ofPoint corners[] = {{0, 0}, {5, 0}, {5, 5}};
    renderer.polygon(corners, 3, true, {});
    renderer.bitmapString("x", 1, 1, {});
    renderer.translate(7, 8, 0);
    EXPECT_TRUE(renderer.calls.empty());
    expectNear(renderer.project({0, 0}), 7, 8);
}

TEST(RecordingRenderer, AlphaBlendingIsRemembered) {
    ofRecordingRenderer renderer;
    EXPECT_FALSE(renderer.alphaBlending);
    renderer.enableAlphaBlending();
    EXPECT_TRUE(renderer.alphaBlending);
}
