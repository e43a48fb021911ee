#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"
#include "kit_testing/ofHeadless.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "tests/support/log_and_files.h"

namespace {
// A recording renderer with the screen view of a 1280 x 720 window, current for one test.
struct Recording : testing::Test {
    std::shared_ptr<ofRecordingRenderer> renderer = std::make_shared<ofRecordingRenderer>();
    ofBaseApp app;
    ofHeadlessRunner runner{app, 1280, 720};
    void SetUp() override {
        ofSetCurrentRenderer(renderer);
        ofSetupScreen();
        ofFill();
        ofSetColor(255);
    }
    void TearDown() override { ofSetCurrentRenderer(nullptr); }
    const ofDrawCall& last() const { return renderer->calls.back(); }
};

struct GraphicsState : Recording {};
struct Shapes : Recording {};
}  // namespace

TEST_F(GraphicsState, ColourForms) {
    struct Case { void (*set)(); ofColor expected; };
    const Case cases[] = {
        {[] { ofSetColor(34); }, {34, 34, 34, 255}},
        {[] { ofSetColor(0, 255, 128); }, {0, 255, 128, 255}},
        {[] { ofSetColor(0, 50, 25, 40); }, {0, 50, 25, 40}},
        {[] { ofSetColor(10, 20, 30, 0); ofSetColor(1, 2, 3); }, {1, 2, 3, 255}},   // alpha does not carry over
        {[] { ofSetColor(300, -5, 128, 999); }, {255, 0, 128, 255}},                 // out of range is clamped
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(ofGetCurrentColor(), c.expected);
        ofRect(0, 0, 1, 1);
        EXPECT_EQ(last().colour, c.expected);
    }
}

TEST_F(GraphicsState, ShapesKeepTheColourOfTheirCall) {
    ofSetColor(255, 0, 0);
    ofCircle(10, 10, 5);
    ofSetColor(0, 0, 255);
    ofLine(0, 0, 1, 1);
    ASSERT_EQ(renderer->calls.size(), 2u);
    EXPECT_EQ(renderer->calls[0].colour, (ofColor{255, 0, 0, 255}));
    EXPECT_EQ(renderer->calls[1].colour, (ofColor{0, 0, 255, 255}));
}

TEST_F(GraphicsState, FillFlagLastsUntilChanged) {
    ofNoFill();
    ofRect(0, 0, 10, 10);
    ofCircle(0, 0, 10);
    ofTriangle(0, 0, 1, 0, 0, 1);
    EXPECT_FALSE(ofGetFill());
    ofFill();
    ofCircle(0, 0, 10);
    ofTriangle(0, 0, 1, 0, 0, 1);
    ASSERT_EQ(renderer->calls.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(renderer->calls[i].filled, i >= 3) << i;
}

TEST_F(GraphicsState, BackgroundIsStoredAndClearsAtOnce) {
    ofBackground(34);
    ASSERT_EQ(renderer->calls.size(), 1u);
    EXPECT_EQ(last().kind, ofDrawCall::Background);
    EXPECT_EQ(last().colour, (ofColor{34, 34, 34, 255}));
    runner.frame();   // the next frame clears to the stored colour before drawing
    EXPECT_EQ(last().kind, ofDrawCall::Background);
    EXPECT_EQ(last().colour, (ofColor{34, 34, 34, 255}));
}

TEST_F(GraphicsState, AlphaBlendingReachesTheRenderer) {
    ofEnableAlphaBlending();
    EXPECT_TRUE(renderer->alphaBlending);
}

// The corners are the very floats the pictures have always been drawn with: the angle 2 pi i / n
// in double, its cosine and sine as floats, then centre + radius * cosine in float. A change of
// resolution between circles gives the new one's corners.
TEST_F(Shapes, CircleIsARegularPolygonOfTheResolutionStartingAtAngleZero) {
    const float x = 1234.5f, y = -87.25f, radius = 333.3f;
    for (int corners : {8, 20, 3, 8}) {
        ofSetCircleResolution(corners);
        ofCircle(x, y, radius);
        const ofDrawCall& circle = last();
        ASSERT_EQ(circle.local.size(), static_cast<size_t>(corners));
        for (int i = 0; i < corners; ++i) {
            const double angle = 2 * M_PI * i / corners;
            EXPECT_EQ(circle.local[i].x, x + radius * static_cast<float>(std::cos(angle))) << corners << ": " << i;
            EXPECT_EQ(circle.local[i].y, y + radius * static_cast<float>(std::sin(angle))) << corners << ": " << i;
        }
        EXPECT_NEAR(circle.points[0].x, x + radius, 1e-3);
        EXPECT_NEAR(circle.points[0].y, y, 1e-3);
    }
}

TEST_F(Shapes, RectangleFromItsCornerAndTriangleAndLine) {
    ofRect(0, 25, 640, 25);
    EXPECT_EQ(last().local, (std::vector<ofPoint>{{0, 25}, {640, 25}, {640, 50}, {0, 50}}));
    ofRect(0, 25, -40, 25);   // a negative width lies left of the corner
    EXPECT_EQ(last().local[1], ofPoint(-40, 25));
    ofTriangle(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(last().local, (std::vector<ofPoint>{{1, 2}, {3, 4}, {5, 6}}));
    ofLine(1, 2, 3, 4);
    EXPECT_EQ(last().kind, ofDrawCall::Line);
    EXPECT_EQ(last().local, (std::vector<ofPoint>{{1, 2}, {3, 4}}));
}

TEST_F(Shapes, TransformsAndCameraGoThroughTheCurrentRenderer) {
    ofPushMatrix();
    ofTranslate({200, 100});
    ofRotateZ(180);
    ofRect(0, 0, 10, 5);
    ofPopMatrix();
    EXPECT_NEAR(last().points[2].x, 190, 1e-3);
    EXPECT_NEAR(last().points[2].y, 95, 1e-3);

    ofGluLookAt(2500, 2500, 1800, 2500, 2500, 0, 0, 1, 0);
    ofDrawBitmapString("under the camera", 2500, 2500);
    EXPECT_NEAR(last().points[0].x, 475.34, 0.01);   // (1 - k) w / 2 with k = d / (d + 1800)
    EXPECT_NEAR(last().points[0].y, 267.38, 0.01);
    ofSetupScreen();
    ofDrawBitmapString("Kalvora", 5, 70);
    EXPECT_EQ(last().kind, ofDrawCall::BitmapString);
    EXPECT_EQ(last().text, "Kalvora");
    EXPECT_NEAR(last().points[0].x, 5, 1e-3);
    EXPECT_NEAR(last().points[0].y, 70, 1e-3);
}

// Fonts and images hold a texture the renderer made; a reload or the end of the object gives it
// back to the renderer, once, and forgets it.
TEST_F(GraphicsState, TexturesGoBackToTheRendererOnReloadAndDestruction) {
    LogCollector log;   // the loads below fail on purpose
    {
        ofImage picture;
        picture.textureId = 7;
        EXPECT_FALSE(picture.loadImage("no such picture.png"));
        EXPECT_EQ(picture.textureId, 0u);
        picture.textureId = 8;
        ofTrueTypeFont font;
        font.textureId = 9;
        EXPECT_FALSE(font.loadFont("no such font.ttf", 52));
        EXPECT_EQ(font.textureId, 0u);
        font.textureId = 10;
        ofImage never;   // no texture: nothing to give back
    }
    EXPECT_EQ(renderer->releasedTextures, (std::vector<unsigned int>{7, 9, 10, 8}));
}

TEST(GraphicsWithoutRenderer, DrawingIsHarmless) {
    ofSetCurrentRenderer(nullptr);
    ofBackground(34);
    ofCircle(1, 2, 3);
    ofPushMatrix();
    ofPopMatrix();
    ofDrawBitmapString("x", 0, 0);
    ofSetColor(1, 2, 3);
    EXPECT_EQ(ofGetCurrentColor(), (ofColor{1, 2, 3, 255}));
}
