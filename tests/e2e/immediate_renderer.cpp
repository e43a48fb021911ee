/*
 * Turns each drawing call into fixed-function OpenGL calls on the spot, under whatever matrices
 * the view and transform calls have left. Every shape call first goes through begin, which sets
 * blending, texturing, alpha test and colour afresh; pictures and TrueType text then upload a
 * texture, send quads and delete it. The one field that lasts between calls is blend_, which begin
 * reads. A GL context has to be current throughout.
 */
#include "tests/e2e/immediate_renderer.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>

#include "kit/graphics/gl_batch.h"
#include "kit/graphics/glyph_layout.h"
#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"

namespace {
// A texture of these pixels for one call, filtered and clamped as the game's pictures and fonts are.
GLuint upload(GLint internalFormat, int width, int height, GLenum format, int alignment,
              const unsigned char* pixels, GLint filter) {
    const GLuint id = kit::makeTexture(internalFormat, width, height, format, alignment, pixels, filter);
    // Modulate multiplies each texel by the colour begin set, so a texel of alpha 255 drawn with
    // alpha 120 comes out at 120.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // begin turns texturing off, so an upload has to follow it, not precede it.
    glEnable(GL_TEXTURE_2D);
    return id;
}

// Call it only after glEnd: deleting a texture between glBegin and glEnd is a GL error.
void done(GLuint texture) {
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

// A quad from (left, top) to (right, bottom) showing the texture rectangle (s0, t0)-(s1, t1).
void quad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
    // glVertex2f takes the texture coordinate current at that moment, so each one is set before
    // its corner.
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
}
}  // namespace

void ImmediateRenderer::setupScreen(int width, int height) { kit::loadScreenView(width, height); }

void ImmediateRenderer::background(const ofColor& c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// These act on the current matrix stack, which has to be the modelview one, and affect only what
// is drawn afterwards.
void ImmediateRenderer::pushMatrix() { glPushMatrix(); }
void ImmediateRenderer::popMatrix() { glPopMatrix(); }
void ImmediateRenderer::translate(float x, float y, float z) { glTranslatef(x, y, z); }
void ImmediateRenderer::rotateZ(float degrees) { glRotatef(degrees, 0, 0, 1); }

void ImmediateRenderer::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                               double centerZ, double upX, double upY, double upZ) {
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

// blend_ outlives a frame but the GL state may not, since the caller pops its saved attributes;
// hence both branches set blending explicitly.
void ImmediateRenderer::begin(const ofColor& colour) {
    if (blend_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glColor4ub(colour.r, colour.g, colour.b, colour.a);
}

void ImmediateRenderer::polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) {
    begin(colour);
    // The fan fills correctly only for corners in order round a convex shape: four give triangles
    // 0-1-2 and 0-2-3. The loop joins the last corner to the first.
    glBegin(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    for (int i = 0; i < count; ++i) glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    glEnd();
}

void ImmediateRenderer::line(const ofPoint& from, const ofPoint& to, const ofColor& colour) {
    begin(colour);
    glBegin(GL_LINES);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
}

// The raster position takes the colour set before it.
void ImmediateRenderer::bitmapString(const std::string& text, float x, float y, const ofColor& colour) {
    begin(colour);
    // An anchor outside the view makes the raster position invalid, and the whole string is then
    // dropped.
    glRasterPos3f(x, y, 0);
    glutBitmapString(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>(text.c_str()));
}

// Atlas rows top down, so t grows downward like screen y.
void ImmediateRenderer::trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                                       const ofColor& colour) {
    if (font.atlasPixels().empty()) return;
    begin(colour);
    // Alignment 1 because rows hold one byte a pixel; at 4, widths not divisible by four would be
    // read skewed.
    const GLuint texture = upload(GL_ALPHA, font.atlasWidth(), font.atlasHeight(), GL_ALPHA, 1,
                                  font.atlasPixels().data(), font.antialiased() ? GL_LINEAR : GL_NEAREST);
    const float aw = static_cast<float>(font.atlasWidth()), ah = static_cast<float>(font.atlasHeight());
    glBegin(GL_QUADS);
    kit::layoutString(font, text, x, y, [&](const ofGlyph& g, float left, float top) {
        // The float atlas size avoids integer division: atlasX 32 in a 256-wide atlas gives 0.125.
        quad(left, top, left + g.width, top + g.height, g.atlasX / aw, g.atlasY / ah, (g.atlasX + g.width) / aw,
             (g.atlasY + g.height) / ah);
    });
    glEnd();
    done(texture);
}

// Bottom row first, so t = 0 is the picture's bottom edge.
void ImmediateRenderer::image(const ofImage_<unsigned char>& picture, float x, float y, float width, float height,
                              const ofColor& colour) {
    if (!picture.isAllocated()) return;
    begin(colour);
    const GLuint texture = upload(GL_RGBA8, picture.getWidth(), picture.getHeight(), GL_BGRA, 4,
                                  picture.getPixels().data(), GL_LINEAR);
    glBegin(GL_QUADS);
    quad(x, y, x + width, y + height, 0, 1, 1, 0);
    glEnd();
    done(texture);
}
