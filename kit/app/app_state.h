#pragma once
// What the GLUT loop and the headless runner share: the frame number and window size that
// ofGetFrameNum, ofGetWidth and ofGetHeight report, the target frame rate, the part of the
// display step that does not touch the window, and the idle step's work after pacing.

class ofBaseApp;

namespace kit {

struct AppState {
    int frameNum = 0;
    int width = 0, height = 0;
    int frameRate = 60;   // 0 or less: no pacing
};

AppState& appState();

// The window's size as the loop learns it, for ofGetWidth and ofGetHeight and for the screen view.
void setWindowSize(int width, int height);

// Clears to the stored background colour, sets the default screen view, calls onDraw and has
// the renderer send what it still holds.
void drawFrame(ofBaseApp& app);

// A frame's update: onUpdate, then the sound's once-a-frame work (ofSoundUpdate).
void updateFrame(ofBaseApp& app);

}  // namespace kit
