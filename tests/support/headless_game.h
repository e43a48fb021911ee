#pragma once
// The game without a window, a GPU or a sound card, for the game's tests.
//
// HeadlessKit is the kit's part: the recording renderer made current, the silent sound backend
// with its record cleared (its null stream still calls an app's audio output on a thread of its
// own once opened), the data folder, and everything logged collected. HeadlessGame adds the
// application and the headless runner, and behaves like a fresh program start each time: frame
// number 0, the shared screen line back at 0.
//
// Both seed the main thread's random generator, so that each test deals the same fields on every
// run and a failure replays: the seed is named in every failure reported while the fixture lives,
// and the environment variable KALVORA_TEST_SEED replaces the fixed one.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/Kalvora.h"
#include "kit_testing/ofHeadless.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "kit_testing/ofTesting.h"
#include "tests/support/log_and_files.h"
#include "tests/support/thread_watch.h"

inline const std::string kThrustSound = "sounds/tolvi_thrust_01.wav";
inline const std::string kSuccessSound = "sounds/tolvi_success_01.wav";
inline const std::string kExplosionSound = "sounds/tolvi_explosion_01.wav";

constexpr unsigned kFixedTestSeed = 1;

// KALVORA_TEST_SEED as a number, or nothing when it is not set; anything else in it is refused.
inline std::optional<unsigned> seedFromEnvironment() {
    const char* variable = std::getenv("KALVORA_TEST_SEED");
    if (!variable || !*variable) return std::nullopt;
    const std::string text = variable;
    if (text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(text) > 0xffffffffULL)
        throw std::invalid_argument("KALVORA_TEST_SEED is not a number from 0 to 4294967295: \"" + text + "\"");
    return static_cast<unsigned>(std::stoull(text));
}

// The seed the tests deal from: KALVORA_TEST_SEED when set, else the fixed one.
inline unsigned testSeed() { return seedFromEnvironment().value_or(kFixedTestSeed); }

// How to run a test again with the seed it failed with.
inline std::string seedReplay(unsigned seed) {
    return "random seed " + std::to_string(seed) + " (KALVORA_TEST_SEED=" + std::to_string(seed) + " replays it)";
}

class HeadlessKit {
public:
    // With keepDrawCalls false the renderer records nothing (long runs).
    explicit HeadlessKit(const std::string& dataRoot = KALVORA_DATA_DIR, bool keepDrawCalls = true,
                         unsigned seed = testSeed())
        : renderer(std::make_shared<ofRecordingRenderer>(keepDrawCalls)),
          seedTrace_(__FILE__, __LINE__, seedReplay(seed)) {
        ofSeedRandom(seed);
        ofSetCurrentRenderer(renderer);
        ofUseHeadlessSound();
        ofClearSilentSoundEvents();
        ofSetDataPathRoot(dataRoot);
    }

    std::shared_ptr<ofRecordingRenderer> renderer;
    LogCollector log;

    // The recorded calls of one kind, in drawing order.
    std::vector<ofDrawCall> callsOf(ofDrawCall::Kind kind) const {
        std::vector<ofDrawCall> found;
        for (const ofDrawCall& call : renderer->calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }

private:
    ::testing::ScopedTrace seedTrace_;
};

// Counts the blocks it has mixed, so that tests can see when the audio thread has run and that it
// stops at exit; holds a block open inside its audio output, with Universe::mutex held, when its
// hold is armed.
class CountingKalvora : public Kalvora {
public:
    std::atomic<long> blocksMixed{0};
    BlockHold hold;
    // What the held block mixed once it was let go: the planets in the list and the volume. Read
    // them once hold.waitUntilEnded() has said so.
    int heldBlockPlanets = -1;
    float heldBlockVolume = 0;
    // Set, every block returns at once without the lock: the way out for a test that saw the exit
    // wait for the lock, which may then close the stream with the lock held; the next block would
    // wait for the lock, and the close for that block.
    std::atomic<bool> silenced{false};

    void onAudioOutput(float* buffer, int frames, int channels) override {
        if (silenced) return;
        if (hold.claim()) mixHeldBlock(buffer, frames, channels);
        else Kalvora::onAudioOutput(buffer, frames, channels);
        blocksMixed++;
    }

private:
    // The lock is taken before the wait, and again (Poco::Mutex is recursive) by the game's own
    // mix after it: one hold of the lock over the whole block, as the game's block has.
    void mixHeldBlock(float* buffer, int frames, int channels) {
        Poco::Mutex::ScopedLock lock(universe.mutex);
        hold.stay();
        Kalvora::onAudioOutput(buffer, frames, channels);
        heldBlockPlanets = static_cast<int>(universe.planets.size());
        heldBlockVolume = volume;
        hold.end();
    }
};

// How a HeadlessGame is made: GameOptions().window(1920, 1080).unstarted() and the like.
struct GameOptions {
    int width = 1280;
    int height = 720;
    std::string dataRoot = KALVORA_DATA_DIR;
    bool start = true;           // onStart and the update at frame 0 in the constructor
    bool keepDrawCalls = true;
    std::optional<unsigned> seed;   // testSeed() when not given

    GameOptions& window(int w, int h) {
        width = w;
        height = h;
        return *this;
    }
    GameOptions& data(const std::string& root) {
        dataRoot = root;
        return *this;
    }
    GameOptions& unstarted() {
        start = false;
        return *this;
    }
    GameOptions& withoutDrawCalls() {
        keepDrawCalls = false;
        return *this;
    }
    GameOptions& seededWith(unsigned value) {
        seed = value;
        return *this;
    }
};

class HeadlessGame : public HeadlessKit {
public:
    std::unique_ptr<CountingKalvora> app = std::make_unique<CountingKalvora>();   // value-initialised, as main makes it
    ofHeadlessRunner runner;
    Universe& world;
    Ship& ship;

    explicit HeadlessGame(const GameOptions& options = GameOptions())
        : HeadlessKit(options.dataRoot, options.keepDrawCalls, options.seed.value_or(testSeed())),
          runner(*app, options.width, options.height),
          world(app->universe),
          ship(app->universe.ship) {
        screenTextIndex = 0;
        runner.setFrameNum(0);
        if (options.start) runner.start();
    }
    // A block a failed test left held would keep the exit's close waiting.
    ~HeadlessGame() {
        app->hold.release();
        exit();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // One frame (its draw, then the next update) with only its own draw calls recorded.
    void frame() {
        renderer->clear();
        runner.frame();
    }
    void frames(int count) {
        for (int i = 0; i < count; i++) frame();
    }

    // The kit's exit path, once: onExit closes the stream before the lists are emptied.
    void exit() {
        if (exited_) return;
        exited_ = true;
        app->onExit();
    }

    // The frame number the last frame was drawn with.
    static int lastDrawnFrame() { return ofGetFrameNum() - 1; }

    // The text screen's line of the last frame; "" when none was drawn.
    std::string screenText() const {
        std::vector<ofDrawCall> texts = callsOf(ofDrawCall::TrueTypeString);
        return texts.empty() ? "" : texts.back().text;
    }

    // The HUD label drawn at window pixel (5, y) in the last frame.
    std::string hudLabel(float y) const {
        for (const ofDrawCall& call : callsOf(ofDrawCall::BitmapString))
            if (!call.points.empty() && std::fabs(call.points[0].x - 5) < 0.5f && std::fabs(call.points[0].y - y) < 0.5f)
                return call.text;
        return "<no label at y " + std::to_string(y) + ">";
    }

    // Waits until the audio thread has mixed more than `count` blocks.
    bool waitForBlocksAbove(long count) const {
        return waitUntil([this, count] { return app->blocksMixed.load() > count; });
    }

private:
    bool exited_ = false;
};

inline bool isFinite(const ofPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Puts the ship, at rest and without thrust, where the next update will start it from.
inline void placeShip(Ship& ship, const ofPoint& where) {
    ship.pos = where;
    ship.vel = ofPoint();
    ship.speed = 0;
}

// A world in which the ship stands still under Ship::update: no planets or essences, a black hole
// without body or reach, a ship without radius, motion or keys. Tests then place the ship exactly.
inline void calmWorld(Universe& world) {
    {
        Poco::Mutex::ScopedLock lock(world.mutex);
        deleteAll(world.planets);
    }
    deleteAll(world.essences);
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

// The silent backend's events for the player loaded from path, in order.
inline std::vector<ofSoundEvent> soundEvents(const std::string& path) {
    std::vector<ofSoundEvent> found;
    for (const ofSoundEvent& event : ofSilentSoundEvents())
        if (event.path == path) found.push_back(event);
    return found;
}

// The values of that player's events of one kind, in order.
inline std::vector<float> soundEventValues(const std::string& path, ofSoundEvent::Kind kind) {
    std::vector<float> values;
    for (const ofSoundEvent& event : soundEvents(path))
        if (event.kind == kind) values.push_back(event.value);
    return values;
}

inline int soundEventCount(const std::string& path, ofSoundEvent::Kind kind) {
    return static_cast<int>(soundEventValues(path, kind).size());
}
