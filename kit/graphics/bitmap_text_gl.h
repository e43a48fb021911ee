#pragma once
// GLUT's 8x13 bitmap font as one texture. Each glBitmap costs Mesa's software rasteriser about as
// much as a large textured quad, so a string goes out as quads instead, with the pixels
// glutBitmapString would give. freeglut keeps its font data private, so the glyphs are taken from
// GLUT itself: every character is rendered into a corner of the back buffer, each in a box of its
// own, and the corner is read back once. That is done on the first clear of the back buffer, which
// wipes the corner anyway; a string drawn before any clear has its frame's corner saved and put
// back around the capture.
//
// One difference remains: Mesa merges successive glBitmap calls of one colour into one image, so
// where two such strings overlap in a translucent colour it blended the shared pixels once; the
// quads blend them twice, as GL itself describes bitmaps. Opaque text is the same either way.

#include <array>
#include <string>
#include <vector>

#include "kit/graphics/gl_batch.h"

namespace kit {

struct GlyphBox;

class BitmapTextGL {
public:
    BitmapTextGL() = default;
    BitmapTextGL(const BitmapTextGL&) = delete;
    BitmapTextGL& operator=(const BitmapTextGL&) = delete;
    ~BitmapTextGL();

    // Captures the glyphs if that has not been tried yet, into a back buffer about to be cleared.
    void captureBeforeClear();
    // Whether the glyphs are there to draw from, capturing them (around what the batch holds,
    // drawn first) if that has not been tried yet. False for a window too small to capture a
    // glyph in.
    bool available(GLBatch& batch);
    unsigned texture() const { return texture_; }

    // The quads of text as glutBitmapString draws it with the raster position at window pixel
    // (rasterX, rasterY), origin bottom left; run is a window-space run with this texture.
    void addQuads(GLBatch& batch, const GLRunState& run, const std::string& text, float rasterX, float rasterY,
                  const GLColour& colour) const;

private:
    bool capture(bool keepFrame);
    bool declined(const std::string& why);
    void keep(const std::vector<unsigned char>& shots, const GlyphBox& box);

    unsigned int texture_ = 0;
    bool tried_ = false;
    // The box every glyph fits in, relative to the whole pixel under the raster position.
    int cellLeft_ = 0, cellBottom_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    int lineHeight_ = 0;
    std::array<unsigned char, 256> advance_{};
    std::array<bool, 256> blank_{};
};

}  // namespace kit
