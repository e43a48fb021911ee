/*
 * Follows the projection and model-view matrices in doubles, to tell where a drawing-space point
 * lands in the window. Matrices are column-major: row r of column c is at c * 4 + r. Each
 * transform is multiplied on the right of the model-view, so the latest one acts on a point first.
 * Changes only mark the combined matrix stale; toWindow rebuilds it when next asked.
 */
#include "kit/graphics/view_matrices.h"

#include <cmath>

namespace {
using Matrix = kit::ViewMatrices::Matrix;

Matrix identity() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

Matrix product(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) out[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return out;
}

Matrix perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    // Dividing by 360 halves the angle as it turns it into radians: 60 degrees gives tan 30 and f
    // of about 1.732.
    double f = 1 / std::tan(fovyDegrees * M_PI / 360);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    // Makes clip w the distance in front of the eye, whose sign toWindow tests.
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
    return m;
}

Matrix translation(double x, double y, double z) {
    Matrix m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix scaling(double x, double y, double z) {
    Matrix m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

struct Vec3 {
    double x, y, z;
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec3 normalised() const {
        double length = std::sqrt(x * x + y * y + z * z);
        // A zero vector is returned as it is, which avoids dividing by zero when eye and centre
        // coincide or up is parallel to the view.
        return length > 0 ? Vec3{x / length, y / length, z / length} : *this;
    }
};

// As gluLookAt: rows side, up and -forward, then the eye moved to the origin.
Matrix lookAtMatrix(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    Vec3 forward = (centre - eye).normalised();
    Vec3 side = forward.cross(up).normalised();
    Vec3 trueUp = side.cross(forward);
    Matrix m = identity();
    const Vec3 rows[3] = {side, trueUp, {-forward.x, -forward.y, -forward.z}};
    for (int row = 0; row < 3; ++row) {
        m[0 * 4 + row] = rows[row].x;
        m[1 * 4 + row] = rows[row].y;
        m[2 * 4 + row] = rows[row].z;
    }
    return product(m, translation(-eye.x, -eye.y, -eye.z));
}

}  // namespace

namespace kit {

ViewMatrices::ViewMatrices() : projection_(identity()), modelView_(identity()), combined_(identity()) {}

void ViewMatrices::setupScreen(int width, int height) {
    width_ = width;
    height_ = height;
    double halfW = width / 2.0, halfH = height / 2.0;
    // At this distance a 60 degree view spans exactly the window's height at z 0, so one unit
    // there is one pixel: height 600 gives d of about 519.6.
    double d = halfH / std::tan(M_PI / 6);
    projection_ = perspective(60, height > 0 ? static_cast<double>(width) / height : 1, d / 10, d * 10);
    modelView_ = lookAtMatrix({halfW, halfH, d}, {halfW, halfH, 0}, {0, 1, 0});
    // Together with the translation this maps y to height - y, so y 0 is at the top. Both calls
    // also mark the combined matrix stale after the new projection.
    multiply(scaling(1, -1, 1));
    multiply(translation(0, -height, 0));
}

void ViewMatrices::push() { stack_.push_back(modelView_); }

void ViewMatrices::pop() {
    // A pop without a push leaves the model-view alone.
    if (stack_.empty()) return;
    modelView_ = stack_.back();
    stack_.pop_back();
    combinedStale_ = true;
}

void ViewMatrices::translate(double x, double y, double z) { multiply(translation(x, y, z)); }

void ViewMatrices::rotateZ(double degrees) {
    double radians = degrees * M_PI / 180;
    Matrix m = identity();
    m[0] = m[5] = std::cos(radians);
    m[1] = std::sin(radians);
    // With y growing downward, a positive angle turns clockwise on screen: 90 degrees takes (1, 0)
    // to (0, 1).
    m[4] = -m[1];
    multiply(m);
}

void ViewMatrices::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                          double upX, double upY, double upZ) {
    multiply(lookAtMatrix({eyeX, eyeY, eyeZ}, {centerX, centerY, centerZ}, {upX, upY, upZ}));
}

void ViewMatrices::multiply(const Matrix& m) {
    modelView_ = product(modelView_, m);
    combinedStale_ = true;
}

// Through projection * model-view, the perspective divide and the viewport; y flipped so the
// origin is the window's top left.
bool ViewMatrices::toWindow(const ofPoint& p, ofPoint& window) const {
    if (combinedStale_) {
        combined_ = product(projection_, modelView_);
        combinedStale_ = false;
    }
    const Matrix& m = combined_;
    double clip[4];
    for (int row = 0; row < 4; ++row) clip[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
    double x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    window = {static_cast<float>((x + 1) / 2 * width_), static_cast<float>((1 - y) / 2 * height_),
              static_cast<float>((z + 1) / 2)};
    // At or behind the eye the divide gives no usable position, so window counts only when this is
    // true.
    return clip[3] > 0;
}

}  // namespace kit
