// The silent backend of tests and benchmarks: its players play nothing and append every call,
// loaded or not, to one log.

#include <mutex>

#include "kit/sound/sound_file.h"
#include "kit_testing/ofTesting.h"

namespace {
struct EventLog {
    std::mutex mutex;
    std::vector<ofSoundEvent> events;
};

// Never destroyed: players owned by static objects may still be used while statics go away.
EventLog& eventLog() {
    static EventLog* log = new EventLog;
    return *log;
}

class SilentPlayer : public ofBaseSoundPlayer {
public:
    void load(const std::string& path, const SoundFileData* samples) override {
        path_ = path;
        record(ofSoundEvent::Load, samples ? 1.0f : 0.0f);
    }
    void setVolume(float volume) override { record(ofSoundEvent::Volume, volume); }
    void setLoop(bool loop) override { record(ofSoundEvent::Loop, loop ? 1.0f : 0.0f); }
    void setMultiPlay(bool multiPlay) override { record(ofSoundEvent::MultiPlay, multiPlay ? 1.0f : 0.0f); }
    void setSpeed(float speed) override {
        speed_ = speed;
        record(ofSoundEvent::Speed, speed);
    }
    // The speed the play uses is its value.
    void play() override { record(ofSoundEvent::Play, speed_); }

private:
    void record(ofSoundEvent::Kind kind, float value) const {
        EventLog& log = eventLog();
        std::lock_guard<std::mutex> lock(log.mutex);
        log.events.push_back({path_, kind, value});
    }

    std::string path_;   // "" before a load
    float speed_ = 1;
};

class SilentBackend : public ofBaseSoundBackend {
public:
    std::unique_ptr<ofBaseSoundPlayer> newPlayer() override { return std::make_unique<SilentPlayer>(); }
    void shutdown() override {}
};
}  // namespace

std::shared_ptr<ofBaseSoundBackend> ofSilentSoundBackend() {
    static auto* backend = new std::shared_ptr<ofBaseSoundBackend>(std::make_shared<SilentBackend>());
    return *backend;
}

std::vector<ofSoundEvent> ofSilentSoundEvents() {
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.events;
}

void ofClearSilentSoundEvents() {
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.events.clear();
}

void ofUseHeadlessSound() {
    ofSetSoundBackend(ofSilentSoundBackend());
    ofSetSoundStreamFactory(ofMakeNullSoundStream);
}

void ofUseRealSound() {
    ofSetSoundBackend(nullptr);
    ofSetSoundStreamFactory(nullptr);
}
