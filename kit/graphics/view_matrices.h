#pragma once
// OpenGL's fixed-function view in doubles: a projection and a model-view matrix, column-major,
// the model-view stack, and the viewport of the last screen set-up. The recording renderer maps
// every recorded point through it; the GL renderer asks it where shapes land to know which ones
// may share a draw call.

#include <array>
#include <vector>

#include "kit/ofPoint.h"

namespace kit {

class ViewMatrices {
public:
    using Matrix = std::array<double, 16>;

    ViewMatrices();

    // The default screen view of ofGraphics.h for a window of this size.
    void setupScreen(int width, int height);
    void push();
    void pop();   // one pop too many keeps the view
    void translate(double x, double y, double z);
    void rotateZ(double degrees);
    // As gluLookAt: multiplies the model-view matrix.
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
                double upY, double upZ);

    // A point of the current drawing space in window pixels (origin top left, y down), z the depth
    // in [0, 1]. False for a point at or behind the eye's plane, whose mapping means nothing.
    bool toWindow(const ofPoint& p, ofPoint& window) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void multiply(const Matrix& m);

    int width_ = 0, height_ = 0;
    Matrix projection_{};
    Matrix modelView_{};
    std::vector<Matrix> stack_;
    mutable Matrix combined_{};   // projection * model-view, worked out when a point is mapped
    mutable bool combinedStale_ = false;
};

}  // namespace kit
