#pragma once
// The RtAudio output stream behind ofSoundStream, and what a stream's audio thread does for each
// block (the null stream of the tests, in kit/testing, does the same).

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/ofAppRunner.h"
#include "kit/ofSoundStream.h"
#include "kit/sound/stream_failure.h"

class RtAudio;

// Runs on the audio thread: no allocation, logging or file access.
inline void fillOutputBlock(ofBaseSoundOutput* output, float* block, int frames, int channels,
                            long long tickCount) {
    std::fill(block, block + static_cast<size_t>(frames) * channels, 0.0f);
    output->onAudioOutputBlock(block, frames, channels, 0, tickCount);
}

// The system's default output through RtAudio, 32-bit float interleaved (see the .cpp for the
// route). The device opens on a thread of the stream's own, which setup starts. A device that goes
// away while the stream runs stops the stream from the audio thread; reportLostSoundStreams then
// says so once, from the main thread.
class ofRtAudioSoundStream : public ofBaseSoundStream {
public:
    ofRtAudioSoundStream();
    ~ofRtAudioSoundStream() override;
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers) override;
    void close() override;

    // A way to the default output: an RtAudio API and its stream flags.
    struct Route;

    // Called by RtAudio's error callback on this stream's audio thread.
    void noteFailedWrite(const std::string& text);
    // Main thread: the reason once the device is gone and not yet reported, else null.
    const char* takeLossReport();

private:
    static int callback(void* out, void* in, unsigned int frames, double time, unsigned int status,
                        void* self);
    void openFirstRoute(int outChannels, int sampleRate, int framesPerBuffer, int numBuffers);
    bool open(const Route& route, int outChannels, int sampleRate, int framesPerBuffer, int numBuffers,
              std::string& error);
    void closeDevice();

    std::thread opener_;   // owns audio_ until close joins it
    std::unique_ptr<RtAudio> audio_;
    ofBaseSoundOutput* output_ = nullptr;
    int channels_ = 0;
    long long tickCount_ = 0;
    // Audio thread only, until lost_ is set; the main thread reads the reason after that.
    StreamFailureWatch watch_;
    unsigned long failedWrites_ = 0;
    char failure_[256] = {};
    std::atomic<bool> lost_{false};
    bool lossReported_ = false;
};

// Main thread, once a frame: logs one error line for each stream whose device has gone.
void reportLostSoundStreams();
