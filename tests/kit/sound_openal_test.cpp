// The OpenAL backend, heard through OpenAL Soft's wave writer: every device this test program
// opens records its mix into a file instead of reaching a speaker. Each test starts from a shut
// down library, plays, shuts down (which completes the recording) and reads what was mixed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "kit/ofLog.h"
#include "kit/ofSoundBackend.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"
#include "tests/support/log_and_files.h"
#include "tests/support/sound_test_files.h"

namespace {
// Set before any test runs: OpenAL Soft reads its configuration when it is first used.
const ScratchFolder& recordingFolder() {
    static ScratchFolder folder;
    return folder;
}
const std::string recording = recordingFolder().file("mix.wav");
const bool configured = [] {
    std::string conf = recordingFolder().file("alsoft.conf");
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << recording << "\n";
    return setenv("ALSOFT_CONF", conf.c_str(), 1) == 0;
}();

void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

float peak(const Samples& samples) {
    float level = 0;
    for (float v : samples.data) level = std::max(level, std::fabs(v));
    return level;
}

// Frames in which either channel is louder than the threshold.
long long loudFrames(const Samples& samples, float threshold) {
    long long count = 0;
    for (long long f = 0; f < samples.frames(); ++f)
        if (std::fabs(samples.data[f * 2]) > threshold || std::fabs(samples.data[f * 2 + 1]) > threshold)
            ++count;
    return count;
}

// Frames whose louder channel is within 0.02 of the level.
long long framesNear(const Samples& samples, float level) {
    long long count = 0;
    for (long long f = 0; f < samples.frames(); ++f) {
        float louder = std::max(std::fabs(samples.data[f * 2]), std::fabs(samples.data[f * 2 + 1]));
        if (std::fabs(louder - level) < 0.02f) ++count;
    }
    return count;
}

class OpenAlPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configured);
        ofSetSoundBackend(nullptr);
        ofSoundShutdown();
        ASSERT_TRUE(writeWav(folder.file("level.wav"), constantLevel(kLevel, 0.25)));
        ofSetDataPathRoot(folder.path);
    }
    // Shuts the library down, which closes the device and finishes the recording.
    Samples recorded() {
        ofSoundShutdown();
        Samples mix = readWav(recording);
        EXPECT_EQ(mix.channels, 2);
        return mix;
    }
    // One play of the level file by a player that `set` has set up, recorded for `seconds`.
    Samples recordOnePlay(const std::function<void(ofSoundPlayer&)>& set, double seconds) {
        ofSoundPlayer player;
        EXPECT_TRUE(player.loadSound("level.wav"));
        set(player);
        player.play();
        wait(seconds);
        return recorded();
    }
    static constexpr float kLevel = 0.4f;
    ScratchFolder folder;
};
}  // namespace

TEST_F(OpenAlPlayer, PlaysTheFileAtItsVolume) {
    Samples mix = recordOnePlay([](ofSoundPlayer& player) { player.setVolume(0.5f); }, 0.6);
    EXPECT_NEAR(peak(mix), 0.5f * kLevel, 0.02f);
    EXPECT_NEAR(loudFrames(mix, 0.1f), 0.25 * 44100, 0.05 * 44100);
}

TEST_F(OpenAlPlayer, MultiPlayOverlapsCopiesAndWithoutItAPlayRestarts) {
    for (bool multiPlay : {false, true}) {
        ofSoundPlayer player;
        ASSERT_TRUE(player.loadSound("level.wav"));
        player.setMultiPlay(multiPlay);
        player.play();
        wait(0.05);
        player.play();
        wait(0.6);
        Samples mix = recorded();
        EXPECT_NEAR(peak(mix), (multiPlay ? 2 : 1) * kLevel, 0.02f) << "multi-play " << multiPlay;
        // Restarted or overlapped, the sound lasts longer than the file by the time between plays.
        long long loud = loudFrames(mix, 0.1f);
        EXPECT_GT(loud, 0.27 * 44100) << "multi-play " << multiPlay;
        EXPECT_LT(loud, 0.5 * 44100) << "multi-play " << multiPlay;
    }
}

TEST_F(OpenAlPlayer, SpeedAppliesToTheNextPlay) {
    Samples mix = recordOnePlay([](ofSoundPlayer& player) { player.setSpeed(2); }, 0.5);
    EXPECT_NEAR(loudFrames(mix, 0.1f), 0.125 * 44100, 0.03 * 44100);
}

// The loop keeps both copies going past the file's end; the new volume reaches both at once.
// (Only one of them turned down would sound at 0.4 + 0.1.)
TEST_F(OpenAlPlayer, VolumeReachesEveryPlayingCopy) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("level.wav"));
    player.setLoop(true);
    player.setMultiPlay(true);
    player.play();
    player.play();
    wait(0.1);
    player.setVolume(0.25f);
    wait(0.6);
    Samples mix = recorded();
    EXPECT_NEAR(peak(mix), 2 * kLevel, 0.02f);
    EXPECT_GT(framesNear(mix, 2 * kLevel * 0.25f), 0.3 * 44100);
    EXPECT_LT(loudFrames(mix, 2 * kLevel * 0.25f + 0.05f), 0.2 * 44100);
}

// A burst of plays of a looping sound: the copies are capped at 16, the oldest restarting. Each
// copy adds 0.02 to the level, so a 17th would show.
TEST_F(OpenAlPlayer, CopiesOfOneSoundAreBounded) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("level.wav"));
    player.setLoop(true);
    player.setMultiPlay(true);
    player.setVolume(0.05f);
    for (int i = 0; i < 40; ++i) player.play();
    wait(0.3);
    Samples mix = recorded();
    EXPECT_NEAR(peak(mix), 16 * kLevel * 0.05f, 0.005f);
}

// A reload that fails must not leave the old sound playing behind a player that holds none.
TEST_F(OpenAlPlayer, AFailedReloadSilencesTheSoundItReplaces) {
    LogCollector log;
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("level.wav"));
    player.setLoop(true);
    player.play();
    wait(0.1);
    EXPECT_FALSE(player.loadSound("missing.wav"));
    EXPECT_FALSE(player.isLoaded());
    player.play();
    wait(0.5);
    Samples mix = recorded();
    EXPECT_GT(loudFrames(mix, 0.1f), 0.05 * 44100);
    EXPECT_LT(loudFrames(mix, 0.1f), 0.25 * 44100) << "the loop played on after the failed reload";
}

// Braking from rest drives the thrust loop's volume just below 0. OpenAL refuses a negative gain
// and keeps the one it had, so unclamped the loop would play on at 0.5.
TEST_F(OpenAlPlayer, AVolumeBelowZeroIsSilence) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("level.wav"));
    player.setLoop(true);
    player.setVolume(0.5f);
    player.play();
    wait(0.1);
    player.setVolume(-0.04f);
    wait(0.5);
    Samples mix = recorded();
    EXPECT_GT(loudFrames(mix, 0.1f), 0.05 * 44100);
    EXPECT_LT(loudFrames(mix, 0.001f), 0.25 * 44100) << "the loop played on below volume 0";
}

// At exit the library shuts down before the app (and its players) is destroyed. A device opened
// again afterwards may hand out the same source and buffer names the old player had: the old
// player must not reach them.
TEST_F(OpenAlPlayer, PlayersAreHarmlessAfterShutdown) {
    auto old = std::make_unique<ofSoundPlayer>();
    ASSERT_TRUE(old->loadSound("level.wav"));
    old->setMultiPlay(true);
    old->play();
    ofSoundShutdown();

    ofSoundPlayer later;
    ASSERT_TRUE(later.loadSound("level.wav"));
    later.play();
    old->setVolume(0);
    old->setLoop(true);
    old->setSpeed(1.5f);
    old->play();
    old.reset();
    wait(0.6);
    Samples mix = recorded();
    EXPECT_NEAR(peak(mix), kLevel, 0.02f);
    EXPECT_NEAR(loudFrames(mix, 0.1f), 0.25 * 44100, 0.05 * 44100);
}

// OpenAL refuses a pitch below 0 and keeps the one the copy had: unclamped, a play at speed -1
// after one at speed 2 would play at 2 again, for an eighth of a second. At the slowest speed the
// constant level lasts the whole recording.
TEST_F(OpenAlPlayer, ASpeedBelowTheMinimumPlaysAtTheSlowestSpeed) {
    Samples mix = recordOnePlay(
        [](ofSoundPlayer& player) {
            player.setSpeed(2);
            player.play();
            player.setSpeed(-1);
        },
        0.5);
    EXPECT_GT(loudFrames(mix, 0.1f), 0.4 * 44100);
}

// Sixteen copies play, one started half a second before the other fifteen. A seventeenth play
// restarts the oldest, so all sixteen sound together until the fifteen end a second after they
// started. Had it restarted one of the newest, the early copy would end half a second sooner and
// take the level down to fifteen copies' (each copy adds 0.06).
TEST_F(OpenAlPlayer, AFullMultiPlayRestartsTheOldestCopy) {
    ASSERT_TRUE(writeWav(folder.file("second.wav"), constantLevel(kLevel, 1.0)));
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("second.wav"));
    player.setMultiPlay(true);
    player.setVolume(0.15f);
    player.play();
    wait(0.5);
    for (int i = 0; i < 15; ++i) player.play();
    wait(0.1);
    player.play();
    wait(1.4);
    Samples mix = recorded();
    EXPECT_NEAR(peak(mix), 16 * kLevel * 0.15f, 0.02f);
    EXPECT_GT(framesNear(mix, 16 * kLevel * 0.15f), 0.8 * 44100);
}

namespace {
// Calls the per-frame update, as the run loop does, until it has logged at that level.
bool updateUntilLogged(const LogCollector& log, ofLogLevel level) {
    for (int frame = 0; frame < 1000; ++frame) {
        ofSoundUpdate();
        if (!log.messages(level).empty()) return true;
        wait(0.01);
    }
    return false;
}

// The first device opened records into /dev/full, so its every write fails and OpenAL Soft calls
// it lost; the next one finds the recording's name free again.
void loseTheNextDevice() {
    std::filesystem::remove(recording);
    std::filesystem::create_symlink("/dev/full", recording);
}
void freeTheRecording() { std::filesystem::remove(recording); }
}  // namespace

// After the device went away the next update opens the output again. Every sound carries on with
// its settings, each copy from where it would be by then: the loop at its volume (0.1), the long
// sound for the rest of its 1.5 s (0.4 more); the short one, over before the update, stays over.
TEST_F(OpenAlPlayer, SoundsCarryOnWhereTheyWouldBeOnTheDeviceOpenedInPlaceOfALostOne) {
    ASSERT_TRUE(writeWav(folder.file("long.wav"), constantLevel(kLevel, 1.5)));
    loseTheNextDevice();
    ofSoundPlayer loop, once, ended;
    ASSERT_TRUE(loop.loadSound("level.wav"));
    freeTheRecording();
    ASSERT_TRUE(once.loadSound("long.wav"));
    ASSERT_TRUE(ended.loadSound("level.wav"));
    loop.setLoop(true);
    loop.setVolume(0.25f);
    ended.setVolume(0.5f);
    loop.play();
    once.play();
    ended.play();
    const auto played = std::chrono::steady_clock::now();
    wait(0.4);
    LogCollector log;
    ASSERT_TRUE(updateUntilLogged(log, OF_LOG_NOTICE)) << "the lost device was never noticed";
    const double reopenedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    wait(1.5);
    Samples mix = recorded();
    EXPECT_EQ(log.messages(OF_LOG_NOTICE).size(), 1u);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
    EXPECT_NEAR(framesNear(mix, 0.5f), (1.5 - reopenedAfter) * 44100, 0.1 * 44100) << "the long sound";
    EXPECT_GT(framesNear(mix, 0.1f), 0.3 * 44100) << "the loop";
    EXPECT_EQ(loudFrames(mix, 0.55f), 0) << "the short sound played again";
}

// When no device opens in place of the lost one, the players fall silent with one warning and
// stay harmless; no device is tried again until the sound is shut down.
TEST_F(OpenAlPlayer, ALostDeviceWithNoneInItsPlaceLeavesThePlayersSilent) {
    loseTheNextDevice();
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound("level.wav"));
    freeTheRecording();
    std::filesystem::create_directory(recording);   // where no device can record
    player.setLoop(true);
    player.play();
    LogCollector log;
    ASSERT_TRUE(updateUntilLogged(log, OF_LOG_WARNING)) << "the lost device was never noticed";
    std::filesystem::remove(recording);
    player.setVolume(0.5f);
    player.play();
    ofSoundPlayer later;
    EXPECT_TRUE(later.loadSound("level.wav"));
    later.play();
    ofSoundUpdate();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(recording)) << "a device was opened again";
    ofSoundShutdown();
}
