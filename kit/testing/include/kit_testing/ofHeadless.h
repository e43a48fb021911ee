#pragma once
// Runs an app without a window, a GPU or a sound card: the tests' and benchmarks' loop.
// It drives the app in the same order as the GLUT loop (ofAppRunner.h) and keeps the frame number
// and window size that ofGetFrameNum, ofGetWidth and ofGetHeight report. Drawing goes to whatever
// renderer is current (see ofRenderer.h); the runner does not own the app.

#include "kit/ofAppRunner.h"

class ofHeadlessRunner {
public:
    ofHeadlessRunner(ofBaseApp& app, int width, int height);

    // onStart, then onUpdate with frame number 0.
    void start();
    // One display step (clear to the background colour, default screen view, onDraw,
    // frame number + 1), then one idle step (onUpdate and the sound's once-a-frame work, as the
    // GLUT loop does).
    void frame();
    void frames(int count);

    void keyDown(int key) { app_.onKeyDown(key); }
    void keyUp(int key) { app_.onKeyUp(key); }
    // A press and its release.
    void tap(int key) { keyDown(key); keyUp(key); }

    void setWindowSize(int width, int height);
    // Jumps the frame counter, for tests of what happens on particular frame numbers.
    void setFrameNum(int frameNum);

private:
    ofBaseApp& app_;
};
