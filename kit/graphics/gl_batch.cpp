/*
 * Turns queued runs of vertices into OpenGL draw calls, and sets up the matrices and textures that
 * drawing uses. Each run in a flush first brings blending, texturing and the alpha test to what it
 * needs, then points GL at its own vertices and draws. The remembered flags are compared without
 * asking GL, so code that changes this state elsewhere must restore or report it, or a later run
 * skips a call it needs.
 */
#include "kit/graphics/gl_batch.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cmath>

namespace kit {

void GLBatch::flush() {
    for (int i = 0; i < queue_.size(); ++i) draw(queue_[i]);
    queue_.clear();
}

void GLBatch::draw(const RunQueue::Run& run) {
    apply(run.state);
    if (!arraysOn_) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        arraysOn_ = true;
    }
    const GLsizei stride = sizeof(GLVertex);
    const GLVertex* v = run.vertices.data();
    glVertexPointer(3, GL_FLOAT, stride, &v->x);
    glColorPointer(4, GL_FLOAT, stride, &v->r);
    if (run.state.texture != 0) glTexCoordPointer(2, GL_FLOAT, stride, &v->s);
    if (run.state.windowSpace) {
        int width, height;
        windowSize(width, height);
        pushWindowSpace(width, height);
    }
    glDrawArrays(run.state.mode, 0, static_cast<GLsizei>(run.count));
    if (run.state.windowSpace) popWindowSpace();
}

// The screen view's size, or GL's viewport before the first screen set-up.
void GLBatch::windowSize(int& width, int& height) const {
    width = view_.width(), height = view_.height();
    if (width > 0 && height > 0) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2], height = viewport[3];
}

void GLBatch::apply(const GLRunState& state) {
    if (state.blend != blendOn_) {
        if (state.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        blendOn_ = state.blend;
    }
    applyTexture(state.texture);
    if (state.alphaTest != alphaTestOn_) {
        // GL's initial alpha function passes every fragment, so it is set once, before the test
        // first goes on; fragments with alpha 0 are then dropped.
        if (!alphaFuncSet_) glAlphaFunc(GL_GREATER, 0);
        alphaFuncSet_ = true;
        if (state.alphaTest)
            glEnable(GL_ALPHA_TEST);
        else
            glDisable(GL_ALPHA_TEST);
        alphaTestOn_ = state.alphaTest;
    }
}

// Texturing and the texture-coordinate array go on and off together; the colour modulates the
// texels (GL's default texture environment).
void GLBatch::applyTexture(unsigned texture) {
    const bool on = texture != 0;
    if (on != textureOn_) {
        if (on) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        textureOn_ = on;
    }
    // Texture 0 leaves the last binding alone, so returning to the same texture after untextured
    // runs needs no bind.
    if (on && texture != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture_ = texture;
    }
}

void GLBatch::textureDeleted(unsigned texture) {
    // GL may give the freed name to a new texture; were the old one still remembered, applyTexture
    // would take the new one as bound and skip its bind.
    if (texture == boundTexture_) boundTexture_ = 0;   // GL falls back to texture 0
}

void loadScreenView(int width, int height) {
    // The eye stands where a 60 degree view just spans the height at z = 0, giving one unit a
    // pixel there: for height 600, d is 300 / 0.577, about 520.
    const double halfW = width / 2.0, halfH = height / 2.0, d = halfH / std::tan(M_PI / 6);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, height > 0 ? static_cast<double>(width) / height : 1, d / 10, d * 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(halfW, halfH, d, halfW, halfH, 0, 0, 1, 0);
    // Vertices meet these two in reverse order, the shift before the flip, so y runs down the
    // window: with height 600, y = 0 becomes -600, then 600, the top.
    glScaled(1, -1, 1);
    glTranslated(0, -height, 0);
}

void pushWindowSpace(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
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

unsigned makeTexture(int internalFormat, int width, int height, unsigned format, int alignment,
                     const unsigned char* pixels, int filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded, while GL's initial minifying filter wants mipmaps: unless filter
    // is GL_NEAREST or GL_LINEAR, the texture is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void deleteTexture(unsigned texture) {
    if (texture != 0 && glXGetCurrentContext() != nullptr) glDeleteTextures(1, &texture);
}

}  // namespace kit
