#pragma once
// The two output streams behind ofSoundStream, and what their audio threads do for each block.

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/ofAppRunner.h"
#include "kit/ofSoundStream.h"

class RtAudio;

// Runs on the audio thread: no allocation, logging or file access.
inline void fillOutputBlock(ofBaseSoundOutput* output, float* block, int frames, int channels,
                            long long tickCount) {
    std::fill(block, block + static_cast<size_t>(frames) * channels, 0.0f);
    output->onAudioOutputBlock(block, frames, channels, 0, tickCount);
}

// The default output device through RtAudio, 32-bit float interleaved.
class ofRtAudioSoundStream : public ofBaseSoundStream {
public:
    ofRtAudioSoundStream();
    ~ofRtAudioSoundStream() override;
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers) override;
    void close() override;

private:
    static int callback(void* out, void* in, unsigned int frames, double time, unsigned int status,
                        void* self);

    std::unique_ptr<RtAudio> audio_;
    ofBaseSoundOutput* output_ = nullptr;
    int channels_ = 0;
    long long tickCount_ = 0;
};

// No device: a thread asks for blocks at the device's pace (frames / rate seconds apart).
class NullSoundStream : public ofBaseSoundStream {
public:
    ~NullSoundStream() override;
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers) override;
    void close() override;

private:
    void run(double period);

    ofBaseSoundOutput* output_ = nullptr;
    int channels_ = 0;
    int frames_ = 0;
    std::vector<float> block_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};
