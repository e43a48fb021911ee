// Writes the game's three sound effects into the folder given as the only argument:
// tolvi_thrust_01.wav (a seamless two-second engine loop), tolvi_success_01.wav (a bright chime)
// and tolvi_explosion_01.wav (a short noisy burst). 44100 Hz, 16-bit stereo, peaks at 0.3 (about
// -10 dBFS), so the thrust loop at its loudest, a chime and two explosions together stay below
// full scale.
// Everything is computed from fixed seeds, so every build writes the same files.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kPeak = 0.3f;

// Left and right sample streams of one effect.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames) : left(frames), right(frames) {}
    size_t frames() const { return left.size(); }
};

// xorshift32: the same numbers on every machine, unlike the standard distributions.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 2147483648.0 - 1.0);
    }

private:
    uint32_t state_;
};

std::vector<float> whiteNoise(size_t frames, uint32_t seed) {
    Noise noise(seed);
    std::vector<float> out(frames);
    for (float& v : out) v = noise.next();
    return out;
}

// One-pole low-pass run around the loop twice, keeping the second lap: the filter's state at the
// end of the loop then leads straight into its start, so the filtered noise repeats seamlessly.
std::vector<float> loopLowPass(const std::vector<float>& in, double cutoffHz) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate);
    std::vector<float> out(in.size());
    double y = 0;
    for (int lap = 0; lap < 2; ++lap)
        for (size_t i = 0; i < in.size(); ++i) out[i] = static_cast<float>(y += a * (in[i] - y));
    return out;
}

double seconds(size_t frame) { return static_cast<double>(frame) / kRate; }

// Gain 1 until the last `length` seconds, then a straight fade that reaches 0 on the last frame.
double fadeOut(size_t frame, size_t frames, double length) {
    return std::min(1.0, seconds(frames - 1 - frame) / length);
}

// Engine rumble: low-passed noise and a little hiss over a hum. Every frequency makes a whole
// number of cycles in the two seconds, and the noise is filtered as a loop, so the last frame
// leads into the first.
Stereo thrust() {
    const size_t frames = 2 * kRate;
    Stereo out(frames);
    std::vector<float> rumble[2] = {loopLowPass(loopLowPass(whiteNoise(frames, 11), 180), 180),
                                    loopLowPass(loopLowPass(whiteNoise(frames, 12), 180), 180)};
    std::vector<float> hiss[2] = {loopLowPass(whiteNoise(frames, 13), 1500),
                                  loopLowPass(whiteNoise(frames, 14), 1500)};
    for (size_t i = 0; i < frames; ++i) {
        double t = seconds(i);
        double throb = 0.75 + 0.25 * std::sin(kTwoPi * 6.0 * t);
        double hum = 0.5 * std::sin(kTwoPi * 55.0 * t) + 0.25 * std::sin(kTwoPi * 110.0 * t) +
                     0.12 * std::sin(kTwoPi * 165.5 * t);
        out.left[i] = static_cast<float>(throb * (hum + 6.0 * rumble[0][i] + 0.35 * hiss[0][i]));
        out.right[i] = static_cast<float>(throb * (hum + 6.0 * rumble[1][i] + 0.35 * hiss[1][i]));
    }
    return out;
}

// Two struck notes a fifth apart, each a few decaying partials; a 4 ms attack avoids a click.
Stereo success() {
    const size_t frames = static_cast<size_t>(0.6 * kRate);
    const double partials[][3] = {{1.0, 1.0, 7.0}, {2.0, 0.5, 10.0}, {3.0, 0.28, 14.0},   // ratio, level,
                                  {4.16, 0.15, 20.0}};                                      // decay per s
    const double notes[][3] = {{0.0, 1046.5, 0.8}, {0.09, 1568.0, 1.0}};   // start, Hz, level
    Stereo out(frames);
    for (size_t i = 0; i < frames; ++i) {
        double v = 0;
        for (const auto& note : notes) {
            double t = seconds(i) - note[0];
            if (t < 0) continue;
            double attack = std::min(1.0, t / 0.004);
            for (const auto& p : partials)
                v += note[2] * attack * p[1] * std::exp(-p[2] * t) *
                     std::sin(kTwoPi * note[1] * p[0] * t);
        }
        out.left[i] = out.right[i] = static_cast<float>(v * fadeOut(i, frames, 0.05));
    }
    return out;
}

// Noise whose low-pass closes as it decays, over a falling thump.
Stereo explosion() {
    const size_t frames = static_cast<size_t>(0.7 * kRate);
    Stereo out(frames);
    Noise noise[2] = {Noise(21), Noise(22)};
    double y[2][2] = {{0, 0}, {0, 0}};
    double thumpPhase = 0;
    for (size_t i = 0; i < frames; ++i) {
        double t = seconds(i);
        double envelope = std::min(1.0, t / 0.003) * std::exp(-6.0 * t) * fadeOut(i, frames, 0.08);
        double cutoff = 200.0 + 3800.0 * std::exp(-9.0 * t);
        double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
        thumpPhase += kTwoPi * (40.0 + 60.0 * std::exp(-12.0 * t)) / kRate;
        double thump = 0.6 * std::exp(-8.0 * t) * std::sin(thumpPhase);
        for (int c = 0; c < 2; ++c) {
            y[c][0] += a * (noise[c].next() - y[c][0]);
            y[c][1] += a * (y[c][0] - y[c][1]);
            (c ? out.right : out.left)[i] = static_cast<float>(envelope * (2.5 * y[c][1] + thump));
        }
    }
    return out;
}

void normalise(Stereo& sound) {
    float peak = 0;
    for (size_t i = 0; i < sound.frames(); ++i)
        peak = std::max({peak, std::fabs(sound.left[i]), std::fabs(sound.right[i])});
    for (size_t i = 0; i < sound.frames(); ++i) {
        sound.left[i] *= kPeak / peak;
        sound.right[i] *= kPeak / peak;
    }
}

bool write(const std::string& path, Stereo sound) {
    normalise(sound);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::cerr << "make_sounds: cannot write " << path << ": " << sf_strerror(nullptr) << "\n";
        return false;
    }
    std::vector<float> frames;
    for (size_t i = 0; i < sound.frames(); ++i) frames.insert(frames.end(), {sound.left[i], sound.right[i]});
    sf_count_t written = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(sound.frames()));
    sf_close(file);
    return written == static_cast<sf_count_t>(sound.frames());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds OUTPUT_FOLDER\n";
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    bool ok = write(folder + "tolvi_thrust_01.wav", thrust()) &&
              write(folder + "tolvi_success_01.wav", success()) &&
              write(folder + "tolvi_explosion_01.wav", explosion());
    return ok ? 0 : 1;
}
