#pragma once
// The application base, the GLUT window and the run loop.
//
// The run: shared ownership of the app, exit callback registered, random seeded from the clock,
// onStart, onUpdate once at frame 0, then the GLUT loop. Each frame the display step clears to the
// background colour, sets the default screen view, calls onDraw, swaps and counts the frame; the
// idle step sleeps to the 60 fps deadline, calls onUpdate and asks for the next display, so every
// frame number is seen by exactly one onUpdate. Escape passes 27 to onKeyDown and then exits with
// code 0; closing the window exits the same way. SIGTERM, SIGINT and SIGHUP take the same exit
// path from the loop, and the process then ends by the signal. At exit the kit calls onExit, shuts
// down its sound and image libraries, and releases the app, whose destructor then runs. An exit
// that has not finished 0.8 s after it began (a frozen sound server holds the stream's close up)
// is abandoned: one warning line, then the process ends with code 0 or by the signal.

#include <string>
#include <vector>

#include "kit/ofSoundStream.h"

struct ofDragInfo {
    std::vector<std::string> files;
    float x = 0, y = 0;
};

struct ofMessage {
    std::string message;
};

class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onDraw() {}
    virtual void onExit() {}
    virtual void onResize(int, int) {}
    virtual void onKeyDown(int) {}
    virtual void onKeyUp(int) {}
    virtual void onMouseMove(int, int) {}
    virtual void onMouseDrag(int, int, int) {}
    virtual void onMouseDown(int, int, int) {}
    virtual void onMouseReleased() {}
    virtual void onMouseUp(int, int, int) {}
    virtual void onDragEvent(ofDragInfo) {}
    virtual void onMessage(ofMessage) {}
    virtual void onWindowEntry(int) {}
};

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

// The GLUT window; main keeps it on its stack, the kit refers to it without owning it.
class ofAppGlutWindow {
public:
    ofAppGlutWindow() = default;
    ofAppGlutWindow(const ofAppGlutWindow&) = delete;
    ofAppGlutWindow& operator=(const ofAppGlutWindow&) = delete;
};

// GLUT initialised, a double-buffered OpenGL window, GLEW loaded, the OpenGL renderer current.
// Mode 1 switches the window to full screen at its first display. Without a display: a message on
// standard error and exit code 1.
void ofSetupOpenGL(ofAppGlutWindow* window, int width, int height, int mode);

// Takes shared ownership of the app and runs it; does not return.
void ofRunApp(ofBaseApp* app);

// Count of completed draws: 0 until the first draw has completed.
int ofGetFrameNum();
int ofGetWidth();
int ofGetHeight();

// Vertical sync where the driver really offers it.
void ofSetVerticalSync(bool on);
void ofSetFrameRate(int fps);

// Key codes: printable keys as their character code, the arrows as these.
enum {
    OF_KEY_ESC = 27,
    OF_KEY_LEFT = 356,
    OF_KEY_UP = 357,
    OF_KEY_RIGHT = 358,
    OF_KEY_DOWN = 359
};
