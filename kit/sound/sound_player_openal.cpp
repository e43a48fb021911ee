#include "kit/sound/sound_player_openal.h"

#include <al.h>
#include <alc.h>
#include <alext.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "kit/ofLog.h"
#include "kit/ofUtils.h"
#include "kit/sound/sound_file.h"

namespace {
// A burst of pickups must not use up OpenAL's sources: past this many copies the one that has
// played longest is restarted.
constexpr size_t kMaxSourcesPerSound = 16;
// OpenAL refuses a pitch of 0 or below.
constexpr float kMinPitch = 0.001f;

class OpenAlSound;

struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool unavailable = false;           // tried and failed, or lost: do not retry on every load
    std::vector<OpenAlSound*> sounds;   // live sounds, released together at shutdown
};

// Never destroyed: players owned by static objects are destroyed after the other statics.
AlDevice& al() {
    static AlDevice* device = new AlDevice;
    return *device;
}

// One loaded sound: its buffer and the sources playing it.
class OpenAlSound {
public:
    explicit OpenAlSound(unsigned buffer) : buffer_(buffer) { al().sounds.push_back(this); }
    ~OpenAlSound() { release(); }
    OpenAlSound(const OpenAlSound&) = delete;
    OpenAlSound& operator=(const OpenAlSound&) = delete;

    void setVolume(float volume);
    void setLoop(bool loop);
    void play(float speed, bool multiPlay);
    // Frees the sources and the buffer; the sound is silent from then on.
    void release();

private:
    unsigned sourceToStart(bool multiPlay);
    unsigned newSource();
    unsigned longestPlaying() const;

    unsigned buffer_;
    std::vector<unsigned> sources_;
    float gain_ = 1;
    bool loop_ = false;
};

void closeDevice(AlDevice& d) {
    while (!d.sounds.empty()) d.sounds.back()->release();
    if (d.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.context);
    }
    if (d.device) alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
}

// OpenAL Soft complains on standard error about a device it cannot open or has lost; the kit
// reports both itself, in its own words. A log level the user chose is kept.
void quietenLibraryLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

bool openDevice() {
    AlDevice& d = al();
    if (d.context) return true;
    if (d.unavailable) return false;
    quietenLibraryLog();
    d.device = alcOpenDevice(nullptr);
    if (d.device) d.context = alcCreateContext(d.device, nullptr);
    if (d.context && alcMakeContextCurrent(d.context)) return true;
    closeDevice(d);
    d.unavailable = true;
    ofLog(OF_LOG_WARNING) << "ofSoundPlayer: no audio device could be opened; sound effects are silent";
    return false;
}

unsigned makeBuffer(const SoundFileData& data) {
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    ALenum format = data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, data.samples.data(),
                 static_cast<ALsizei>(data.samples.size() * sizeof(short)), data.sampleRate);
    if (alGetError() == AL_NO_ERROR) return buffer;
    alDeleteBuffers(1, &buffer);
    return 0;
}

void OpenAlSound::release() {
    if (!buffer_) return;
    if (!sources_.empty()) {
        alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }
    alDeleteBuffers(1, &buffer_);
    sources_.clear();
    buffer_ = 0;
    std::vector<OpenAlSound*>& sounds = al().sounds;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

// OpenAL rejects a negative gain and keeps the old one: a volume below 0 must be silence.
void OpenAlSound::setVolume(float volume) {
    gain_ = std::max(volume, 0.0f);
    for (unsigned source : sources_) alSourcef(source, AL_GAIN, gain_);
}

void OpenAlSound::setLoop(bool loop) {
    loop_ = loop;
    for (unsigned source : sources_) alSourcei(source, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void OpenAlSound::play(float speed, bool multiPlay) {
    if (!buffer_) return;
    unsigned source = sourceToStart(multiPlay);
    if (!source) return;
    alSourceStop(source);
    alSourcef(source, AL_PITCH, std::max(speed, kMinPitch));
    alSourcePlay(source);
}

// Without multi-play the one source restarts; with it a free source, a new one, or the oldest.
unsigned OpenAlSound::sourceToStart(bool multiPlay) {
    if (!multiPlay) return sources_.empty() ? newSource() : sources_.front();
    for (unsigned source : sources_) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return source;
    }
    unsigned source = sources_.size() < kMaxSourcesPerSound ? newSource() : 0;
    return source ? source : longestPlaying();
}

unsigned OpenAlSound::newSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer_));
    alSourcef(source, AL_GAIN, gain_);
    alSourcei(source, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    sources_.push_back(source);
    return source;
}

unsigned OpenAlSound::longestPlaying() const {
    unsigned oldest = 0;
    ALint oldestOffset = -1;
    for (unsigned source : sources_) {
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        if (offset > oldestOffset) {
            oldest = source;
            oldestOffset = offset;
        }
    }
    return oldest;
}

// A player keeps its settings itself, so that they hold for a sound loaded after them.
class OpenAlPlayer : public ofBaseSoundPlayer {
public:
    void load(const std::string& path, const SoundFileData* samples) override {
        sound_.reset();
        if (!samples || !openDevice()) return;
        if (unsigned buffer = makeBuffer(*samples)) {
            sound_ = std::make_unique<OpenAlSound>(buffer);
            sound_->setVolume(volume_);
            sound_->setLoop(loop_);
        } else {
            ofLog(OF_LOG_ERROR) << "ofSoundPlayer: OpenAL refused the samples of \"" << ofToDataPath(path) << "\"";
        }
    }
    void setVolume(float volume) override {
        volume_ = volume;
        if (sound_) sound_->setVolume(volume);
    }
    void setLoop(bool loop) override {
        loop_ = loop;
        if (sound_) sound_->setLoop(loop);
    }
    void setMultiPlay(bool multiPlay) override { multiPlay_ = multiPlay; }
    void setSpeed(float speed) override { speed_ = speed; }
    void play() override {
        if (sound_) sound_->play(speed_, multiPlay_);
    }

private:
    std::unique_ptr<OpenAlSound> sound_;
    float volume_ = 1, speed_ = 1;
    bool loop_ = false, multiPlay_ = false;
};

class OpenAlBackend : public ofBaseSoundBackend {
public:
    std::unique_ptr<ofBaseSoundPlayer> newPlayer() override { return std::make_unique<OpenAlPlayer>(); }

    void shutdown() override {
        closeDevice(al());
        al().unavailable = false;
    }

    // OpenAL Soft stops mixing for a device whose server has died and says so only when asked.
    void update() override {
        AlDevice& d = al();
        if (!d.device) return;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(d.device, ALC_CONNECTED, 1, &connected);
        if (connected) return;
        ofLog(OF_LOG_WARNING) << "ofSoundPlayer: the audio device went away; sound effects are silent from now on";
        closeDevice(d);
        d.unavailable = true;
    }
};
}  // namespace

std::shared_ptr<ofBaseSoundBackend> openAlSoundBackend() {
    static auto* backend = new std::shared_ptr<ofBaseSoundBackend>(std::make_shared<OpenAlBackend>());
    return *backend;
}
