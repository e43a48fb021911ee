#pragma once
// The renderer seam. The drawing calls of ofGraphics.h, ofTrueTypeFont and ofImage end here;
// the game runs on ofGLRenderer, tests on ofRecordingRenderer (kit_testing), which keeps a list
// of what was drawn with its corners already mapped to window pixels. A renderer may hold shapes
// back to send them together: whatever it holds is drawn, in call order, by the next flush at the
// latest.

#include <memory>
#include <string>

#include "kit/ofGraphics.h"

class ofTrueTypeFont;
template <typename PixelType> class ofImage_;

class ofBaseRenderer {
public:
    virtual ~ofBaseRenderer() = default;

    virtual void setupScreen(int width, int height) = 0;
    virtual void background(const ofColor& colour) = 0;
    virtual void enableAlphaBlending() = 0;

    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotateZ(float degrees) = 0;
    virtual void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                        double upX, double upY, double upZ) = 0;

    // Corners in the current drawing space, z 0; filled or as a closed outline. The corners are
    // only read during the call.
    virtual void polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) = 0;
    virtual void line(const ofPoint& from, const ofPoint& to, const ofColor& colour) = 0;
    virtual void bitmapString(const std::string& text, float x, float y, const ofColor& colour) = 0;
    virtual void trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                                const ofColor& colour) = 0;
    virtual void image(const ofImage_<unsigned char>& image, float x, float y, float width, float height,
                       const ofColor& colour) = 0;

    // Draws everything held back; the loop calls it at the end of each frame.
    virtual void flush() {}
    // Frees a texture this renderer made for a font or an image (its textureId).
    virtual void releaseTexture(unsigned int /*textureId*/) {}
};

void ofSetCurrentRenderer(std::shared_ptr<ofBaseRenderer> renderer);
std::shared_ptr<ofBaseRenderer> ofGetCurrentRenderer();

// Has the current renderer free a font's or an image's texture, and sets the id to 0.
void ofReleaseTexture(unsigned int& textureId);
