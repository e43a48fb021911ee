// The game's own cost per frame and per audio block, at level 11 (the largest world a player
// sees: 25 planets on a 35000-unit field) with 1000 debris particles alive and the ship thrusting.
// Nothing reaches a screen or a speaker: the renderer below ignores every call and the silent
// sound backend stands in for OpenAL, so the figures are the game's work alone.
//
// Each benchmark reports `budget_pct`, its CPU time as a percent of what it may take: a frame at
// 60 fps (16.67 ms) for the update and the draw, one block of 256 frames at 44100 Hz (5.805 ms)
// for the audio callback.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/Kalvora.h"
#include "kit/ofRenderer.h"
#include "kit_testing/ofHeadless.h"
#include "kit_testing/ofTesting.h"
#include "stage/scenes.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kAudioBlockSeconds = 256.0 / 44100.0;
constexpr int kBlockFrames = 256;
constexpr int kChannels = 2;

// Takes every drawing call and does nothing with it, so a draw costs only what the game submits.
class NullRenderer : public ofBaseRenderer {
public:
    void setupScreen(int, int) override {}
    void background(const ofColor&) override {}
    void enableAlphaBlending() override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void translate(float, float, float) override {}
    void rotateZ(float) override {}
    void lookAt(double, double, double, double, double, double, double, double, double) override {}
    void polygon(const ofPoint*, int, bool, const ofColor&) override {}
    void line(const ofPoint&, const ofPoint&, const ofColor&) override {}
    void bitmapString(const std::string&, float, float, const ofColor&) override {}
    void trueTypeString(const ofTrueTypeFont&, const std::string&, float, float, const ofColor&) override {}
    void image(const ofImage_<unsigned char>&, float, float, float, float, const ofColor&) override {}
};

// The kit's seams, chosen before the app exists: its players and stream pick their backend then.
struct HeadlessKit {
    HeadlessKit() {
        ofUseHeadlessSound();
        ofSetCurrentRenderer(std::make_shared<NullRenderer>());
        ofSetDataPathRoot(KALVORA_DATA_DIR);
        ofSeedRandom(stage::kHeavyLevel);
    }
};

// The game started headless, then moved to level 11 in play, the ship thrusting, the debris full.
class LevelElevenGame {
public:
    LevelElevenGame() : app_(std::make_unique<Kalvora>()), runner_(*app_, 1920, 1080) {
        runner_.start();
        // Far from frame 10, where the update would open the audio stream.
        runner_.setFrameNum(1 << 20);
        stage::apply(world(), stage::Scene::Play11);
        // A second of play, so that the ship is at full thrust and the camera has followed it.
        for (int i = 0; i < 60; ++i) {
            keepSteady();
            app_->onUpdate();
        }
        keepSteady();
    }
    ~LevelElevenGame() { app_->onExit(); }
    LevelElevenGame(const LevelElevenGame&) = delete;
    LevelElevenGame& operator=(const LevelElevenGame&) = delete;

    Kalvora& app() { return *app_; }
    Universe& world() { return app_->universe; }

    // What the world held at the end, to show that it was the one meant.
    std::string describe() {
        const Universe& w = world();
        std::ostringstream text;
        text << "level " << w.level << ", " << w.planets.size() << " planets, " << w.essences.size()
             << " essences, " << w.particles.size() << " particles, ship speed " << w.ship.speed;
        return text.str();
    }

    void keepSteady() {
        stage::keepHeavy(world());
        ofClearSilentSoundEvents();   // the silent backend's log would grow with every update
    }

private:
    HeadlessKit kit_;
    std::unique_ptr<Kalvora> app_;
    ofHeadlessRunner runner_;
};

// Reads as the CPU time per iteration in percent of the budget: elapsed / (iterations × budget / 100).
void reportBudgetShare(benchmark::State& state, double budgetSeconds) {
    state.counters["budget_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * budgetSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Update(benchmark::State& state) {
    LevelElevenGame game;
    for (auto _ : state) {
        state.PauseTiming();
        game.keepSteady();
        state.ResumeTiming();
        game.app().onUpdate();
    }
    reportBudgetShare(state, kFrameSeconds);
    state.SetLabel(game.describe());
}
BENCHMARK(BM_Update);

void BM_Draw(benchmark::State& state) {
    LevelElevenGame game;
    for (auto _ : state) game.world().draw();
    reportBudgetShare(state, kFrameSeconds);
    state.SetLabel(game.describe());
}
BENCHMARK(BM_Draw);

void BM_AudioBlock(benchmark::State& state) {
    LevelElevenGame game;
    std::vector<float> block(kBlockFrames * kChannels, 0.0f);
    for (auto _ : state) {
        game.app().onAudioOutput(block.data(), kBlockFrames, kChannels);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    reportBudgetShare(state, kAudioBlockSeconds);
    state.SetLabel(game.describe());
}
BENCHMARK(BM_AudioBlock);

}  // namespace

BENCHMARK_MAIN();
