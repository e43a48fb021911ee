#include "kit/graphics/renderer_gl.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>

#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/graphics/glyph_layout.h"

void ofGLRenderer::setupScreen(int width, int height) {
    batch_.flush();
    kit::loadScreenView(width, height);
    view_.setupScreen(width, height);
    if (width != screenWidth_ || height != screenHeight_) screenRasterCount_ = 0;
    screenWidth_ = width, screenHeight_ = height;
    screenView_ = true;
}

void ofGLRenderer::background(const ofColor& c) {
    batch_.flush();
    bitmapText_.captureBeforeClear();
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofGLRenderer::enableAlphaBlending() {
    batch_.flush();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    blendWanted_ = true;
}

// Text and images keep blending: their texels carry alpha of their own.
kit::GLRunState ofGLRenderer::runFor(unsigned mode, const ofColor& colour, bool shape, unsigned texture) const {
    kit::GLRunState run;
    run.mode = mode;
    run.blend = blendWanted_ && !(shape && colour.a == 255);
    run.texture = texture;
    return run;
}

void ofGLRenderer::pushMatrix() {
    batch_.flush();
    glPushMatrix();
    view_.push();
    screenViewStack_.push_back(screenView_);
}

void ofGLRenderer::popMatrix() {
    batch_.flush();
    glPopMatrix();
    view_.pop();
    if (screenViewStack_.empty()) return;
    screenView_ = screenViewStack_.back();
    screenViewStack_.pop_back();
}

void ofGLRenderer::changeModelView() {
    batch_.flush();
    screenView_ = false;
}

void ofGLRenderer::translate(float x, float y, float z) {
    changeModelView();
    glTranslatef(x, y, z);
    view_.translate(x, y, z);
}

void ofGLRenderer::rotateZ(float degrees) {
    changeModelView();
    glRotatef(degrees, 0, 0, 1);
    view_.rotateZ(degrees);
}

void ofGLRenderer::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                          double upX, double upY, double upZ) {
    changeModelView();
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    view_.lookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

// A filled polygon as the triangles of its fan, an outline as the segments of its loop; GL draws
// a fan of fewer than three corners and a loop of fewer than two as nothing.
void ofGLRenderer::polygon(const ofPoint* corners, int count, bool filled, const ofColor& colour) {
    if (count < (filled ? 3 : 2)) return;
    const kit::GLColour c(colour);
    const kit::GLBounds bounds = kit::GLBounds::of(corners, count);
    if (filled) {
        kit::GLVertex* v = batch_.add(runFor(GL_TRIANGLES, colour, true), 3 * (count - 2), bounds);
        for (int i = 2; i < count; ++i, v += 3) {
            v[0].set(corners[0].x, corners[0].y, corners[0].z, c);
            v[1].set(corners[i - 1].x, corners[i - 1].y, corners[i - 1].z, c);
            v[2].set(corners[i].x, corners[i].y, corners[i].z, c);
        }
        return;
    }
    kit::GLVertex* v = batch_.add(runFor(GL_LINES, colour, true), 2 * count, bounds);
    for (int i = 0; i < count; ++i, v += 2) {
        const ofPoint& to = corners[i + 1 < count ? i + 1 : 0];
        v[0].set(corners[i].x, corners[i].y, corners[i].z, c);
        v[1].set(to.x, to.y, to.z, c);
    }
}

void ofGLRenderer::line(const ofPoint& from, const ofPoint& to, const ofColor& colour) {
    const kit::GLColour c(colour);
    const ofPoint ends[] = {from, to};
    kit::GLVertex* v = batch_.add(runFor(GL_LINES, colour, true), 2, kit::GLBounds::of(ends, 2));
    v[0].set(from.x, from.y, from.z, c);
    v[1].set(to.x, to.y, to.z, c);
}

// GLUT's own drawing, one glBitmap a character, is left for a window too small to capture the
// font in. The raster position takes the colour set before it.
void ofGLRenderer::bitmapString(const std::string& text, float x, float y, const ofColor& colour) {
    if (!bitmapText_.available(batch_)) {
        batch_.flush();
        batch_.apply(runFor(GL_QUADS, colour, false));
        glColor4ub(colour.r, colour.g, colour.b, colour.a);
        glRasterPos3f(x, y, 0);
        glutBitmapString(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>(text.c_str()));
        return;
    }
    const RasterPosition raster = rasterPosition(x, y);
    if (!raster.valid) return;
    kit::GLRunState run = runFor(GL_QUADS, colour, false, bitmapText_.texture());
    run.alphaTest = run.windowSpace = true;
    bitmapText_.addQuads(batch_, run, text, raster.windowX, raster.windowY, kit::GLColour(colour));
}

// GL works out the raster position itself, so the anchor lands exactly where glBitmap would put
// it, clipping included: a string whose anchor is outside the view is not drawn at all.
ofGLRenderer::RasterPosition ofGLRenderer::rasterPosition(float x, float y) {
    if (screenView_)
        for (int i = 0; i < screenRasterCount_; ++i)
            if (screenRasterPositions_[i].x == x && screenRasterPositions_[i].y == y) return screenRasterPositions_[i];
    RasterPosition raster;
    raster.x = x, raster.y = y;
    glRasterPos3f(x, y, 0);
    GLint valid = GL_FALSE;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    raster.valid = valid == GL_TRUE;
    if (raster.valid) {
        GLfloat window[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, window);
        raster.windowX = window[0], raster.windowY = window[1];
    }
    if (screenView_ && screenRasterCount_ < static_cast<int>(screenRasterPositions_.size()))
        screenRasterPositions_[screenRasterCount_++] = raster;
    return raster;
}

// Made through here, so that the batch knows the texture is bound.
unsigned ofGLRenderer::makeTexture(int internalFormat, int width, int height, unsigned format, int alignment,
                                   const unsigned char* pixels, int filter) {
    const unsigned id = kit::makeTexture(internalFormat, width, height, format, alignment, pixels, filter);
    batch_.textureBound(id);
    return id;
}

// A quad from (left, top) to (right, bottom) showing the texture rectangle (s0, t0)-(s1, t1),
// t0 at the top edge.
void ofGLRenderer::quad(const kit::GLRunState& run, const ofColor& colour, float left, float top, float right,
                        float bottom, float s0, float t0, float s1, float t1) {
    const kit::GLColour c(colour);
    const kit::GLBounds bounds{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)};
    kit::GLVertex* v = batch_.add(run, 4, bounds);
    v[0].set(left, top, 0, c, s0, t0);
    v[1].set(right, top, 0, c, s1, t0);
    v[2].set(right, bottom, 0, c, s1, t1);
    v[3].set(left, bottom, 0, c, s0, t1);
}

// The atlas rows are top down and uploaded in that order, so t grows downward like screen y.
void ofGLRenderer::trueTypeString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                                  const ofColor& colour) {
    if (font.atlasPixels().empty()) return;
    if (font.textureId == 0)
        font.textureId = makeTexture(GL_ALPHA, font.atlasWidth(), font.atlasHeight(), GL_ALPHA, 1,
                                     font.atlasPixels().data(), font.antialiased() ? GL_LINEAR : GL_NEAREST);
    struct Placing {
        ofGLRenderer& renderer;
        kit::GLRunState run;
        const ofColor& colour;
        float width, height;
    } placing{*this, runFor(GL_QUADS, colour, false, font.textureId), colour,
              static_cast<float>(font.atlasWidth()), static_cast<float>(font.atlasHeight())};
    // One reference captured, so that the callable needs no allocation.
    kit::layoutString(font, text, x, y, [&placing](const ofGlyph& g, float left, float top) {
        const float aw = placing.width, ah = placing.height;
        placing.renderer.quad(placing.run, placing.colour, left, top, left + g.width, top + g.height, g.atlasX / aw,
                              g.atlasY / ah, (g.atlasX + g.width) / aw, (g.atlasY + g.height) / ah);
    });
}

// FreeImage keeps the bottom row first, so t = 0 is the picture's bottom edge.
void ofGLRenderer::image(const ofImage_<unsigned char>& picture, float x, float y, float width, float height,
                         const ofColor& colour) {
    if (!picture.isAllocated()) return;
    if (picture.textureId == 0) picture.textureId = pictureTexture(picture);
    quad(runFor(GL_QUADS, colour, false, picture.textureId), colour, x, y, x + width, y + height, 0, 1, 1, 0);
}

// The texture of a picture with the same size and pixels if there is one, else a new one.
unsigned ofGLRenderer::pictureTexture(const ofImage_<unsigned char>& picture) {
    const std::vector<unsigned char>& pixels = picture.getPixels();
    for (PictureTexture& shared : pictures_)
        if (shared.width == picture.getWidth() && shared.height == picture.getHeight() && shared.pixels == pixels) {
            ++shared.users;
            return shared.texture;
        }
    const unsigned texture =
        makeTexture(GL_RGBA8, picture.getWidth(), picture.getHeight(), GL_BGRA, 4, pixels.data(), GL_LINEAR);
    pictures_.push_back({texture, 1, picture.getWidth(), picture.getHeight(), pixels});
    return texture;
}

void ofGLRenderer::flush() { batch_.flush(); }

void ofGLRenderer::releaseTexture(unsigned int textureId) {
    auto shared = std::find_if(pictures_.begin(), pictures_.end(),
                               [textureId](const PictureTexture& p) { return p.texture == textureId; });
    if (shared != pictures_.end()) {
        if (--shared->users > 0) return;
        pictures_.erase(shared);
    }
    batch_.flush();
    kit::deleteTexture(textureId);
    batch_.textureDeleted(textureId);
}
