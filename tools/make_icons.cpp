// Writes the essences' eight 32 x 32 RGBA icons into the folder given as the only argument.
// Each is pixel art drawn from a few shapes: light greys on a transparent background, framed by
// a dark outline that the drawing adds around every shape. The game tints the pictures, so the
// light pixels take the essence's colour and the outline keeps the shape readable on any ground.

#include <FreeImage.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr int kSize = 32;
constexpr int kEmpty = -1;
constexpr int kWhite = 255, kLight = 215, kMid = 170, kDark = 40, kOutline = 25;

using Region = std::function<bool(float x, float y)>;
using Point = std::pair<float, float>;

// Pixels hold a grey level, or kEmpty; shapes are tested at pixel centres.
class Icon {
public:
    Icon() { grey_.fill(kEmpty); }
    void paint(const Region& region, int grey) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (region(x + 0.5f, y + 0.5f)) grey_[y * kSize + x] = grey;
    }
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return kEmpty;
        return grey_[y * kSize + x];
    }
    // Every empty pixel touching a drawn one becomes outline.
    void outline() {
        std::array<int, kSize * kSize> framed = grey_;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (at(x, y) == kEmpty && touchesDrawn(x, y)) framed[y * kSize + x] = kOutline;
        grey_ = framed;
    }

private:
    bool touchesDrawn(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) != kEmpty && at(x + dx, y + dy) != kOutline) return true;
        return false;
    }
    std::array<int, kSize * kSize> grey_;
};

Region disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Region box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// A line of the given half-width with round ends.
Region stroke(Point a, Point b, float halfWidth) {
    return [=](float x, float y) {
        float dx = b.first - a.first, dy = b.second - a.second;
        float t = ((x - a.first) * dx + (y - a.second) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        float px = a.first + t * dx - x, py = a.second + t * dy - y;
        return px * px + py * py <= halfWidth * halfWidth;
    };
}

// Even-odd fill of a closed polygon.
Region polygon(std::vector<Point> corners) {
    return [corners = std::move(corners)](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            auto [xi, yi] = corners[i];
            auto [xj, yj] = corners[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}


// A straight arrow from a to b with a triangular head ending at b.
Region arrow(Point a, Point b, float halfWidth, float headLength, float headHalfWidth) {
    float dx = b.first - a.first, dy = b.second - a.second;
    float length = std::sqrt(dx * dx + dy * dy);
    float ux = dx / length, uy = dy / length;
    Point neck{b.first - ux * headLength, b.second - uy * headLength};
    Region head = polygon({{neck.first - uy * headHalfWidth, neck.second + ux * headHalfWidth},
                           {neck.first + uy * headHalfWidth, neck.second - ux * headHalfWidth},
                           b});
    Region shaft = stroke(a, neck, halfWidth);
    return [=](float x, float y) { return shaft(x, y) || head(x, y); };
}

Point along(Point a, Point b, float t) {
    return {a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t};
}

// Three arrows chasing each other round a triangle.
Icon recycle() {
    Icon icon;
    const Point corners[3] = {{16, 3}, {29, 27}, {3, 27}};
    for (int i = 0; i < 3; ++i) {
        Point from = corners[i], to = corners[(i + 1) % 3];
        icon.paint(arrow(along(from, to, 0.12f), along(from, to, 0.86f), 1.7f, 5.5f, 4.2f), kWhite);
    }
    icon.outline();
    return icon;
}

// A breaking wave: its face rises from the right, the lip curls over to the left and back in
// above the hollow, over a band of sea.
Icon ocean() {
    Icon icon;
    icon.paint(polygon({{30, 24}, {25, 13}, {20, 6.5f}, {14, 4}, {8.5f, 5}, {4.5f, 8.5f}, {3.5f, 13.5f},
                        {5.5f, 16.5f}, {8, 14}, {8.5f, 11.5f}, {11.5f, 10}, {14.5f, 11}, {16.5f, 14},
                        {17, 18}, {15.5f, 24}}),
               kWhite);
    icon.paint(stroke({19, 9}, {24, 17}, 0.6f), kMid);
    icon.paint([](float x, float y) { return x > 2 && x < 30 && y < 28.5f && y > 23 + std::sin(x * 0.8f); },
               kLight);
    icon.paint(stroke({5, 26.5f}, {10, 26.5f}, 0.5f), kMid);
    icon.paint(stroke({19, 27}, {25, 27}, 0.5f), kMid);
    icon.outline();
    return icon;
}

Icon tree() {
    Icon icon;
    icon.paint(box(13.5f, 18, 18.5f, 29.5f), kMid);
    for (Region leaves : {disc(16, 10, 8), disc(9.5f, 15, 6), disc(22.5f, 15, 6), disc(16, 18, 6)})
        icon.paint(leaves, kWhite);
    icon.outline();
    return icon;
}

// A tower and three blades round the hub.
Icon windTurbine() {
    Icon icon;
    const Point hub{16, 12};
    icon.paint(polygon({{15, 12}, {17, 12}, {18.5f, 30}, {13.5f, 30}}), kLight);
    for (float degrees : {-90.0f, 30.0f, 150.0f}) {
        float ux = std::cos(degrees * 3.14159265f / 180), uy = std::sin(degrees * 3.14159265f / 180);
        Point root{hub.first + ux * 2, hub.second + uy * 2}, tip{hub.first + ux * 10, hub.second + uy * 10};
        Point wide{hub.first + ux * 4.5f - uy * 2.2f, hub.second + uy * 4.5f + ux * 2.2f};
        icon.paint(polygon({root, wide, tip, {root.first + uy * 0.8f, root.second - ux * 0.8f}}), kWhite);
    }
    icon.paint(disc(hub.first, hub.second, 2.2f), kLight);
    icon.outline();
    return icon;
}

// A saw-tooth roofed hall with windows and a smoking chimney.
Icon industry() {
    Icon icon;
    icon.paint(box(20.5f, 10, 25.5f, 18), kLight);
    for (float x : {3.0f, 9.0f, 15.0f}) icon.paint(polygon({{x, 18}, {x, 11.5f}, {x + 6, 18}}), kWhite);
    icon.paint(box(3, 17, 28.5f, 29.5f), kWhite);
    for (float x : {5.5f, 11.0f, 16.5f, 22.0f}) icon.paint(box(x, 20.5f, x + 3, 24), kDark);
    icon.paint(box(12.5f, 26, 18.5f, 29.5f), kMid);
    for (Region puff : {disc(23, 6, 2.4f), disc(27, 3.5f, 2.1f)})
        icon.paint(puff, kLight);
    icon.outline();
    return icon;
}

// An oil barrel with hoops and a drop on its side.
Icon petrol() {
    Icon icon;
    icon.paint(box(8, 4, 24, 29.5f), kWhite);
    icon.paint(box(7, 5, 25, 28.5f), kWhite);
    for (float y : {4.0f, 11.0f, 22.0f, 28.5f}) icon.paint(box(7, y, 25, y + 1), kMid);
    icon.paint(disc(16, 18.5f, 3), kDark);
    icon.paint(polygon({{16, 12.5f}, {13.2f, 17.8f}, {18.8f, 17.8f}}), kDark);
    icon.outline();
    return icon;
}

// A car seen from the side, facing right.
Icon greyCar() {
    Icon icon;
    icon.paint(polygon({{1.5f, 23}, {2.5f, 17}, {10, 15.5f}, {13.5f, 10.5f}, {22, 10.5f}, {26, 15.5f},
                        {30.5f, 17}, {30.5f, 23}}),
               kLight);
    icon.paint(polygon({{14.5f, 12}, {18.5f, 12}, {18.5f, 15.5f}, {12, 15.5f}}), kDark);
    icon.paint(polygon({{20, 12}, {21.5f, 12}, {24.5f, 15.5f}, {20, 15.5f}}), kDark);
    icon.paint(box(2.5f, 19, 4, 20), kWhite);
    for (float x : {9.0f, 24.0f}) {
        icon.paint(disc(x, 23.5f, 4.2f), kDark);
        icon.paint(disc(x, 23.5f, 1.8f), kWhite);
    }
    icon.outline();
    return icon;
}

// A shopping cart: handle, wire basket, frame and two wheels.
Icon shoppingCart() {
    Icon icon;
    icon.paint(stroke({2, 5}, {6, 5}, 1.1f), kWhite);
    icon.paint(stroke({6, 5}, {10.5f, 21}, 1.1f), kWhite);
    icon.paint(polygon({{7, 8.5f}, {29.5f, 8.5f}, {26.5f, 20}, {10, 20}}), kWhite);
    for (float x : {13.0f, 18.0f, 23.0f}) icon.paint(stroke({x, 10.5f}, {x - 0.5f, 18}, 0.55f), kDark);
    icon.paint(stroke({9.5f, 14.5f}, {27.5f, 14.5f}, 0.55f), kDark);
    icon.paint(stroke({10.5f, 21}, {9.5f, 24}, 1.1f), kWhite);
    icon.paint(stroke({9.5f, 24}, {27, 24}, 1.1f), kWhite);
    for (float x : {11.5f, 24.5f}) icon.paint(disc(x, 28, 2.3f), kLight);
    icon.outline();
    return icon;
}

// FreeImage keeps rows bottom-up and pixels as B, G, R, A.
bool save(const Icon& icon, const std::string& path) {
    FIBITMAP* bitmap = FreeImage_Allocate(kSize, kSize, 32);
    if (!bitmap) return false;
    for (int y = 0; y < kSize; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, kSize - 1 - y);
        for (int x = 0; x < kSize; ++x) {
            int grey = icon.at(x, y);
            BYTE* pixel = row + 4 * x;
            pixel[FI_RGBA_RED] = pixel[FI_RGBA_GREEN] = pixel[FI_RGBA_BLUE] =
                static_cast<BYTE>(grey == kEmpty ? 0 : grey);
            pixel[FI_RGBA_ALPHA] = grey == kEmpty ? 0 : 255;
        }
    }
    bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT);
    FreeImage_Unload(bitmap);
    if (!saved) std::cerr << "make_icons: cannot write " << path << "\n";
    return saved;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_icons OUTPUT_FOLDER\n";
        return 2;
    }
    const std::pair<const char*, Icon> icons[] = {
        {"greenrecycle.png", recycle()}, {"ocean.png", ocean()},     {"tree.png", tree()},
        {"windturbine.png", windTurbine()}, {"industry.png", industry()}, {"petrol.png", petrol()},
        {"grey_car.png", greyCar()},     {"shopcart.png", shoppingCart()}};
    FreeImage_Initialise();
    bool ok = true;
    for (const auto& [name, icon] : icons) ok = save(icon, std::string(argv[1]) + "/" + name) && ok;
    FreeImage_DeInitialise();
    return ok ? 0 : 1;
}
