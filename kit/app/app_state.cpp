#include "kit/app/app_state.h"

#include "kit/graphics/graphics_state.h"
#include "kit/ofAppRunner.h"
#include "kit/ofRenderer.h"

namespace kit {

AppState& appState() {
    static AppState state;
    return state;
}

void drawFrame(ofBaseApp& app) {
    clearToBackground();
    ofSetupScreen();
    app.onDraw();
}

}  // namespace kit

int ofGetFrameNum() { return kit::appState().frameNum; }
int ofGetWidth() { return kit::appState().width; }
int ofGetHeight() { return kit::appState().height; }
void ofSetFrameRate(int fps) { kit::appState().frameRate = fps; }
