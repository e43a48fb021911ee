#pragma once
// The reference that the batched GL renderer is held to: every call drawn the moment it comes, in
// OpenGL's immediate mode, with the GL state the game asked for and nothing kept between calls.
// Polygons are fans, outlines line loops, bitmap text glutBitmapString at the raster position,
// and every picture and font gets a new texture of its own for the one call (made by the kit's
// upload, kit::makeTexture), so that no texture is ever shared or reused. Blending, once enabled,
// is on for every call, opaque shapes included.
//
// It leaves GL's state changed (blending, texture binding, colour, raster position, matrices);
// the caller saves and restores what the kit's renderer relies on.

#include "kit/ofRenderer.h"

class ImmediateRenderer : public ofBaseRenderer {
public:
    void setupScreen(int width, int height) override;
    void background(const ofColor& colour) override;
    void enableAlphaBlending() override { blend_ = true; }
    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void rotateZ(float degrees) override;
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                double upX, double upY, double upZ) override;
    void polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) override;
    void line(const ofPoint& from, const ofPoint& to, const ofColor& colour) override;
    void bitmapString(const std::string& text, float x, float y, const ofColor& colour) override;
    void trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                        const ofColor& colour) override;
    void image(const ofImage_<unsigned char>& image, float x, float y, float width, float height,
               const ofColor& colour) override;

private:
    void begin(const ofColor& colour);

    bool blend_ = false;
};
