// 36000 frames of play per run, ten minutes of game time at 60 frames a second but run as fast as
// the machine goes (seconds in a normal build, half a minute under a sanitizer), with random key
// presses and releases, while a second thread mixes audio blocks back to back (beside the null
// device's own audio thread) to stress Universe::mutex. Every frame the world must hold only finite
// numbers and a known state; in a normal build the heap in use, less what the live game objects
// hold, must end where it stood after the first minute of game time.
//
// Besides the keys, a pilot puts the ship on an essence now and then, and into the black hole
// once it is open, so that pickups, level-ups, deaths and restarts also happen under the audio
// load. Unlike the other tests, each run takes a new seed from the clock, so that every run plays
// other fields and other keys; the seed is printed at the start and named in every failure, and
// KALVORA_TEST_SEED replays it: the same seed deals the same fields and presses the same keys.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "tests/support/headless_game.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;   // the sanitizer's allocator: mallinfo2 says nothing
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kFramesPerMinute = 3600;
constexpr int kFrames = 10 * kFramesPerMinute;
constexpr size_t kHeapMargin = 64 * 1024;

// The heap a run may legitimately hold more of at one time than at another depends on the state
// it is in: debris in flight, and every essence with its own picture (about 4 KB each, up to 31
// at level 11). What is left of the heap in use without those live objects must stay flat; a
// particle that is never freed adds about 500 KB over nine minutes.
size_t chunk(const void* block) { return block ? malloc_usable_size(const_cast<void*>(block)) + sizeof(size_t) : 0; }

size_t liveObjectBytes(const Universe& world) {
    size_t bytes = 0;
    for (const Particle* particle : world.particles) bytes += chunk(particle);
    for (const Planet* planet : world.planets) bytes += chunk(planet);
    for (const Essence* essence : world.essences) {
        bytes += chunk(essence);
        if (essence->image.isAllocated()) bytes += chunk(essence->image.getPixels().data());
    }
    return bytes;
}

size_t heapBesideLiveObjects(const Universe& world) { return mallinfo2().uordblks - liveObjectBytes(world); }

// Mixes blocks as fast as it can, cycling through a whole block, a short one and an oversized
// one (whose frames past 256 must stay silent), and checks every sample it gets back.
class AudioHammer {
public:
    explicit AudioHammer(Kalvora& app) : app_(app), thread_([this] { run(); }) {}
    ~AudioHammer() { stop(); }

    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    long long blocks() const { return blocks_; }
    bool allFinite() const { return !nonFinite_; }
    bool tailsSilent() const { return !noisyTail_; }

private:
    void run() {
        const int sizes[] = {256, 100, 512};
        std::vector<float> block(512 * 2);
        for (long long n = 0; running_; ++n) {
            int frames = sizes[n % 3];
            std::fill(block.begin(), block.end(), 0.0f);
            app_.onAudioOutput(block.data(), frames, 2);
            for (int i = 0; i < frames * 2; ++i) {
                if (!std::isfinite(block[i])) nonFinite_ = true;
                if (i >= 512 && block[i] != 0.0f) noisyTail_ = true;
            }
            blocks_++;
            std::this_thread::yield();
        }
    }

    Kalvora& app_;
    std::atomic<bool> running_{true};
    std::atomic<long long> blocks_{0};
    std::atomic<bool> nonFinite_{false};
    std::atomic<bool> noisyTail_{false};
    std::thread thread_;
};

// Every key the game knows, and some it ignores. Escape is the kit's: it would end the program.
const int kKeys[] = {OF_KEY_LEFT, OF_KEY_UP, OF_KEY_RIGHT, OF_KEY_DOWN, 'w', 'a', 's', 'd', ' ',
                     '+', '-', 'g', 'n', 'x', 'W', '='};

// About one key event every eight frames: a press of a key not held, else its release; now and
// then a stray release of a key that was never pressed.
void randomKeyEvent(HeadlessGame& h, std::mt19937& random, std::set<int>& held) {
    if (random() % 8 != 0) return;
    int key = kKeys[random() % std::size(kKeys)];
    if (held.count(key) || random() % 16 == 0) {
        h.runner.keyUp(key);
        held.erase(key);
    } else {
        h.runner.keyDown(key);
        held.insert(key);
    }
}

// Every 600 frames: into the open black hole, else onto a random essence. Every 6000 frames the
// tank is all but emptied, so that the next bump or pickup ends the run.
void pilot(HeadlessGame& h, int frame, std::mt19937& random) {
    Universe& world = h.world;
    if (frame % 600 != 0 || world.state != STATE_PLAYING) return;
    if (frame % 6000 == 0) h.ship.energy = 0.0001f;
    if (world.blackHole.isOpen) placeShip(h.ship, world.blackHole.pos + ofPoint(15, 0));
    else if (!world.essences.empty()) placeShip(h.ship, world.essences[random() % world.essences.size()]->pos);
}

#define EXPECT_FINITE(value) ASSERT_TRUE(std::isfinite(value)) << #value << " at frame " << frame
#define EXPECT_FINITE_POINT(point) ASSERT_TRUE(isFinite(point)) << #point << " at frame " << frame

void checkBodies(const Universe& world, int frame) {
    for (const Planet* p : world.planets) {
        EXPECT_FINITE_POINT(p->pos);
        EXPECT_FINITE(p->rotation);
        ASSERT_GE(p->amplitude, 0.01f) << "frame " << frame;
        ASSERT_LE(p->amplitude, 1.0f) << "frame " << frame;
    }
    const BlackHole& hole = world.blackHole;
    EXPECT_FINITE_POINT(hole.pos);
    EXPECT_FINITE(hole.rotation);
    EXPECT_FINITE(hole.pulse);
    for (const Particle* p : world.particles) {
        EXPECT_FINITE_POINT(p->pos);
        EXPECT_FINITE_POINT(p->vel);
        EXPECT_FINITE_POINT(p->acc);
        EXPECT_FINITE(p->life);
    }
    for (const Essence* e : world.essences) {
        EXPECT_FINITE_POINT(e->pos);
        EXPECT_FINITE(e->glow);
    }
}

void checkWorld(Universe& world, int frame) {
    ASSERT_GE(world.state, STATE_TITLE) << "frame " << frame;
    ASSERT_LE(world.state, STATE_WON) << "frame " << frame;
    const Ship& ship = world.ship;
    EXPECT_FINITE_POINT(ship.pos);
    EXPECT_FINITE_POINT(ship.vel);
    EXPECT_FINITE_POINT(ship.acc);
    EXPECT_FINITE_POINT(ship.force);
    EXPECT_FINITE_POINT(ship.thrustVec);
    EXPECT_FINITE(ship.angle);
    EXPECT_FINITE(ship.speed);
    EXPECT_FINITE(ship.energy);
    EXPECT_FINITE(ship.shake);
    EXPECT_FINITE(ship.distance);
    EXPECT_FINITE_POINT(world.camera);
    ASSERT_NO_FATAL_FAILURE(checkBodies(world, frame));
    if (frame % 60 != 0) return;
    Poco::Mutex::ScopedLock lock(world.mutex);   // the audio thread writes the voices
    for (const Planet* p : world.planets) {
        EXPECT_FINITE(p->phase);
        EXPECT_FINITE(p->noiseFrom);
        EXPECT_FINITE(p->noiseTo);
    }
}

// Starts the world at a level as a level-up would build it, but still on the title screen.
void buildLevel(Universe& world, int level) {
    world.level = level;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
}

class Soak : public ::testing::TestWithParam<int> {};

// The seed of one soak run: KALVORA_TEST_SEED when set, else one from the clock.
unsigned soakSeed() {
    if (std::optional<unsigned> seed = seedFromEnvironment()) return *seed;
    auto ticks = static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<unsigned>(ticks ^ (ticks >> 32));
}

TEST_P(Soak, ThirtySixThousandFramesOfRandomKeysWithAudio) {
    const int level = GetParam();
    const unsigned seed = soakSeed();
    std::printf("[ soak ] level %d, %s\n", level, seedReplay(seed).c_str());
    std::fflush(stdout);
    HeadlessGame h(GameOptions().window(1920, 1080).withoutDrawCalls().seededWith(seed));
    buildLevel(h.world, level);
    std::mt19937 random(seed);
    std::set<int> held;
    size_t peakParticles = 0, heapAfterMinute = 0;
    int topLevel = level;
    int states[5] = {};
    auto begin = std::chrono::steady_clock::now();
    AudioHammer hammer(*h.app);
    for (int frame = 1; frame <= kFrames; ++frame) {
        randomKeyEvent(h, random, held);
        pilot(h, frame, random);
        h.frame();
        ofClearSilentSoundEvents();   // the test backend's log would grow with every frame
        ASSERT_NO_FATAL_FAILURE(checkWorld(h.world, frame));
        peakParticles = std::max(peakParticles, h.world.particles.size());
        states[h.world.state]++;
        topLevel = std::max(topLevel, h.world.level);
        if (frame == kFramesPerMinute && !kSanitized) heapAfterMinute = heapBesideLiveObjects(h.world);
    }
    hammer.stop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    size_t heapAtEnd = kSanitized ? 0 : heapBesideLiveObjects(h.world);
    std::printf("[ soak ] level %d, seed %u: %d frames in %.1f s; peak particles %zu; heap beside live objects after 1 min "
                "%zu B, at end %zu B (0: not measured); %lld hammer blocks; frames per state %d/%d/%d/%d/%d; top level %d; %zu log lines\n",
                level, seed, kFrames, seconds, peakParticles, heapAfterMinute, heapAtEnd, hammer.blocks(),
                states[0], states[1], states[2], states[3], states[4], topLevel, h.log.snapshot().size());
    RecordProperty("peakParticles", static_cast<int>(peakParticles));
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_TRUE(hammer.allFinite()) << "a mixed sample was NaN or infinite";
    EXPECT_TRUE(hammer.tailsSilent()) << "frames past 256 of a long block were written";
    EXPECT_GT(hammer.blocks(), 0);
    EXPECT_GT(states[STATE_PLAYING], 0);
    for (const auto& [level, message] : h.log.snapshot())
        EXPECT_LT(level, OF_LOG_WARNING) << ofGetLogLevelName(level) << ": " << message;
    if (!kSanitized) {
        EXPECT_LE(heapAtEnd, heapAfterMinute + kHeapMargin) << "heap grew over nine minutes";
    }
    h.exit();
    EXPECT_TRUE(h.world.planets.empty() && h.world.particles.empty() && h.world.essences.empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, Soak, ::testing::Values(0, 5, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
