// The player front: it keeps the player's settings, logs a file that does not load, and passes
// every call to the backend chosen when the file was loaded. Before a load, or after a failed
// one, there is no OpenAL sound behind the player and every call only updates its settings.

#include <atomic>

#include "kit/ofLog.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"
#include "kit/sound/sound_player_openal.h"
#include "kit/sound/sound_player_silent.h"

namespace {
std::atomic<ofSoundBackend> currentBackend{OF_SOUND_OPENAL};
}  // namespace

struct ofSoundPlayerImpl {
    std::string path;   // as given to loadSound
    ofSoundBackend backend = ofGetSoundBackend();
    bool loaded = false;
    float volume = 1;
    float speed = 1;
    bool loop = false;
    bool multiPlay = false;
    std::unique_ptr<OpenAlSound> sound;

    void record(ofSoundEvent::Kind kind, float value) const {
        if (backend == OF_SOUND_SILENT) recordSilentSoundEvent(path, kind, value);
    }
};

void ofSetSoundBackend(ofSoundBackend backend) { currentBackend = backend; }
ofSoundBackend ofGetSoundBackend() { return currentBackend; }

ofSoundPlayer::ofSoundPlayer() : impl_(new ofSoundPlayerImpl) {}
ofSoundPlayer::~ofSoundPlayer() = default;

bool ofSoundPlayer::loadSound(const std::string& path, bool) {
    ofSoundPlayerImpl& p = *impl_;
    p.sound.reset();
    p.path = path;
    p.backend = ofGetSoundBackend();
    std::string fullPath = ofToDataPath(path);
    SoundFileData data;
    std::string error;
    p.loaded = readSoundFile(fullPath, data, error);
    if (!p.loaded)
        ofLog(OF_LOG_ERROR) << "ofSoundPlayer: cannot load \"" << fullPath << "\": " << error;
    if (p.loaded && p.backend == OF_SOUND_OPENAL) p.sound = OpenAlSound::create(data, fullPath);
    if (p.sound) {
        p.sound->setVolume(p.volume);
        p.sound->setLoop(p.loop);
    }
    p.record(ofSoundEvent::Load, p.loaded ? 1.0f : 0.0f);
    return p.loaded;
}

bool ofSoundPlayer::isLoaded() const { return impl_->loaded; }

void ofSoundPlayer::setVolume(float volume) {
    impl_->volume = volume;
    if (impl_->sound) impl_->sound->setVolume(volume);
    impl_->record(ofSoundEvent::Volume, volume);
}

void ofSoundPlayer::setLoop(bool loop) {
    impl_->loop = loop;
    if (impl_->sound) impl_->sound->setLoop(loop);
    impl_->record(ofSoundEvent::Loop, loop ? 1.0f : 0.0f);
}

void ofSoundPlayer::setMultiPlay(bool multiPlay) {
    impl_->multiPlay = multiPlay;
    impl_->record(ofSoundEvent::MultiPlay, multiPlay ? 1.0f : 0.0f);
}

void ofSoundPlayer::setSpeed(float speed) {
    impl_->speed = speed;
    impl_->record(ofSoundEvent::Speed, speed);
}

// The silent backend records the speed the play uses as its value.
void ofSoundPlayer::play() {
    if (impl_->sound) impl_->sound->play(impl_->speed, impl_->multiPlay);
    impl_->record(ofSoundEvent::Play, impl_->speed);
}

void ofSoundShutdown() { openAlShutdown(); }
