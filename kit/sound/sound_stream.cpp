// The stream wrapper: it makes the device through the current factory, and keeps the open ones
// where the once-a-frame sound update can ask them whether their device has gone.

#include <algorithm>
#include <mutex>
#include <vector>

#include "kit/ofLog.h"
#include "kit/ofSoundBackend.h"
#include "kit/sound/sound_streams.h"

namespace {
// Never destroyed: an app owned by a static object may open or close its stream while statics go.
ofSoundStreamFactory& streamFactory() {
    static ofSoundStreamFactory* factory = new ofSoundStreamFactory;
    return *factory;
}

// The devices of the open wrappers. A close takes its device out under the lock before closing
// it, so the update never asks a device that is closing.
struct OpenStreams {
    std::mutex mutex;
    std::vector<std::shared_ptr<ofBaseSoundStream>> streams;
};
OpenStreams& openStreams() {
    static OpenStreams* open = new OpenStreams;
    return *open;
}
}  // namespace

void ofSetSoundStreamFactory(ofSoundStreamFactory factory) { streamFactory() = std::move(factory); }

ofSoundStream::ofSoundStream() = default;

// The stream's thread calls into the app: it must be gone before the app's members are.
ofSoundStream::~ofSoundStream() { close(); }

bool ofSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
                          int framesPerBuffer, int numBuffers) {
    close();
    const ofSoundStreamFactory& factory = streamFactory();
    stream_ = factory ? factory() : std::make_shared<ofRtAudioSoundStream>();
    if (!stream_->setup(output, outChannels, inChannels, sampleRate, framesPerBuffer, numBuffers))
        return false;
    std::lock_guard<std::mutex> lock(openStreams().mutex);
    openStreams().streams.push_back(stream_);
    return true;
}

void ofSoundStream::close() {
    if (!stream_) return;
    {
        std::lock_guard<std::mutex> lock(openStreams().mutex);
        std::vector<std::shared_ptr<ofBaseSoundStream>>& streams = openStreams().streams;
        streams.erase(std::remove(streams.begin(), streams.end(), stream_), streams.end());
    }
    stream_->close();
}

namespace kit {
void reportLostSoundStreams() {
    std::lock_guard<std::mutex> lock(openStreams().mutex);
    for (const std::shared_ptr<ofBaseSoundStream>& stream : openStreams().streams) {
        std::string why = stream->takeLossReport();
        if (!why.empty())
            ofLog(OF_LOG_ERROR) << "ofSoundStream: the music stopped: the sound server or device went away ("
                                << why << ")";
    }
}
}  // namespace kit
