#pragma once
// The audio output stream, opened on the stream device that is current at setup
// (ofSoundBackend.h): RtAudio on the system's default output in the game. The audio thread zeroes
// each interleaved float block and calls the output's five-argument form, always with the block
// size asked for at setup, whatever size of block the device itself works in.
//
// Setup does not wait for the device: a sound server that has frozen would hold the caller up
// for ever, and the caller is the main loop, which must stay free to quit. It refuses at once
// what no device could play; a device that then does not open says why in one error line, and
// the stream stays silent.

#include <memory>
#include <string>

// What a stream delivers sound to and takes it from; ofBaseApp is both.
class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    virtual void onAudioInputBlock(float* buffer, int frames, int channels, int deviceId, long long tickCount) {
        (void)deviceId; (void)tickCount;
        onAudioInput(buffer, frames, channels);
    }
    virtual void onAudioInput(float* buffer, int frames, int channels) { onAudioReceived(buffer, frames, channels); }
    virtual void onAudioReceived(float*, int, int) {}
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    // Called by the audio thread once per block, with the block zeroed.
    virtual void onAudioOutputBlock(float* buffer, int frames, int channels, int deviceId, long long tickCount) {
        (void)deviceId; (void)tickCount;
        onAudioOutput(buffer, frames, channels);
    }
    virtual void onAudioOutput(float* buffer, int frames, int channels) { onAudioRequested(buffer, frames, channels); }
    virtual void onAudioRequested(float*, int, int) {}
};

// A stream device: what ofSoundStream opens and closes.
class ofBaseSoundStream {
public:
    virtual ~ofBaseSoundStream() = default;
    virtual bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
                       int framesPerBuffer, int numBuffers) = 0;
    // Stops and closes; returns once the device's opening is over and the audio thread has ended.
    // A stream never opened: nothing.
    virtual void close() = 0;
    // Main thread: why the device went away under the running stream, which then calls its output
    // no more; given once, at the first call after the loss, and empty at every other.
    virtual std::string takeLossReport() { return ""; }
};

// The wrapper the app holds: a closed stream until setup. While it is open, the kit's
// once-a-frame sound update (ofSoundUpdate) logs its device's loss as one error line.
class ofSoundStream {
public:
    ofSoundStream();
    ~ofSoundStream();
    ofSoundStream(const ofSoundStream&) = delete;
    ofSoundStream& operator=(const ofSoundStream&) = delete;
    // False, with one error line saying why, for what no device could play; otherwise true, while
    // the device may still be opening. A device that does not open: one error line saying why, no
    // callbacks.
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers);
    void close();

private:
    std::shared_ptr<ofBaseSoundStream> stream_;
};
