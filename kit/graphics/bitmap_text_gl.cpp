#include "kit/graphics/bitmap_text_gl.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/graphics/renderer_gl.h"

namespace {
void* const kFont = GLUT_BITMAP_8_BY_13;
// Each glyph is rendered alone in a kBox square of the back buffer with the raster position on
// the pixel kOrigin in from its lower-left corner, well clear of the edges for an 8x13 font.
constexpr int kBox = 32;
constexpr int kOrigin = 8;
constexpr int kBoxPixels = kBox * kBox;
// The atlas holds all 256 character codes in a 16 x 16 grid of cells.
constexpr int kGrid = 16;
// Mesa places a bitmap at floor(raster position + this) less its origin.
constexpr float kRasterEpsilon = 1e-4f;

// Window coordinates for drawing: one unit a pixel, origin at the window's lower-left corner.
void pushWindowSpace(const GLint viewport[4]) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popWindowSpace() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// White glyphs on black, one per code, read back as one byte a pixel, bottom row first. The
// square's own pixels are saved first and put back at the end, so the frame is left as it was.
std::vector<unsigned char> renderGlyphs(int x0, int y0) {
    std::vector<unsigned char> shots(256 * kBoxPixels, 0), saved(kBoxPixels * 4);
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_TEXTURE_2D, GL_FOG,
                       GL_LIGHTING, GL_COLOR_LOGIC_OP})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, kBox, kBox, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    glScissor(x0, y0, kBox, kBox);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    for (int c = 1; c < 256; ++c) {
        if (c == '\n') continue;
        glClear(GL_COLOR_BUFFER_BIT);
        glRasterPos2f(x0 + kOrigin + 0.5f, y0 + kOrigin + 0.5f);
        glutBitmapCharacter(kFont, c);
        glReadPixels(x0, y0, kBox, kBox, GL_RED, GL_UNSIGNED_BYTE, &shots[c * kBoxPixels]);
    }
    glRasterPos2f(x0 + 0.25f, y0 + 0.25f);
    glDrawPixels(kBox, kBox, GL_RGBA, GL_UNSIGNED_BYTE, saved.data());
    return shots;
}

struct Box {
    int left = kBox, bottom = kBox, right = -1, top = -1;
    bool empty() const { return right < left; }
};

bool lit(const std::vector<unsigned char>& shots, int c, int x, int y) {
    return shots[c * kBoxPixels + y * kBox + x] >= 128;
}

// The smallest box around every lit pixel of every glyph, and which glyphs have none.
Box inkBox(const std::vector<unsigned char>& shots, std::array<bool, 256>& blank) {
    Box box;
    for (int c = 0; c < 256; ++c) {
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
unsigned int makeAtlas(const std::vector<unsigned char>& shots, const Box& box) {
    const int cellWidth = box.right - box.left + 1, cellHeight = box.top - box.bottom + 1;
    const int width = kGrid * cellWidth;
    std::vector<unsigned char> atlas(width * kGrid * cellHeight, 0);
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
                if (lit(shots, c, box.left + x, box.bottom + y))
                    atlas[((c / kGrid) * cellHeight + y) * width + (c % kGrid) * cellWidth + x] = 255;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, kGrid * cellHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}
}  // namespace

kit::BitmapTextGL::~BitmapTextGL() { releaseTexture(texture_); }

bool kit::BitmapTextGL::capture() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] < kBox || viewport[3] < kBox) return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    pushWindowSpace(viewport);
    const std::vector<unsigned char> shots = renderGlyphs(viewport[0], viewport[1]);
    popWindowSpace();
    const Box box = inkBox(shots, blank_);
    // Ink on the square's edge may have been cut off: better GLUT's own slow path than wrong glyphs.
    const bool fits = !box.empty() && box.left > 0 && box.bottom > 0 && box.right < kBox - 1 && box.top < kBox - 1;
    if (fits) {
        cellLeft_ = box.left - kOrigin, cellBottom_ = box.bottom - kOrigin;
        cellWidth_ = box.right - box.left + 1, cellHeight_ = box.top - box.bottom + 1;
        texture_ = makeAtlas(shots, box);
        for (int c = 0; c < 256; ++c) advance_[c] = static_cast<unsigned char>(glutBitmapWidth(kFont, c));
        lineHeight_ = glutBitmapHeight(kFont);
    }
    glPopClientAttrib();
    glPopAttrib();
    return fits;
}

// GL works out the raster position itself, so the anchor lands exactly where glBitmap would put
// it, clipping included: a string whose anchor is outside the view is not drawn at all.
bool kit::BitmapTextGL::draw(const std::string& text, float x, float y) {
    if (!tried_) {
        tried_ = true;
        capture();
    }
    if (texture_ == 0) return false;
    glRasterPos3f(x, y, 0);
    GLint valid = GL_FALSE;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return true;
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    drawQuads(text, raster[0], raster[1]);
    return true;
}

// The pen moves as glutBitmapString moves the raster position, in the same float steps: each
// code's advance, and for '\n' back to where the line began and one font height down. The alpha
// test drops the unlit texels, as a bitmap makes no fragment for a zero bit.
void kit::BitmapTextGL::drawQuads(const std::string& text, float rasterX, float rasterY) const {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    pushWindowSpace(viewport);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float ds = 1.0f / kGrid, dt = 1.0f / kGrid;
    float penX = rasterX, penY = rasterY, lineWidth = 0;
    glBegin(GL_QUADS);
    for (const char* p = text.c_str(); *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            penX += -lineWidth, penY += -static_cast<float>(lineHeight_), lineWidth = 0;
            continue;
        }
        if (!blank_[c]) {
            const int left = static_cast<int>(std::floor(penX + kRasterEpsilon)) + cellLeft_;
            const int bottom = static_cast<int>(std::floor(penY + kRasterEpsilon)) + cellBottom_;
            const float s = (c % kGrid) * ds, t = (c / kGrid) * dt;
            glTexCoord2f(s, t), glVertex2i(left, bottom);
            glTexCoord2f(s + ds, t), glVertex2i(left + cellWidth_, bottom);
            glTexCoord2f(s + ds, t + dt), glVertex2i(left + cellWidth_, bottom + cellHeight_);
            glTexCoord2f(s, t + dt), glVertex2i(left, bottom + cellHeight_);
        }
        penX += advance_[c], lineWidth += advance_[c];
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    popWindowSpace();
}
