// The world as the start-up builds it: level 0's field, bodies and quota, the sounds, the font,
// and the same build with every sound and the font missing.

#include <gtest/gtest.h>

#include "tests/support/headless_game.h"

// The side is (level + 1) * 5000, held between 5000 and 35000: level -3 gets the least, 6 reaches
// the most and 11 gets no more.
TEST(LevelBounds, SideFollowsTheLevel) {
    const std::pair<int, float> cases[] = {{-3, 5000}, {0, 5000}, {1, 10000}, {2, 15000}, {3, 20000},
                                           {4, 25000}, {5, 30000}, {6, 35000}, {11, 35000}};
    for (auto [level, side] : cases) {
        // Neither setup() nor an app is needed, as the bounds follow from the level alone.
        Universe universe{};
        universe.level = level;
        universe.setLevelBounds();
        EXPECT_EQ(universe.bounds.min, ofPoint(0, 0, 0)) << level;
        EXPECT_EQ(universe.bounds.max, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.size, ofPoint(side, side, 0)) << level;
        EXPECT_EQ(universe.bounds.center, ofPoint(side / 2, side / 2, 0)) << level;
    }
}

namespace {

// Shared by the start with data and the one without. A failed ASSERT returns from this helper
// only, and the calling test goes on.
void expectLevelZeroBuilt(const Universe& world) {
    EXPECT_EQ(world.state, STATE_TITLE);
    EXPECT_EQ(world.level, 0);
    EXPECT_EQ(world.bounds.max, ofPoint(5000, 5000, 0));
    ASSERT_EQ(world.planets.size(), 3u);
    // The mix of voices may vary, but at least one planet must have a tone, which is noise 0.
    bool anyTone = false;
    for (const Planet* planet : world.planets) anyTone = anyTone || planet->noise == 0;
    EXPECT_TRUE(anyTone);
    EXPECT_FALSE(world.blackHole.isOpen);
    ASSERT_EQ(world.essences.size(), 2u);
    for (const Essence* essence : world.essences) EXPECT_TRUE(essence->good);
    EXPECT_EQ(world.goodEssenceCount, 2);
    // Equal to the number of good essences, so level 0 has none to spare.
    EXPECT_EQ(world.essencesToCollect, 2);
    EXPECT_TRUE(world.ship.alive);
    EXPECT_EQ(world.ship.energy, 1.0f);
}

}  // namespace

TEST(WorldSetup, StartsAtTheTitleOverTheMiddleOfLevelZero) {
    // The usual start also runs the update at frame 0, which would pull the camera toward the
    // ship. With onStart alone it is still exactly at the centre, 5000 / 2 each way.
    HeadlessGame game(GameOptions().unstarted());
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
    // Declared before the world, so it is destroyed after it.
    HeadlessKit kit;
    auto world = std::make_unique<Universe>();
    world->setup();
    EXPECT_EQ(world->volumeShown, 0.0f);
    // The lists hold raw pointers, so the test frees the bodies that setup() made.
    deleteAll(world->essences);
    deleteAll(world->planets);
}

TEST(WorldSetup, ChimesOnceAndStartsTheThrustLoopSilently) {
    HeadlessGame game;
    EXPECT_EQ(soundEventCount(kSuccessSound, ofSoundEvent::Play), 1);
    EXPECT_EQ(soundEventCount(kExplosionSound, ofSoundEvent::Play), 0);
    EXPECT_EQ(soundEventCount(kThrustSound, ofSoundEvent::Play), 1);
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Loop), std::vector<float>{1.0f});
    // Comparing the whole list checks the count too: a second volume event would fail here, and
    // again after the 30 frames at the title.
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Volume), std::vector<float>{0.0f});
    game.frames(30);
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Volume), std::vector<float>{0.0f})
        << "the thrust loop stays silent until play begins";
}

TEST(WorldSetup, BuildsLevelZeroWithEverySoundAndTheFontMissing) {
    // Declared before the game so that the folder outlives it.
    ScratchFolder empty;
    HeadlessGame game(GameOptions().data(empty.path));
    expectLevelZeroBuilt(game.world);
    EXPECT_FALSE(game.world.font.isLoaded());
    game.frames(3);
    const std::vector<std::string> errors = game.log.messages();
    // The font's name is wrapped in std::string because a braced list in a range-for needs
    // elements of one type.
    for (const std::string& name : {kThrustSound, kSuccessSound, kExplosionSound, std::string("04B_03B_.TTF")}) {
        const std::string tried = empty.file(name);
        bool logged = false;
        // The full path is searched for inside the message, so the rest of the wording is free to
        // change.
        for (const std::string& error : errors) logged = logged || error.find(tried) != std::string::npos;
        EXPECT_TRUE(logged) << "no error names " << tried;
    }
}

// A failing test must fail again on the next run: every game the fixture makes deals its field
// from the seed it was given, and another seed deals another field.
TEST(WorldSetup, TheTestGameDealsTheSameFieldFromTheSameSeed) {
    // Builds a game and returns seven places for level 0: ship, black hole, three planets and two
    // essences. The fixed order lets two fields be compared as vectors.
    auto field = [](const GameOptions& options) {
        HeadlessGame game(options);
        std::vector<ofPoint> places{game.ship.pos, game.world.blackHole.pos};
        for (const Planet* planet : game.world.planets) places.push_back(planet->pos);
        for (const Essence* essence : game.world.essences) places.push_back(essence->pos);
        return places;
    };
    const std::vector<ofPoint> first = field(GameOptions());
    EXPECT_EQ(field(GameOptions()), first);
    // Naming the seed explicitly gives the same field, so the default options use testSeed() too.
    EXPECT_EQ(field(GameOptions().seededWith(testSeed())), first);
    EXPECT_NE(field(GameOptions().seededWith(testSeed() + 1)), first);
}
