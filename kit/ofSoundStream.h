#pragma once
// The audio output stream. With the OpenAL backend (ofSoundPlayer.h) it is RtAudio on the default
// output device; with the silent backend a null device whose thread asks for blocks at the same
// pace without a sound card. Either way the audio thread zeroes each interleaved float block and
// calls the app's five-argument sound output.

#include <atomic>
#include <memory>

class ofBaseApp;
class ofBaseSoundOutput;

class ofBaseSoundStream {
public:
    virtual ~ofBaseSoundStream() = default;
    virtual bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
                       int framesPerBuffer, int numBuffers) = 0;
    // Stops and closes; returns once the audio thread has ended. A stream never opened: nothing.
    virtual void close() = 0;
};

// The wrapper the app holds: a closed stream until setup.
class ofSoundStream {
public:
    ofSoundStream();
    ~ofSoundStream();
    // Cannot open: the audio library's message on standard error, no callbacks; returns false.
    bool setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int framesPerBuffer,
               int numBuffers);
    void close();

private:
    std::shared_ptr<ofBaseSoundStream> stream_;
};

// Counters of the null device, for tests.
struct ofNullSoundStats {
    std::atomic<int> setups{0};
    std::atomic<long long> blocks{0};
    std::atomic<int> closes{0};
};
ofNullSoundStats& ofGetNullSoundStats();
