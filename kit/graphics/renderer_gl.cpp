#include "kit/graphics/renderer_gl.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cmath>

#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/text/glyph_layout.h"

namespace {
void setColour(const ofColor& colour) { glColor4ub(colour.r, colour.g, colour.b, colour.a); }

unsigned int makeTexture(GLint internalFormat, int width, int height, GLenum format, int alignment,
                         const unsigned char* pixels, GLint filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Textured quads take the current colour times the texture (alpha included).
void beginTextured(unsigned int texture, const ofColor& colour) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setColour(colour);
    glBegin(GL_QUADS);
}

void endTextured() {
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// A quad from (left, top) to (right, bottom) showing the texture rectangle (s0, t0)-(s1, t1),
// t0 at the top edge.
void quad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1) {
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

void kit::releaseTexture(unsigned int& id) {
    if (id != 0 && glXGetCurrentContext() != nullptr) glDeleteTextures(1, &id);
    id = 0;
}

void ofGLRenderer::setupScreen(int width, int height) {
    double halfW = width / 2.0, halfH = height / 2.0;
    double d = halfH / std::tan(M_PI / 6);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, height > 0 ? static_cast<double>(width) / height : 1, d / 10, d * 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(halfW, halfH, d, halfW, halfH, 0, 0, 1, 0);
    glScaled(1, -1, 1);
    glTranslated(0, -height, 0);
}

void ofGLRenderer::background(const ofColor& c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofGLRenderer::enableAlphaBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    blendWanted_ = blendOn_ = true;
}

// Text and images keep blending: their texels carry alpha of their own.
void ofGLRenderer::blendFor(const ofColor& colour, bool shape) {
    const bool on = blendWanted_ && !(shape && colour.a == 255);
    if (on == blendOn_) return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    blendOn_ = on;
}

void ofGLRenderer::pushMatrix() { glPushMatrix(); }
void ofGLRenderer::popMatrix() { glPopMatrix(); }
void ofGLRenderer::translate(float x, float y, float z) { glTranslatef(x, y, z); }
void ofGLRenderer::rotateZ(float degrees) { glRotatef(degrees, 0, 0, 1); }

void ofGLRenderer::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                          double upX, double upY, double upZ) {
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

void ofGLRenderer::polygon(const std::vector<ofPoint>& corners, bool filled, const ofColor& colour) {
    blendFor(colour, true);
    setColour(colour);
    glBegin(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
    for (const ofPoint& p : corners) glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void ofGLRenderer::line(const ofPoint& from, const ofPoint& to, const ofColor& colour) {
    blendFor(colour, true);
    setColour(colour);
    glBegin(GL_LINES);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
}

// GLUT's own drawing, one glBitmap a character, is left for a window too small to capture the
// font in. The raster position takes the colour set before it.
void ofGLRenderer::bitmapString(const std::string& text, float x, float y, const ofColor& colour) {
    blendFor(colour, false);
    setColour(colour);
    if (bitmapText_.draw(text, x, y)) return;
    glRasterPos3f(x, y, 0);
    glutBitmapString(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>(text.c_str()));
}

// The atlas rows are top down and uploaded in that order, so t grows downward like screen y.
void ofGLRenderer::trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                                  const ofColor& colour) {
    if (font.atlasPixels().empty()) return;
    if (font.textureId == 0)
        font.textureId = makeTexture(GL_ALPHA, font.atlasWidth(), font.atlasHeight(), GL_ALPHA, 1,
                                     font.atlasPixels().data(), font.antialiased() ? GL_LINEAR : GL_NEAREST);
    const float aw = static_cast<float>(font.atlasWidth()), ah = static_cast<float>(font.atlasHeight());
    blendFor(colour, false);
    beginTextured(font.textureId, colour);
    kit::layoutString(font, text, x, y, [&](const ofGlyph& g, float left, float top) {
        quad(left, top, left + g.width, top + g.height, g.atlasX / aw, g.atlasY / ah, (g.atlasX + g.width) / aw,
             (g.atlasY + g.height) / ah);
    });
    endTextured();
}

// FreeImage keeps the bottom row first, so t = 0 is the picture's bottom edge.
void ofGLRenderer::image(const ofImage_<unsigned char>& picture, float x, float y, float width, float height,
                         const ofColor& colour) {
    if (!picture.isAllocated()) return;
    if (picture.textureId == 0)
        picture.textureId = makeTexture(GL_RGBA8, picture.getWidth(), picture.getHeight(), GL_BGRA, 4,
                                        picture.getPixels().data(), GL_LINEAR);
    blendFor(colour, false);
    beginTextured(picture.textureId, colour);
    quad(x, y, x + width, y + height, 0, 1, 1, 0);
    endTextured();
}
