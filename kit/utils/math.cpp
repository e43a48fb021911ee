#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "kit/ofLog.h"
#include "kit/ofUtils.h"

namespace {
// Each thread draws from its own generator, so the audio thread never disturbs the order of the
// main thread's draws. Seeded from the clock and a per-thread count rather than random_device,
// which may read a device file: the audio thread makes its first draw inside a block.
unsigned int threadSeed() {
    static std::atomic<unsigned int> threads{0};
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<unsigned int>(ticks ^ (ticks >> 32)) + 0x9e3779b9u * ++threads;
}

std::mt19937& generator() {
    thread_local std::mt19937 engine(threadSeed());
    return engine;
}

// Uniform in [0, 1) with 24 bits, exactly representable as a float.
float unit() { return static_cast<float>(generator()() >> 8) * (1.0f / 16777216.0f); }
}  // namespace

void ofSeedRandom(unsigned int seed) { generator().seed(seed); }

void ofSeedRandomFromClock() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    ofSeedRandom(static_cast<unsigned int>(ticks ^ (ticks >> 32)));
}

float ofRandom(float a, float b) {
    if (a == b) return a;
    float low = std::min(a, b), high = std::max(a, b);
    float value = low + (high - low) * unit();
    // Rounding can land on the upper bound; the range is half open.
    return value < high ? value : std::nextafter(high, low);
}

float ofRandom(float x) { return ofRandom(0.0f, x); }

namespace {
// Ken Perlin's gradient noise in one dimension over a fixed permutation.
const uint8_t permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

float gradient(int hash, float offset) {
    // Eight gradients from -8 to 8, never 0, so the noise has no flat spots.
    int h = hash & 15;
    float g = 1.0f + (h & 7);
    return (h & 8 ? -g : g) * offset;
}

float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float ofNoise(float x) {
    float floorX = std::floor(x);
    int i = static_cast<int>(static_cast<long long>(floorX) & 255);
    float t = x - floorX;
    float a = gradient(permutation[i], t);
    float b = gradient(permutation[(i + 1) & 255], t - 1);
    float raw = a + (b - a) * fade(t);   // within [-4, 4]
    return std::clamp(0.5f + raw / 8.0f, 0.0f, 1.0f);
}

float ofMap(float value, float inMin, float inMax, float outMin, float outMax, bool clamp) {
    if (std::fabs(inMin - inMax) < std::numeric_limits<float>::epsilon()) {
        ofLogMessage(OF_LOG_WARNING, "ofMap(): avoiding possible divide by zero, check inputMin and inputMax");
        return outMin;
    }
    float out = (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
    if (clamp) {
        float low = std::min(outMin, outMax), high = std::max(outMin, outMax);
        out = std::clamp(out, low, high);
    }
    return out;
}
