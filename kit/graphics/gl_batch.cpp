#include "kit/graphics/gl_batch.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstddef>

namespace kit {

GLVertex* GLBatch::add(const GLRunState& state, int count) {
    if (!(state == held_)) {
        flush();
        held_ = state;
    }
    const size_t first = vertices_.size();
    vertices_.resize(first + count);
    return &vertices_[first];
}

void GLBatch::flush() {
    if (vertices_.empty()) return;
    apply(held_);
    if (!arraysOn_) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        arraysOn_ = true;
    }
    const GLsizei stride = sizeof(GLVertex);
    glVertexPointer(3, GL_FLOAT, stride, &vertices_[0].x);
    glColorPointer(4, GL_FLOAT, stride, &vertices_[0].r);
    if (held_.texture != 0) glTexCoordPointer(2, GL_FLOAT, stride, &vertices_[0].s);
    if (held_.windowSpace) {
        if (viewportWidth_ < 0) {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            setViewport(viewport[2], viewport[3]);
        }
        pushWindowSpace(viewportWidth_, viewportHeight_);
    }
    glDrawArrays(held_.mode, 0, static_cast<GLsizei>(vertices_.size()));
    if (held_.windowSpace) popWindowSpace();
    vertices_.clear();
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
    if (on && texture != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture_ = texture;
    }
}

void GLBatch::setViewport(int width, int height) {
    viewportWidth_ = width;
    viewportHeight_ = height;
}

void GLBatch::textureDeleted(unsigned texture) {
    if (texture == boundTexture_) boundTexture_ = 0;   // GL falls back to texture 0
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

void deleteTexture(unsigned texture) {
    if (texture != 0 && glXGetCurrentContext() != nullptr) glDeleteTextures(1, &texture);
}

}  // namespace kit
