#pragma once
// The RtAudio output stream behind ofSoundStream, and the loss report of the open streams. What a
// stream's audio thread does for each block is in sound_stream_blocks.h (the null stream of the
// tests, in kit/testing, does it too).

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "kit/ofSoundStream.h"
#include "kit/sound/sound_stream_blocks.h"
#include "kit/sound/stream_failure.h"

class RtAudio;

// The system's default output through RtAudio, 32-bit float interleaved (see the .cpp for the
// routes). The device opens on a thread of the stream's own, which setup starts. A device that
// goes away while the stream runs stops the stream from the audio thread; takeLossReport then
// gives the reason once, on the main thread.
class ofRtAudioSoundStream : public ofBaseSoundStream {
public:
    ofRtAudioSoundStream();
    ~ofRtAudioSoundStream() override;
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers) override;
    void close() override;
    std::string takeLossReport() override;

    // Called by RtAudio's error callback on this stream's audio thread.
    void noteFailedWrite(const std::string& text);

    // A way to the default output: an RtAudio API, its stream flags, and names for the line that
    // says why no sound output opened.
    struct Route;
    // What the app asked for.
    struct Format {
        ofBaseSoundOutput* output;
        int channels, sampleRate, frames, buffers;
    };

private:
    static int callback(void* out, void* in, unsigned int frames, double time, unsigned int status,
                        void* self);
    void openFirstRoute(Format format);
    bool open(const Route& route, const Format& format, std::string& why);
    void openDevice(const Route& route, const Format& format, unsigned& frames);
    void closeDevice();

    std::thread opener_;   // owns audio_ until close joins it
    std::unique_ptr<RtAudio> audio_;
    // Audio thread only while the stream runs.
    kit::BlockAdapter blocks_;
    bool threadReady_ = false;
    // Audio thread only, until lost_ is set; the main thread reads the reason after that.
    kit::StreamFailureWatch watch_;
    unsigned long failedWrites_ = 0;
    char failure_[256] = {};
    std::atomic<bool> lost_{false};
    bool lossReported_ = false;
};

namespace kit {

// Main thread, once a frame: logs one error line for each open stream whose device has gone.
void reportLostSoundStreams();

}  // namespace kit
