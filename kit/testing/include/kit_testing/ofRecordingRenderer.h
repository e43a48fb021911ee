#pragma once
// A renderer that draws nothing and records every call, with points mapped through the current
// projection and model-view matrices to window pixels (origin top left, y down), as OpenGL would.

#include <memory>
#include <string>
#include <vector>

#include "kit/ofRenderer.h"

namespace kit {
class ViewMatrices;
}

struct ofDrawCall {
    enum Kind { Background, Polygon, Line, BitmapString, TrueTypeString, Image };
    Kind kind;
    ofColor colour;
    bool filled = false;              // Polygon
    std::vector<ofPoint> points;      // window pixels: Polygon corners, Line ends, text anchor,
                                      // Image top-left and bottom-right corners
    std::vector<ofPoint> local;       // the same points as the game passed them
    std::string text;                 // BitmapString, TrueTypeString
};

class ofRecordingRenderer : public ofBaseRenderer {
public:
    // With keep false nothing is stored (benchmarks); the matrices are still kept.
    explicit ofRecordingRenderer(bool keep = true);
    ~ofRecordingRenderer() override;

    std::vector<ofDrawCall> calls;
    void clear() { calls.clear(); }

    // Maps a point of the current drawing space to window pixels.
    ofPoint project(const ofPoint& p) const;

    void setupScreen(int width, int height) override;
    void background(const ofColor& colour) override;
    void enableAlphaBlending() override;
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
    void flush() override { ++flushes; }
    void releaseTexture(unsigned int textureId) override { releasedTextures.push_back(textureId); }

    bool alphaBlending = false;
    int flushes = 0;
    std::vector<unsigned int> releasedTextures;

private:
    bool keep_;
    std::unique_ptr<kit::ViewMatrices> view_;
    void record(ofDrawCall call);
};
