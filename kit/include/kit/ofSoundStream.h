#pragma once
// The audio output stream, opened on the stream device that is current at setup
// (ofSoundBackend.h): RtAudio on the system's default output in the game. The audio thread zeroes
// each interleaved float block and calls the app's five-argument sound output.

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
