// The player front: it decodes the file, logs a file that does not load, and hands every call to
// its backend's player. A player takes the backend that is current when it is made, and the
// current one again at each load if that has changed since (a test may choose the backend after
// the game's players exist); settings made before such a change are not carried over.

#include "kit/ofLog.h"
#include "kit/ofSoundBackend.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofUtils.h"
#include "kit/sound/alsa_messages.h"
#include "kit/sound/sound_file.h"
#include "kit/sound/sound_player_openal.h"
#include "kit/sound/sound_streams.h"

namespace {
// Never destroyed: players owned by static objects may load or play while statics go away.
std::shared_ptr<ofBaseSoundBackend>& currentBackend() {
    static auto* backend = [] {
        kit::quietAlsaLib();   // before OpenAL Soft's first look for a device, which may be through ALSA
        return new std::shared_ptr<ofBaseSoundBackend>(openAlSoundBackend());
    }();
    return *backend;
}
}  // namespace

void ofSetSoundBackend(std::shared_ptr<ofBaseSoundBackend> backend) {
    currentBackend() = backend ? std::move(backend) : openAlSoundBackend();
}

std::shared_ptr<ofBaseSoundBackend> ofGetSoundBackend() { return currentBackend(); }

struct ofSoundPlayerImpl {
    std::shared_ptr<ofBaseSoundBackend> backend = ofGetSoundBackend();
    std::unique_ptr<ofBaseSoundPlayer> player = backend->newPlayer();
    bool loaded = false;
};

ofSoundPlayer::ofSoundPlayer() : impl_(new ofSoundPlayerImpl) {}
ofSoundPlayer::~ofSoundPlayer() = default;

bool ofSoundPlayer::loadSound(const std::string& path, bool) {
    ofSoundPlayerImpl& p = *impl_;
    if (p.backend != ofGetSoundBackend()) {
        p.backend = ofGetSoundBackend();
        p.player = p.backend->newPlayer();
    }
    std::string fullPath = ofToDataPath(path);
    SoundFileData data;
    std::string error;
    p.loaded = readSoundFile(fullPath, data, error);
    if (!p.loaded)
        ofLog(OF_LOG_ERROR) << "ofSoundPlayer: cannot load \"" << fullPath << "\": " << error;
    p.player->load(path, p.loaded ? &data : nullptr);
    return p.loaded;
}

bool ofSoundPlayer::isLoaded() const { return impl_->loaded; }
void ofSoundPlayer::setVolume(float volume) { impl_->player->setVolume(volume); }
void ofSoundPlayer::setLoop(bool loop) { impl_->player->setLoop(loop); }
void ofSoundPlayer::setMultiPlay(bool multiPlay) { impl_->player->setMultiPlay(multiPlay); }
void ofSoundPlayer::setSpeed(float speed) { impl_->player->setSpeed(speed); }
void ofSoundPlayer::play() { impl_->player->play(); }

void ofSoundShutdown() { ofGetSoundBackend()->shutdown(); }

void ofSoundUpdate() {
    kit::reportLostSoundStreams();
    ofGetSoundBackend()->update();
}
