#pragma once
// The game's renderer: OpenGL's fixed-function pipeline (a compatibility context), with GLU for
// the screen view and GLUT's bitmap font. Textures of fonts and images are made the first time
// they are drawn.
//
// Once the game turns alpha blending on it stays on as far as the game can tell, but Mesa's
// software blending costs time on every pixel, so opaque untextured shapes are drawn with it
// off: blending a source of alpha 1 gives the source itself, bit for bit.

#include "kit/graphics/bitmap_text_gl.h"
#include "kit/ofRenderer.h"

class ofGLRenderer : public ofBaseRenderer {
public:
    void setupScreen(int width, int height) override;
    void background(const ofColor& colour) override;
    void enableAlphaBlending() override;
    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotateZ(float degrees) override;
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                double upX, double upY, double upZ) override;
    void polygon(const std::vector<ofPoint>& corners, bool filled, const ofColor& colour) override;
    void line(const ofPoint& from, const ofPoint& to, const ofColor& colour) override;
    void bitmapString(const std::string& text, float x, float y, const ofColor& colour) override;
    void trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                        const ofColor& colour) override;
    void image(const ofImage_<unsigned char>& image, float x, float y, float width, float height,
               const ofColor& colour) override;

private:
    void blendFor(const ofColor& colour, bool shape);

    bool blendWanted_ = false;
    bool blendOn_ = false;
    kit::BitmapTextGL bitmapText_;
};

namespace kit {

// Deletes a texture made by ofGLRenderer and sets the id to 0. Without a current GL context (tests,
// or after GLUT has closed the window) only the id is cleared.
void releaseTexture(unsigned int& id);

}  // namespace kit
