#pragma once
// The game without a window, GPU or sound card: the recording renderer, the silent sound backend
// (whose null stream still calls the app's audio output on its own thread from frame 10 on) and
// the built data folder. The app counts the blocks it has mixed, so tests can see when the audio
// thread has run and that it stops at exit.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/Kalvora.h"
#include "kit/ofHeadless.h"
#include "kit/ofRecordingRenderer.h"
#include "kit/ofTesting.h"

class CountingKalvora : public Kalvora {
public:
    std::atomic<long> blocksMixed{0};
    void onAudioOutput(float* buffer, int frames, int channels) override {
        Kalvora::onAudioOutput(buffer, frames, channels);
        blocksMixed++;
    }
};

struct HeadlessGame {
    std::shared_ptr<ofRecordingRenderer> renderer = std::make_shared<ofRecordingRenderer>();
    std::unique_ptr<CountingKalvora> app = std::make_unique<CountingKalvora>();
    ofHeadlessRunner runner;
    Universe& world;

    // Runs the start-up (onStart, then the update at frame 0) unless told not to.
    explicit HeadlessGame(int width = 1280, int height = 720, const std::string& dataRoot = KALVORA_DATA_DIR,
                          bool start = true)
        : runner(*app, width, height), world(app->universe) {
        ofSetCurrentRenderer(renderer);
        ofUseHeadlessSound();
        ofSetDataPathRoot(dataRoot);
        ofClearSilentSoundEvents();
        screenTextIndex = 0;
        runner.setFrameNum(0);
        if (start) runner.start();
    }

    // As the kit at exit: onExit stops the stream before the app is destroyed.
    ~HeadlessGame() { app->onExit(); }

    // One frame with only its own draw calls recorded.
    void frame() {
        renderer->clear();
        runner.frame();
    }

    std::vector<ofDrawCall> callsOf(ofDrawCall::Kind kind) const {
        std::vector<ofDrawCall> found;
        for (const ofDrawCall& call : renderer->calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }

    // The text screen's line of the last frame; "" when none was drawn.
    std::string screenText() const {
        std::vector<ofDrawCall> texts = callsOf(ofDrawCall::TrueTypeString);
        return texts.empty() ? "" : texts.back().text;
    }

    // Waits (up to a few seconds) until the audio thread has mixed more than `count` blocks.
    bool waitForBlocksAbove(long count) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (app->blocksMixed.load() <= count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// A world in which the ship stands still under Ship::update: no planets or essences, a black hole
// without body or reach, a ship without radius, motion or keys. Tests then place the ship exactly.
inline void calmWorld(Universe& world) {
    {
        Poco::Mutex::ScopedLock lock(world.mutex);
        for (Planet* planet : world.planets) delete planet;
        world.planets.clear();
    }
    for (Essence* essence : world.essences) delete essence;
    world.essences.clear();
    world.blackHole.radius = 0;
    world.blackHole.reach = 0;
    world.blackHole.reachSq = 0;
    world.blackHole.pos = ofPoint(1000, 1000, 0);
    Ship& ship = world.ship;
    ship.radius = 0;
    ship.vel = ofPoint(0, 0, 0);
    ship.speed = 0;
    ship.thrusting = ship.braking = ship.turningLeft = ship.turningRight = false;
    ship.touching = false;
    ship.shake = 0;
}

// A calm world in play with the ship right beside an open black hole: the next update levels up.
inline void besideOpenBlackHole(Universe& world) {
    world.state = STATE_PLAYING;
    calmWorld(world);
    world.blackHole.isOpen = true;
    world.ship.pos = world.blackHole.pos + ofPoint(1, 1, 0);
}

// Counts the silent backend's events of one kind for one file.
inline int soundEvents(const std::string& path, ofSoundEvent::Kind kind) {
    int count = 0;
    for (const ofSoundEvent& event : ofSilentSoundEvents())
        if (event.path == path && event.kind == kind) count++;
    return count;
}

// The values of the silent backend's events of one kind for one file, in order.
inline std::vector<float> soundEventValues(const std::string& path, ofSoundEvent::Kind kind) {
    std::vector<float> values;
    for (const ofSoundEvent& event : ofSilentSoundEvents())
        if (event.path == path && event.kind == kind) values.push_back(event.value);
    return values;
}

inline const std::string kThrustSound = "sounds/tolvi_thrust_01.wav";
inline const std::string kSuccessSound = "sounds/tolvi_success_01.wav";
inline const std::string kExplosionSound = "sounds/tolvi_explosion_01.wav";
