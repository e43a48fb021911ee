#pragma once
// Shapes held back for the GL renderer as runs of vertices, one run per way of drawing them
// (primitive, blending, texture), in the order the runs are to be drawn. No GL here: gl_batch.h
// draws the runs.
//
// The picture must stay the one that one draw call per shape, in call order, would make. A shape
// goes to the last run if that run draws the same way; otherwise it may join an earlier run of its
// kind only if it comes near nothing held after that run, so that wherever two shapes share a
// pixel they still reach it in call order. Nearness is judged on window-pixel boxes, worked out
// from the view's matrices (view_matrices.h), with a margin wider than any line of width 1 reaches
// past its ends. Within a run the vertices keep their order. All runs held share the matrices of
// the moment: the renderer draws them before the matrices change.

#include <cstddef>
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

// The extent of a shape's corners in its own space, all at z 0; unlimited for corners off that
// plane, which never join an earlier run.
struct GLBounds {
    float minX, minY, maxX, maxY;
    static GLBounds of(const ofPoint* points, int count);
    void include(const GLBounds& o);
};

class RunQueue {
public:
    struct Run {
        GLRunState state;
        std::vector<GLVertex> vertices;   // the first count are the run's; the vector only grows
        size_t count = 0;
        GLBounds bounds{};
    };

    // view: the matrices of the drawing space, kept in step with GL's by the renderer.
    explicit RunQueue(const ViewMatrices& view) : view_(view) {}

    // Room for the count vertices of one shape lying within bounds, drawn with this state; to be
    // filled in before the next call here.
    GLVertex* add(const GLRunState& state, int count, const GLBounds& bounds);

    int size() const { return held_; }
    const Run& operator[](int i) const { return runs_[i].run; }
    // Empties the queue, keeping the runs' storage for the next ones.
    void clear() { held_ = 0; }

private:
    struct WindowBox {
        bool known = false;   // false: may lie anywhere
        float left = 0, top = 0, right = 0, bottom = 0;
        bool near(const WindowBox& o) const;
    };
    struct Held {
        Run run;
        WindowBox window;   // of run.bounds, worked out when first needed
        bool windowKnown = false;
    };

    Held* earlierRun(const GLRunState& state, const GLBounds& bounds);
    Held& newRun(const GLRunState& state, const GLBounds& bounds);
    WindowBox windowBox(bool windowSpace, const GLBounds& bounds) const;
    const WindowBox& windowBox(Held& held) const;

    const ViewMatrices& view_;
    std::vector<Held> runs_;   // the first held_ are held; the rest keep their storage for later runs
    int held_ = 0;
};

}  // namespace kit
