// One frame's update and the game-state machine: transitions, what level-up and restart keep,
// the debris ageing, the thrust sound and the camera's follow, shake and zoom.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/headless_game.h"

namespace {

// The ship exactly (dx, dy) from the black hole's centre, nothing pulling it.
void placeNearBlackHole(Universe& world, float dx, float dy, bool open) {
    // calmWorld moves the hole to (1000, 1000), so the ship is placed after it: (3, 0.9) puts it
    // at (1003, 1000.9). It leaves isOpen alone, hence the explicit value.
    calmWorld(world);
    world.blackHole.isOpen = open;
    world.ship.pos = world.blackHole.pos + ofPoint(dx, dy, 0);
}

// One row of the table: arrange runs once the state is set to from, event then causes the change,
// and to and level are what must hold afterwards.
struct Transition {
    const char* name;
    int from;
    std::function<void(Universe&)> arrange;
    std::function<void(HeadlessGame&)> event;
    int to;
    int level;
};

// Has the signature of the event column, so an update can stand in a row where others have a key.
void update(HeadlessGame& game) { game.app->onUpdate(); }

}  // namespace

TEST(StateMachine, FollowsTheTransitionTable) {
    const auto nothing = [](Universe&) {};
    // The inner lambda holds key by copy because it is called after release has returned.
    const auto release = [](int key) { return [key](HeadlessGame& game) { game.runner.keyUp(key); }; };
    const auto press = [](int key) { return [key](HeadlessGame& game) { game.runner.keyDown(key); }; };
    // The rows also fix the order of the checks: a dead ship on an open hole ends the game. The
    // limit is strict: 3 * 3 + 0.9 * 0.9 = 9.81 levels up, 3 * 3 + 1 * 1 = 10 does not. A level-up
    // from 10 stops at level done; the win needs an update in play that begins above level 10.
    const Transition cases[] = {
        {"title, any release starts play", STATE_TITLE, nothing, release('x'), STATE_PLAYING, 0},
        {"title, a press does nothing", STATE_TITLE, nothing, press('x'), STATE_TITLE, 0},
        {"level done, any release starts play", STATE_LEVEL_DONE, nothing, release('Q'), STATE_PLAYING, 0},
        {"playing, a release is no transition", STATE_PLAYING, nothing, release('x'), STATE_PLAYING, 0},
        {"playing, death ends the game", STATE_PLAYING, [](Universe& w) { calmWorld(w); w.ship.alive = false; },
         update, STATE_GAME_OVER, 0},
        {"playing, death beats the open black hole", STATE_PLAYING,
         [](Universe& w) { placeNearBlackHole(w, 1, 1, true); w.ship.alive = false; }, update, STATE_GAME_OVER, 0},
        {"playing, squared distance 9.81 levels up", STATE_PLAYING,
         [](Universe& w) { placeNearBlackHole(w, 3, 0.9f, true); }, update, STATE_LEVEL_DONE, 1},
        {"playing, squared distance exactly 10 does not", STATE_PLAYING,
         [](Universe& w) { placeNearBlackHole(w, 3, 1, true); }, update, STATE_PLAYING, 0},
        {"playing, a closed black hole never levels up", STATE_PLAYING,
         [](Universe& w) { placeNearBlackHole(w, 1, 1, false); }, update, STATE_PLAYING, 0},
        {"playing, level 10's black hole gives level 11 and level done", STATE_PLAYING,
         [](Universe& w) { placeNearBlackHole(w, 1, 1, true); w.level = 10; }, update, STATE_LEVEL_DONE, 11},
        {"playing, above level 10 the game is won", STATE_PLAYING, [](Universe& w) { calmWorld(w); w.level = 11; },
         update, STATE_WON, 11},
        {"game over, space release restarts", STATE_GAME_OVER, [](Universe& w) { w.level = 3; }, release(' '),
         STATE_TITLE, 0},
        {"game over, space press does nothing", STATE_GAME_OVER, [](Universe& w) { w.level = 3; }, press(' '),
         STATE_GAME_OVER, 3},
        {"game over, another release does nothing", STATE_GAME_OVER, [](Universe& w) { w.level = 3; },
         release('w'), STATE_GAME_OVER, 3},
        {"won, space release restarts", STATE_WON, [](Universe& w) { w.level = 11; }, release(' '), STATE_TITLE, 0},
        {"won, another release does nothing", STATE_WON, [](Universe& w) { w.level = 11; }, release('x'),
         STATE_WON, 11},
        {"won, an update changes nothing", STATE_WON, [](Universe& w) { w.level = 11; }, update, STATE_WON, 11},
    };
    for (const Transition& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game per row starts at the title on level 0, so no row sees the world the last one
        // left behind.
        HeadlessGame game;
        game.world.state = c.from;
        c.arrange(game.world);
        // Set after the game is built, since its constructor puts the index to 0. The 5 is just a
        // value that a reset to 0 would change.
        screenTextIndex = 5;
        c.event(game);
        EXPECT_EQ(game.world.state, c.to);
        EXPECT_EQ(game.world.level, c.level);
        // Entering the title or play puts the index back to 0. Level done, game over and won leave
        // the 5, as does an event that changes no state.
        bool entersTitleOrPlay = c.from != c.to && (c.to == STATE_TITLE || c.to == STATE_PLAYING);
        EXPECT_EQ(screenTextIndex, entersTitleOrPlay ? 0 : 5);
    }
}

TEST(StateMachine, BlackHoleOfLevelTenIsWonOnTheFirstPlayingUpdate) {
    HeadlessGame game;
    game.world.state = STATE_PLAYING;
    placeNearBlackHole(game.world, 1, 1, true);
    game.world.level = 10;
    game.app->onUpdate();
    ASSERT_EQ(game.world.state, STATE_LEVEL_DONE);
    // The planet counts expected in these tests, 3 at level 0, 5 at level 1 and 25 here, fit 3 + 2
    // * level.
    EXPECT_EQ(game.world.planets.size(), 25u) << "level 11's world is built";
    game.runner.keyUp('w');
    EXPECT_EQ(game.world.state, STATE_PLAYING);
    // The level alone decides now: 11 is above 10, so this update wins before anything has been
    // collected.
    game.app->onUpdate();
    EXPECT_EQ(game.world.state, STATE_WON);
    EXPECT_EQ(game.world.level, 11);
}

// The level-up rebuilds the world but leaves the ship flying as it flew.
TEST(StateMachine, LevelUpKeepsTheShipsMotionFlagsAndDebris) {
    HeadlessGame game;
    Universe& world = game.world;
    world.state = STATE_PLAYING;
    placeNearBlackHole(world, 2, 0, true);
    Ship& ship = world.ship;
    ship.angle = 1.25f;
    // Set after placeNearBlackHole, whose calmWorld clears the key flags. Two are set and two left
    // clear, so the checks below notice a level-up that changes them either way.
    ship.turningLeft = ship.braking = true;
    ship.essencesCollected = 4;
    ship.distance = 2.5f;
    ship.energy = 0.5f;
    world.particles.push_back(new Particle());
    world.particles.back()->init(&world, ship.pos + ofPoint(4000, 0, 0), ofPoint(0, 0, 0));
    // Far more life than one update's fade takes, so the particle would be missing afterwards only
    // if the level-up cleared the debris.
    world.particles.back()->life = 100;
    world.camera = ofPoint(2500, 2500, 1800);

    game.app->onUpdate();

    ASSERT_EQ(world.state, STATE_LEVEL_DONE);
    EXPECT_EQ(world.level, 1);
    EXPECT_EQ(world.bounds.max, ofPoint(10000, 10000, 0));
    EXPECT_EQ(world.planets.size(), 5u);
    EXPECT_FALSE(world.blackHole.isOpen);
    EXPECT_NEAR(ship.distance, 3.5f, 0.001f) << "one more for the level, and the brake's creep";
    // From 0.5, so the level-up has added between 0.1 and 0.2.
    EXPECT_GE(ship.energy, 0.6f);
    EXPECT_LE(ship.energy, 0.7f);
    EXPECT_EQ(ship.force, ofPoint(0, 0, 0));
    EXPECT_EQ(ship.essencesCollected, 4);
    EXPECT_TRUE(ship.turningLeft && ship.braking);
    EXPECT_FALSE(ship.thrusting || ship.turningRight);
    EXPECT_EQ(world.particles.size(), 1u);
    // The new field's centre is at 5000, while the camera stays near the old one at 2500.
    EXPECT_NE(world.camera.x, world.bounds.center.x) << "the camera is not recentred";
    // From (2500, 2500) 5.2 % of the way toward the ship, which crept from (1002, 1000).
    EXPECT_NEAR(world.camera.x, 2422.10, 0.01);
    // In y the ship is 1500 away, and 5.2 % of that is 78, which leaves 2422.00. In x it is about
    // 1498 away, which takes off 77.9.
    EXPECT_NEAR(world.camera.y, 2422.00, 0.01);
    EXPECT_EQ(screenTextIndex, 0);
}

// Restart: a fresh run from the title, the ship drawn over the field of the level that ended
// (y first), its motion and key flags kept.
TEST(StateMachine, RestartDrawsYThenXOverTheEndedLevelsField) {
    HeadlessGame game;
    Universe& world = game.world;
    world.state = STATE_GAME_OVER;
    world.level = 5;
    // The restart draws from the bounds as they stand, so they must be brought in line with the
    // level first: level 5 has a side of 30000, the range used for y and x below.
    world.setLevelBounds();
    Ship& ship = world.ship;
    ship.vel = ofPoint(3, -4, 0);
    ship.angle = 2.0f;
    ship.speed = 12.0f;
    ship.thrusting = true;
    ship.touching = true;
    ship.shake = 7;
    ship.alive = false;
    ship.energy = 0;
    ship.distance = 9;
    ship.essencesCollected = 6;
    world.particles.push_back(new Particle());
    world.particles.back()->init(&world, ofPoint(1, 1, 0), ofPoint(0, 0, 0));
    ofPoint camera = world.camera;

    ofSeedRandom(77);
    // Two statements, because C++ does not fix the order in which function arguments are
    // evaluated. Seeding again afterwards gives the restart the same two numbers, as long as the
    // ship's place is its first use of the generator.
    float y = ofRandom(0.0f, 30000.0f);
    float x = ofRandom(0.0f, 30000.0f);
    ofSeedRandom(77);
    // The restart happens in the key release itself. No update follows, so the motion and the
    // camera can be compared exactly.
    game.runner.keyUp(' ');

    EXPECT_EQ(ship.pos, ofPoint(x, y, 0));
    EXPECT_EQ(ship.energy, 1.0f);
    EXPECT_TRUE(ship.alive);
    EXPECT_EQ(ship.distance, 0.0f);
    EXPECT_EQ(ship.essencesCollected, 0);
    EXPECT_EQ(world.level, 0);
    // The field shrinks to 5000 after the ship's draw; drawn over the new field, the same seed
    // would give other coordinates.
    EXPECT_EQ(world.bounds.max, ofPoint(5000, 5000, 0));
    EXPECT_EQ(world.planets.size(), 3u);
    EXPECT_EQ(world.essences.size(), 2u);
    EXPECT_EQ(world.state, STATE_TITLE);
    EXPECT_EQ(ship.vel, ofPoint(3, -4, 0));
    EXPECT_EQ(ship.angle, 2.0f);
    EXPECT_EQ(ship.speed, 12.0f);
    EXPECT_TRUE(ship.thrusting && ship.touching);
    EXPECT_EQ(ship.shake, 7.0f);
    EXPECT_EQ(world.particles.size(), 1u);
    EXPECT_EQ(world.camera, camera);
}

// In play the thrust loop follows the speed the update leaves, 0.01 at rest to 2.0 at 55; on the
// screens it keeps the last playing volume.
TEST(Update, ThrustVolumeFollowsTheSpeedOnlyInPlay) {
    struct Case { float speedBefore; float volume; };
    // Without keys the update only damps the speed: 20 becomes 19.3, and 100 the limit of 55.
    const Case cases[] = {{0, 0.01f}, {20, 0.708309f}, {100, 2.0f}};
    // The volume is linear in the speed: 0.01 + 1.99 * 19.3 / 55 = 0.708309 for the second case.
    for (const Case& c : cases) {
        HeadlessGame game;
        Universe& world = game.world;
        calmWorld(world);
        world.ship.pos = ofPoint(3000, 3000, 0);
        // After calmWorld, which sets the speed to 0.
        world.ship.speed = c.speedBefore;
        world.state = STATE_PLAYING;
        // The start-up has already logged a volume of 0, which would spoil the count of one below.
        ofClearSilentSoundEvents();
        game.app->onUpdate();
        const std::vector<float> volumes = soundEventValues(kThrustSound, ofSoundEvent::Volume);
        ASSERT_EQ(volumes.size(), 1u) << c.speedBefore;
        EXPECT_NEAR(volumes[0], c.volume, 1e-6) << c.speedBefore;
    }
    HeadlessGame game;
    game.world.state = STATE_PLAYING;
    game.world.ship.thrusting = true;
    game.frames(20);
    // The log is not cleared in this part, so the counts are compared: the frames after the game
    // ends must add no volume event.
    const size_t playing = soundEventValues(kThrustSound, ofSoundEvent::Volume).size();
    game.world.state = STATE_GAME_OVER;
    game.frames(5);
    EXPECT_EQ(soundEventValues(kThrustSound, ofSoundEvent::Volume).size(), playing);
}

// A faded particle leaves in the update that fades it; the one after it is still aged.
TEST(Update, AgesEveryParticleOnceAndDropsTheFadedOnes) {
    HeadlessGame game;
    Universe& world = game.world;
    float lives[] = {50, 0.0005f, 50};   // a fade is at least 0.001
    for (float life : lives) {
        Particle* particle = new Particle();
        particle->init(&world, ofPoint(100, 100, 0), ofPoint(0, 0, 0));
        particle->life = life;
        world.particles.push_back(particle);
    }
    Particle* first = world.particles[0];
    Particle* last = world.particles[2];
    float fade = last->fade;
    ASSERT_GE(fade, 0.001f);
    // The game is still at the title, so this also shows that debris ages outside play.
    game.app->onUpdate();
    ASSERT_EQ(world.particles.size(), 2u);
    EXPECT_EQ(world.particles[0], first);
    EXPECT_EQ(world.particles[1], last);
    // The last particle has moved from index 2 to 1. Skipped after the removal it would still have
    // 50, and aged twice it would have lost two fades.
    EXPECT_FLOAT_EQ(last->life, 50 - fade);
}

TEST(Camera, FollowsTheShipAndShakesOnContact) {
    HeadlessGame game;
    Universe& world = game.world;
    world.camera = ofPoint(1000, 2000, 1800);
    world.ship.pos = ofPoint(2000, 1000, 0);
    world.ship.touching = false;
    game.app->onUpdate();
    // 5.2 % of the 1000 between camera and ship is 52: x rises to 1052 and y falls to 1948.
    EXPECT_FLOAT_EQ(world.camera.x, 1052);
    EXPECT_FLOAT_EQ(world.camera.y, 1948);

    // Put back because the first update moved it; the shake is then added to the same 1052 and
    // 1948.
    world.camera = ofPoint(1000, 2000, 1800);
    world.ship.touching = true;
    world.ship.shake = 30;
    ofSeedRandom(5);
    // The update draws x before y, within the shake on either side of 0. The order here must
    // match, and the second seeding lets the update draw the same pair.
    float dx = ofRandom(-30.0f, 30.0f);
    float dy = ofRandom(-30.0f, 30.0f);
    ofSeedRandom(5);
    game.app->onUpdate();
    EXPECT_FLOAT_EQ(world.camera.x, 1052 + dx);
    EXPECT_FLOAT_EQ(world.camera.y, 1948 + dy);
}

// The zoom target: 1200 at rest, 160 more per unit of |speed|, at most 5500 (from 26.875 on); the
// camera climbs 0.725 % of the way to it in one update: from 1800 toward 1200, 2800 or 5500.
TEST(Camera, ZoomsOutWithTheSpeed) {
    // At rest 1800 + 0.00725 * (1200 - 1800) = 1795.65. At 26.875 the target 1200 + 160 * 26.875
    // is exactly 5500; 30 would ask for 6000 and is held there. The negative speeds show that the
    // sign does not matter.
    const std::pair<float, float> cases[] = {{0, 1795.65f},      {10, 1807.25f}, {-10, 1807.25f},
                                             {26.875f, 1826.825f}, {30, 1826.825f}, {-55, 1826.825f}};
    for (auto [speed, height] : cases) {
        SCOPED_TRACE(speed);
        HeadlessGame game;
        game.world.ship.speed = speed;
        game.world.camera.z = 1800;
        game.app->onUpdate();
        EXPECT_FLOAT_EQ(game.world.camera.z, height);
    }
}
