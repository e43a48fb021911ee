/*
 * Cuts a stream of fixed-size app blocks to fit device blocks of another size, keeping the unsent
 * tail of one block between calls.
 */
#include "kit/sound/sound_stream_blocks.h"

namespace kit {

void BlockAdapter::setup(ofBaseSoundOutput* output, int blockFrames, int channels) {
    output_ = output;
    blockFrames_ = blockFrames;
    channels_ = channels;
    carry_.assign(static_cast<size_t>(blockFrames) * channels, 0.0f);
    carried_ = 0;
    tickCount_ = 0;
}

void BlockAdapter::fill(float* out, int frames) {
    const size_t width = static_cast<size_t>(channels_);
    while (frames > 0) {
        int n = blockFrames_;
        if (carried_ > 0) {
            n = std::min(frames, carried_);
            // The unsent frames sit at the block's end: with blocks of 512 and 224 still carried,
            // reading starts at frame 288.
            const float* from = carry_.data() + (blockFrames_ - carried_) * width;
            std::copy(from, from + n * width, out);
            carried_ -= n;
        } else if (frames >= blockFrames_) {
            fillOutputBlock(output_, out, blockFrames_, channels_, tickCount_++);
        } else {
            fillOutputBlock(output_, carry_.data(), blockFrames_, channels_, tickCount_++);
            carried_ = blockFrames_;
            // Nothing has reached the device yet, so out and frames must stay put.
            continue;
        }
        out += n * width;
        frames -= n;
    }
}

}  // namespace kit
