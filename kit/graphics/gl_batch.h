#pragma once
// The OpenGL renderer's way to the driver. Mesa's software driver spends far more on each draw
// call and on each change of blending or texture than on the vertices of a small shape, so shapes
// are held as runs of vertices, one run per way of drawing them (primitive, blending, texture),
// until something else must happen first (a matrix change, the end of the frame), and each run
// then goes out in one glDrawArrays, setting only the GL state that differs from the last run's.
//
// The picture stays the one that one draw call per shape, in call order, would make. A shape goes
// to the last run if that run draws the same way; otherwise it may join an earlier run of its kind
// only if it overlaps nothing held after that run, so that wherever two shapes share a pixel they
// still reach it in call order. The test is on window-pixel boxes with a margin wider than any
// line, worked out from the view's matrices (view_matrices.h). Within a run the vertices keep
// their order. Polygons come as independent triangles (a fan's (c0, c[i-1], c[i]), in the order
// GL rasterises a fan) and outlines as independent segments, so that shapes of one kind share a run.

#include <vector>

#include "kit/graphics/view_matrices.h"
#include "kit/ofGraphics.h"

namespace kit {

// A colour as the floats that glColor4ub makes of its channels.
struct GLColour {
    float r, g, b, a;
    explicit GLColour(const ofColor& c);
};

struct GLVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;   // read only for textured runs
    void set(float px, float py, float pz, const GLColour& c, float ps = 0, float pt = 0) {
        x = px, y = py, z = pz, r = c.r, g = c.g, b = c.b, a = c.a, s = ps, t = pt;
    }
};

// How a run of vertices is drawn, besides the vertices themselves.
struct GLRunState {
    unsigned mode = 0;          // GL_LINES, GL_TRIANGLES or GL_QUADS
    bool blend = false;
    unsigned texture = 0;       // 0: untextured; otherwise the texels modulated by the colour
    bool alphaTest = false;     // texels of alpha 0 make no fragment, as a bitmap's 0 bits
    bool windowSpace = false;   // positions in window pixels from the bottom left, not through the matrices
    bool operator==(const GLRunState& o) const {
        return mode == o.mode && blend == o.blend && texture == o.texture && alphaTest == o.alphaTest &&
               windowSpace == o.windowSpace;
    }
};

// The corners' extent of a shape in its own space (z 0).
struct GLBounds {
    float minX, minY, maxX, maxY;
    void include(const GLBounds& o);
};

class GLBatch {
public:
    // view: the matrices of the drawing space, kept in step with GL's by the renderer.
    explicit GLBatch(const ViewMatrices& view) : view_(view) {}

    // Room for the count vertices of one shape lying within bounds, drawn with this state; to be
    // filled in before the next call here.
    GLVertex* add(const GLRunState& state, int count, const GLBounds& bounds);
    // Draws what is held. Must run before anything else draws or the matrices change.
    void flush();

    // Sets the GL state of a run without drawing one, for drawing that bypasses the batch.
    void apply(const GLRunState& state);
    // Texture bindings made elsewhere (uploads) and deleted textures.
    void textureBound(unsigned texture) { boundTexture_ = texture; }
    void textureDeleted(unsigned texture);

private:
    struct WindowBox {
        bool known = false;   // false: may lie anywhere
        float left = 0, top = 0, right = 0, bottom = 0;
        bool overlaps(const WindowBox& o) const;
    };
    struct Run {
        GLRunState state;
        std::vector<GLVertex> vertices;   // the first count are the run's; the vector only grows
        size_t count = 0;
        GLBounds bounds{};
        WindowBox window;   // of bounds, worked out when first needed
        bool windowKnown = false;
    };

    Run* earlierRun(const GLRunState& state, const GLBounds& bounds);
    Run& newRun(const GLRunState& state, const GLBounds& bounds);
    WindowBox windowBox(bool windowSpace, const GLBounds& bounds) const;
    const WindowBox& windowBox(Run& run) const;
    void draw(const Run& run);
    void applyTexture(unsigned texture);
    void windowSize(int& width, int& height) const;

    const ViewMatrices& view_;
    std::vector<Run> runs_;   // the first held_ are held; the rest keep their storage for later runs
    int held_ = 0;
    // What GL has now (its initial state until first changed here).
    bool blendOn_ = false, textureOn_ = false, alphaTestOn_ = false, alphaFuncSet_ = false;
    unsigned boundTexture_ = 0;
    bool arraysOn_ = false;
};

// Matrices of one unit a pixel with the origin at the lower-left corner of a window of this size,
// over the current ones, and back.
void pushWindowSpace(int width, int height);
void popWindowSpace();

// Deletes a texture. Without a current GL context (after GLUT has closed the window) the texture
// went with the context, and nothing is done.
void deleteTexture(unsigned texture);

}  // namespace kit
