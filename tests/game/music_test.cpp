// The planets' music: the mix of one block, the voices' waveforms, the channel layout, and the
// lock between the audio thread and a main thread that keeps rebuilding the world.

#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/headless_game.h"

namespace {

constexpr float kUntouched = 9.0f;   // a block is filled with this to see what the mix writes

// An application with just what the audio callback reads: the mixing buffer, the volume and
// hand-made voices.
struct Mixer {
    std::unique_ptr<Kalvora> app = std::make_unique<Kalvora>();

    explicit Mixer(float volume = 1.0f) {
        app->universe.audioBuffer.assign(256, 0.0f);
        app->volume = volume;
    }
    ~Mixer() { deleteAll(app->universe.planets); }

    Planet& voice(bool noise, float phaseStep, float amplitude) {
        Planet* planet = new Planet();
        planet->noise = noise ? 1 : 0;
        planet->phaseStep = phaseStep;
        planet->amplitude = amplitude;
        app->universe.planets.push_back(planet);
        return *planet;
    }

    // A block of frames x channels samples and a guard after it, all kUntouched before the call.
    std::vector<float> block(int frames, int channels, int guard = 0) {
        std::vector<float> samples(static_cast<size_t>(frames * channels + guard), kUntouched);
        app->onAudioOutput(samples.data(), frames, channels);
        return samples;
    }
};

// A tone voice as it should sound: the cosine of its phase, which wraps after 2 pi.
struct ToneModel {
    float phase = 0, step, amplitude;
    float next() {
        phase += step;
        if (phase > 6.283185307179586) phase -= 6.283185307179586;
        return std::cos(phase) * amplitude;
    }
};

}  // namespace

// Two tone voices summed; at most 256 frames mixed, the rest of a longer block left alone.
TEST(Music, MixesAtMost256FramesOfABlockIntoBothChannels) {
    const std::pair<int, int> blocks[] = {{256, 256}, {100, 100}, {512, 256}};
    for (auto [frames, mixed] : blocks) {
        SCOPED_TRACE(frames);
        Mixer mixer(0.8f);
        Planet& high = mixer.voice(false, 0.1496f, 0.5f);
        mixer.voice(false, 0.01f, 0.25f);
        ToneModel a{0, 0.1496f, 0.5f}, b{0, 0.01f, 0.25f};
        std::vector<float> out = mixer.block(frames, 2);
        for (int f = 0; f < mixed; f++) {
            float expected = (a.next() + b.next()) * 0.8f;
            ASSERT_NEAR(out[2 * f], expected, 1e-6) << f;
            ASSERT_EQ(out[2 * f + 1], out[2 * f]) << f;
        }
        for (int f = mixed; f < frames; f++) ASSERT_EQ(out[2 * f], kUntouched) << f;
        EXPECT_FLOAT_EQ(high.phase, a.phase) << "the voice advanced by the mixed frames only";
        EXPECT_LE(high.phase, 6.283185307179586);
    }
}

TEST(Music, PhasesCarryOverFromBlockToBlock) {
    Mixer mixer;
    mixer.voice(false, 0.0713f, 1.0f);
    ToneModel model{0, 0.0713f, 1.0f};
    for (int blockNumber = 0; blockNumber < 4; blockNumber++) {
        std::vector<float> out = mixer.block(256, 2);
        for (int f = 0; f < 256; f++) ASSERT_NEAR(out[2 * f], model.next(), 1e-6) << blockNumber << " " << f;
    }
}

TEST(Music, SilentWithoutPlanetsOrWithoutVolume) {
    Mixer noPlanets;
    Mixer muted(0.0f);
    muted.voice(false, 0.1f, 1.0f);
    muted.voice(true, 0.01f, 1.0f);
    for (Mixer* mixer : {&noPlanets, &muted}) {
        std::vector<float> out = mixer->block(256, 2);
        for (float sample : out) ASSERT_EQ(sample, 0.0f);
    }
}

TEST(Music, NegativeVolumeInvertsTheMix) {
    Mixer up(0.5f), down(-0.5f);
    for (Mixer* mixer : {&up, &down}) {
        mixer->voice(false, 0.05f, 0.7f);
        mixer->voice(false, 0.12f, 0.2f);
    }
    std::vector<float> a = up.block(256, 2), b = down.block(256, 2);
    bool sounded = false;
    for (size_t i = 0; i < a.size(); i++) {
        ASSERT_EQ(b[i], -a[i]) << i;
        sounded = sounded || a[i] != 0;
    }
    EXPECT_TRUE(sounded);
}

// A noise voice is silent for its first ramp (0 to 0), then a chain of straight ramps between
// random values: each ramp starts where the last one ended, so the signal never jumps.
TEST(Music, NoiseVoiceIsAContinuousChainOfRamps) {
    const float step = 500.0f / 44100.0f;
    Mixer mixer;
    Planet& planet = mixer.voice(true, step, 1.0f);
    std::vector<float> samples;
    for (int blockNumber = 0; blockNumber < 8; blockNumber++) {
        std::vector<float> out = mixer.block(256, 2);
        for (int f = 0; f < 256; f++) samples.push_back(out[2 * f]);
    }
    for (int s = 0; s < 88; s++) ASSERT_EQ(samples[s], 0.0f) << s;
    float loudest = 0;
    for (size_t s = 1; s < samples.size(); s++) {
        ASSERT_LE(std::fabs(samples[s]), 1.0f) << s;
        ASSERT_LE(std::fabs(samples[s] - samples[s - 1]), 2 * step + 1e-5f) << "a jump at sample " << s;
        loudest = std::max(loudest, std::fabs(samples[s]));
    }
    EXPECT_GT(loudest, 0.05f);
    EXPECT_FLOAT_EQ(planet.noiseDelta, planet.noiseTo - planet.noiseFrom);
    EXPECT_GT(planet.phase, 0.0f);
    EXPECT_LE(planet.phase, 1.0f);
}

// The stream always has two channels; should a block have fewer, nothing is written past it.
TEST(Music, FewerThanTwoChannelsNeverWritePastTheBlock) {
    const int guard = 64;
    Mixer mixer(0.5f);
    mixer.voice(false, 0.1f, 1.0f);
    std::vector<float> mono = mixer.block(256, 1, guard);
    for (int f = 0; f < 256; f++) ASSERT_NE(mono[f], kUntouched) << "channel 0 is mixed";
    for (int g = 256; g < 256 + guard; g++) ASSERT_EQ(mono[g], kUntouched) << g;
    std::vector<float> none = mixer.block(256, 0, guard);
    for (float sample : none) ASSERT_EQ(sample, kUntouched);
    std::vector<float> three = mixer.block(4, 3);
    for (int f = 0; f < 4; f++) EXPECT_EQ(three[3 * f + 2], kUntouched) << "further channels keep the kit's zeros";
}

// The real audio thread (the silent backend's null stream) mixes block after block while the main
// thread rebuilds the planets ('n', level-up, restart), updates amplitudes and turns the volume.
// The lock keeps them apart (the thread sanitizer build checks this); after onExit nothing is mixed.
TEST(MusicThreads, MainThreadRebuildsTheWorldWhileTheAudioThreadMixes) {
    HeadlessGame game;
    Universe& world = game.world;
    game.frames(12);
    ASSERT_TRUE(game.waitForBlocksAbove(0));
    long startBlocks = game.app->blocksMixed.load();
    for (int round = 0; round < 120 || game.app->blocksMixed.load() < startBlocks + 30; round++) {
        ASSERT_LT(round, 100000);
        world.state = STATE_PLAYING;
        game.runner.tap('n');
        game.runner.keyDown(round % 2 ? '+' : '-');
        if (world.level < 3) {
            besideOpenBlackHole(world);
            game.app->onUpdate();
        } else {
            world.state = STATE_GAME_OVER;
            game.runner.keyUp(' ');
        }
        game.frame();
    }
    game.exit();
    long mixed = game.app->blocksMixed.load();
    EXPECT_TRUE(world.planets.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(game.app->blocksMixed.load(), mixed);
}

namespace {

// The null stream device, counting the calls to its close as they begin, before the close waits
// for the audio thread to end.
class CloseCountingStream : public ofBaseSoundStream {
public:
    explicit CloseCountingStream(std::shared_ptr<std::atomic<int>> closesBegun) : closesBegun_(std::move(closesBegun)) {}
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate, int framesPerBuffer,
               int numBuffers) override {
        return stream_->setup(output, outChannels, inChannels, sampleRate, framesPerBuffer, numBuffers);
    }
    void close() override {
        ++*closesBegun_;
        stream_->close();
    }
    std::string takeLossReport() override { return stream_->takeLossReport(); }

private:
    std::shared_ptr<std::atomic<int>> closesBegun_;
    std::shared_ptr<ofBaseSoundStream> stream_ = ofMakeNullSoundStream();
};

}  // namespace

// At exit the stream is closed first, without the lock: while a block is in progress, onExit
// reaches the stream's close at once, returns only after that block has ended, and the block
// still mixes the level's planets, which go only after it. Were the planets deleted first, the
// exit would wait for the lock before the close, and with the close inside the lock the next
// block would wait for the lock while the close waits for that block.
TEST(MusicThreads, ExitClosesTheStreamWhileABlockIsInProgressBeforeThePlanetsGo) {
    auto closesBegun = std::make_shared<std::atomic<int>>(0);
    HeadlessGame game;
    ofSetSoundStreamFactory([closesBegun] { return std::make_shared<CloseCountingStream>(closesBegun); });
    game.frames(11);
    ASSERT_TRUE(game.waitForBlocksAbove(0));
    const int planets = static_cast<int>(game.world.planets.size());
    game.app->hold.arm();
    ASSERT_TRUE(game.app->hold.waitUntilHeld());

    SideThread mainThread([&game] { game.exit(); });
    const bool closing = waitUntil([&closesBegun] { return *closesBegun > 0; });
    EXPECT_TRUE(closing) << "onExit did not reach the stream's close while a block held Universe::mutex";
    EXPECT_FALSE(mainThread.done()) << "onExit returned while a block was in progress";
    if (!closing) game.app->silenced = true;
    game.app->hold.release();
    mainThread.join();
    ASSERT_TRUE(game.app->hold.waitUntilEnded());

    EXPECT_EQ(game.app->heldBlockPlanets, planets) << "the planets went while the block mixed them";
    EXPECT_TRUE(game.world.planets.empty());
    EXPECT_EQ(closesBegun->load(), 1);
}

// The volume keys write the volume under the lock: a press waits for the block in progress, which
// mixes at the volume from before the press, and ends after it.
TEST(MusicThreads, AVolumeKeyWaitsForTheBlockInProgress) {
    HeadlessGame game;
    game.frames(11);
    ASSERT_TRUE(game.waitForBlocksAbove(0));
    const float before = game.app->volume;
    game.app->hold.arm();
    ASSERT_TRUE(game.app->hold.waitUntilHeld());

    SideThread mainThread([&game] { game.runner.keyDown('+'); });
    EXPECT_TRUE(waitUntil([&mainThread] { return mainThread.done() || mainThread.waitsOnALock(); }));
    EXPECT_FALSE(mainThread.done()) << "the '+' key wrote the volume while a block held Universe::mutex";
    game.app->hold.release();
    mainThread.join();
    ASSERT_TRUE(game.app->hold.waitUntilEnded());

    EXPECT_EQ(game.app->heldBlockVolume, before) << "the block in progress mixed at the volume written during it";
    EXPECT_FLOAT_EQ(game.app->volume, before + 0.1f);
    EXPECT_EQ(game.world.volumeShown, game.app->volume);
}

// What the player hears from a tone planet is its pitch: one second of the mix of a single
// planet, made as the game makes it, crosses zero twice per cycle of 1050 / 560 / 70 Hz.
TEST(Music, ATonePlanetIsHeardAtItsPitch) {
    const std::pair<float, float> cases[] = {{70, 1050}, {310, 560}, {550, 70}};
    for (auto [radius, hertz] : cases) {
        SCOPED_TRACE(radius);
        Mixer mixer;
        Planet* planet = new Planet();
        planet->init(ofPoint(0, 0, 0), radius, false, 2.05f);
        mixer.app->universe.planets.push_back(planet);
        mixer.app->universe.ship.pos = planet->pos;
        planet->updateAmplitude(&mixer.app->universe);
        ASSERT_EQ(planet->amplitude, 1.0f);
        int crossings = 0;
        float previous = 1.0f;
        for (int blockNumber = 0; blockNumber < 44100 / 256; blockNumber++) {
            std::vector<float> out = mixer.block(256, 2);
            for (int f = 0; f < 256; f++) {
                if ((out[2 * f] < 0) != (previous < 0)) crossings++;
                previous = out[2 * f];
            }
        }
        float seconds = (44100 / 256) * 256 / 44100.0f;
        EXPECT_NEAR(crossings / 2.0f / seconds, hertz, 2.0f);
    }
}
