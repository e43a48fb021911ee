/*
 * Holds one state object for the whole process, which the functions here read and write, and
 * places the app's draw and update callbacks among the renderer's and sound's per-frame calls.
 */
#include "kit/app/app_state.h"

#include "kit/graphics/graphics_state.h"
#include "kit/ofAppRunner.h"
#include "kit/ofSoundPlayer.h"

namespace kit {

AppState& appState() {
    // Built on the first call, even one made during static initialisation.
    static AppState state;
    return state;
}

void setWindowSize(int width, int height) {
    appState().width = width;
    appState().height = height;
    setScreenSize(width, height);
}

void drawFrame(ofBaseApp& app) {
    beginFrame();
    app.onDraw();
    endFrame();
}

void updateFrame(ofBaseApp& app) {
    app.onUpdate();
    ofSoundUpdate();
}

}  // namespace kit

int ofGetFrameNum() { return kit::appState().frameNum; }
int ofGetWidth() { return kit::appState().width; }
int ofGetHeight() { return kit::appState().height; }
void ofSetFrameRate(int fps) { kit::appState().frameRate = fps; }
