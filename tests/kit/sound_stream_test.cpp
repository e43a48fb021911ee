#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "kit/ofAppRunner.h"
#include "kit/ofLog.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofSoundStream.h"
#include "kit/sound/stream_failure.h"
#include "kit_testing/ofTesting.h"
#include "tests/support/log_and_files.h"

namespace {
// Records what the audio thread hands it; overrides only the three-argument output, as the game
// does, so every block arrives through the five-argument default. It scribbles over each block
// so that a block the kit forgot to zero shows up in the next one.
class ListeningApp : public ofBaseApp {
public:
    void onAudioOutput(float* buffer, int frames, int channels) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < frames * channels; ++i) {
            if (buffer[i] != 0.0f) dirtyBlocks_++;
            buffer[i] = 0.75f;
        }
        lastFrames_ = frames;
        lastChannels_ = channels;
        audioThread_ = std::this_thread::get_id();
        blocks_++;
    }
    long long blocks() const { return blocks_; }
    // Waits (bounded) until at least count blocks have come.
    bool waitForBlocks(long long count) const {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks_ < count && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return blocks_ >= count;
    }
    struct Seen { int frames, channels, dirtyBlocks; std::thread::id thread; };
    Seen seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {lastFrames_, lastChannels_, dirtyBlocks_, audioThread_};
    }

private:
    std::mutex mutex_;
    int lastFrames_ = 0, lastChannels_ = 0, dirtyBlocks_ = 0;
    std::thread::id audioThread_;
    std::atomic<long long> blocks_{0};
};

// Hears the block's tick count, which the three-argument form does not carry.
class TickApp : public ofBaseApp {
public:
    void onAudioOutputBlock(float*, int, int, int, long long tickCount) override {
        if (tickCount != expected_) wrongTicks_++;
        expected_ = tickCount + 1;
        blocks_++;
    }
    std::atomic<long long> blocks_{0};
    std::atomic<int> wrongTicks_{0};

private:
    long long expected_ = 0;
};

// Takes its time over blocks once asked to, so that a close can arrive in the middle of one.
class SlowApp : public ofBaseApp {
public:
    void onAudioOutput(float*, int, int) override {
        inside = true;
        if (slow) {
            slowBlockStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        inside = false;
        blocks++;
    }
    std::atomic<bool> slow{false}, slowBlockStarted{false}, inside{false};
    std::atomic<long long> blocks{0};
};

void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

class NullStream : public ::testing::Test {
protected:
    void SetUp() override { ofSetSoundStreamFactory(ofMakeNullSoundStream); }
    void TearDown() override { ofSetSoundStreamFactory(nullptr); }
    ofNullSoundStats& stats = ofGetNullSoundStats();
};
}  // namespace

TEST_F(NullStream, ZeroedBlocksReachTheAppOnAnotherThread) {
    ListeningApp app;
    ofSoundStream stream;
    int setups = stats.setups, closes = stats.closes;
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 256, 4));
    ASSERT_TRUE(app.waitForBlocks(6));
    stream.close();
    ListeningApp::Seen seen = app.seen();
    EXPECT_EQ(seen.frames, 256);
    EXPECT_EQ(seen.channels, 2);
    EXPECT_EQ(seen.dirtyBlocks, 0) << "every block must arrive zeroed";
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(stats.setups, setups + 1);
    EXPECT_EQ(stats.closes, closes + 1);
}

TEST_F(NullStream, NoBlockArrivesAfterCloseReturns) {
    ListeningApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 64, 4));
    ASSERT_TRUE(app.waitForBlocks(3));
    stream.close();
    long long atClose = app.blocks();
    wait(0.05);
    EXPECT_EQ(app.blocks(), atClose);
}

TEST_F(NullStream, CloseWaitsForTheBlockInProgress) {
    SlowApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 64, 4));
    app.slow = true;
    for (int i = 0; i < 2500 && !app.slowBlockStarted; ++i) wait(0.002);
    ASSERT_TRUE(app.slowBlockStarted);
    stream.close();
    EXPECT_FALSE(app.inside) << "close returned while a block was still being made";
    long long atClose = app.blocks;
    wait(0.1);
    EXPECT_EQ(app.blocks, atClose);
}

TEST_F(NullStream, DestroyingAnOpenStreamEndsItsThread) {
    ListeningApp app;
    long long atDestruction;
    {
        ofSoundStream stream;
        ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 64, 4));
        ASSERT_TRUE(app.waitForBlocks(3));
        atDestruction = app.blocks();
    }
    long long afterDestruction = app.blocks();
    wait(0.05);
    EXPECT_LE(afterDestruction - atDestruction, 1);
    EXPECT_EQ(app.blocks(), afterDestruction);
}

TEST_F(NullStream, CloseWithoutSetupDoesNothingAndTwiceIsHarmless) {
    ListeningApp app;
    ofSoundStream stream;
    int closes = stats.closes;
    stream.close();
    EXPECT_EQ(stats.closes, closes);
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 256, 4));
    stream.close();
    stream.close();
    EXPECT_EQ(stats.closes, closes + 1);
}

TEST_F(NullStream, SetupAgainReplacesTheRunningStream) {
    ListeningApp first, second;
    ofSoundStream stream;
    int closes = stats.closes;
    ASSERT_TRUE(stream.setup(&first, 2, 0, 44100, 64, 4));
    ASSERT_TRUE(first.waitForBlocks(2));
    ASSERT_TRUE(stream.setup(&second, 1, 0, 22050, 128, 4));
    long long firstAtSwitch = first.blocks();
    ASSERT_TRUE(second.waitForBlocks(3));
    stream.close();
    EXPECT_EQ(first.blocks(), firstAtSwitch);
    EXPECT_EQ(stats.closes, closes + 2);
    EXPECT_EQ(second.seen().frames, 128);
    EXPECT_EQ(second.seen().channels, 1);
}

TEST_F(NullStream, TickCountsTheBlocks) {
    TickApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 64, 4));
    for (int i = 0; i < 2500 && app.blocks_ < 5; ++i) wait(0.002);
    stream.close();
    EXPECT_GE(app.blocks_, 5);
    EXPECT_EQ(app.wrongTicks_, 0);
}

TEST_F(NullStream, RefusesWhatItCannotOpen) {
    struct Case { int out, in, rate, frames; };
    const Case cases[] = {{2, 2, 44100, 256}, {0, 0, 44100, 256}, {2, 0, 0, 256}, {2, 0, 44100, 0}};
    for (const Case& c : cases) {
        LogCollector log;
        ListeningApp app;
        ofSoundStream stream;
        int setups = stats.setups;
        EXPECT_FALSE(stream.setup(&app, c.out, c.in, c.rate, c.frames, 4));
        wait(0.01);
        stream.close();
        EXPECT_EQ(app.blocks(), 0);
        EXPECT_EQ(stats.setups, setups);
        EXPECT_EQ(log.lines.size(), 1u) << c.out << " " << c.in << " " << c.rate << " " << c.frames;
    }
}


namespace {
// What run writes to standard error (file descriptor 2, where the libraries write too).
std::string standardErrorOf(const std::function<void()>& run) {
    ScratchFolder folder;
    std::string path = folder.file("stderr");
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return readFile(path);
}
}  // namespace

// With no sound server and no sound card, RtAudio has no device to open. A machine with a card
// (/dev/snd) could open one, so the check only runs where there is none. Every route is named
// with its reason in one line, ALSA's own words for its default device among them, and the
// libraries print nothing themselves. No player is made: the stream must quiet them on its own.
TEST(RtAudioStream, WithoutAnySoundOutputOneLineSaysWhatWasTried) {
    if (access("/dev/snd", F_OK) == 0) GTEST_SKIP() << "this machine has a sound card";
    setenv("PULSE_SERVER", "unix:/nonexistent/kalvora-no-server", 1);
    setenv("JACK_DEFAULT_SERVER", "kalvora-no-server", 1);
    LogCollector log;
    ListeningApp app;
    ofSoundStream stream;
    std::string noise = standardErrorOf([&] {
        EXPECT_TRUE(stream.setup(&app, 2, 0, 44100, 256, 4));
        stream.close();   // the device's opening is over
    });
    stream.close();
    EXPECT_EQ(app.blocks(), 0);
    EXPECT_EQ(noise, "");
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0].second;
    for (const char* words : {"ofSoundStream: no sound output found, so no music; tried ",
                              "ALSA's default device (cannot find card '0')", "JACK (no server)",
                              "PulseAudio (no server)", "ALSA's devices (cannot find card '0')"})
        EXPECT_NE(line.find(words), std::string::npos) << "no \"" << words << "\" in: " << line;
    unsetenv("PULSE_SERVER");
    unsetenv("JACK_DEFAULT_SERVER");
}

namespace {
// A stream device whose loss the test decides.
class LosingStream : public ofBaseSoundStream {
public:
    bool setup(ofBaseSoundOutput*, int, int, int, int, int) override { return true; }
    void close() override {}
    std::string takeLossReport() override { return std::exchange(loss, ""); }
    std::string loss;
};
}  // namespace

// The frame's sound update asks each open stream, whatever its device, and logs a loss once.
TEST(SoundStreamLoss, TheFrameUpdateReportsTheLossOfAnOpenStreamOnce) {
    auto device = std::make_shared<LosingStream>();
    ofSetSoundStreamFactory([device] { return device; });
    ofSetSoundBackend(ofSilentSoundBackend());
    ListeningApp app;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(&app, 2, 0, 44100, 256, 4));
    LogCollector log;
    ofSoundUpdate();
    EXPECT_TRUE(log.lines.empty());
    device->loss = "server gone";
    ofSoundUpdate();
    ofSoundUpdate();
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "ofSoundStream: the music stopped: the sound server or device went away (server gone)");
    stream.close();
    device->loss = "closed";
    ofSoundUpdate();
    EXPECT_EQ(log.lines.size(), 1u) << "a closed stream was asked";
    ofSetSoundBackend(nullptr);
    ofSetSoundStreamFactory(nullptr);
}

namespace {
struct Phase { int blocks; double seconds; bool failing; };
// Runs the watch over a made-up series of device blocks: how long each took to be asked for, and
// whether the write before it failed. The block at which it took the device for gone, or -1.
int blockTakenForGone(const std::vector<Phase>& phases, double blockSeconds) {
    kit::StreamFailureWatch watch(blockSeconds);
    unsigned long failedWrites = 0;
    double now = 1000;
    int block = 0;
    for (const Phase& phase : phases) {
        for (int i = 0; i < phase.blocks; ++i, ++block) {
            now += phase.seconds;
            if (phase.failing) ++failedWrites;
            if (watch.lost(failedWrites, now)) return block;
        }
    }
    return -1;
}
constexpr double kBlock = 256.0 / 44100;   // 5.8 ms
}  // namespace

// A device that has gone fails every write at once and is asked for block after block; one that
// is only late fails at the pace its blocks play. A device that goes must be taken for gone
// within two runs of failed blocks, and never before it goes.
TEST(StreamFailureWatch, TellsADeviceThatHasGoneFromOneThatIsLate) {
    constexpr int kRun = kit::StreamFailureWatch::kRunLength;
    struct Case { const char* name; std::vector<Phase> phases; int goneAt; };
    const Case cases[] = {
        {"healthy", {{5000, kBlock, false}}, -1},
        {"every write late", {{3000, kBlock, true}}, -1},
        {"server gone", {{100, kBlock, false}, {500, 10e-6, true}}, 100},
        {"late, then gone", {{200, kBlock, true}, {500, 10e-6, true}}, 200},
    };
    for (const Case& c : cases) {
        int lostAt = blockTakenForGone(c.phases, kBlock);
        if (c.goneAt < 0) {
            EXPECT_EQ(lostAt, -1) << c.name;
        } else {
            EXPECT_GE(lostAt, c.goneAt) << c.name;
            EXPECT_LT(lostAt, c.goneAt + 2 * kRun) << c.name;
        }
    }
}

// The bounds themselves: a run of 64 failed blocks, asked for more than 4 times faster than
// blocks play (64 blocks of 5.8 ms in under 92.9 ms, 63 intervals: under 1.474 ms apart).
TEST(StreamFailureWatch, TakesTheDeviceForGoneAtTheSixtyFourthFastFailureAndNoSooner) {
    struct Case { const char* name; std::vector<Phase> phases; int lostAt; };
    const Case cases[] = {
        {"failing at once", {{10, kBlock, false}, {500, 10e-6, true}}, 10 + 63},
        {"63 fast failures, then a write that works, twice",
         {{63, 10e-6, true}, {1, kBlock, false}, {63, 10e-6, true}, {1, kBlock, false}}, -1},
        {"just faster than the bound", {{10, kBlock, false}, {500, 1.40e-3, true}}, 10 + 63},
        {"just slower than the bound", {{10, kBlock, false}, {500, 1.55e-3, true}}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(blockTakenForGone(c.phases, kBlock), c.lostAt) << c.name;
}
