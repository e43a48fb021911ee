#pragma once
// The whole game without a window, a GPU or a sound card, for tests that play it from start to
// end: the recording renderer, the silent sound backend (its null audio device starts at frame 10
// like the real stream) and the headless runner. It behaves like a fresh program start each
// time: frame number 0, the shared screen line back at 0, assets from the built data folder.

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/Kalvora.h"
#include "kit/ofHeadless.h"
#include "kit/ofRecordingRenderer.h"
#include "kit/ofTesting.h"

struct LogLine {
    ofLogLevel level;
    std::string message;
};

class GameHarness {
public:
    // keepDrawCalls false: the renderer records nothing (long runs).
    explicit GameHarness(bool keepDrawCalls = true, std::string dataRoot = KALVORA_DATA_DIR,
                         int width = 1920, int height = 1080)
        : renderer(std::make_shared<ofRecordingRenderer>(keepDrawCalls)),
          app(std::make_unique<Kalvora>()),
          runner(*app, width, height) {
        ofSetCurrentRenderer(renderer);
        ofUseHeadlessSound();
        ofSetDataPathRoot(dataRoot);
        ofSetLogSink([this](ofLogLevel level, const std::string& message) { keepLog(level, message); });
        screenTextIndex = 0;
        runner.setFrameNum(0);
    }

    ~GameHarness() {
        exit();
        ofSetLogSink({});
    }

    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // What the kit does before the main loop: onStart, then onUpdate at frame 0.
    void start() {
        ofClearSilentSoundEvents();
        runner.start();
    }

    // One drawn frame followed by its update; the draw calls of that frame stay in the renderer.
    void frame() {
        renderer->clear();
        runner.frame();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    void keyDown(int key) { runner.keyDown(key); }
    void keyUp(int key) { runner.keyUp(key); }
    void tap(int key) { runner.tap(key); }

    // The kit's exit path: onExit once (it closes the stream before the lists are emptied).
    void exit() {
        if (exited_) return;
        exited_ = true;
        app->onExit();
    }

    Universe& world() { return app->universe; }
    Ship& ship() { return app->universe.ship; }
    int state() const { return app->universe.state; }

    // The frame number the last frame was drawn with.
    static int lastDrawnFrame() { return ofGetFrameNum() - 1; }

    std::vector<const ofDrawCall*> callsOf(ofDrawCall::Kind kind) const {
        std::vector<const ofDrawCall*> found;
        for (const ofDrawCall& call : renderer->calls)
            if (call.kind == kind) found.push_back(&call);
        return found;
    }

    // The text-screen line drawn in the last frame; empty when none was drawn.
    std::string screenLine() const {
        std::string line;
        for (const ofDrawCall* call : callsOf(ofDrawCall::TrueTypeString)) line += call->text;
        return line;
    }

    // The HUD label drawn at window pixel (5, y) in the last frame.
    std::string hudLabel(float y) const {
        for (const ofDrawCall* call : callsOf(ofDrawCall::BitmapString))
            if (!call->points.empty() && std::fabs(call->points[0].x - 5) < 0.5f &&
                std::fabs(call->points[0].y - y) < 0.5f)
                return call->text;
        return "<no label at y " + std::to_string(y) + ">";
    }

    std::vector<LogLine> logLines() const {
        std::lock_guard<std::mutex> lock(logMutex_);
        return log_;
    }
    long long logCount() const {
        std::lock_guard<std::mutex> lock(logMutex_);
        return logCount_;
    }

    // Plays of the silent sound backend for the player loaded from a path ending in fileName.
    static int playsOf(const std::string& fileName) {
        int plays = 0;
        for (const ofSoundEvent& event : ofSilentSoundEvents()) {
            bool matches = event.path.size() >= fileName.size() &&
                           event.path.compare(event.path.size() - fileName.size(), fileName.size(), fileName) == 0;
            if (matches && event.kind == ofSoundEvent::Play) plays++;
        }
        return plays;
    }

    std::shared_ptr<ofRecordingRenderer> renderer;
    std::unique_ptr<Kalvora> app;   // heap, value-initialised, as main makes it
    ofHeadlessRunner runner;

private:
    // Long runs may log on every frame; the first lines are kept, the rest only counted.
    static constexpr size_t kKeptLogLines = 2000;

    void keepLog(ofLogLevel level, const std::string& message) {
        std::lock_guard<std::mutex> lock(logMutex_);
        logCount_++;
        if (log_.size() < kKeptLogLines) log_.push_back({level, message});
    }

    bool exited_ = false;
    mutable std::mutex logMutex_;
    std::vector<LogLine> log_;
    long long logCount_ = 0;
};

inline bool finite(const ofPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Puts the ship, at rest and without thrust, where the next update will start it from.
inline void placeShip(Ship& ship, const ofPoint& where) {
    ship.pos = where;
    ship.vel = ofPoint();
    ship.speed = 0;
}
