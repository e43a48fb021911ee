// The ship's flight: thrust and braking, the bodies' gravity and contact, energy, the wrap-around
// field, the travelled distance, and its drawing.

#include "tests/support/body_fixture.h"

namespace {

using ShipTest = BodyTest;

// Steps the ship alone, with no world update between the calls, so the bodies a test has placed
// act on it unchanged from frame to frame.
void runFrames(Ship& ship, int frames) {
    for (int i = 0; i < frames; i++) ship.update();
}

// The ship is first given a speed, a distance and raised flags, so that the checks prove setup
// clears them rather than finding them clear already.
TEST_F(ShipTest, SetupPlacesTheShipInsideTheInsetFieldAtRest) {
    Ship& ship = world->ship;
    ship.distance = 3;
    ship.speed = 9;
    ship.thrusting = ship.touching = true;
    ship.setup(world.get());
    EXPECT_EQ(ship.universe, world.get());
    // The field is 5000 wide, and the start place is kept 1000 from each edge, which leaves 1000
    // up to but not including 4000 on both axes.
    EXPECT_GE(ship.pos.x, 1000);
    EXPECT_LT(ship.pos.x, 4000);
    EXPECT_GE(ship.pos.y, 1000);
    EXPECT_LT(ship.pos.y, 4000);
    EXPECT_EQ(ship.radius, 50);
    EXPECT_EQ(ship.speed, 0);
    EXPECT_EQ(ship.energy, 1);
    EXPECT_TRUE(ship.alive);
    EXPECT_FALSE(ship.thrusting);
    EXPECT_FALSE(ship.touching);
    EXPECT_EQ(ship.distance, 3);   // the run's distance is not the ship's to reset
}

// Each frame adds 1.27 to the speed and then keeps 0.965 of the sum. From rest that gives 1.27 *
// 0.965 = 1.2256, then (1.2256 + 1.27) * 0.965 = 2.408, and so on.
TEST_F(ShipTest, SteadyThrustBuildsSpeedThatDecaysTowardItsLimit) {
    Ship& ship = shipAt(2500, 2500);
    ship.thrusting = true;
    const float firstFive[] = {1.23f, 2.41f, 3.55f, 4.65f, 5.71f};
    for (float expected : firstFive) {
        ship.update();
        EXPECT_NEAR(ship.speed, expected, 0.005);
    }
    // This makes 20 updates in all. The gap to the limit of 35.02 shrinks by 0.965 a frame, so
    // 0.49 of it is left here and 0.118 after the 40 frames that follow.
    runFrames(ship, 15);
    EXPECT_NEAR(ship.speed, 17.8, 0.05);
    runFrames(ship, 40);
    EXPECT_NEAR(ship.speed, 30.9, 0.05);
    EXPECT_LT(ship.energy, 1);
    EXPECT_TRUE(ship.alive);
}

// The speed settles where the decay eats what the keys add: push * 0.965 / 0.035. Thrust pushes
// 1.27 and gives 35.02, the brake pushes -0.05 and gives -1.38, and both together push 1.22 and
// give 33.64.
TEST_F(ShipTest, KeysConvergeToTheirSpeeds) {
    struct Case { bool thrust; bool brake; float speed; };
    const Case cases[] = {{true, false, 35.02f}, {false, true, -1.38f}, {true, true, 33.64f}};
    for (const Case& c : cases) {
        Ship& ship = shipAt(2500, 2500);
        ship.thrusting = c.thrust;
        ship.braking = c.brake;
        // After 1500 frames the remaining gap, 0.965 to the power 1500, is far below the
        // tolerance. The thrusting cases also rely on thrust carrying on however little energy is
        // left.
        runFrames(ship, 1500);
        EXPECT_NEAR(ship.speed, c.speed, 0.01) << c.thrust << c.brake;
    }
}

// The speed is added to the velocity every frame, so the velocity is the running sum of the
// speeds: 1.23 + 2.41 + 3.55 + 4.65 + 5.71 = 17.55. The sixth speed, about 6.74, would bring it to
// 24.3, and the limit cuts that to 20.
TEST_F(ShipTest, ThrustFromRestReachesTheVelocityLimitInTheSixthFrame) {
    Ship& ship = shipAt(2500, 2500);
    ship.thrusting = true;
    runFrames(ship, 5);
    EXPECT_NEAR(ship.vel.x, 17.55, 0.02);
    ship.update();
    EXPECT_FLOAT_EQ(ship.vel.x, 20);
    EXPECT_EQ(ship.vel.y, 0);
    runFrames(ship, 30);
    EXPECT_FLOAT_EQ(ship.vel.length(), 20);
}

// The velocity is limited before the ship moves by it: coasting at (30, 40), 50 long, the ship
// moves by (12, 16) and travels 28 units in the city-block count.
TEST_F(ShipTest, TheShipMovesByItsVelocityOnlyOnceItIsLimitedTo20) {
    Ship& ship = shipAt(2000, 2000);
    ship.vel = ofPoint(30, 40, 0);
    ship.update();
    EXPECT_NEAR(ship.vel.x, 12, 1e-4);
    EXPECT_NEAR(ship.vel.y, 16, 1e-4);
    EXPECT_NEAR(ship.pos.x, 2012, 1e-3);
    EXPECT_NEAR(ship.pos.y, 2016, 1e-3);
    // Distance is counted at 0.0001 per unit moved, so 28 units give 0.0028.
    EXPECT_NEAR(ship.distance, 0.0028, 1e-7);
}

// The pull is cut to 15 on its own and the thrust is added afterwards, so a ship held by a strong
// pull can still gain from its engine.
TEST_F(ShipTest, TheBodiesPullIsLimitedBeforeTheThrustJoinsIt) {
    Ship& ship = shipAt(2000, 2000);
    addPlanet(2600, 2000, 500, true);   // pull 500 * 50 / 600, about 41.7
    ship.update();
    // The force field keeps the full pull of 41.7; only what reaches the velocity is cut to 15.
    EXPECT_NEAR(ship.force.x, 41.667, 0.01);
    EXPECT_FLOAT_EQ(ship.vel.x, 15);

    // The planet is still in the list and pulls this ship too. Were the limit applied to the sum,
    // the result would be 15 and not about 16.23.
    Ship& thrusting = shipAt(2000, 2000);
    thrusting.thrusting = true;
    thrusting.update();
    EXPECT_NEAR(thrusting.vel.x, 15 + 1.27 * 0.965, 1e-4);
}

// The pull is radius * 50 / distance, positive towards the planet, and contact turns its sign.
// Both limits include the boundary itself: the squared distance may equal reachSq for the pull,
// and radius² + 50² for the contact.
TEST_F(ShipTest, APlanetActsUpToItsReachAndPushesFromTheContactDistance) {
    struct Case { float distance; float radius; float reachSq; bool touching; float force; };
    const Case cases[] = {
        {300, 100, 90000, false, 100 * 50 / 300.0f},                      // exactly at the reach
        {300, 100, std::nextafter(90000.0f, 0.0f), false, 0},             // just beyond it
        {130, 120, 60000, true, -120 * 50 / 130.0f},                      // 130² = 120² + 50²: contact
        {131, 120, 60000, false, 120 * 50 / 131.0f},                      // just outside the contact
        {20, 120, 60000, true, -120 * 50 / 20.0f},                        // deep inside: pushed out
    };
    for (const Case& c : cases) {
        Ship& ship = shipAt(2000, 2000);
        Planet* planet = addPlanet(2000 + c.distance, 2000, c.radius, false);
        // Overwriting the reach lets a case sit exactly on the boundary or one float step below
        // it, whatever reach the planet was created with.
        planet->reachSq = c.reachSq;
        ship.applyGravity();
        EXPECT_EQ(ship.touching, c.touching) << c.distance;
        EXPECT_NEAR(ship.force.x, c.force, 1e-3) << c.distance;
        EXPECT_EQ(ship.force.y, 0);
        // The planets' forces add up, so a planet left over from one case would spoil the force
        // expected in the next.
        clearLists();
    }
}

// Being open only switches the contact off; the pull's size and reach stay the same. At 403 the
// squared distance is 162409, just under 400² + 50² = 162500, so the closed hole pushes and the
// open one pulls.
TEST_F(ShipTest, AClosedBlackHoleIsSolidAndAnOpenOnePullsInsideItsDisc) {
    struct Case { bool open; float distance; bool touching; float force; };
    // Radius 400, reach 1000, contact distance sqrt(400² + 50²) about 403.1.
    const Case cases[] = {
        {false, 200, true, -400 * 50 / 200.0f}, {true, 200, false, 400 * 50 / 200.0f},
        {false, 403, true, -400 * 50 / 403.0f}, {true, 403, false, 400 * 50 / 403.0f},
        {false, 1000, false, 400 * 50 / 1000.0f}, {true, 1000, false, 400 * 50 / 1000.0f},
        {true, 1001, false, 0},
    };
    for (const Case& c : cases) {
        Ship& ship = shipAt(2000, 2000);
        blackHoleAt(2000 + c.distance, 2000, 400, c.open);
        ship.applyGravity();
        EXPECT_EQ(ship.touching, c.touching) << c.open << " at " << c.distance;
        EXPECT_NEAR(ship.force.x, c.force, 1e-3) << c.open << " at " << c.distance;
    }
}

// A body exactly on the ship's place has no direction to pull in; nothing may turn into NaN.
TEST_F(ShipTest, AShipOnABodysCentreStaysFinite) {
    enum Body { OnPlanet, OnClosedHole, OnOpenHole };
    for (Body body : {OnPlanet, OnClosedHole, OnOpenHole}) {
        for (bool thrust : {false, true}) {
            Ship& ship = shipAt(2000, 2000);
            if (body == OnPlanet) addPlanet(2000, 2000, 300, true);
            else blackHoleAt(2000, 2000, 400, body == OnOpenHole);
            ship.thrusting = thrust;
            ship.update();
            // At distance zero the contact must still be noticed, even though no push can be
            // worked out from it.
            EXPECT_EQ(ship.touching, body != OnOpenHole) << body;
            // A NaN made in one frame spreads through velocity and place in later ones, so running
            // on brings out what a single check might miss.
            for (int i = 0; i < 300; i++) ship.update();
            for (const ofPoint& p : {ship.pos, ship.vel, ship.acc, ship.force, ship.thrustVec})
                EXPECT_TRUE(isFinite(p)) << body << " thrust " << thrust;
            EXPECT_TRUE(std::isfinite(ship.speed) && std::isfinite(ship.energy) && std::isfinite(ship.shake) &&
                        std::isfinite(ship.distance) && std::isfinite(ship.angle))
                << body;
            for (const Particle* particle : world->particles) EXPECT_TRUE(isFinite(particle->pos));
            clearLists();
        }
    }
}

TEST_F(ShipTest, ABumpDrainsScattersDebrisAroundTheShipAndSounds) {
    // Find a seed whose contact frame bumps, then replay its draws.
    unsigned seed = 0;
    // Zero stands for no seed found yet, so the search starts at 1. The draws mirror a contact
    // frame's order: the shake first, then the bump's chance of 0.11.
    for (unsigned s = 1; seed == 0; s++) {
        ofSeedRandom(s);
        ofRandom(10);
        if (ofRandom(1.0f) < 0.11) seed = s;
    }
    ofSeedRandom(seed);
    // From here each draw stands for one the update makes, in the same order: shake, chance,
    // drain, debris count, one draw per particle, playback speed. A draw added to or moved within
    // the contact code shifts all later values and must be matched here.
    const float shake = ofRandom(10);
    ofRandom(1.0f);
    const float drained = ofRandom(0.0005f, 0.01f);
    const size_t count = static_cast<size_t>(ofRandom(5, 15));
    for (size_t i = 0; i < count; i++) ofRandom(0.001f, 0.002f);
    const float playbackSpeed = ofRandom(0.9f, 1.1f);

    Ship& ship = shipAt(2000, 2000);
    ship.speed = 25;   // the ring follows the speed the previous frame left: radius 550
    ship.shake = 4;
    addPlanet(2100, 2000, 200, true);
    // Seeded again only after the set-up, so that no draw made while placing the ship or the
    // planet can shift the sequence.
    ofSeedRandom(seed);
    ship.update();
    EXPECT_TRUE(ship.touching);
    EXPECT_EQ(ship.shake, 4 + shake);
    EXPECT_EQ(ship.energy, 1 - drained);
    ASSERT_EQ(world->particles.size(), count);
    for (const Particle* particle : world->particles)
        EXPECT_NEAR(planeDistance(particle->pos, ofPoint(2000, 2000)), 550, 0.01);
    const auto events = soundEvents(kExplosionSound);
    // The playback speed must be set before the sound is started, so the order of the two events
    // is checked as well as their number.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ofSoundEvent::Speed);
    EXPECT_EQ(events[0].value, playbackSpeed);
    EXPECT_EQ(events[1].kind, ofSoundEvent::Play);
}

TEST_F(ShipTest, ContactGrowsTheShakeAndLeavingItStopsIt) {
    Ship& ship = shipAt(2000, 2000);
    addPlanet(2100, 2000, 200, true);
    int bumps = 0;
    float lastShake = 0;
    for (int i = 0; i < 100; i++) {
        // Contact pushes the ship away, so it is put back at rest before each update to keep all
        // 100 frames in contact.
        ship.pos = ofPoint(2000, 2000, 0);
        ship.vel = ofPoint();
        const size_t before = world->particles.size();
        ship.update();
        EXPECT_GE(ship.shake, lastShake);
        lastShake = ship.shake;
        if (world->particles.size() > before) {
            bumps++;
            EXPECT_GE(world->particles.size() - before, 5u);
            // The count is a draw from 5 up to but not including 15, cut to a whole number, so 14
            // is the most.
            EXPECT_LE(world->particles.size() - before, 14u);
        }
    }
    EXPECT_GT(bumps, 0);
    // With a chance of 0.11 about 11 bumps are expected in 100 frames; the bounds are wide because
    // the draws here are not seeded to a known outcome.
    EXPECT_LT(bumps, 40);
    EXPECT_EQ(soundEvents(kExplosionSound).size(), 2u * bumps);
    ship.pos = ofPoint(4000, 4000, 0);
    ship.update();
    EXPECT_FALSE(ship.touching);
    // The shake does not fade: one update without contact sets it to zero.
    EXPECT_EQ(ship.shake, 0);
}

// The drain is subtracted first and the ship dies only when the result is below zero. Energy equal
// to the drain leaves 0 and a living ship; one float step less goes negative, is set to 0 and
// kills it.
TEST_F(ShipTest, ADrainToExactlyZeroKeepsTheShipAlive) {
    struct Case { bool below; bool alive; };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        Ship& ship = shipAt(2000, 2000);
        ofSeedRandom(5);
        const float amount = ofRandom(0.0005f, 0.01f);
        ship.energy = c.below ? std::nextafter(amount, 0.0f) : amount;
        // The same seed makes drain draw the very amount computed above.
        ofSeedRandom(5);
        ship.drain();
        EXPECT_EQ(ship.energy, 0);
        EXPECT_EQ(ship.alive, c.alive);
    }
}

// Thrust burns energy without the check that drain makes, so the tank goes below zero and the ship
// lives on. Full thrust for ten frames gives a speed of about 10.5.
TEST_F(ShipTest, ThrustWithNoEnergyLeftGoesOnWithoutKillingTheShip) {
    Ship& ship = shipAt(2000, 2000);
    ship.energy = 0;
    ship.thrusting = true;
    runFrames(ship, 10);
    EXPECT_LT(ship.energy, 0);
    EXPECT_TRUE(ship.alive);
    EXPECT_GT(ship.speed, 5);
}

TEST_F(ShipTest, ADeadShipNeitherThrustsNorCountsDistanceButStillBrakesAndMoves) {
    Ship& ship = shipAt(2000, 2000);
    ship.alive = false;
    ship.thrusting = ship.braking = true;
    ship.vel = ofPoint(5, 0, 0);
    ship.update();
    // Only the brake's -0.05 enters the speed, decayed by 0.965 in the same frame. A working
    // thrust would have made it positive and cost energy.
    EXPECT_FLOAT_EQ(ship.speed, -0.05 * 0.965);
    EXPECT_EQ(ship.energy, 1);
    EXPECT_EQ(ship.distance, 0);
    EXPECT_NEAR(ship.pos.x, 2005 - 0.05 * 0.965, 1e-3);
}

// One refuel adds at least 0.1 and less than 0.2, so a tank at 0.9 or more is always filled, and
// the cap keeps it at 1.
TEST_F(ShipTest, RefuelingStopsAtOne) {
    Ship& ship = shipAt(2000, 2000);
    for (float start : {0.95f, 0.9f, 1.0f}) {
        ship.energy = start;
        ship.refuel();
        EXPECT_EQ(ship.energy, 1);
    }
    ship.energy = 0.5f;
    ship.refuel();
    EXPECT_GE(ship.energy, 0.6f);
    EXPECT_LT(ship.energy, 0.7f);
}

// Each frame turns by 0.05 radians, so 200 frames to the left give -10, well past a full turn of
// 6.28.
TEST_F(ShipTest, TurningKeysCancelAndTheHeadingIsNeverWrapped) {
    Ship& ship = shipAt(2000, 2000);
    ship.turningLeft = ship.turningRight = true;
    ship.update();
    EXPECT_EQ(ship.angle, 0);
    ship.turningRight = false;
    runFrames(ship, 200);
    EXPECT_NEAR(ship.angle, -10, 1e-3);
}

// Both edges belong to the field, so 0 and 5000 stay put. Beyond them one field size of 5000 is
// added or taken per axis, so a ship at -12000 only gets to -7000 in one call.
TEST_F(ShipTest, TheFieldWrapsOneSizePerAxisPerUpdate) {
    struct Case { ofPoint from; ofPoint to; };
    const Case cases[] = {
        {{5000, 5000}, {5000, 5000}}, {{0, 0}, {0, 0}},           {{-1, 2500}, {4999, 2500}},
        {{5001, -0.5f}, {1, 4999.5f}}, {{-12000, 21000}, {-7000, 16000}},
    };
    for (const Case& c : cases) {
        Ship& ship = shipAt(c.from.x, c.from.y);
        ship.wrapAround();
        EXPECT_EQ(ship.pos, c.to) << c.from.x << ", " << c.from.y;
    }
}

// The ship moves to 5002 and wraps to 2. Only the move counts, 12 + 9 = 21 units; the jump back of
// 5000 must not show up in the distance.
TEST_F(ShipTest, DistanceCountsTheMoveButNeverTheWrap) {
    Ship& ship = shipAt(4990, 2500);
    ship.vel = ofPoint(12, -9, 0);
    ship.update();
    EXPECT_FLOAT_EQ(ship.pos.x, 2);
    EXPECT_FLOAT_EQ(ship.distance, 21 * 0.0001f);
}

TEST_F(ShipTest, TheShipIsDrawnRedWhileTouchingWithItsNameAndItsVectors) {
    FrameClock clock;
    ofSetupScreen();
    for (bool touching : {false, true}) {
        Ship& ship = shipAt(600, 300);
        ship.angle = M_PI / 2;
        ship.touching = touching;
        ship.vel = ofPoint(2, 4, 0);
        ship.force = ofPoint(-1, 0.5f, 0);
        renderer->clear();
        ship.draw();
        // The calls are looked up by position below, so the drawing order is part of the test:
        // hull, name, velocity, force.
        ASSERT_EQ(renderer->calls.size(), 4u);
        const ofDrawCall& hull = renderer->calls[0];
        EXPECT_EQ(hull.colour, touching ? (ofColor{255, 0, 0, 255}) : (ofColor{0, 255, 0, 255}));
        ASSERT_EQ(hull.local.size(), 3u);
        // The local points are the hull before it is turned and moved; the points checked below
        // them are where it lands on the screen.
        EXPECT_EQ(hull.local[0], ofPoint(-50, 35));
        EXPECT_EQ(hull.local[1], ofPoint(-50, -35));
        EXPECT_EQ(hull.local[2], ofPoint(50, 0));
        EXPECT_NEAR(hull.points[2].x, 600, 0.05);   // the tip points along the heading: +y
        EXPECT_NEAR(hull.points[2].y, 350, 0.05);
        EXPECT_TRUE(hull.filled);

        const ofDrawCall& name = renderer->calls[1];
        EXPECT_EQ(name.text, "Kalvora");
        EXPECT_EQ(name.colour, (ofColor{0, 0, 0, 255}));
        EXPECT_NEAR(name.points[0].x, 600, 0.05);
        EXPECT_NEAR(name.points[0].y, 300, 0.05);

        const ofDrawCall& velocity = renderer->calls[2];
        EXPECT_EQ(velocity.colour, (ofColor{0, 0, 0, 100}));
        // Both vectors are drawn from the ship's centre at 7.5 times their length: (2, 4) ends at
        // 600 + 15 and 300 + 30, and the force (-1, 0.5) at 600 - 7.5 and 300 + 3.75.
        EXPECT_EQ(velocity.local[1], ofPoint(615, 330));
        const ofDrawCall& force = renderer->calls[3];
        EXPECT_EQ(force.colour, (ofColor{0, 0, 255, 100}));
        EXPECT_EQ(force.local[0], ofPoint(600, 300));
        EXPECT_EQ(force.local[1], ofPoint(592.5f, 303.75f));
    }
}

// The number of lines is the speed cut to a whole number and held between 1 and 5, so 4.99 gives
// 4, and even a ship going backwards shows one line while it thrusts.
TEST_F(ShipTest, TheExhaustHasMoreLinesAtHigherSpeed) {
    FrameClock clock;
    struct Case { bool thrusting; float speed; size_t lines; };
    const Case cases[] = {{true, 7, 5},   {true, 5, 5},  {true, 4.99f, 4}, {true, 3.7f, 3}, {true, 1.01f, 1},
                          {true, 1, 1},   {true, 0, 1},  {true, -2, 1},    {false, 7, 0}};
    for (const Case& c : cases) {
        Ship& ship = shipAt(600, 300);
        ship.thrusting = c.thrusting;
        ship.speed = c.speed;
        renderer->clear();
        ship.draw();
        // The two extra lines are the velocity and force vectors, drawn with or without thrust.
        EXPECT_EQ(callsOf(ofDrawCall::Line).size(), 2 + c.lines) << c.speed;
    }
}

TEST_F(ShipTest, TheExhaustTrailsTenThrustVectorsAndJittersYBeforeX) {
    FrameClock clock;
    clock.set(100);
    Ship& ship = shipAt(600, 300);
    ship.thrusting = true;
    ship.speed = 3.7f;
    ship.thrustVec = ofPoint(3, -2, 0);
    ofSeedRandom(9);
    std::vector<ofPoint> ends;
    // A speed of 3.7 gives three lines, each jittered by up to 3.7 either way. Without jitter they
    // end ten thrust vectors behind the ship, at 600 - 30 and 300 + 20. The y draw comes first,
    // and swapping the two would exchange the offsets.
    for (int i = 0; i < 3; i++) {
        const float jy = ofRandom(-3.7f, 3.7f);
        const float jx = ofRandom(-3.7f, 3.7f);
        ends.emplace_back(570 + jx, 320 + jy);
    }
    ofSeedRandom(9);
    renderer->clear();
    ship.draw();
    const auto lines = callsOf(ofDrawCall::Line);
    ASSERT_EQ(lines.size(), 5u);
    // Noise returns the same value for the same input and takes nothing from the random sequence,
    // so the colour can be worked out after drawing. All three lines share it.
    const ofColor colour{static_cast<unsigned char>(ofNoise(2.5f) * 255), static_cast<unsigned char>(ofNoise(0.5f) * 255),
                         static_cast<unsigned char>(ofNoise(0.7f) * 255), 255};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(lines[2 + i].local[0], ofPoint(600, 300));
        EXPECT_EQ(lines[2 + i].local[1], ends[i]) << i;
        EXPECT_EQ(lines[2 + i].colour, colour);
    }
}

}  // namespace
