#pragma once
// The OpenGL renderer's way to the driver. Mesa's software driver spends far more on each draw
// call and on each change of blending or texture than on the vertices of a small shape, so shapes
// are held in a run queue (run_queue.h) until something else must happen first (a matrix change,
// the end of the frame), and each run then goes out in one glDrawArrays, setting only the GL
// state that differs from the last run's. Polygons come as independent triangles (a fan's
// (c0, c[i-1], c[i]), in the order GL rasterises a fan) and outlines as independent segments, so
// that shapes of one kind can share a run.

#include "kit/graphics/run_queue.h"

namespace kit {

class GLBatch {
public:
    // view: the matrices of the drawing space, kept in step with GL's by the renderer.
    explicit GLBatch(const ViewMatrices& view) : view_(view), queue_(view) {}

    // Room for the count vertices of one shape lying within bounds, drawn with this state; to be
    // filled in before the next call here.
    GLVertex* add(const GLRunState& state, int count, const GLBounds& bounds) {
        return queue_.add(state, count, bounds);
    }
    // Draws what is held. Must run before anything else draws or the matrices change.
    void flush();

    // Sets the GL state of a run without drawing one, for drawing that bypasses the batch.
    void apply(const GLRunState& state);
    // Texture bindings made elsewhere (uploads) and deleted textures.
    void textureBound(unsigned texture) { boundTexture_ = texture; }
    void textureDeleted(unsigned texture);

private:
    void draw(const RunQueue::Run& run);
    void applyTexture(unsigned texture);
    void windowSize(int& width, int& height) const;

    const ViewMatrices& view_;
    RunQueue queue_;
    // What GL has now (its initial state until first changed here).
    bool blendOn_ = false, textureOn_ = false, alphaTestOn_ = false, alphaFuncSet_ = false;
    unsigned boundTexture_ = 0;
    bool arraysOn_ = false;
};

// The default screen view of ofGraphics.h for a window of this size, worked out by GL and GLU
// themselves into GL's viewport and matrices, the model-view matrix current.
void loadScreenView(int width, int height);

// Matrices of one unit a pixel with the origin at the lower-left corner of a window of this size,
// over the current ones, and back.
void pushWindowSpace(int width, int height);
void popWindowSpace();

// A new 2D texture holding these pixels, clamped at its edges, bound to GL_TEXTURE_2D.
unsigned makeTexture(int internalFormat, int width, int height, unsigned format, int alignment,
                     const unsigned char* pixels, int filter);

// Deletes a texture. Without a current GL context (after GLUT has closed the window) the texture
// went with the context, and nothing is done.
void deleteTexture(unsigned texture);

}  // namespace kit
