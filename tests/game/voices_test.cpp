// The planets' voices: pitch from the radius, loudness from the ship's distance.

#include "body_fixture.h"

namespace {

using VoiceTest = BodyTest;

TEST_F(VoiceTest, PitchFollowsTheRadius) {
    struct Case { float radius; bool noise; float frequency; };
    const Case cases[] = {{70, false, 1050}, {310, false, 560}, {550, false, 70},
                          {70, true, 100},   {310, true, 300},  {550, true, 500}};
    for (const Case& c : cases) {
        Planet* planet = addPlanet(1000, 1000, c.radius, c.noise);
        EXPECT_FLOAT_EQ(planet->frequency, c.frequency) << c.radius << (c.noise ? " noise" : " tone");
        // A noise voice steps through one ramp per value; a tone voice through 2 pi per cycle.
        const double cycle = c.noise ? 1.0 : 2 * M_PI;
        EXPECT_NEAR(planet->phaseStep, c.frequency / 44100.0 * cycle, 1e-6) << c.radius;
    }
}

TEST_F(VoiceTest, LoudnessFallsWithTheSquaredDistanceToTheReach) {
    Ship& ship = shipAt(1000, 1000);
    Planet* planet = addPlanet(1000, 1000, 200, false, 2.5f);   // reach 500
    struct Case { float offset; float amplitude; };
    const Case cases[] = {{0, 1.0f}, {250, 0.7525f}, {500, 0.01f}, {800, 0.01f}};
    for (const Case& c : cases) {
        ship.pos = ofPoint(1000 + c.offset, 1000, 0);
        planet->updateAmplitude(world.get());
        EXPECT_FLOAT_EQ(planet->amplitude, c.amplitude) << "at " << c.offset;
    }
}

TEST_F(VoiceTest, EveryNewPlanetIsHeardAtOnceFromTheShipsPlace) {
    world->ship.setup(world.get());
    world->level = 3;
    world->setLevelBounds();
    world->createPlanets();
    for (const Planet* planet : world->planets) {
        const float dd = (planet->pos - world->ship.pos).lengthSquared();
        EXPECT_NEAR(planet->amplitude, dd >= planet->reachSq ? 0.01f : 1.0f - 0.99f * dd / planet->reachSq, 1e-5);
    }
}

}  // namespace
