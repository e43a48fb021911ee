#include "kit/graphics/bitmap_text_gl.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/ofLog.h"

namespace {
void* const kFont = GLUT_BITMAP_8_BY_13;
// Each glyph is rendered in a kBox square of the back buffer of its own, with the raster position
// on the pixel kOrigin in from its lower-left corner, well clear of the edges for an 8x13 font.
constexpr int kBox = 32;
constexpr int kOrigin = 8;
constexpr int kBoxPixels = kBox * kBox;
// The atlas holds all 256 character codes in a 16 x 16 grid of cells.
constexpr int kGrid = 16;
constexpr int kCodes = kGrid * kGrid;
// Mesa places a bitmap at floor(raster position + this) less its origin.
constexpr float kRasterEpsilon = 1e-4f;
}  // namespace

namespace kit {
// The smallest box around the lit pixels of every glyph in its own box.
struct GlyphBox {
    int left = kBox, bottom = kBox, right = -1, top = -1;
    bool clearOfEdges() const { return right >= left && left > 0 && bottom > 0 && right < kBox - 1 && top < kBox - 1; }
};
}  // namespace kit

namespace {
using kit::GlyphBox;

// The boxes side by side from the window's lower-left corner: all 16 x 16 where the window has
// room for them (512 x 512 pixels), else as many as it holds, filled again pass after pass.
struct CaptureArea {
    int columns = 0, rows = 0;
    CaptureArea(int windowWidth, int windowHeight) {
        columns = std::min(kGrid, windowWidth / kBox);
        if (columns > 0) rows = std::min((kCodes + columns - 1) / columns, windowHeight / kBox);
    }
    int boxes() const { return columns * rows; }
    int width() const { return columns * kBox; }
    int height() const { return rows * kBox; }
};

// Nothing but the bitmaps' own bits may reach the pixels read back.
void plainPixelState() {
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_TEXTURE_2D, GL_FOG,
                       GL_LIGHTING, GL_COLOR_LOGIC_OP})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
}

// Codes first..last-1 white on black, code c in box c - first, row by row from the bottom left,
// read back as one byte a pixel into each code's shot, bottom row first. The glyphs are not
// clipped to their boxes, which keeps Mesa drawing them as one image: a glyph reaching into its
// neighbour's box would leave ink on a box's edge, and capture() takes no glyphs then.
void renderPass(const CaptureArea& area, int first, int last, std::vector<unsigned char>& pixels,
                std::vector<unsigned char>& shots) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int c = first; c < last; ++c) {
        if (c == '\n') continue;
        const int x = (c - first) % area.columns * kBox, y = (c - first) / area.columns * kBox;
        glRasterPos2f(x + kOrigin + 0.5f, y + kOrigin + 0.5f);
        glutBitmapCharacter(kFont, c);
    }
    glReadPixels(0, 0, area.width(), area.height(), GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    for (int c = first; c < last; ++c) {
        const int x = (c - first) % area.columns * kBox, y = (c - first) / area.columns * kBox;
        for (int row = 0; row < kBox; ++row)
            std::memcpy(&shots[c * kBoxPixels + row * kBox], &pixels[(y + row) * area.width() + x], kBox);
    }
}

// Every code but 0 and '\n' (which stay blank), in as few passes as the area allows. With
// keepFrame the area's own pixels are saved first and put back at the end.
std::vector<unsigned char> renderGlyphs(const CaptureArea& area, bool keepFrame) {
    std::vector<unsigned char> shots(kCodes * kBoxPixels, 0), pixels(area.width() * area.height());
    std::vector<unsigned char> saved(keepFrame ? pixels.size() * 4 : 0);
    plainPixelState();
    glScissor(0, 0, area.width(), area.height());
    if (keepFrame) glReadPixels(0, 0, area.width(), area.height(), GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    for (int first = 1; first < kCodes; first += area.boxes())
        renderPass(area, first, std::min(kCodes, first + area.boxes()), pixels, shots);
    if (keepFrame) {
        glDisable(GL_SCISSOR_TEST);
        glRasterPos2f(0.25f, 0.25f);
        glDrawPixels(area.width(), area.height(), GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    }
    return shots;
}

bool lit(const std::vector<unsigned char>& shots, int c, int x, int y) {
    return shots[c * kBoxPixels + y * kBox + x] >= 128;
}

// The smallest box around every lit pixel of every glyph, and which glyphs have none.
GlyphBox inkBox(const std::vector<unsigned char>& shots, std::array<bool, 256>& blank) {
    GlyphBox box;
    for (int c = 0; c < kCodes; ++c) {
        blank[c] = true;
        for (int y = 0; y < kBox; ++y)
            for (int x = 0; x < kBox; ++x) {
                if (!lit(shots, c, x, y)) continue;
                blank[c] = false;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y), box.top = std::max(box.top, y);
            }
    }
    return box;
}

// The glyphs cut to the ink box, code c in column c % 16 and row c / 16, bottom row first.
unsigned int makeAtlas(const std::vector<unsigned char>& shots, const GlyphBox& box) {
    const int cellWidth = box.right - box.left + 1, cellHeight = box.top - box.bottom + 1;
    const int width = kGrid * cellWidth;
    std::vector<unsigned char> atlas(width * kGrid * cellHeight, 0);
    for (int c = 0; c < kCodes; ++c)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
                if (lit(shots, c, box.left + x, box.bottom + y))
                    atlas[((c / kGrid) * cellHeight + y) * width + (c % kGrid) * cellWidth + x] = 255;
    return kit::makeTexture(GL_ALPHA8, width, kGrid * cellHeight, GL_ALPHA, 1, atlas.data(), GL_NEAREST);
}
}  // namespace

kit::BitmapTextGL::~BitmapTextGL() { deleteTexture(texture_); }

bool kit::BitmapTextGL::available(GLBatch& batch) {
    if (!tried_) {
        batch.flush();
        capture(true);
    }
    return texture_ != 0;
}

void kit::BitmapTextGL::captureBeforeClear() {
    if (!tried_) capture(false);
}

bool kit::BitmapTextGL::capture(bool keepFrame) {
    tried_ = true;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const CaptureArea area(viewport[2], viewport[3]);
    if (area.boxes() == 0)
        return declined("a window of " + std::to_string(viewport[2]) + "x" + std::to_string(viewport[3]) +
                        " is too small to take GLUT's font from");
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    pushWindowSpace(viewport[2], viewport[3]);
    const std::vector<unsigned char> shots = renderGlyphs(area, keepFrame);
    popWindowSpace();
    const GlyphBox box = inkBox(shots, blank_);
    // Ink on a box's edge may have been cut off, or have come from a neighbour: better GLUT's own
    // slow path than wrong glyphs. The atlas is made while the state is pushed.
    if (box.clearOfEdges()) keep(shots, box);
    glPopClientAttrib();
    glPopAttrib();
    return texture_ != 0 || declined("GLUT's font does not fit the capture boxes");
}

bool kit::BitmapTextGL::declined(const std::string& why) {
    ofLog(OF_LOG_NOTICE) << "bitmap text: " << why << "; GLUT draws the strings itself";
    return false;
}

void kit::BitmapTextGL::keep(const std::vector<unsigned char>& shots, const GlyphBox& box) {
    cellLeft_ = box.left - kOrigin, cellBottom_ = box.bottom - kOrigin;
    cellWidth_ = box.right - box.left + 1, cellHeight_ = box.top - box.bottom + 1;
    texture_ = makeAtlas(shots, box);
    for (int c = 0; c < kCodes; ++c) advance_[c] = static_cast<unsigned char>(glutBitmapWidth(kFont, c));
    lineHeight_ = glutBitmapHeight(kFont);
}

// The pen moves as glutBitmapString moves the raster position, in the same float steps: each
// code's advance, and for '\n' back to where the line began and one font height down. The run's
// alpha test drops the unlit texels, as a bitmap makes no fragment for a zero bit.
void kit::BitmapTextGL::addQuads(GLBatch& batch, const GLRunState& run, const std::string& text, float rasterX,
                                 float rasterY, const GLColour& colour) const {
    const float ds = 1.0f / kGrid, dt = 1.0f / kGrid;
    float penX = rasterX, penY = rasterY, lineWidth = 0;
    for (const char* p = text.c_str(); *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            penX += -lineWidth, penY += -static_cast<float>(lineHeight_), lineWidth = 0;
            continue;
        }
        if (!blank_[c]) {
            const float left = std::floor(penX + kRasterEpsilon) + cellLeft_;
            const float bottom = std::floor(penY + kRasterEpsilon) + cellBottom_;
            const float right = left + cellWidth_, top = bottom + cellHeight_;
            const float s = (c % kGrid) * ds, t = (c / kGrid) * dt;
            GLVertex* v = batch.add(run, 4, {left, bottom, right, top});
            v[0].set(left, bottom, 0, colour, s, t);
            v[1].set(right, bottom, 0, colour, s + ds, t);
            v[2].set(right, top, 0, colour, s + ds, t + dt);
            v[3].set(left, top, 0, colour, s, t + dt);
        }
        penX += advance_[c], lineWidth += advance_[c];
    }
}
