#include "kit/sound/sound_streams.h"

#include "kit/ofSoundPlayer.h"

ofSoundStream::ofSoundStream() = default;

// The stream's thread calls into the app: it must be gone before the app's members are.
ofSoundStream::~ofSoundStream() { close(); }

bool ofSoundStream::setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate,
                          int framesPerBuffer, int numBuffers) {
    close();
    if (ofGetSoundBackend() == OF_SOUND_SILENT)
        stream_ = std::make_shared<NullSoundStream>();
    else
        stream_ = std::make_shared<ofRtAudioSoundStream>();
    return stream_->setup(app, outChannels, inChannels, sampleRate, framesPerBuffer, numBuffers);
}

void ofSoundStream::close() {
    if (stream_) stream_->close();
}

// Never destroyed: an app owned by a static object closes its stream while statics go away.
ofNullSoundStats& ofGetNullSoundStats() {
    static ofNullSoundStats* stats = new ofNullSoundStats;
    return *stats;
}
