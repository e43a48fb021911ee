// A window of the given size showing every character of the bitmap font over a few lines: on
// frame 2 drawn by the kit, on frame 3 by glutBitmapString itself at the same place and in the
// same colour, each picture read back from the frame before the swap. Prints "same" when the two
// pictures match and "differ: N pixels" when they do not, then quits.
// Usage: bitmap_text_app WIDTH HEIGHT

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/ofMain.h"
#include "kit/ofRenderer.h"

namespace {
// Codes 1 to 255 but '\n', sixteen to a line.
std::string everyCharacter() {
    std::string text;
    for (int c = 1; c < 256; ++c) {
        if (c != '\n') text += static_cast<char>(c);
        if (c % 16 == 15) text += '\n';
    }
    return text;
}

class TextApp : public ofBaseApp {
public:
    void onStart() override { ofEnableAlphaBlending(); }

    void onDraw() override {
        const int frame = ofGetFrameNum();
        ofBackground(20);
        ofSetColor(255, 255, 0);
        if (frame == 2) ofDrawBitmapString(text_, 5, 15);
        if (frame == 3) drawWithGlut();
        if (frame == 2 || frame == 3) pictures_.push_back(readFrame());
        if (frame == 3) report();
    }

private:
    // The state the kit left is put back afterwards; texturing and the alpha test, which would
    // change what a bitmap draws, are off meanwhile.
    void drawWithGlut() const {
        ofGetCurrentRenderer()->flush();
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glColor4ub(255, 255, 0, 255);
        glRasterPos3f(5, 15, 0);
        glutBitmapString(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>(text_.c_str()));
        glPopAttrib();
    }

    std::vector<unsigned char> readFrame() const {
        ofGetCurrentRenderer()->flush();
        std::vector<unsigned char> pixels(static_cast<size_t>(ofGetWidth()) * ofGetHeight() * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, ofGetWidth(), ofGetHeight(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    void report() const {
        long differing = 0, lit = 0;
        for (size_t i = 0; i < pictures_[0].size(); i += 3) {
            differing += pictures_[0][i] != pictures_[1][i] || pictures_[0][i + 1] != pictures_[1][i + 1] ||
                         pictures_[0][i + 2] != pictures_[1][i + 2];
            lit += pictures_[1][i] == 255;
        }
        if (differing == 0) std::printf("same (%ld pixels of text)\n", lit);
        else std::printf("differ: %ld pixels\n", differing);
        std::fflush(stdout);
        std::exit(0);
    }

    const std::string text_ = everyCharacter();
    std::vector<std::vector<unsigned char>> pictures_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, std::atoi(argv[1]), std::atoi(argv[2]), OF_WINDOW);
    ofRunApp(new TextApp());
    return 0;
}
