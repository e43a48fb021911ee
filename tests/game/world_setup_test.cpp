#include <gtest/gtest.h>

#include "game/Universe.h"

TEST(LevelBounds, SideFollowsTheLevel) {
    const std::pair<int, float> cases[] = {{-3, 5000}, {0, 5000}, {1, 10000}, {2, 15000}, {3, 20000},
                                           {4, 25000}, {5, 30000}, {6, 35000}, {11, 35000}};
    for (auto [level, side] : cases) {
        Universe universe{};
        universe.level = level;
        universe.setLevelBounds();
        EXPECT_EQ(universe.bounds.min, ofPoint(0, 0, 0)) << level;
        EXPECT_EQ(universe.bounds.max, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.size, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.center, ofPoint(side / 2, side / 2, 0)) << level;
    }
}

#include <filesystem>

#include "tests/game/test_support.h"

namespace {

// The built world without the application, for what Universe::setup alone leaves.
void emptyWorld(Universe& world) {
    for (Essence* essence : world.essences) delete essence;
    for (Planet* planet : world.planets) delete planet;
    world.essences.clear();
    world.planets.clear();
}

void expectLevelZeroBuilt(const Universe& world) {
    EXPECT_EQ(world.state, STATE_TITLE);
    EXPECT_EQ(world.level, 0);
    EXPECT_EQ(world.bounds.max, ofPoint(5000, 5000, 0));
    ASSERT_EQ(world.planets.size(), 3u);
    bool anyTone = false;
    for (const Planet* planet : world.planets) anyTone = anyTone || planet->noise == 0;
    EXPECT_TRUE(anyTone);
    EXPECT_FALSE(world.blackHole.isOpen);
    ASSERT_EQ(world.essences.size(), 2u);
    for (const Essence* essence : world.essences) EXPECT_TRUE(essence->good);
    EXPECT_EQ(world.goodEssenceCount, 2);
    EXPECT_EQ(world.essencesToCollect, 2);
    EXPECT_TRUE(world.ship.alive);
    EXPECT_EQ(world.ship.energy, 1.0f);
}

}  // namespace

TEST(WorldSetup, StartsAtTheTitleOverTheMiddleOfLevelZero) {
    HeadlessGame game(1280, 720, KALVORA_DATA_DIR, false);
    game.app->onStart();
    const Universe& world = game.world;
    expectLevelZeroBuilt(world);
    EXPECT_EQ(world.camera, ofPoint(2500, 2500, 1800));
    EXPECT_EQ(world.audioBuffer, std::vector<float>(256, 0.0f));
    EXPECT_EQ(game.app->framesPerBuffer, 256);
    EXPECT_EQ(game.app->sampleRate, 44100);
    EXPECT_EQ(game.app->volume, 0.55f);
    EXPECT_EQ(world.volumeShown, 0.55f);
}

TEST(WorldSetup, ShowsNoVolumeUntilTheApplicationCopiesItsOwn) {
    ofUseHeadlessSound();
    ofSetDataPathRoot(KALVORA_DATA_DIR);
    auto world = std::make_unique<Universe>();
    world->setup();
    EXPECT_EQ(world->volumeShown, 0.0f);
    emptyWorld(*world);
}

TEST(WorldSetup, ChimesOnceAndStartsTheThrustLoopSilently) {
    HeadlessGame game;
    EXPECT_EQ(soundEvents(kSuccessSound, ofSoundEvent::Play), 1);
    EXPECT_EQ(soundEvents(kExplosionSound, ofSoundEvent::Play), 0);
    EXPECT_EQ(soundEvents(kThrustSound, ofSoundEvent::Play), 1);
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Loop), std::vector<float>{1.0f});
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Volume), std::vector<float>{0.0f});
    game.runner.frames(30);
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Volume), std::vector<float>{0.0f})
        << "the thrust loop stays silent until play begins";
}

TEST(WorldSetup, BuildsLevelZeroWithEverySoundAndTheFontMissing) {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "kalvora-empty-data";
    std::filesystem::create_directories(empty);
    std::vector<std::string> errors;
    ofSetLogSink([&](ofLogLevel level, const std::string& message) {
        if (level >= OF_LOG_ERROR) errors.push_back(message);
    });
    {
        HeadlessGame game(1280, 720, empty.string());
        expectLevelZeroBuilt(game.world);
        EXPECT_FALSE(game.world.font.isLoaded());
        game.runner.frames(3);
    }
    ofSetLogSink(nullptr);
    for (const std::string name : {"tolvi_thrust_01.wav", "tolvi_success_01.wav", "tolvi_explosion_01.wav",
                                   "04B_03B_.TTF"}) {
        std::string tried = (empty / name).string();
        if (name.rfind("tolvi", 0) == 0) tried = (empty / "sounds" / name).string();
        bool logged = false;
        for (const std::string& error : errors) logged = logged || error.find(tried) != std::string::npos;
        EXPECT_TRUE(logged) << "no error names " << tried;
    }
}
