// Drawing a frame allocates nothing once the first frame has given the kit's buffers their size.
// To see that, this file replaces operator new for the whole kit test program with one that counts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "kit/ofGraphics.h"
#include "kit/ofRecordingRenderer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(Allocation, ShapesAllocateNothingOnceDrawn) {
    ofSetCurrentRenderer(std::make_shared<ofRecordingRenderer>(false));   // a renderer that keeps nothing
    auto drawShapes = [] {
        for (int corners : {8, 20}) {
            ofSetCircleResolution(corners);
            ofFill();
            ofCircle(100, 50, 10);
            ofNoFill();
            ofCircle(100, 50, 300);
        }
        ofSetColor(0, 255, 128, 40);
        ofRect(0, 0, 640, 25);
        ofTriangle(1, 2, 3, 4, 5, 6);
        ofLine(1, 2, 3, 4);
    };
    drawShapes();
    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) drawShapes();
    EXPECT_EQ(allocations.load() - before, 0);
    ofSetCurrentRenderer(nullptr);
}
