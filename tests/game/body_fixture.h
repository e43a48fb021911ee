#pragma once
// A small world for the bodies' tests: no window, no sound card, a fixed seed, and a world whose
// lists are filled by hand and emptied (deleting what is in them) when the test ends.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/Universe.h"
#include "kit/ofHeadless.h"
#include "kit/ofRecordingRenderer.h"
#include "kit/ofTesting.h"

class BodyTest : public ::testing::Test {
protected:
    std::shared_ptr<ofRecordingRenderer> renderer = std::make_shared<ofRecordingRenderer>();
    std::unique_ptr<Universe> world;
    std::vector<std::string> errors;   // error lines of the kit's logger

    void SetUp() override {
        ofSetCurrentRenderer(renderer);
        ofUseHeadlessSound();
        ofClearSilentSoundEvents();
        ofSetDataPathRoot(KALVORA_DATA_DIR);
        ofSetLogSink([this](ofLogLevel level, const std::string& message) {
            if (level == OF_LOG_ERROR) errors.push_back(message);
        });
        ofSetCircleResolution(8);
        ofFill();
        ofSeedRandom(1234);
        world = std::make_unique<Universe>();
        world->level = 0;
        world->setLevelBounds();
        world->successSound.loadSound("sounds/tolvi_success_01.wav", true);
        world->explosionSound.loadSound("sounds/tolvi_explosion_01.wav", true);
        ofClearSilentSoundEvents();
        errors.clear();
    }

    void TearDown() override {
        clearLists();
        ofSetLogSink({});
    }

    void clearLists() {
        for (Planet* planet : world->planets) delete planet;
        for (Particle* particle : world->particles) delete particle;
        for (Essence* essence : world->essences) delete essence;
        world->planets.clear();
        world->particles.clear();
        world->essences.clear();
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

    std::vector<ofDrawCall> callsOf(ofDrawCall::Kind kind) const {
        std::vector<ofDrawCall> found;
        for (const ofDrawCall& call : renderer->calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }

    // The sound events of one player, by the path it was loaded with.
    static std::vector<ofSoundEvent> soundEvents(const std::string& path) {
        std::vector<ofSoundEvent> found;
        for (const ofSoundEvent& event : ofSilentSoundEvents())
            if (event.path == path) found.push_back(event);
        return found;
    }
};

inline bool isFinite(const ofPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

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
