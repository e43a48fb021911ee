#pragma once
// What a stream's audio thread does for the app: zero a block and have the app fill it, in blocks
// of the size the app asked for, whatever size of block the device asks for.

#include <algorithm>
#include <vector>

#include "kit/ofSoundStream.h"

namespace kit {

// Runs on the audio thread: no allocation, logging or file access.
inline void fillOutputBlock(ofBaseSoundOutput* output, float* block, int frames, int channels,
                            long long tickCount) {
    std::fill(block, block + static_cast<size_t>(frames) * channels, 0.0f);
    output->onAudioOutputBlock(block, frames, channels, 0, tickCount);
}

// A sound system may grant another period than the one asked for (a JACK server runs at its own;
// ALSA's dmix at 1024 frames), and its callback then brings that many frames. The app's blocks
// are laid end to end over the device's: those that fit whole are made in place, and of one that
// does not, the part left over waits in the carry for the next device block. So the app is
// always asked for blocks of its own size, with tick counts 0, 1, 2..., and each of its blocks
// reaches the device once, in order, sample for sample. A block is made only when the device
// needs its first frame, so the carry adds less than one app block to the music's delay behind
// the world; the rest of that delay is the device's queue (sound_stream_params.h).
class BlockAdapter {
public:
    // Before the audio thread runs: the carry's one allocation.
    void setup(ofBaseSoundOutput* output, int blockFrames, int channels);
    // Audio thread: fills the device's block of frames frames; no allocation and no lock.
    void fill(float* out, int frames);

private:
    ofBaseSoundOutput* output_ = nullptr;
    int blockFrames_ = 0;
    int channels_ = 0;
    std::vector<float> carry_;   // the app's latest block
    int carried_ = 0;            // its last frames, not yet handed to the device
    long long tickCount_ = 0;
};

}  // namespace kit
