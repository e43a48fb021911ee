// The recording renderer keeps OpenGL's fixed-function view in doubles (view_matrices.h). Every
// point is recorded both as given and as it would land on the window (origin top left, y down).

#include <utility>

#include "kit/graphics/view_matrices.h"
#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"
#include "kit_testing/ofRecordingRenderer.h"

namespace {
// Leaves points empty for record to fill; filled stays false unless the caller sets it.
ofDrawCall callOf(ofDrawCall::Kind kind, const ofColor& colour) {
    ofDrawCall call;
    call.kind = kind;
    call.colour = colour;
    return call;
}
}  // namespace

ofRecordingRenderer::ofRecordingRenderer(bool keep) : keep_(keep), view_(std::make_unique<kit::ViewMatrices>()) {}
ofRecordingRenderer::~ofRecordingRenderer() = default;

// Uses the matrices as they stand now, so the same point can land elsewhere after a translate or
// popMatrix.
ofPoint ofRecordingRenderer::project(const ofPoint& p) const {
    ofPoint window;
    view_->toWindow(p, window);
    return window;
}

void ofRecordingRenderer::setupScreen(int width, int height) { view_->setupScreen(width, height); }

// Carries no points, only the colour; with keep false, record drops it.
void ofRecordingRenderer::background(const ofColor& colour) { record(callOf(ofDrawCall::Background, colour)); }

void ofRecordingRenderer::enableAlphaBlending() { alphaBlending = true; }

// Matrix calls are not recorded and do not check keep_, so project still follows the view when
// nothing is stored.
void ofRecordingRenderer::pushMatrix() { view_->push(); }
void ofRecordingRenderer::popMatrix() { view_->pop(); }
void ofRecordingRenderer::translate(float x, float y, float z) { view_->translate(x, y, z); }
void ofRecordingRenderer::rotateZ(float degrees) { view_->rotateZ(degrees); }

void ofRecordingRenderer::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                                 double centerZ, double upX, double upY, double upZ) {
    view_->lookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

void ofRecordingRenderer::polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) {
    // Leaves before the corners are copied, which spares a benchmark the allocation.
    if (!keep_) return;
    ofDrawCall call = callOf(ofDrawCall::Polygon, colour);
    call.filled = filled;
    // Copied, because the array belongs to the caller and the record outlives this call.
    call.local.assign(corners, corners + count);
    record(std::move(call));
}

void ofRecordingRenderer::line(const ofPoint& from, const ofPoint& to, const ofColor& colour) {
    if (!keep_) return;
    ofDrawCall call = callOf(ofDrawCall::Line, colour);
    call.local = {from, to};
    record(std::move(call));
}

void ofRecordingRenderer::bitmapString(const std::string& text, float x, float y, const ofColor& colour) {
    if (!keep_) return;
    ofDrawCall call = callOf(ofDrawCall::BitmapString, colour);
    call.local = {{x, y}};
    call.text = text;
    record(std::move(call));
}

void ofRecordingRenderer::trueTypeString(const ofTrueTypeFont&, const std::string& text, float x, float y,
                                         const ofColor& colour) {
    // The font is not kept, so the same text drawn in two fonts gives equal records.
    if (!keep_) return;
    ofDrawCall call = callOf(ofDrawCall::TrueTypeString, colour);
    call.local = {{x, y}};
    call.text = text;
    record(std::move(call));
}

void ofRecordingRenderer::image(const ofImage_<unsigned char>&, float x, float y, float width, float height,
                                const ofColor& colour) {
    if (!keep_) return;
    ofDrawCall call = callOf(ofDrawCall::Image, colour);
    // Two opposite corners: an image at 10, 20 of size 30 by 40 gives 10, 20 and 40, 60. Under a
    // rotation the mapped pair is still just those two corners, not a bounding box.
    call.local = {{x, y}, {x + width, y + height}};
    record(std::move(call));
}

// Maps the points as given to window pixels and keeps the call.
void ofRecordingRenderer::record(ofDrawCall call) {
    if (!keep_) return;
    call.points.reserve(call.local.size());
    // Mapped at once, since later matrix calls would change the result; local keeps the points as
    // given, in the same order, so the two lists match index by index.
    for (const ofPoint& p : call.local) call.points.push_back(project(p));
    calls.push_back(std::move(call));
}
