#include "kit/graphics/run_queue.h"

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

GLBounds GLBounds::of(const ofPoint* points, int count) {
    GLBounds bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    bool flat = true;
    for (int i = 0; i < count; ++i) {
        const ofPoint& p = points[i];
        bounds.minX = std::min(bounds.minX, p.x), bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.minY = std::min(bounds.minY, p.y), bounds.maxY = std::max(bounds.maxY, p.y);
        flat = flat && p.z == 0;
    }
    return flat ? bounds : GLBounds{-INFINITY, -INFINITY, INFINITY, INFINITY};
}

void GLBounds::include(const GLBounds& o) {
    minX = std::min(minX, o.minX), minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX), maxY = std::max(maxY, o.maxY);
}

bool RunQueue::WindowBox::near(const WindowBox& o) const {
    if (!known || !o.known) return true;
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
}

GLVertex* RunQueue::add(const GLRunState& state, int count, const GLBounds& bounds) {
    Held* held = held_ > 0 && runs_[held_ - 1].run.state == state ? &runs_[held_ - 1] : earlierRun(state, bounds);
    if (held == nullptr) {
        held = &newRun(state, bounds);
    } else {
        held->run.bounds.include(bounds);
        held->windowKnown = false;
    }
    Run& run = held->run;
    const size_t first = run.count;
    run.count += count;
    if (run.vertices.size() < run.count) run.vertices.resize(run.count);
    return &run.vertices[first];
}

// The latest held run of this state that the shape may join: no run after it comes near the shape.
RunQueue::Held* RunQueue::earlierRun(const GLRunState& state, const GLBounds& bounds) {
    if (held_ < 2) return nullptr;
    const WindowBox shape = windowBox(state.windowSpace, bounds);
    if (!shape.known) return nullptr;
    for (int i = held_ - 1; i >= 0 && i >= held_ - kLookBack; --i) {
        Held& held = runs_[i];
        if (held.run.state == state) return &held;
        if (windowBox(held).near(shape)) return nullptr;
    }
    return nullptr;
}

RunQueue::Held& RunQueue::newRun(const GLRunState& state, const GLBounds& bounds) {
    if (held_ == static_cast<int>(runs_.size())) runs_.emplace_back();
    Held& held = runs_[held_++];
    held.run.state = state;
    held.run.count = 0;
    held.run.bounds = bounds;
    held.windowKnown = false;
    return held;
}

const RunQueue::WindowBox& RunQueue::windowBox(Held& held) const {
    if (!held.windowKnown) {
        held.window = windowBox(held.run.state.windowSpace, held.run.bounds);
        held.windowKnown = true;
    }
    return held.window;
}

// Window pixels, origin top left, with the margin; unknown where the view cannot say (no screen
// set up yet, a corner at or behind the eye, bounds without limits).
RunQueue::WindowBox RunQueue::windowBox(bool windowSpace, const GLBounds& bounds) const {
    WindowBox box;
    if (view_.width() <= 0 || view_.height() <= 0) return box;
    const float corners[4][2] = {{bounds.minX, bounds.minY}, {bounds.maxX, bounds.minY},
                                 {bounds.maxX, bounds.maxY}, {bounds.minX, bounds.maxY}};
    box.left = box.top = INFINITY;
    box.right = box.bottom = -INFINITY;
    for (const auto& corner : corners) {
        ofPoint p(corner[0], corner[1]);
        if (windowSpace)
            p.y = static_cast<float>(view_.height()) - p.y;
        else if (!view_.toWindow(ofPoint(corner[0], corner[1]), p))
            return WindowBox{};
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
    }
    box.known = std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) &&
                std::isfinite(box.bottom);
    box.left -= kMarginPixels, box.top -= kMarginPixels;
    box.right += kMarginPixels, box.bottom += kMarginPixels;
    return box;
}

}  // namespace kit
