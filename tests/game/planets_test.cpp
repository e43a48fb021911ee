// Planets and the black hole: the level's bodies, their placement and their drawing.

#include <algorithm>
#include <set>

#include "tests/support/body_fixture.h"

namespace {

using PlanetTest = BodyTest;

// The middle three fifths of a field of the given side, on both axes.
void expectInset(const ofPoint& p, float side, const std::string& what) {
    // The lower edge is included and the upper one is not, as with a draw from ofRandom(0.2 *
    // side, 0.8 * side): on a side of 5000 a coordinate may be 1000 but must stay below 4000.
    EXPECT_GE(p.x, 0.2f * side) << what;
    EXPECT_LT(p.x, 0.8f * side) << what;
    EXPECT_GE(p.y, 0.2f * side) << what;
    EXPECT_LT(p.y, 0.8f * side) << what;
    EXPECT_EQ(p.z, 0) << what;
}

TEST_F(PlanetTest, EachLevelHasItsPlanetsAndReachWithATonePlanetLast) {
    struct Case { int level; size_t planets; float reachFactor; };
    const Case cases[] = {{0, 3, 2.05f}, {1, 5, 3.66f}, {2, 7, 5.27f}, {4, 11, 8.49f},
                          {5, 13, 10}, {10, 23, 10}, {11, 25, 10}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; seed++) {
            ofSeedRandom(seed);
            world->level = c.level;
            // The bounds must follow the new level before the planets are built, since the
            // placement checked below is measured against them.
            world->setLevelBounds();
            world->createPlanets();
            // This has to be an ASSERT: the next line calls back(), which is undefined on an empty
            // vector.
            ASSERT_EQ(world->planets.size(), c.planets) << "level " << c.level;
            EXPECT_EQ(world->planets.back()->noise, 0) << "level " << c.level << " seed " << seed;
            for (const Planet* planet : world->planets) {
                // Dividing the reach by the radius again can round differently from the factor
                // used to build it, hence the tolerant comparison; the square below is compared
                // exactly.
                EXPECT_FLOAT_EQ(planet->reach / planet->radius, c.reachFactor) << "level " << c.level;
                EXPECT_EQ(planet->reachSq, planet->reach * planet->reach);
                EXPECT_GE(planet->radius, 70);
                EXPECT_LT(planet->radius, 550);
                expectInset(planet->pos, world->bounds.size.x, "planet at level " + std::to_string(c.level));
            }
            expectInset(world->blackHole.pos, world->bounds.size.x, "black hole");
        }
    }
}

// The + 1 in each bound is the tone planet that closes the list, so level 50 may hold 72 to 133
// planets and level 99 may hold 141 to 260.
TEST_F(PlanetTest, FromLevelFiftyTheCountIsDrawn) {
    struct Case { int level; size_t fewest; size_t most; };
    const Case cases[] = {{50, 71 + 1, 132 + 1}, {99, 140 + 1, 259 + 1}};
    for (const Case& c : cases) {
        world->level = c.level;
        world->setLevelBounds();
        std::set<size_t> counts;
        for (unsigned seed = 1; seed <= 300; seed++) {
            ofSeedRandom(seed);
            world->createPlanets();
            counts.insert(world->planets.size());
            EXPECT_EQ(world->planets.back()->noise, 0);
        }
        // A std::set is sorted, so its first and last elements are the smallest and largest counts
        // over the 300 seeds.
        EXPECT_GE(*counts.begin(), c.fewest) << "level " << c.level;
        EXPECT_LE(*counts.rbegin(), c.most) << "level " << c.level;
        // A fixed count inside the bounds would pass both checks above; asking for more than 20
        // different counts shows that the number really varies with the seed.
        EXPECT_GT(counts.size(), 20u) << "level " << c.level;
    }
}

// The random draws of a build come in a fixed order, so a seed gives the same level every time.
TEST_F(PlanetTest, ALevelZeroBuildDrawsInItsOrder) {
    ofSeedRandom(77);
    world->createPlanets();

    // Seeding again with the same number replays the sequence the build consumed. Each draw below
    // must match the build's in order and number, because one extra or missing draw shifts all
    // later values. Note that y is drawn before x.
    ofSeedRandom(77);
    const float hy = ofRandom(1000, 4000), hx = ofRandom(1000, 4000);
    const float pulseSpeed = ofRandom(5, 15), holeRadius = ofRandom(370, 750);
    const float holeSpin = ofRandom(0.1f, 2.0f);
    const BlackHole& hole = world->blackHole;
    EXPECT_EQ(hole.pos, ofPoint(hx, hy, 0));
    EXPECT_EQ(hole.pulseSpeed, pulseSpeed);
    EXPECT_EQ(hole.radius, holeRadius);
    EXPECT_EQ(hole.rotationSpeed, holeSpin);
    for (size_t i = 0; i < 3; i++) {
        const float y = ofRandom(1000, 4000), x = ofRandom(1000, 4000);
        const float radius = ofRandom(70, 550);
        // The draw is made for the last planet too, although its result is then overridden by the
        // forced 0; skipping it here would put the spins out of step.
        const bool noise = ofRandom(1.0f) < 0.5f;
        float spin = ofRandom(0.01f, 1.0f);
        if (i == 2) spin = ofRandom(0.01f, 1.0f);   // the forced tone planet draws a second one
        const Planet& planet = *world->planets[i];
        EXPECT_EQ(planet.pos, ofPoint(x, y, 0)) << i;
        EXPECT_EQ(planet.radius, radius) << i;
        EXPECT_EQ(planet.noise, i == 2 ? 0 : noise ? 1 : 0) << i;
        EXPECT_EQ(planet.rotationSpeed, spin) << i;
    }
}

// Each field gets a value other than the one init would reset it to, so a field that was reset can
// be told from one left alone. Radius 310 is halfway between 70 and 550, and the expected
// frequency for it is 300.
TEST_F(PlanetTest, ANewPlanetStartsItsVoiceAndLeavesTheRampAlone) {
    Planet planet;
    planet.noiseFrom = 0.25f;
    planet.noiseTo = -0.5f;
    planet.noiseDelta = -0.75f;
    planet.phase = 3;
    planet.amplitude = 0.4f;
    planet.init(ofPoint(100, 200, 0), 310, true, 2.05f);
    EXPECT_EQ(planet.minRadius, 70);
    EXPECT_EQ(planet.maxRadius, 550);
    EXPECT_EQ(planet.rotation, 0);
    EXPECT_EQ(planet.phase, 0);
    EXPECT_EQ(planet.amplitude, 0);
    EXPECT_EQ(planet.noise, 1);
    EXPECT_FLOAT_EQ(planet.frequency, 300);
    EXPECT_EQ(planet.noiseFrom, 0.25f);
    EXPECT_EQ(planet.noiseTo, -0.5f);
    EXPECT_EQ(planet.noiseDelta, -0.75f);
}

TEST_F(PlanetTest, RebuildingLeavesShipEssencesAndQuotaAlone) {
    world->ship.setup(world.get());
    world->createPlanets();
    world->createEssences();
    const ofPoint shipPos = world->ship.pos;
    // This copies the pointers, so the later comparison checks that the same essences stand in the
    // same order, not what they contain.
    const std::vector<Essence*> essences = world->essences;
    const int quota = world->essencesToCollect;
    // Opened by hand so that the closed state checked below can only come from the rebuild.
    world->blackHole.isOpen = true;
    world->createPlanets();
    EXPECT_EQ(world->ship.pos, shipPos);
    EXPECT_EQ(world->essences, essences);
    EXPECT_EQ(world->essencesToCollect, quota);
    EXPECT_FALSE(world->blackHole.isOpen);
    EXPECT_EQ(world->blackHole.blinkPeriod, 30);
}

TEST_F(PlanetTest, ABlackHoleStartsClosed) {
    BlackHole& hole = world->blackHole;
    // These values all differ from the starting state, so the checks prove that setup resets a
    // used hole and does not rely on a fresh one.
    hole.isOpen = true;
    hole.blinkOn = true;
    hole.blinkPeriod = 5;
    hole.pulse = 300;
    hole.setup(world.get());
    EXPECT_FALSE(hole.isOpen);
    EXPECT_FALSE(hole.blinkOn);
    EXPECT_EQ(hole.blinkPeriod, 30);
    EXPECT_EQ(hole.pulse, 0);
    EXPECT_EQ(hole.rotation, 0);
    EXPECT_GE(hole.radius, 370);
    EXPECT_LT(hole.radius, 750);
    EXPECT_EQ(hole.reach, hole.radius * 2.5f);
    EXPECT_EQ(hole.reachSq, hole.reach * hole.reach);
    EXPECT_GE(hole.pulseSpeed, 5);
    EXPECT_LT(hole.pulseSpeed, 15);
    expectInset(hole.pos, 5000, "black hole");
}

// Ring and body are octagons around the body's centre, turned by the new rotation.
void expectOctagon(const ofDrawCall& call, const ofPoint& centre, float radius, float degrees, bool filled) {
    // A failed ASSERT leaves only this helper, not the test that called it. The size check below
    // guards the indexing in the loop.
    ASSERT_EQ(call.kind, ofDrawCall::Polygon);
    EXPECT_EQ(call.filled, filled);
    ASSERT_EQ(call.points.size(), 8u);
    const double turn = degrees * M_PI / 180;
    for (size_t i = 0; i < 8; i++) {
        const ofPoint& local = call.local[i];
        EXPECT_NEAR(std::hypot(local.x, local.y), radius, radius * 1e-5);
        // Standard rotation by the turn, then a shift to the centre: with centre (600, 400) and 30
        // degrees, a local point (100, 0) lands at about (686.6, 450).
        const double x = centre.x + local.x * std::cos(turn) - local.y * std::sin(turn);
        const double y = centre.y + local.x * std::sin(turn) + local.y * std::cos(turn);
        EXPECT_NEAR(call.points[i].x, x, 0.05) << i;
        EXPECT_NEAR(call.points[i].y, y, 0.05) << i;
    }
}

TEST_F(PlanetTest, APlanetDrawsItsRingThenItsBodyAndLeavesFillingOn) {
    FrameClock clock;
    ofSetupScreen();
    struct Case { bool noise; ofColor colour; };
    const Case cases[] = {{false, {100, 200, 0, 255}}, {true, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        Planet* planet = addPlanet(600, 400, 100, c.noise);
        planet->rotation = 10;
        planet->rotationSpeed = 20;
        renderer->clear();
        // Filling is switched off first, so finding it on at the end shows that draw itself turned
        // it back on after the unfilled ring.
        ofNoFill();
        planet->draw();
        // The rotation advances before the shapes are drawn: 10 + 20 gives 30, and both octagons
        // are expected at 30 degrees, not at 10.
        EXPECT_EQ(planet->rotation, 30);
        ASSERT_EQ(renderer->calls.size(), 2u);
        expectOctagon(renderer->calls[0], planet->pos, planet->reach, 30, false);
        expectOctagon(renderer->calls[1], planet->pos, planet->radius, 30, true);
        EXPECT_EQ(renderer->calls[0].colour, c.colour);
        EXPECT_EQ(renderer->calls[1].colour, c.colour);
        EXPECT_TRUE(ofGetFill());
    }
}

TEST_F(PlanetTest, AnOpenBlackHoleGrowsByItsPulse) {
    FrameClock clock;
    clock.set(1);
    ofSetupScreen();
    struct Case { bool open; float pulse; float drawnRadius; float pulseAfter; };
    // Radius 400, reach 1000, pulse speed 10: a pulse that reaches the reach stays, beyond it restarts.
    const Case cases[] = {{true, 100, 510, 110}, {false, 100, 400, 110}, {true, 990, 1400, 1000},
                          {true, 995, 400, 0}};
    for (const Case& c : cases) {
        // The pulse advances by 10 before it is used. From 100 it becomes 110, drawn as 510 when
        // open, while a closed hole advances it too but stays at 400. From 990 it becomes 1000,
        // equal to the reach, and is kept; from 995 it becomes 1005 and restarts at 0.
        BlackHole& hole = blackHoleAt(700, 300, 400, c.open);
        hole.pulseSpeed = 10;
        hole.pulse = c.pulse;
        hole.rotationSpeed = 1.5f;
        renderer->clear();
        hole.draw();
        EXPECT_EQ(hole.pulse, c.pulseAfter);
        // The same value is expected in every case, so blackHoleAt has to hand back a hole with
        // its rotation at 0 each time.
        EXPECT_EQ(hole.rotation, 1.5f);
        ASSERT_EQ(renderer->calls.size(), 2u);
        expectOctagon(renderer->calls[0], hole.pos, 1000, 1.5f, false);
        expectOctagon(renderer->calls[1], hole.pos, c.drawnRadius, 1.5f, true);
        EXPECT_TRUE(ofGetFill());
    }
}

TEST_F(PlanetTest, TheBlackHoleBlinksOnFramesDivisibleByItsPeriod) {
    FrameClock clock;
    for (int period : {30, 5}) {
        BlackHole& hole = blackHoleAt(700, 300, 400, period == 5);
        hole.blinkPeriod = period;
        std::vector<int> toggles;
        for (int frame = 0; frame <= 61; frame++) {
            clock.set(frame);
            // Read before draw, because draw is what flips the flag; comparing afterwards records
            // the exact frame of each flip.
            const bool before = hole.blinkOn;
            renderer->clear();
            hole.draw();
            if (hole.blinkOn != before) toggles.push_back(frame);
            const ofColor expected = hole.blinkOn ? ofColor{255, 255, 255, 255} : ofColor{0, 0, 0, 255};
            // The last call is the body. It must already show the new state in the frame of the
            // flip, so the flag changes before the colour is chosen.
            EXPECT_EQ(renderer->calls.back().colour, expected) << frame;
        }
        std::vector<int> expected;
        // Frame 0 counts as divisible: period 30 flips at 0, 30 and 60, and period 5 flips 13
        // times, from 0 to 60.
        for (int frame = 0; frame <= 61; frame += period) expected.push_back(frame);
        EXPECT_EQ(toggles, expected) << "period " << period;
    }
}

}  // namespace
