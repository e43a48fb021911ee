// The planets' voices: pitch from the radius, loudness from the ship's distance.

#include "tests/support/body_fixture.h"

namespace {

using VoiceTest = BodyTest;

// A noise voice steps through one ramp per new value, a tone voice through 2 pi per cycle, at
// 44100 samples a second.
TEST_F(VoiceTest, PitchFollowsTheRadius) {
    struct Case { float radius; bool noise; float frequency; float phaseStep; };
    const Case cases[] = {{70, false, 1050, 0.14959965f}, {310, false, 560, 0.07978648f},
                          {550, false, 70, 0.00997331f},  {70, true, 100, 0.00226757f},
                          {310, true, 300, 0.00680272f},  {550, true, 500, 0.01133787f}};
    for (const Case& c : cases) {
        Planet* planet = addPlanet(1000, 1000, c.radius, c.noise);
        EXPECT_FLOAT_EQ(planet->frequency, c.frequency) << c.radius << (c.noise ? " noise" : " tone");
        EXPECT_NEAR(planet->phaseStep, c.phaseStep, 1e-7) << c.radius << (c.noise ? " noise" : " tone");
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

// A new planet's loudness is already the one its distance from the ship gives, not 0.
TEST_F(VoiceTest, EveryNewPlanetIsHeardAtOnceFromTheShipsPlace) {
    world->ship.setup(world.get());
    world->level = 3;
    world->setLevelBounds();
    world->createPlanets();
    for (Planet* planet : world->planets) {
        const float atBirth = planet->amplitude;
        EXPECT_GE(atBirth, 0.01f);
        planet->updateAmplitude(world.get());
        EXPECT_EQ(planet->amplitude, atBirth);
    }
}

}  // namespace
