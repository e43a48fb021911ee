// The data files the build generates next to the game: the essence icons and the sound effects.

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofTesting.h"
#include "tests/support/sound_test_files.h"

namespace {
const std::string dataDir = std::string(KALVORA_DATA_DIR) + "/";

const char* const iconNames[] = {"greenrecycle.png", "ocean.png", "tree.png", "windturbine.png",
                                 "industry.png", "petrol.png", "grey_car.png", "shopcart.png"};

struct SoundFile {
    const char* name;
    double seconds;
};
// The order matters: the tests below take entry 0 as the loop and entries 1 and 2 as the
// one-shots.
const SoundFile soundFiles[] = {{"sounds/tolvi_thrust_01.wav", 2.0},
                                {"sounds/tolvi_success_01.wav", 0.6},
                                {"sounds/tolvi_explosion_01.wav", 0.7}};

int sampleFormat(const std::string& path) {
    // libsndfile wants the format field zero before it opens a file for reading; sf_open then
    // fills the struct, so the file can be closed before the format is returned.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file) sf_close(file);
    return info.format;
}

float channelAt(const Samples& s, long long frame, int channel) {
    // Samples are interleaved: in stereo, frame 10 of channel 1 is at index 21.
    return s.data[frame * s.channels + channel];
}
}  // namespace

// Light shapes (they take the tint) framed by dark outline pixels, on a transparent ground.
TEST(DataFiles, IconsAre32By32RgbaPixelArt) {
    // Holds each icon's raw pixels, so two identical pictures collapse into one entry and the
    // count at the end falls short.
    std::set<std::string> distinct;
    for (const char* name : iconNames) {
        std::string path = dataDir + "PNG32pix/" + name;
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
        ASSERT_NE(bitmap, nullptr) << path;
        EXPECT_EQ(FreeImage_GetWidth(bitmap), 32u) << name;
        EXPECT_EQ(FreeImage_GetHeight(bitmap), 32u) << name;
        // Stops the test here because the loop below steps four bytes per pixel.
        ASSERT_EQ(FreeImage_GetBPP(bitmap), 32u) << name;
        int opaque = 0, clear = 0, light = 0, dark = 0;
        std::string pixels;
        for (unsigned y = 0; y < 32; ++y) {
            const BYTE* row = FreeImage_GetScanLine(bitmap, y);
            pixels.append(reinterpret_cast<const char*>(row), 32 * 4);
            for (unsigned x = 0; x < 32; ++x) {
                const BYTE* p = row + 4 * x;
                if (p[FI_RGBA_ALPHA] == 0) ++clear;
                // A half-transparent pixel is counted neither as clear nor as opaque, so a single
                // one makes the sum below miss 1024.
                if (p[FI_RGBA_ALPHA] != 255) continue;
                ++opaque;
                // Green alone stands in for brightness; values from 61 to 199 count as neither
                // light nor dark.
                if (p[FI_RGBA_GREEN] >= 200) ++light;
                if (p[FI_RGBA_GREEN] <= 60) ++dark;
            }
        }
        // The pixels were copied into the string, so the checks below no longer need the bitmap.
        FreeImage_Unload(bitmap);
        EXPECT_GT(clear, 100) << name;
        EXPECT_GT(opaque, 150) << name;
        EXPECT_EQ(opaque + clear, 32 * 32) << name << ": pixels are either drawn or empty";
        EXPECT_GT(light, opaque / 3) << name;
        EXPECT_GT(dark, 40) << name;
        distinct.insert(pixels);
    }
    EXPECT_EQ(distinct.size(), std::size(iconNames));
}

// Loud enough to hear, with headroom for several effects at once (peaks near 0.3), and exactly
// what the players expect.
TEST(DataFiles, SoundsAreNormalisedStereo16BitWavs) {
    for (const SoundFile& sound : soundFiles) {
        std::string path = dataDir + sound.name;
        EXPECT_EQ(sampleFormat(path), SF_FORMAT_WAV | SF_FORMAT_PCM_16) << path;
        Samples samples = readWav(path);
        ASSERT_EQ(samples.channels, 2) << path;
        EXPECT_EQ(samples.rate, 44100) << path;
        // Frames count both channels together: 2.0 seconds are 88200 frames, and the tolerance of
        // 0.05 seconds is 2205.
        EXPECT_NEAR(samples.frames() / 44100.0, sound.seconds, 0.05) << path;
        float peak = 0;
        double energy = 0;
        for (float v : samples.data) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        EXPECT_GT(peak, 0.25f) << path;
        EXPECT_LT(peak, 0.35f) << path;
        // The mean is taken over the samples of both channels. It catches a file that reaches the
        // right peak in one spike but is nearly silent elsewhere.
        EXPECT_GT(std::sqrt(energy / samples.data.size()), 0.02) << path << ": RMS";
    }
}

TEST(DataFiles, OneShotSoundsStartAndEndAtSilence) {
    for (const SoundFile& sound : {soundFiles[1], soundFiles[2]}) {
        Samples samples = readWav(dataDir + sound.name);
        // An empty file would make the last frame's index -1 below.
        ASSERT_GT(samples.frames(), 0) << sound.name;
        for (int c = 0; c < 2; ++c) {
            EXPECT_LT(std::fabs(channelAt(samples, 0, c)), 0.01f) << sound.name;
            EXPECT_LT(std::fabs(channelAt(samples, samples.frames() - 1, c)), 0.01f) << sound.name;
        }
    }
}

// Played in a loop, the step from the last frame back to the first is no bigger than the steps
// inside the sound, so there is no click at the seam.
TEST(DataFiles, ThrustLoopsWithoutAClick) {
    Samples samples = readWav(dataDir + soundFiles[0].name);
    // Also keeps the divisor of the mean, the number of steps, well above zero.
    ASSERT_GT(samples.frames(), 1000);
    for (int c = 0; c < 2; ++c) {
        double meanStep = 0;
        // Starts at 1 because each step looks back one frame, which gives one step fewer than
        // there are frames.
        for (long long f = 1; f < samples.frames(); ++f)
            meanStep += std::fabs(channelAt(samples, f, c) - channelAt(samples, f - 1, c));
        meanStep /= samples.frames() - 1;
        float seam = std::fabs(channelAt(samples, 0, c) - channelAt(samples, samples.frames() - 1, c));
        // The bound is four times the average step, not the largest one: with a mean step of 0.01
        // the seam must stay under 0.04. Each channel is held to its own mean.
        EXPECT_LT(seam, 4 * meanStep) << "channel " << c;
    }
}

TEST(DataFiles, EverySoundLoadsInAPlayer) {
    ofSetSoundBackend(ofSilentSoundBackend());
    // The player is given names relative to this root, unlike the tests above, which put dataDir
    // in front.
    ofSetDataPathRoot(KALVORA_DATA_DIR);
    for (const SoundFile& sound : soundFiles) {
        ofSoundPlayer player;
        EXPECT_TRUE(player.loadSound(sound.name)) << sound.name;
    }
    // Each player is gone by the end of its pass through the loop, before the backend is taken
    // out.
    ofSetSoundBackend(nullptr);
}
