// A tiny app for the kit's end-to-end window test: it draws a known scene in full screen and
// reports on standard output what the kit told it (frames, keys, exit), one line per event.
// Usage: kit_window_app PICTURE.png FONT.ttf

#include <chrono>
#include <cstdio>
#include <string>

#include "kit/ofMain.h"

namespace {
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class WindowApp : public ofBaseApp {
public:
    WindowApp(std::string picturePath, std::string fontPath)
        : picturePath_(std::move(picturePath)), fontPath_(std::move(fontPath)) {}
    ~WindowApp() override { say("app destroyed"); }

    void onStart() override {
        ofSetVerticalSync(true);
        ofSetFrameRate(60);
        ofSetCircleResolution(8);
        picture_.loadImage(picturePath_);
        font_.loadFont(fontPath_, 52);
        ofEnableAlphaBlending();
        say("start");
    }

    void onUpdate() override {
        const int frame = ofGetFrameNum();
        if (frame == 1) started_ = std::chrono::steady_clock::now();
        if (frame == 121) {
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - started_;
            std::printf("about %.1f frames a second\n", 120 / took.count());
        }
        if (frame == 30) say("frame 30 at " + std::to_string(ofGetWidth()) + "x" + std::to_string(ofGetHeight()));
    }

    // Red rectangle half covered by translucent white, blue octagon, the picture (red over blue),
    // a yellow '#' on each of two text rows, and cyan bitmap text.
    void onDraw() override {
        ofBackground(34);
        ofFill();
        ofSetColor(200, 40, 40);
        ofRect(100, 100, 300, 200);
        ofSetColor(255, 255, 255, 128);
        ofRect(100, 100, 100, 200);
        ofSetColor(40, 90, 220);
        ofCircle(900, 300, 150);
        ofSetColor(255);
        picture_.draw(1300, 100, 256, 256);
        ofSetColor(255, 255, 0);
        font_.drawString("#\n#", 1300, 600);
        ofSetColor(0, 255, 255);
        ofDrawBitmapString("KIT", 100, 600);
    }

    void onKeyDown(int key) override { say("key down " + std::to_string(key)); }
    void onKeyUp(int key) override { say("key up " + std::to_string(key)); }
    void onExit() override { say("exit after " + std::to_string(ofGetFrameNum()) + " frames"); }

private:
    std::string picturePath_, fontPath_;
    ofImage picture_;
    ofTrueTypeFont font_;
    std::chrono::steady_clock::time_point started_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.png FONT.ttf\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 720, OF_FULLSCREEN);
    ofRunApp(new WindowApp(argv[1], argv[2]));
    return 0;
}
