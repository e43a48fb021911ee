#pragma once
// The game's renderer: OpenGL's fixed-function pipeline (a compatibility context), with GLU for
// the screen view and GLUT's bitmap font. Shapes go out in batches (gl_batch.h); the renderer keeps
// a copy of GL's matrices in doubles (view_matrices.h) to know where they land. Textures of fonts
// and images are made the first time they are drawn, and pictures with the same pixels share one,
// so that they can share draw calls.
//
// Once the game turns alpha blending on it stays on as far as the game can tell, but Mesa's
// software blending costs time on every pixel, so opaque untextured shapes are drawn with it
// off: blending a source of alpha 1 gives the source itself, bit for bit.

#include <array>
#include <vector>

#include "kit/graphics/bitmap_text_gl.h"
#include "kit/graphics/gl_batch.h"
#include "kit/graphics/view_matrices.h"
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
    void polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) override;
    void line(const ofPoint& from, const ofPoint& to, const ofColor& colour) override;
    void bitmapString(const std::string& text, float x, float y, const ofColor& colour) override;
    void trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                        const ofColor& colour) override;
    void image(const ofImage_<unsigned char>& image, float x, float y, float width, float height,
               const ofColor& colour) override;
    void flush() override;
    void releaseTexture(unsigned int textureId) override;

private:
    struct RasterPosition {
        float x = 0, y = 0;   // drawing-space point
        bool valid = false;
        float windowX = 0, windowY = 0;
    };
    // A texture made for a picture, with the pixels it was made from and how many pictures use it.
    struct PictureTexture {
        unsigned texture;
        int users;
        int width, height;
        std::vector<unsigned char> pixels;
    };

    kit::GLRunState runFor(unsigned mode, const ofColor& colour, bool shape, unsigned texture = 0) const;
    unsigned makeTexture(int internalFormat, int width, int height, unsigned format, int alignment,
                         const unsigned char* pixels, int filter);
    unsigned pictureTexture(const ofImage_<unsigned char>& picture);
    void quad(const kit::GLRunState& run, const ofColor& colour, float left, float top, float right, float bottom,
              float s0, float t0, float s1, float t1);
    RasterPosition rasterPosition(float x, float y);
    void changeModelView();

    kit::ViewMatrices view_;
    kit::GLBatch batch_{view_};
    bool blendWanted_ = false;
    kit::BitmapTextGL bitmapText_;
    std::vector<PictureTexture> pictures_;
    // While the model-view is the screen view as set up, a point's raster position depends only on
    // the window size, so those of the HUD's labels are asked of GL once per window size.
    bool screenView_ = false;
    std::vector<bool> screenViewStack_;
    int screenWidth_ = -1, screenHeight_ = -1;
    std::array<RasterPosition, 16> screenRasterPositions_{};
    int screenRasterCount_ = 0;
};
