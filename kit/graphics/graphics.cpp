// The drawing state of ofGraphics.h and its dispatch to the current renderer. The state lives
// here, not in the renderers, so that switching renderers (tests) keeps colour, fill flag and
// circle resolution, and so that both renderers see the same corners for every shape.
//
// A circle's corners are worked out from the cosines and sines of its resolution, kept from one
// circle to the next as the floats each corner used, into a buffer that is only ever grown: a
// frame of circles allocates nothing.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "kit/graphics/graphics_state.h"
#include "kit/ofGraphics.h"
#include "kit/ofRenderer.h"

namespace {
struct DrawingState {
    std::shared_ptr<ofBaseRenderer> renderer;
    ofColor colour;
    ofColor background{200, 200, 200, 255};
    bool filled = true;
    int circleResolution = 20;
    int screenWidth = 0, screenHeight = 0;
    std::vector<ofPoint> unitCircle;   // (cos, sin) of each corner's angle at circleResolution
    std::vector<ofPoint> corners;      // the circle being drawn
};

DrawingState& state() {
    static DrawingState drawing;
    return drawing;
}

ofBaseRenderer* renderer() { return state().renderer.get(); }

unsigned char channel(int value) { return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value); }

void shape(const ofPoint* corners, int count) {
    if (ofBaseRenderer* r = renderer()) r->polygon(corners, count, state().filled, state().colour);
}

// The corner angles in double, as 2 pi i / n, each cosine and sine then kept as a float.
const std::vector<ofPoint>& unitCircle(int corners) {
    std::vector<ofPoint>& unit = state().unitCircle;
    if (static_cast<int>(unit.size()) == corners) return unit;
    unit.resize(corners);
    for (int i = 0; i < corners; ++i) {
        double angle = 2 * M_PI * i / corners;
        unit[i] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    return unit;
}
}  // namespace

void ofSetCurrentRenderer(std::shared_ptr<ofBaseRenderer> renderer) { state().renderer = std::move(renderer); }
std::shared_ptr<ofBaseRenderer> ofGetCurrentRenderer() { return state().renderer; }

void kit::setScreenSize(int width, int height) {
    state().screenWidth = width;
    state().screenHeight = height;
}

void kit::beginFrame() {
    if (ofBaseRenderer* r = renderer()) r->background(state().background);
    ofSetupScreen();
}

void kit::endFrame() {
    if (ofBaseRenderer* r = renderer()) r->flush();
}

void ofReleaseTexture(unsigned int& textureId) {
    if (textureId == 0) return;
    if (ofBaseRenderer* r = renderer()) r->releaseTexture(textureId);
    textureId = 0;
}

void ofBackground(int grey, int alpha) {
    state().background = {channel(grey), channel(grey), channel(grey), channel(alpha)};
    if (ofBaseRenderer* r = renderer()) r->background(state().background);
}

void ofSetColor(int grey) { ofSetColor(grey, grey, grey, 255); }
void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }
void ofSetColor(int r, int g, int b, int a) { state().colour = {channel(r), channel(g), channel(b), channel(a)}; }
ofColor ofGetCurrentColor() { return state().colour; }

void ofFill() { state().filled = true; }
void ofNoFill() { state().filled = false; }
bool ofGetFill() { return state().filled; }

void ofSetCircleResolution(int corners) { state().circleResolution = corners < 3 ? 3 : corners; }

void ofCircle(float x, float y, float radius) {
    const int n = state().circleResolution;
    const std::vector<ofPoint>& unit = unitCircle(n);
    std::vector<ofPoint>& corners = state().corners;
    corners.resize(n);
    for (int i = 0; i < n; ++i) corners[i] = {x + radius * unit[i].x, y + radius * unit[i].y};
    shape(corners.data(), n);
}

void ofRect(float x, float y, float width, float height) {
    const ofPoint corners[] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    shape(corners, 4);
}

void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    const ofPoint corners[] = {{x1, y1}, {x2, y2}, {x3, y3}};
    shape(corners, 3);
}

void ofLine(float x1, float y1, float x2, float y2) {
    if (ofBaseRenderer* r = renderer()) r->line({x1, y1}, {x2, y2}, state().colour);
}

void ofPushMatrix() {
    if (ofBaseRenderer* r = renderer()) r->pushMatrix();
}

void ofPopMatrix() {
    if (ofBaseRenderer* r = renderer()) r->popMatrix();
}

void ofTranslate(const ofPoint& p) {
    if (ofBaseRenderer* r = renderer()) r->translate(p.x, p.y, p.z);
}

void ofRotateZ(float degrees) {
    if (ofBaseRenderer* r = renderer()) r->rotateZ(degrees);
}

void ofGluLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                 double upX, double upY, double upZ) {
    if (ofBaseRenderer* r = renderer()) r->lookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

void ofSetupScreen() {
    if (ofBaseRenderer* r = renderer()) r->setupScreen(state().screenWidth, state().screenHeight);
}

void ofEnableAlphaBlending() {
    if (ofBaseRenderer* r = renderer()) r->enableAlphaBlending();
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    if (ofBaseRenderer* r = renderer()) r->bitmapString(text, x, y, state().colour);
}
