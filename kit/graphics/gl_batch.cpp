#include "kit/graphics/gl_batch.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

namespace {
// Wider than any line of width 1 reaches past its ends, with room for the difference between these
// doubles and the driver's floats.
constexpr float kMarginPixels = 2;
// How many held runs back a shape looks for one of its kind.
constexpr int kLookBack = 32;

const std::array<float, 256>& channelFloats() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) values[i] = i / 255.0f;
        return values;
    }();
    return table;
}
}  // namespace

GLColour::GLColour(const ofColor& c) {
    const std::array<float, 256>& f = channelFloats();
    r = f[c.r], g = f[c.g], b = f[c.b], a = f[c.a];
}

void GLBounds::include(const GLBounds& o) {
    minX = std::min(minX, o.minX), minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX), maxY = std::max(maxY, o.maxY);
}

bool GLBatch::WindowBox::overlaps(const WindowBox& o) const {
    if (!known || !o.known) return true;
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
}

GLVertex* GLBatch::add(const GLRunState& state, int count, const GLBounds& bounds) {
    Run* run = held_ > 0 && runs_[held_ - 1].state == state ? &runs_[held_ - 1] : earlierRun(state, bounds);
    if (run == nullptr) {
        run = &newRun(state, bounds);
    } else {
        run->bounds.include(bounds);
        run->windowKnown = false;
    }
    const size_t first = run->count;
    run->count += count;
    if (run->vertices.size() < run->count) run->vertices.resize(run->count);
    return &run->vertices[first];
}

// The latest held run of this state that the shape may join: none of the runs after it comes near it.
GLBatch::Run* GLBatch::earlierRun(const GLRunState& state, const GLBounds& bounds) {
    if (held_ < 2) return nullptr;
    const WindowBox shape = windowBox(state.windowSpace, bounds);
    if (!shape.known) return nullptr;
    for (int i = held_ - 1; i >= 0 && i >= held_ - kLookBack; --i) {
        Run& run = runs_[i];
        if (run.state == state) return &run;
        if (windowBox(run).overlaps(shape)) return nullptr;
    }
    return nullptr;
}

GLBatch::Run& GLBatch::newRun(const GLRunState& state, const GLBounds& bounds) {
    if (held_ == static_cast<int>(runs_.size())) runs_.emplace_back();
    Run& run = runs_[held_++];
    run.state = state;
    run.count = 0;
    run.bounds = bounds;
    run.windowKnown = false;
    return run;
}

const GLBatch::WindowBox& GLBatch::windowBox(Run& run) const {
    if (!run.windowKnown) {
        run.window = windowBox(run.state.windowSpace, run.bounds);
        run.windowKnown = true;
    }
    return run.window;
}

// Window pixels, origin top left, with the margin; unknown where the view cannot say (a corner
// at or behind the eye, bounds without limits).
GLBatch::WindowBox GLBatch::windowBox(bool windowSpace, const GLBounds& bounds) const {
    WindowBox box;
    if (view_.width() <= 0 || view_.height() <= 0) return box;
    const float corners[4][2] = {{bounds.minX, bounds.minY}, {bounds.maxX, bounds.minY},
                                 {bounds.maxX, bounds.maxY}, {bounds.minX, bounds.maxY}};
    box.left = box.top = INFINITY;
    box.right = box.bottom = -INFINITY;
    for (const auto& corner : corners) {
        ofPoint p(corner[0], corner[1]);
        if (windowSpace) {
            p.y = static_cast<float>(view_.height()) - p.y;
        } else if (!view_.toWindow(ofPoint(corner[0], corner[1]), p)) {
            return WindowBox{};
        }
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
    }
    box.known = std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) &&
                std::isfinite(box.bottom);
    box.left -= kMarginPixels, box.top -= kMarginPixels;
    box.right += kMarginPixels, box.bottom += kMarginPixels;
    return box;
}

void GLBatch::flush() {
    for (int i = 0; i < held_; ++i) draw(runs_[i]);
    held_ = 0;
}

void GLBatch::draw(const Run& run) {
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
