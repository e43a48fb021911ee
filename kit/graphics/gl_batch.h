#pragma once
// The OpenGL renderer's way to the driver: shapes are held as vertices in one array until
// something else must happen first (a change of matrix, of primitive, of blending or texture,
// the end of the frame), and then go out in one glDrawArrays. The GL state that a run needs
// (blending, texturing, the bound texture, the alpha test, the client arrays) is set only where
// it differs from what was set last, so a frame changes each of them only where its drawing does.
//
// Each run is drawn in the order its vertices came, so within a run later shapes still cover
// earlier ones, and runs go out in call order: the picture is the one that one draw call per
// shape would make. Polygons come as independent triangles (a fan's (c0, c[i-1], c[i]), in the
// order GL rasterises a fan) and outlines as independent segments, so that shapes of one kind
// can share a run.

#include <vector>

#include "kit/ofGraphics.h"

namespace kit {

// A colour as the floats that glColor4ub makes of its channels.
struct GLColour {
    float r, g, b, a;
    explicit GLColour(const ofColor& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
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

class GLBatch {
public:
    // Room for count vertices drawn with this state, to be filled in before the next call here.
    // What is held with another state is drawn first.
    GLVertex* add(const GLRunState& state, int count);
    // Draws what is held. Must run before anything else that draws or changes the matrices.
    void flush();

    // Sets the GL state of a run without drawing one, for drawing that bypasses the batch.
    void apply(const GLRunState& state);
    // The window that window-space runs map onto; until set, GL's viewport is asked once.
    void setViewport(int width, int height);
    // Texture bindings made elsewhere (uploads) and deleted textures.
    void textureBound(unsigned texture) { boundTexture_ = texture; }
    void textureDeleted(unsigned texture);

private:
    void applyTexture(unsigned texture);

    GLRunState held_;
    std::vector<GLVertex> vertices_;
    // What GL has now (its initial state until first changed here).
    bool blendOn_ = false, textureOn_ = false, alphaTestOn_ = false, alphaFuncSet_ = false;
    unsigned boundTexture_ = 0;
    bool arraysOn_ = false;
    int viewportWidth_ = -1, viewportHeight_ = -1;
};

// Matrices of one unit a pixel with the origin at the lower-left corner of a window of this size,
// over the current ones, and back.
void pushWindowSpace(int width, int height);
void popWindowSpace();

// Deletes a texture. Without a current GL context (after GLUT has closed the window) the texture
// went with the context, and nothing is done.
void deleteTexture(unsigned texture);

}  // namespace kit
