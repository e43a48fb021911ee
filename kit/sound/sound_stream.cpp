#include "kit/ofSoundBackend.h"
#include "kit/sound/sound_streams.h"

namespace {
// Never destroyed: an app owned by a static object may open or close its stream while statics go.
ofSoundStreamFactory& streamFactory() {
    static ofSoundStreamFactory* factory = new ofSoundStreamFactory;
    return *factory;
}
}  // namespace

void ofSetSoundStreamFactory(ofSoundStreamFactory factory) { streamFactory() = std::move(factory); }

ofSoundStream::ofSoundStream() = default;

// The stream's thread calls into the app: it must be gone before the app's members are.
ofSoundStream::~ofSoundStream() { close(); }

bool ofSoundStream::setup(ofBaseApp* app, int outChannels, int inChannels, int sampleRate,
                          int framesPerBuffer, int numBuffers) {
    close();
    const ofSoundStreamFactory& factory = streamFactory();
    stream_ = factory ? factory() : std::make_shared<ofRtAudioSoundStream>();
    return stream_->setup(app, outChannels, inChannels, sampleRate, framesPerBuffer, numBuffers);
}

void ofSoundStream::close() {
    if (stream_) stream_->close();
}
