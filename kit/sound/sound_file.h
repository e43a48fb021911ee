#pragma once
// Decoding of sound files for the players: every file goes through libsndfile, whatever the
// backend, so a bad file fails the same way in the game and in the headless tests.
//
// A sound effect is short: a file of more than kMaxSoundSeconds, or at a rate outside
// kMinSoundRate..kMaxSoundRate, is refused from its header before any sample is read, so that no
// file can make a player hold more than about 23 MB.

#include <string>
#include <vector>

constexpr double kMaxSoundSeconds = 30;
constexpr int kMinSoundRate = 8000;
constexpr int kMaxSoundRate = 192000;

struct SoundFileData {
    std::vector<short> samples;   // 16-bit PCM, interleaved by frame
    int channels = 0;             // 1 or 2
    int sampleRate = 0;
};

// False, with the reason in error, when the file is missing, unreadable, not a sound file, damaged
// or cut short, empty, has more than two channels, or is too long or at a rate out of range.
bool readSoundFile(const std::string& path, SoundFileData& data, std::string& error);
