// The stream's side of a device that works in blocks of its own size: the app's blocks laid over
// the device's, and the device queue sized in the device's blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/sound/sound_stream_blocks.h"
#include "kit/sound/sound_stream_params.h"

namespace {
// Numbers each sample it makes by its place in the run of all its blocks, and notes each call.
class NumberingApp : public ofBaseSoundOutput {
public:
    struct Call { int frames, channels; long long tickCount; };
    void onAudioOutputBlock(float* buffer, int frames, int channels, int, long long tickCount) override {
        for (int i = 0; i < frames * channels; ++i) {
            if (buffer[i] != 0.0f) dirtyBlocks++;
            buffer[i] = static_cast<float>(made++);
        }
        calls.push_back({frames, channels, tickCount});
    }
    std::vector<Call> calls;
    long long made = 0;
    int dirtyBlocks = 0;
};
}  // namespace

// The device asks for each case's sizes in turn, over and over, until it has had 3000 frames or
// more: what it gets must be the app's 256-frame blocks end to end, sample for sample, with no
// block made before it is needed.
TEST(BlockAdapter, HandsTheDeviceTheAppsBlocksEndToEndWhateverSizeItAsksFor) {
    constexpr int kBlock = 256, kChannels = 2;
    const std::vector<std::vector<int>> cases = {
        {1}, {100}, {255}, {256}, {257}, {1000}, {1024}, {4096}, {1, 100, 255, 256, 257, 1000, 1024, 4096}};
    for (const std::vector<int>& sizes : cases) {
        const std::string name = "device blocks of " + ::testing::PrintToString(sizes);
        NumberingApp app;
        kit::BlockAdapter adapter;
        adapter.setup(&app, kBlock, kChannels);
        std::vector<float> heard;
        for (size_t call = 0; heard.size() < 3000 * kChannels; ++call) {
            std::vector<float> device(static_cast<size_t>(sizes[call % sizes.size()]) * kChannels, -1.0f);
            adapter.fill(device.data(), sizes[call % sizes.size()]);
            heard.insert(heard.end(), device.begin(), device.end());
        }
        size_t wrong = 0;
        for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != static_cast<float>(i);
        EXPECT_EQ(wrong, 0u) << name;
        const size_t frames = heard.size() / kChannels;
        EXPECT_EQ(app.calls.size(), (frames + kBlock - 1) / kBlock) << name;
        for (size_t i = 0; i < app.calls.size(); ++i) {
            const NumberingApp::Call& c = app.calls[i];
            EXPECT_TRUE(c.frames == kBlock && c.channels == kChannels && c.tickCount == static_cast<long long>(i))
                << name << ": call " << i << " had " << c.frames << " frames, " << c.channels
                << " channels, tick " << c.tickCount;
        }
        EXPECT_EQ(app.dirtyBlocks, 0) << name << ": every block must reach the app zeroed";
    }
}

// A setup starts afresh: nothing carried over from before, ticks from 0.
TEST(BlockAdapter, SetupAgainStartsAfresh) {
    NumberingApp first, second;
    kit::BlockAdapter adapter;
    adapter.setup(&first, 256, 1);
    std::vector<float> device(100);
    adapter.fill(device.data(), 100);
    adapter.setup(&second, 64, 1);
    adapter.fill(device.data(), 100);
    ASSERT_EQ(second.calls.size(), 2u);
    EXPECT_EQ(second.calls[0].tickCount, 0);
    EXPECT_EQ(second.calls[0].frames, 64);
    EXPECT_EQ(device[0], 0.0f) << "a block of the first app was carried over";
    EXPECT_EQ(first.calls.size(), 1u);
}

// The queue holds at least 90 ms in blocks of the size the device granted, and never fewer
// blocks than the app asked for.
TEST(DeviceQueue, HoldsNinetyMillisecondsOfTheDevicesBlocksAtLeast) {
    struct Case { int appBlocks, deviceFrames, rate; unsigned blocks; };
    const Case cases[] = {
        {4, 256, 44100, 16},  {4, 128, 44100, 32},  {4, 1024, 44100, 4},  {4, 2048, 44100, 4},
        {20, 256, 44100, 20}, {4, 940, 44100, 5},   {2, 1024, 48000, 5},  {4, 1, 44100, 3969},
    };
    for (const Case& c : cases) {
        unsigned blocks = kit::deviceQueueBlocks(c.appBlocks, c.deviceFrames, c.rate);
        EXPECT_EQ(blocks, c.blocks) << c.appBlocks << " blocks of " << c.deviceFrames << " at " << c.rate;
        EXPECT_GE(blocks * double(c.deviceFrames) / c.rate, 0.09) << c.deviceFrames << " at " << c.rate;
    }
}
