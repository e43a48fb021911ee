#pragma once
// The audio output stream, opened on the stream device that is current at setup
// (ofSoundBackend.h): RtAudio on the system's default output in the game. The audio thread zeroes
// each interleaved float block and calls the app's five-argument sound output.
//
// Setup does not wait for the device: a sound server that has frozen would hold the caller up
// for ever, and the caller is the main loop, which must stay free to quit. It refuses at once
// what no device could play; a device that then does not open says why on standard error, and
// the stream stays silent.

#include <memory>

class ofBaseApp;
class ofBaseSoundOutput;

class ofBaseSoundStream {
public:
    virtual ~ofBaseSoundStream() = default;
    virtual bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
                       int framesPerBuffer, int numBuffers) = 0;
    // Stops and closes; returns once the device's opening is over and the audio thread has ended.
    // A stream never opened: nothing.
    virtual void close() = 0;
};

// The wrapper the app holds: a closed stream until setup.
class ofSoundStream {
public:
    ofSoundStream();
    ~ofSoundStream();
    // False, with the reason on standard error, for what no device could play; otherwise true,
    // while the device may still be opening. A device that does not open: the audio library's
    // message on standard error, no callbacks.
    bool setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate, int framesPerBuffer,
               int numBuffers);
    void close();

private:
    std::shared_ptr<ofBaseSoundStream> stream_;
};
