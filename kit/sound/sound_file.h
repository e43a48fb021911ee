#pragma once
// Decoding of sound files for the players: every file goes through libsndfile, whatever the
// backend, so a bad file fails the same way in the game and in the headless tests.

#include <string>
#include <vector>

struct SoundFileData {
    std::vector<short> samples;   // 16-bit PCM, interleaved by frame
    int channels = 0;             // 1 or 2
    int sampleRate = 0;
};

// False, with the reason in error, when the file is missing, unreadable, truncated, empty or has
// more than two channels.
bool readSoundFile(const std::string& path, SoundFileData& data, std::string& error);
