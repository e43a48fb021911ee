#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "kit/graphics/run_queue.h"

namespace {
const kit::GLRunState kDiscs{GL_TRIANGLES, true, 0, false, false};
const kit::GLRunState kPictureA{GL_QUADS, true, 1, false, false};
const kit::GLRunState kPictureB{GL_QUADS, true, 2, false, false};
const kit::GLRunState kText{GL_QUADS, true, 3, true, true};

// A queue over the screen view of a 1280 x 720 window, where drawing space is window pixels.
struct Queue : testing::Test {
    kit::ViewMatrices view;
    kit::RunQueue queue{view};
    int nextId = 0;
    void SetUp() override { view.setupScreen(1280, 720); }

    // A one-vertex shape covering the box; the vertex's x is its id (in the order of adding).
    int add(const kit::GLRunState& state, float left, float top, float right, float bottom) {
        kit::GLVertex* v = queue.add(state, 1, {left, top, right, bottom});
        v->x = static_cast<float>(nextId);
        return nextId++;
    }
    // The ids in each run, runs in drawing order.
    std::vector<std::vector<int>> runs() const {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < queue.size(); ++i) {
            out.emplace_back();
            for (size_t v = 0; v < queue[i].count; ++v) out.back().push_back(static_cast<int>(queue[i].vertices[v].x));
        }
        return out;
    }
};
using Runs = std::vector<std::vector<int>>;
}  // namespace

TEST_F(Queue, ShapesDrawnAlikeOneAfterAnotherShareARun) {
    add(kDiscs, 0, 0, 10, 10);
    add(kDiscs, 0, 0, 10, 10);   // on top of the first: still in call order within the run
    add(kPictureA, 0, 0, 10, 10);
    EXPECT_EQ(runs(), (Runs{{0, 1}, {2}}));
}

// Essences: a disc, then its picture over it, then the next essence.
TEST_F(Queue, AShapeJoinsAnEarlierRunOnlyIfNothingHeldAfterItComesNear) {
    struct Case { const char* what; float left, top; Runs expected; };
    const Case cases[] = {
        {"far from the picture", 600, 400, {{0, 2}, {1}}},
        {"over the picture", 105, 105, {{0}, {1}, {2}}},
        {"a pixel beside it", 121, 100, {{0}, {1}, {2}}},    // within the margin a line may reach
        {"five pixels beside it", 125, 100, {{0, 2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queue.clear();
        nextId = 0;
        add(kDiscs, 100, 100, 120, 120);
        add(kPictureA, 100, 100, 120, 120);
        add(kDiscs, c.left, c.top, c.left + 20, c.top + 20);
        EXPECT_EQ(runs(), c.expected);
    }
}

TEST_F(Queue, AShapeLooksBackPastEveryRunItDoesNotComeNear) {
    add(kPictureA, 0, 0, 10, 10);
    add(kDiscs, 100, 0, 110, 10);
    add(kPictureB, 200, 0, 210, 10);
    add(kPictureA, 300, 0, 310, 10);   // past both to the first run
    add(kPictureA, 105, 5, 115, 15);   // near the discs: not past them, so a run of its own
    EXPECT_EQ(runs(), (Runs{{0, 3}, {1}, {2}, {4}}));
}

// Under the game's camera one field unit is about a quarter of a pixel: boxes 6 units apart are
// near, 40 units apart are not.
TEST_F(Queue, NearnessIsJudgedInWindowPixelsThroughTheMatrices) {
    for (auto [gap, joins] : {std::pair{6.0f, false}, std::pair{40.0f, true}}) {
        SCOPED_TRACE(gap);
        queue.clear();
        nextId = 0;
        view.setupScreen(1280, 720);
        view.lookAt(2500, 2500, 1800, 2500, 2500, 0, 0, 1, 0);
        add(kDiscs, 2500, 2500, 2520, 2520);
        add(kPictureA, 2500, 2500, 2520, 2520);
        add(kDiscs, 2520 + gap, 2500, 2540 + gap, 2520);
        EXPECT_EQ(runs(), joins ? Runs({{0, 2}, {1}}) : Runs({{0}, {1}, {2}}));
    }
}

// Window-space runs count y up from the bottom: window y 600 is drawing y 120 in a 720-pixel window.
TEST_F(Queue, WindowSpaceRunsAreComparedWhereTheyLand) {
    add(kDiscs, 900, 300, 920, 320);
    add(kText, 100, 600, 140, 613);
    add(kDiscs, 110, 600, 130, 613);   // where the text would be with y the other way up
    add(kDiscs, 110, 110, 130, 125);   // under the text
    EXPECT_EQ(runs(), (Runs{{0, 2}, {1}, {3}}));
}

// Window-space shapes, whose boxes are their window pixels exactly: the margins of boxes 4 pixels
// apart just touch, and touching boxes are near.
TEST_F(Queue, WhichRunAShapeJoins) {
    const kit::GLRunState kLabel{GL_QUADS, true, 4, true, true};
    struct Shape { kit::GLRunState state; float left, top, right, bottom; };
    struct Case { const char* what; std::vector<Shape> shapes; Runs expected; };
    const Case cases[] = {
        {"over the very run it joins, away from what came between",
         {{kDiscs, 0, 0, 10, 10}, {kPictureA, 600, 400, 610, 410}, {kDiscs, 5, 5, 15, 15}}, {{0, 2}, {1}}},
        {"near where an earlier shape of the run grew it",
         {{kPictureA, 0, 0, 10, 10}, {kDiscs, 100, 0, 110, 10}, {kPictureB, 200, 0, 210, 10},
          {kDiscs, 300, 0, 310, 10}, {kPictureA, 305, 5, 315, 15}},
         {{0}, {1, 3}, {2}, {4}}},
        {"touching on the right", {{kText, 100, 100, 120, 120}, {kLabel, 100, 100, 120, 120},
                                   {kText, 124, 100, 144, 120}}, {{0}, {1}, {2}}},
        {"touching on the left", {{kText, 100, 100, 120, 120}, {kLabel, 100, 100, 120, 120},
                                  {kText, 76, 100, 96, 120}}, {{0}, {1}, {2}}},
        {"touching above", {{kText, 100, 100, 120, 120}, {kLabel, 100, 100, 120, 120},
                            {kText, 100, 124, 120, 144}}, {{0}, {1}, {2}}},
        {"touching below", {{kText, 100, 100, 120, 120}, {kLabel, 100, 100, 120, 120},
                            {kText, 100, 76, 120, 96}}, {{0}, {1}, {2}}},
        {"a quarter pixel apart", {{kText, 100, 100, 120, 120}, {kLabel, 100, 100, 120, 120},
                                   {kText, 124.25f, 100, 144, 120}}, {{0, 2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queue.clear();
        nextId = 0;
        for (const Shape& s : c.shapes) add(s.state, s.left, s.top, s.right, s.bottom);
        EXPECT_EQ(runs(), c.expected);
    }
}

TEST_F(Queue, WhereTheViewCannotSayNothingJoinsAnEarlierRun) {
    struct Case { const char* what; bool setUp; kit::GLBounds middle; };
    const float inf = INFINITY;
    const Case cases[] = {
        {"no screen set up", false, {0, 0, 10, 10}},
        {"a shape off the plane z = 0 held between", true, {-inf, -inf, inf, inf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ViewMatrices fresh;
        if (c.setUp) fresh.setupScreen(1280, 720);
        kit::RunQueue local(fresh);
        local.add(kDiscs, 1, {0, 0, 10, 10});
        local.add(kPictureA, 1, c.middle);
        local.add(kDiscs, 1, {600, 600, 610, 610});
        EXPECT_EQ(local.size(), 3);
    }
}

TEST(GLBounds, CornersOffThePlaneHaveNoLimits) {
    const ofPoint flat[] = {{3, -2}, {-1, 5}, {4, 1}};
    const kit::GLBounds b = kit::GLBounds::of(flat, 3);
    EXPECT_EQ(b.minX, -1);
    EXPECT_EQ(b.minY, -2);
    EXPECT_EQ(b.maxX, 4);
    EXPECT_EQ(b.maxY, 5);
    const ofPoint raised[] = {{3, -2}, {-1, 5, 0.5f}};
    EXPECT_TRUE(std::isinf(kit::GLBounds::of(raised, 2).maxX));
}

// The vertex colours must be the very floats immediate mode's glColor4ub made.
TEST(GLColour, ChannelsAreTheFloatsOfGlColor4ub) {
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<unsigned char>(v);
        const kit::GLColour colour(ofColor{c, c, c, c});
        ASSERT_EQ(colour.r, static_cast<float>(v) / 255.0F) << v;
        ASSERT_EQ(colour.a, colour.r) << v;
    }
}
