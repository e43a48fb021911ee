// Drawing a frame allocates nothing once the first frame has given the kit's buffers their size,
// and neither does the audio thread's work for a stream.
// To see that, this file replaces the plain forms of operator new and delete for the whole kit
// test program with ones that count and go to malloc and free, all of them, so that memory from
// any of them may be given back through any other, as libraries do.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "kit/ofGraphics.h"
#include "kit/sound/sound_stream_blocks.h"
#include "kit_testing/ofRecordingRenderer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* countedOrThrow(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// GCC takes the free below for a mismatch with the new above; both are this file's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return countedOrThrow(size); }
void* operator new[](std::size_t size) { return countedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

TEST(Allocation, DeviceBlocksOfAnySizeAllocateNothing) {
    class Tone : public ofBaseSoundOutput {
        void onAudioOutput(float* buffer, int frames, int channels) override {
            std::fill(buffer, buffer + frames * channels, 0.25f);
        }
    } app;
    kit::BlockAdapter adapter;
    adapter.setup(&app, 256, 2);
    std::vector<float> device(4096 * 2);
    const long before = allocations.load();
    for (int frames : {1, 100, 255, 256, 257, 1000, 1024, 4096}) adapter.fill(device.data(), frames);
    EXPECT_EQ(allocations.load() - before, 0);
}
