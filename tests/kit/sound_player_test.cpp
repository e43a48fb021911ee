/*
 * Tests the sound player from loading to play, mostly on the silent backend, which keeps an event
 * for each player call that the tests then compare by path, kind and value. The backend, the data
 * path root and the event list are shared by the whole process, so the fixtures set what they need
 * before each test and put the default backend back after it. Damaged files run through the silent
 * and the OpenAL backend alike, with a log collector counting the lines that a failed load and the
 * calls after it produce.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kit/ofLog.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofTesting.h"
#include "tests/support/log_and_files.h"
#include "tests/support/sound_test_files.h"

namespace {

// The events are cleared before each test because they outlive the players that caused them. The
// data path root is not put back afterwards, so a test that moves it relies on the next SetUp to
// set it again.
class SilentPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ofSetSoundBackend(ofSilentSoundBackend());
        ofSetDataPathRoot(KALVORA_DATA_DIR);
        ofClearSilentSoundEvents();
    }
    void TearDown() override { ofSetSoundBackend(nullptr); }
};

using Kind = ofSoundEvent::Kind;

// The size check comes first because the loop indexes both lists by the same i. A failed ASSERT
// here leaves only this helper, and the calling test carries on.
void expectEvents(const std::vector<ofSoundEvent>& expected) {
    std::vector<ofSoundEvent> events = ofSilentSoundEvents();
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].path, expected[i].path) << "event " << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << "event " << i;
        EXPECT_FLOAT_EQ(events[i].value, expected[i].value) << "event " << i;
    }
}
}  // namespace

// An event carries the path its player held at the time, so the volume set before loading has an
// empty one. A load logs 1 for success, and a play logs the speed in force: 1 for the first
// player, which never sets it, then 1.7 and 0.5 for the second.
TEST_F(SilentPlayer, LogsEveryCallInOrderWithItsValue) {
    const std::string thrust = "sounds/tolvi_thrust_01.wav", success = "sounds/tolvi_success_01.wav";
    ofSoundPlayer a, b;
    a.setVolume(0.3f);
    ASSERT_TRUE(a.loadSound(thrust, true));
    EXPECT_TRUE(a.isLoaded());
    a.setVolume(0);
    a.setLoop(true);
    a.play();
    ASSERT_TRUE(b.loadSound(success));
    b.setMultiPlay(true);
    b.setSpeed(1.7f);
    b.play();
    b.setSpeed(0.5f);
    b.play();
    b.setLoop(false);
    expectEvents({{"", Kind::Volume, 0.3f}, {thrust, Kind::Load, 1}, {thrust, Kind::Volume, 0},
                  {thrust, Kind::Loop, 1}, {thrust, Kind::Play, 1}, {success, Kind::Load, 1},
                  {success, Kind::MultiPlay, 1}, {success, Kind::Speed, 1.7f}, {success, Kind::Play, 1.7f},
                  {success, Kind::Speed, 0.5f}, {success, Kind::Play, 0.5f}, {success, Kind::Loop, 0}});
}

// A play with no file loaded still counts as an event, which gives the clear something to remove.
TEST_F(SilentPlayer, ClearEmptiesTheLog) {
    ofSoundPlayer player;
    player.play();
    ASSERT_EQ(ofSilentSoundEvents().size(), 1u);
    ofClearSilentSoundEvents();
    EXPECT_TRUE(ofSilentSoundEvents().empty());
}

TEST_F(SilentPlayer, MissingFileLogsOneErrorWithTheFullPathAndStaysHarmless) {
    LogCollector log;
    ofSoundPlayer player;
    EXPECT_FALSE(player.loadSound("sounds/no_such_sound.wav"));
    EXPECT_FALSE(player.isLoaded());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR);
    EXPECT_NE(log.lines[0].second.find(ofToDataPath("sounds/no_such_sound.wav")), std::string::npos)
        << log.lines[0].second;
    player.setVolume(1);
    player.setLoop(true);
    player.setMultiPlay(true);
    player.setSpeed(2);
    player.play();
    player.play();
    EXPECT_EQ(log.lines.size(), 1u);
    // The failed load is an event too, told from a good one by its value of 0.
    std::vector<ofSoundEvent> events = ofSilentSoundEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, Kind::Load);
    EXPECT_EQ(events[0].value, 0.0f);
}

TEST_F(SilentPlayer, ReloadingAfterAFailureLoadsTheNewFile) {
    LogCollector log;
    ofSoundPlayer player;
    EXPECT_FALSE(player.loadSound("sounds/no_such_sound.wav"));
    EXPECT_TRUE(player.loadSound("sounds/tolvi_explosion_01.wav"));
    EXPECT_TRUE(player.isLoaded());
    EXPECT_EQ(log.lines.size(), 1u);
}

// Each bad file, with each backend (silent or not): one error line naming the full path, a silent player, and
// every later call harmless (the OpenAL backend must not touch a device for it).
class BadSoundFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ofSetSoundBackend(GetParam() ? ofSilentSoundBackend() : nullptr); }
    void TearDown() override {
        // The shutdown comes before the switch, so it runs with the tested backend still selected.
        ofSoundShutdown();
        ofSetSoundBackend(nullptr);
    }
    ScratchFolder folder;
};

TEST_P(BadSoundFile, LogsOneErrorAndLeavesThePlayerSilent) {
    Samples good = constantLevel(0.5f, 0.1);
    ASSERT_TRUE(writeWav(folder.file("good.wav"), good));
    std::ifstream in(folder.file("good.wav"), std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples threeChannels = constantLevel(0.5f, 0.1, 3);
    ASSERT_TRUE(writeWav(folder.file("three_channels.wav"), threeChannels));
    // Each entry is written as raw bytes, the cut ones being leading parts of the good file. The
    // garbage has its RIFF at the end, where a WAV file starts with it.
    const std::pair<const char*, std::string> cases[] = {
        {"empty.wav", ""},
        {"header_cut.wav", wav.substr(0, 30)},
        {"data_cut.wav", wav.substr(0, wav.size() / 2)},
        {"header_only.wav", wav.substr(0, 44)},
        {"garbage.wav", std::string(3000, '\x5a') + "RIFF"},
        {"text.wav", "this is not a sound\n"},
    };
    for (const auto& [name, bytes] : cases) folder.write(name, bytes);
    // The first name is never written, and the second is a whole file whose only oddity is its
    // three channels.
    std::vector<std::string> names = {"missing.wav", "three_channels.wav"};
    for (const auto& c : cases) names.push_back(c.first);

    ofSetDataPathRoot(folder.path);
    for (const std::string& name : names) {
        LogCollector log;
        ofSoundPlayer player;
        EXPECT_FALSE(player.loadSound(name)) << name;
        EXPECT_FALSE(player.isLoaded()) << name;
        player.setVolume(0.7f);
        player.setLoop(true);
        player.setMultiPlay(true);
        player.setSpeed(1.5f);
        player.play();
        // Counted after the setters and the play, so a line logged by any of them fails here as
        // well.
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR) << name;
        EXPECT_NE(log.lines[0].second.find(folder.file(name)), std::string::npos) << log.lines[0].second;
    }
    ofSoundPlayer goodPlayer;
    EXPECT_TRUE(goodPlayer.loadSound("good.wav")) << "the files above are bad only by their damage";
}

INSTANTIATE_TEST_SUITE_P(BothBackends, BadSoundFile, ::testing::Bool(), [](const auto& info) {
    return info.param ? "Silent" : "OpenAL";
});

// libsndfile's own words become the reason, in the form of the kit's other reasons: from "Error in
// WAV file. No 'data' chunk marker." for a header cut short.
TEST_F(SilentPlayer, ADamagedFileIsReportedInTheDecodersWordsAsAReason) {
    ScratchFolder folder;
    ASSERT_TRUE(writeWav(folder.file("good.wav"), constantLevel(0.5f, 0.1)));
    // Thirty bytes are the 12-byte RIFF header and 18 more, which end before any data chunk.
    folder.write("header_cut.wav", readFile(folder.file("good.wav")).substr(0, 30));
    ofSetDataPathRoot(folder.path);
    LogCollector log;
    ofSoundPlayer player;
    EXPECT_FALSE(player.loadSound("header_cut.wav"));
    ASSERT_EQ(log.lines.size(), 1u);
    // The decoder's sentence loses its capital and its last full stop, while the full stop inside
    // it stays.
    EXPECT_EQ(log.lines[0].second, "ofSoundPlayer: cannot load \"" + folder.file("header_cut.wav") +
                                       "\": damaged: error in WAV file. No 'data' chunk marker");
}
