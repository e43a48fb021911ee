// The output stream on RtAudio. The library is created at setup (its constructor probes the sound
// servers and may print their complaints), asked for the default output device (on PulseAudio
// device 0 is a sink's monitor, an input), and opened with 32-bit float interleaved blocks.
// Without a sound server openStream throws; the message goes to standard error and the game runs
// on without music.

#include <RtAudio.h>
#include <unistd.h>

#include "kit/ofLog.h"
#include "kit/sound/sound_stream_params.h"
#include "kit/sound/sound_streams.h"

namespace {
// Written with write(2) from the audio thread: no allocation and no stdio lock.
void reportXrun() {
    static const char message[] = "Stream over/underflow detected.\n";
    ssize_t written = ::write(STDOUT_FILENO, message, sizeof message - 1);
    (void)written;
}

bool fail(const std::string& error) {
    ofLog(OF_LOG_ERROR) << "ofSoundStream: " << error;
    return false;
}
}  // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;

ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

bool ofRtAudioSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels,
                                 int sampleRate, int framesPerBuffer, int numBuffers) {
    close();
    std::string error =
        soundStreamParamsError(output, outChannels, inChannels, sampleRate, framesPerBuffer);
    if (!error.empty()) return fail(error);
    output_ = output;
    channels_ = outChannels;
    tickCount_ = 0;
    try {
        audio_ = std::make_unique<RtAudio>();
        audio_->showWarnings(false);
        RtAudio::StreamParameters parameters;
        parameters.deviceId = audio_->getDefaultOutputDevice();
        parameters.nChannels = static_cast<unsigned>(outChannels);
        RtAudio::StreamOptions options;
        options.numberOfBuffers = static_cast<unsigned>(std::max(numBuffers, 0));
        unsigned frames = static_cast<unsigned>(framesPerBuffer);
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(sampleRate),
                           &frames, &ofRtAudioSoundStream::callback, this, &options);
        audio_->startStream();
        return true;
    } catch (const RtAudioError& e) {
        close();
        return fail(e.getMessage());
    }
}

void ofRtAudioSoundStream::close() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError& e) {
        ofLog(OF_LOG_ERROR) << "ofSoundStream: " << e.getMessage();
    }
    audio_.reset();
}

int ofRtAudioSoundStream::callback(void* out, void*, unsigned int frames, double, unsigned int status,
                                   void* self) {
    auto* stream = static_cast<ofRtAudioSoundStream*>(self);
    if (status) reportXrun();
    fillOutputBlock(stream->output_, static_cast<float*>(out), static_cast<int>(frames),
                    stream->channels_, stream->tickCount_++);
    return 0;
}
