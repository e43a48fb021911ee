// Essence pickup, the debris ring it shares with the bump, and the debris particles.

#include <set>

#include "tests/support/body_fixture.h"

namespace {

// Puts a ship at (2000, 2000) in the fixture's world. The tests place essences around it, call
// collectEssences or spawnDebrisRing directly, and read the results from the world's lists and the
// silent sound log. Tests that loop over cases empty the lists after each one, so that nothing
// left over counts in the next.
class PickupTest : public BodyTest {
protected:
    // Points at the ship that shipAt returns and owns nothing; tests that need a new start assign
    // it again.
    Ship* ship = nullptr;

    void SetUp() override {
        // This override replaces the base's set-up, so that has to be called here, before the ship
        // is placed.
        BodyTest::SetUp();
        ship = &shipAt(2000, 2000);
    }

    // The players' plays and speeds in order, as "success 1.03" and "explosion play".
    static std::vector<std::string> soundLog() {
        std::vector<std::string> log;
        for (const ofSoundEvent& event : ofSilentSoundEvents()) {
            // Any path other than the success sound is logged as an explosion. Events other than
            // Play and Speed are left out of the log.
            const std::string who = event.path == kSuccessSound ? "success" : "explosion";
            if (event.kind == ofSoundEvent::Play) log.push_back(who + " play");
            if (event.kind == ofSoundEvent::Speed) log.push_back(who + " speed");
        }
        return log;
    }
};

TEST_F(PickupTest, PickupComparesWithTheSumOfTheSquaredRadii) {
    struct Case { float dx; float dy; float radius; bool taken; };
    // An essence is taken when dx² + dy² <= 50² + radius². With radius 120 the limit is 16900:
    // 130² equals it and is taken, 131² = 17161 is not. With radius 100 it is 12500, between 111²
    // = 12321 and 112² = 12544.
    const Case cases[] = {
        {130, 0, 120, true},  {78, 104, 120, true},   // 130² = 50² + 120² exactly
        {131, 0, 120, false}, {111, 0, 100, true},
        {112, 0, 100, false}, {120, 0, 100, false},   // within 50 + 100, yet not taken
    };
    for (const Case& c : cases) {
        addEssence(2000 + c.dx, 2000 + c.dy, c.radius, true);
        // A quota of 5 keeps a single pickup from reaching zero and opening the black hole.
        world->essencesToCollect = 5;
        ship->collectEssences();
        EXPECT_EQ(world->essences.empty(), c.taken) << c.dx << ", " << c.dy;
        clearLists();
    }
}

TEST_F(PickupTest, EveryOverlappedEssenceIsTakenInListOrder) {
    // Two overlapped essences lie next to each other in the list and another follows the far one,
    // so a removal that skipped the next entry would leave one behind.
    addEssence(2010, 2000, 60, false);
    addEssence(1990, 2000, 60, true);
    Essence* far = addEssence(3000, 2000, 60, true);
    addEssence(2000, 2020, 60, false);
    world->essencesToCollect = 5;
    ship->collectEssences();
    ASSERT_EQ(world->essences.size(), 1u);
    EXPECT_EQ(world->essences[0], far);
    // Of the three taken only one is good, so the quota falls by 1 and not by 3.
    EXPECT_EQ(world->essencesToCollect, 4);
    EXPECT_EQ(ship->essencesCollected, 1);
    // The first ring lies around the first essence, and the last around the last one taken.
    ASSERT_GE(world->particles.size(), 15u);
    // At speed 0 the ring's radius is 250, and its first particle lies at angle 0, straight to the
    // right of the essence.
    EXPECT_EQ(world->particles.front()->pos, ofPoint(2010 + 250, 2000));
    EXPECT_NEAR(planeDistance(world->particles.back()->pos, ofPoint(2000, 2020)), 250, 1e-3);
    // Each pickup sounds twice, setting the speed before each play. A good one sounds success and
    // then the explosion, a bad one the explosion both times.
    const std::vector<std::string> expected = {"explosion speed", "explosion play", "explosion speed", "explosion play",
                                               "success speed",   "success play",   "explosion speed", "explosion play",
                                               "explosion speed", "explosion play", "explosion speed", "explosion play"};
    EXPECT_EQ(soundLog(), expected);
}

TEST_F(PickupTest, OnlyTheGoodPickupThatMeetsTheQuotaOpensTheBlackHole) {
    struct Case { bool good; int quota; int quotaAfter; bool opens; int collected; };
    // The hole opens only when a good pickup brings the quota to exactly 0. From 0 to -1 it stays
    // closed, and a bad pickup leaves the quota as it was.
    const Case cases[] = {{true, 1, 0, true, 1},     {true, 2, 1, false, 1}, {true, 0, -1, false, 1},
                          {true, -3, -4, false, 1},  {false, 1, 1, false, 0}};
    for (const Case& c : cases) {
        // The expected count is that of one pickup and no running total, so each case begins with
        // the ship placed anew.
        ship = &shipAt(2000, 2000);
        world->essencesToCollect = c.quota;
        addEssence(2000, 2000, 60, c.good);
        ship->collectEssences();
        EXPECT_EQ(world->essencesToCollect, c.quotaAfter) << c.quota;
        EXPECT_EQ(world->blackHole.isOpen, c.opens) << c.quota;
        EXPECT_EQ(world->blackHole.blinkPeriod, c.opens ? 5 : 30) << c.quota;
        EXPECT_EQ(ship->essencesCollected, c.collected) << c.quota;
        clearLists();
    }
}

// The draws of one pickup, made in its order from a seed; the seed is then set again for the pickup.
struct PickupDraws {
    // The refuel stays 0 for a bad pickup, which makes no draw for it. secondSpeed is for the
    // explosion sounded after the ring.
    float firstSpeed = 0, refuel = 0, drain = 0, secondSpeed = 0;
    std::vector<float> fades;

    // The draws must match the pickup's in number, order and range: one more or one fewer would
    // shift each value after it.
    PickupDraws(unsigned seed, bool good) {
        ofSeedRandom(seed);
        firstSpeed = ofRandom(0.9f, 1.1f);
        if (good) refuel = ofRandom(0.1f, 0.2f);
        drain = ofRandom(0.0005f, 0.01f);
        // The cast cuts off the fraction, so the count runs from 5 to 14.
        const int count = static_cast<int>(ofRandom(5, 15));
        for (int i = 0; i < count; i++) fades.push_back(ofRandom(0.001f, 0.002f));
        secondSpeed = ofRandom(0.9f, 1.1f);
        ofSeedRandom(seed);
    }
};

TEST_F(PickupTest, AGoodPickupRefuelsThenDrainsInItsDrawOrder) {
    ship->energy = 0.5f;
    world->essencesToCollect = 3;
    addEssence(2000, 2000, 60, true);
    // Building this sets the seed again, so it must come right before the pickup; a random draw in
    // between would put the two out of step.
    const PickupDraws draws(31, true);
    ship->collectEssences();
    // Exact equality holds because both sides do the same float sums in the same order, refuel
    // before drain.
    EXPECT_EQ(ship->energy, 0.5f + draws.refuel - draws.drain);
    ASSERT_EQ(world->particles.size(), draws.fades.size());
    for (size_t i = 0; i < draws.fades.size(); i++) EXPECT_EQ(world->particles[i]->fade, draws.fades[i]);
    const auto success = soundEvents(kSuccessSound);
    const auto explosion = soundEvents(kExplosionSound);
    ASSERT_EQ(success.size(), 2u);
    ASSERT_EQ(explosion.size(), 2u);
    // Each sound has two events, its speed and then its play, so index 0 holds the speed.
    EXPECT_EQ(success[0].value, draws.firstSpeed);
    EXPECT_EQ(explosion[0].value, draws.secondSpeed);
}

TEST_F(PickupTest, ABadPickupOnlyDrainsAndSoundsTwoExplosions) {
    ship->energy = 0.5f;
    world->essencesToCollect = 3;
    addEssence(2000, 2000, 60, false);
    const PickupDraws draws(32, false);
    ship->collectEssences();
    EXPECT_EQ(ship->energy, 0.5f - draws.drain);
    EXPECT_EQ(world->essencesToCollect, 3);
    EXPECT_EQ(world->particles.size(), draws.fades.size());
    const auto explosion = soundEvents(kExplosionSound);
    ASSERT_EQ(explosion.size(), 4u);
    // With two explosions in one log, speeds and plays alternate, and the speeds are at 0 and 2.
    EXPECT_EQ(explosion[0].value, draws.firstSpeed);
    EXPECT_EQ(explosion[2].value, draws.secondSpeed);
    EXPECT_TRUE(soundEvents(kSuccessSound).empty());
}

TEST_F(PickupTest, APickupCanDrainTheLastEnergy) {
    for (bool good : {false, true}) {
        ship = &shipAt(2000, 2000);
        // The smallest drain, 0.0005, is already more than the 0.0001 the bad case starts with.
        // The good case starts so low that it is still below zero after refuelling.
        ship->energy = good ? -0.5f : 0.0001f;   // a refuel of at most 0.2 cannot save it
        addEssence(2000, 2000, 60, good);
        ship->collectEssences();
        // The energy is set to exactly 0 and does not stay negative.
        EXPECT_EQ(ship->energy, 0) << good;
        EXPECT_FALSE(ship->alive) << good;
        clearLists();
    }
}

TEST_F(PickupTest, ARingHasFiveToFourteenParticles) {
    std::set<size_t> counts;
    for (unsigned seed = 1; seed <= 300; seed++) {
        ofSeedRandom(seed);
        ship->spawnDebrisRing(1000, 1000);
        counts.insert(world->particles.size());
        clearLists();
    }
    // The set is sorted, so its first and last entries are the smallest and largest counts over
    // the 300 seeds.
    EXPECT_EQ(*counts.begin(), 5u);
    EXPECT_EQ(*counts.rbegin(), 14u);
}

TEST_F(PickupTest, ARingSpreadsEvenlyAndDriftsOutwardAtHalfAUnit) {
    struct Case { float speed; float radius; };
    // The radius is 250 + 12 * speed: 25 gives 550, 35 gives 670 and 12.5 gives 400.
    const Case cases[] = {{0, 250}, {25, 550}, {35, 670}, {12.5f, 400}};
    for (const Case& c : cases) {
        ship->speed = c.speed;
        ship->spawnDebrisRing(1000, 800);
        const size_t n = world->particles.size();
        ASSERT_GE(n, 5u);
        EXPECT_EQ(world->particles[0]->pos, ofPoint(1000 + c.radius, 800)) << c.speed;
        for (size_t j = 0; j < n; j++) {
            const Particle& particle = *world->particles[j];
            const double angle = 2 * M_PI * j / n;
            EXPECT_NEAR(particle.pos.x, 1000 + c.radius * std::cos(angle), 1e-3) << j;
            EXPECT_NEAR(particle.pos.y, 800 + c.radius * std::sin(angle), 1e-3) << j;
            // The velocity uses the same angle as the position, at length 0.5 whatever the ring's
            // radius.
            EXPECT_NEAR(particle.vel.x, 0.5 * std::cos(angle), 1e-6) << j;
            EXPECT_NEAR(particle.vel.y, 0.5 * std::sin(angle), 1e-6) << j;
            EXPECT_EQ(particle.universe, world.get());
            EXPECT_EQ(particle.life, 1.0f);
            EXPECT_EQ(particle.size, 10);
            EXPECT_EQ(particle.tail, 2.5f);
            EXPECT_EQ(particle.acc, ofPoint());
            // The range is half open, as for the draw itself: 0.001 can occur, 0.002 cannot.
            EXPECT_GE(particle.fade, 0.001f);
            EXPECT_LT(particle.fade, 0.002f);
        }
        clearLists();
    }
}

TEST_F(PickupTest, ANegativeRingLiesOppositeAndStillDriftsAway) {
    ship->speed = -25;   // ring radius -50
    ship->spawnDebrisRing(1000, 800);
    EXPECT_EQ(world->particles[0]->pos, ofPoint(950, 800));
    // The radius 250 - 300 = -50 puts the angle-0 particle on the left. Its velocity has to turn
    // with it, or it would drift through the centre.
    EXPECT_EQ(world->particles[0]->vel, ofPoint(-0.5f, 0));
}

using ParticleTest = BodyTest;

// The world's list takes over the new particle. The returned pointer is only for looking at it and
// must not be used once the list is cleared.
Particle* addParticle(Universe& world, float x, float y, float vx, float vy) {
    Particle* particle = new Particle();
    particle->init(&world, ofPoint(x, y), ofPoint(vx, vy));
    world.particles.push_back(particle);
    return particle;
}

TEST_F(ParticleTest, BodiesPullWithinTheirReachAndPushOutOfTheirBodies) {
    struct Case { const char* what; float planetDistance; float holeDistance; bool open; float accX; };
    // Planet: radius 100, reach 1000. Black hole: radius 400, reach 1000, pull 10 * 400 / distance.
    const Case cases[] = {
        {"planet at its reach: pull clamped to 5", 1000, 0, false, 5},
        {"planet beyond its reach", 1001, 0, false, 0},
        {"inside the planet's body", 50, 0, false, -5},
        {"black hole within reach", 0, 900, false, 4000 / 900.0f},
        {"inside a closed black hole", 0, 300, false, -5},
        {"inside an open black hole", 0, 300, true, -5},
        {"black hole beyond its reach", 0, 1001, true, 0},
    };
    for (const Case& c : cases) {
        shipAt(2000, 2000);
        if (c.planetDistance > 0) addPlanet(2000 + c.planetDistance, 2000, 100, true, 10);
        if (c.holeDistance > 0) blackHoleAt(2000 + c.holeDistance, 2000, 400, c.open);
        // It starts with no speed along x, so after one update its x velocity is just the
        // acceleration.
        Particle* particle = addParticle(*world, 2000, 2000, 0, 0.5f);
        particle->update();
        EXPECT_NEAR(particle->acc.x, c.accX, 1e-4) << c.what;
        EXPECT_EQ(particle->acc.y, 0) << c.what;
        EXPECT_NEAR(particle->vel.x, c.accX, 1e-4) << c.what;
        // The position moves by the velocity already changed in this update, not by the one from
        // before it.
        EXPECT_EQ(particle->pos, ofPoint(2000, 2000) + particle->vel) << c.what;
        EXPECT_EQ(particle->life, 1.0f - particle->fade) << c.what;
        clearLists();
    }
}

TEST_F(ParticleTest, AParticleOnABodysCentreStaysFinite) {
    enum Body { OnPlanet, OnClosedHole, OnOpenHole };
    for (Body body : {OnPlanet, OnClosedHole, OnOpenHole}) {
        // Without drift the particle starts with no distance and no direction to the body, where a
        // division by the distance would give no finite number. With drift it passes very close to
        // the centre instead.
        for (float drift : {0.0f, 0.5f}) {
            shipAt(2000, 2000);
            if (body == OnPlanet) addPlanet(2000, 2000, 300, true, 10);
            else blackHoleAt(2000, 2000, 400, body == OnOpenHole);
            Particle* particle = addParticle(*world, 2000, 2000, drift, 0);
            for (int i = 0; i < 500; i++) {
                particle->update();
                // Checked after every update, so that a failure names the first frame that went
                // wrong.
                ASSERT_TRUE(isFinite(particle->pos) && isFinite(particle->vel) && isFinite(particle->acc))
                    << body << " drift " << drift << " frame " << i;
            }
            clearLists();
        }
    }
}

TEST_F(ParticleTest, AStreakFadesWithItsLife) {
    struct Case { float life; unsigned char alpha; };
    // The alpha is 50 + 200 * life, with the fraction cut off: 0.5 gives 150, and 0.001 gives
    // 50.2, so 50.
    const Case cases[] = {{1.0f, 250}, {0.5f, 150}, {0.001f, 50}};
    for (const Case& c : cases) {
        Particle* particle = addParticle(*world, 300, 200, 0.5f, -2);
        particle->life = c.life;
        renderer->clear();
        particle->draw();
        ASSERT_EQ(renderer->calls.size(), 1u);
        const ofDrawCall& streak = renderer->calls[0];
        EXPECT_EQ(streak.kind, ofDrawCall::Line);
        EXPECT_EQ(streak.colour, (ofColor{255, 255, 255, c.alpha})) << c.life;
        EXPECT_EQ(streak.local[0], ofPoint(300, 200));
        // The streak ends 2.5 velocities ahead of the particle: 300 + 2.5 * 0.5 = 301.25 and 200 -
        // 2.5 * 2 = 195.
        EXPECT_EQ(streak.local[1], ofPoint(301.25f, 195));
    }
}

}  // namespace
