// The decoding of sound files refuses from the header what cannot be a sound effect, before it
// reads a sample: a rate no player could mean, or a length that would hold the memory of minutes.

#include <gtest/gtest.h>

#include "kit/sound/sound_file.h"
#include "tests/support/log_and_files.h"
#include "tests/support/wav_header.h"

TEST(SoundFile, RatesAndLengthsOutsideASoundEffectsAreRefusedWithTheReason) {
    ScratchFolder folder;
    const struct {
        unsigned rate;
        unsigned short channels;
        unsigned frames;
        const char* reason;   // "" when it loads
    } cases[] = {
        {1, 1, 1, "sample rate 1 Hz (a sound effect plays at 8000 to 192000 Hz)"},
        {7999, 1, 100, "sample rate 7999 Hz (a sound effect plays at 8000 to 192000 Hz)"},
        {8000, 1, 100, ""},
        {192000, 2, 100, ""},
        {192001, 2, 100, "sample rate 192001 Hz (a sound effect plays at 8000 to 192000 Hz)"},
        {2147483647u, 2, 100, "sample rate 2147483647 Hz (a sound effect plays at 8000 to 192000 Hz)"},
        {8000, 1, 30 * 8000, ""},
        {8000, 1, 30 * 8000 + 800, "too long: 30.1 s (a sound effect lasts at most 30 s)"},
        {44100, 2, 20 * 60 * 44100, "too long: 1200.0 s (a sound effect lasts at most 30 s)"},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.rate) + "Hz-" + std::to_string(c.frames) + ".wav";
        SCOPED_TRACE(name);
        ASSERT_TRUE(wav_header::writeSilence(folder.file(name), c.rate, c.channels, c.frames));
        SoundFileData data;
        std::string error;
        EXPECT_EQ(readSoundFile(folder.file(name), data, error), *c.reason == '\0');
        EXPECT_EQ(error, c.reason);
        const bool loaded = *c.reason == '\0';
        EXPECT_EQ(data.samples.size(), loaded ? size_t(c.frames) * c.channels : 0u) << "read before refusing";
        EXPECT_EQ(data.sampleRate, loaded ? static_cast<int>(c.rate) : 0);
    }
}
