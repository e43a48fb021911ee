/*
 * Steps an app by hand, one draw and one update per frame, over app state that outlives the
 * runner.
 */
#include "kit/app/app_state.h"
#include "kit_testing/ofHeadless.h"

ofHeadlessRunner::ofHeadlessRunner(ofBaseApp& app, int width, int height) : app_(app) {
    kit::appState().frameNum = 0;
    setWindowSize(width, height);
}

void ofHeadlessRunner::start() {
    app_.onStart();
    app_.onUpdate();
}

void ofHeadlessRunner::frame() {
    kit::drawFrame(app_);
    // Raised between the two, so after start the first draw sees 0 and the next update 1.
    ++kit::appState().frameNum;
    kit::updateFrame(app_);
}

void ofHeadlessRunner::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void ofHeadlessRunner::setWindowSize(int width, int height) { kit::setWindowSize(width, height); }

void ofHeadlessRunner::setFrameNum(int frameNum) { kit::appState().frameNum = frameNum; }
