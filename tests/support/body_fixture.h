#pragma once
// A small world for the bodies' tests: the headless kit with its seed, and a world whose lists are
// filled by hand and emptied (deleting what is in them) when the test ends.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/support/headless_game.h"

class BodyTest : public ::testing::Test, protected HeadlessKit {
protected:
    std::unique_ptr<Universe> world = std::make_unique<Universe>();

    BodyTest() {
        ofSetCircleResolution(8);
        ofFill();
        world->level = 0;
        world->setLevelBounds();
        world->successSound.loadSound(kSuccessSound, true);
        world->explosionSound.loadSound(kExplosionSound, true);
        ofClearSilentSoundEvents();
        log.clear();
    }

    ~BodyTest() override { clearLists(); }

    void clearLists() {
        deleteAll(world->planets);
        deleteAll(world->particles);
        deleteAll(world->essences);
    }

    // A ship at rest at the given place, with the black hole parked far outside the field so
    // that only the bodies a test adds act on it.
    Ship& shipAt(float x, float y) {
        Ship& ship = world->ship;
        ship.setup(world.get());
        ship.pos = ofPoint(x, y, 0);
        parkBlackHole();
        return ship;
    }

    void parkBlackHole() {
        world->blackHole.setup(world.get());
        world->blackHole.init(ofPoint(-100000, -100000, 0), 400);
    }

    BlackHole& blackHoleAt(float x, float y, float radius, bool open) {
        BlackHole& hole = world->blackHole;
        hole.setup(world.get());
        hole.init(ofPoint(x, y, 0), radius);
        hole.isOpen = open;
        return hole;
    }

    Planet* addPlanet(float x, float y, float radius, bool noise, float reachFactor = 2.05f) {
        Planet* planet = new Planet();
        planet->init(ofPoint(x, y, 0), radius, noise, reachFactor);
        world->planets.push_back(planet);
        return planet;
    }

    Essence* addEssence(float x, float y, float radius, bool good) {
        Essence* essence = new Essence();
        essence->universe = world.get();
        essence->pos = ofPoint(x, y, 0);
        essence->radius = radius;
        essence->good = good;
        world->essences.push_back(essence);
        return essence;
    }
};

// A distance of a ring particle from its centre, in the plane.
inline float planeDistance(const ofPoint& a, const ofPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The kit's frame number, which the black hole's blink and the ship's exhaust read.
class FrameClock {
public:
    FrameClock() : runner_(app_, 1280, 720) {}
    void set(int frame) { runner_.setFrameNum(frame); }

private:
    ofBaseApp app_;
    ofHeadlessRunner runner_;
};
