#pragma once
// GLUT's 8x13 bitmap font as one texture. Each glBitmap costs Mesa's software rasteriser about as
// much as a large textured quad, so a string goes out as one batch of quads instead, with the
// pixels glutBitmapString would give. freeglut keeps its font data private, so the glyphs are
// taken from GLUT itself: the first string drawn renders each character once into a corner of the
// back buffer, reads it back and puts that corner's pixels back as they were.
//
// One difference remains: Mesa merges successive glBitmap calls of one colour into one image, so
// where two such strings overlap in a translucent colour it blended the shared pixels once; the
// quads blend them twice, as GL itself describes bitmaps. Opaque text is the same either way.

#include <array>
#include <string>

namespace kit {

class BitmapTextGL {
public:
    BitmapTextGL() = default;
    BitmapTextGL(const BitmapTextGL&) = delete;
    BitmapTextGL& operator=(const BitmapTextGL&) = delete;
    ~BitmapTextGL();

    // Draws text in the current colour as glutBitmapString does with the raster position at
    // (x, y, 0) of the current matrices. Returns false, having drawn nothing, when the glyphs
    // could not be captured (a window smaller than the capture area).
    bool draw(const std::string& text, float x, float y);

private:
    bool capture();
    void drawQuads(const std::string& text, float rasterX, float rasterY) const;

    unsigned int texture_ = 0;
    bool tried_ = false;
    // The box every glyph fits in, relative to the whole pixel under the raster position.
    int cellLeft_ = 0, cellBottom_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    int lineHeight_ = 0;
    std::array<unsigned char, 256> advance_{};
    std::array<bool, 256> blank_{};
};

}  // namespace kit
