#pragma once
// A point or vector of three floats; the game keeps z at 0.

#include <cmath>

struct ofPoint {
    float x = 0, y = 0, z = 0;

    ofPoint() = default;
    ofPoint(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    ofPoint operator+(const ofPoint& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofPoint operator-(const ofPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ofPoint operator*(float f) const { return {x * f, y * f, z * f}; }
    ofPoint operator/(float f) const { return {x / f, y / f, z / f}; }
    ofPoint& operator+=(const ofPoint& o) { x += o.x; y += o.y; z += o.z; return *this; }
    ofPoint& operator-=(const ofPoint& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    ofPoint& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    bool operator==(const ofPoint& o) const { return x == o.x && y == o.y && z == o.z; }

    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }

    // Scales to the given length when longer than it; a zero vector stays zero.
    ofPoint& limit(float maxLength) {
        float sq = lengthSquared();
        if (sq > maxLength * maxLength && sq > 0) *this *= maxLength / std::sqrt(sq);
        return *this;
    }
};
