#include "kit/sound/sound_player_openal.h"

#include <al.h>
#include <alc.h>

#include <algorithm>

#include "kit/ofLog.h"

namespace {
// A burst of pickups must not use up OpenAL's sources: past this many copies the one that has
// played longest is restarted.
constexpr size_t kMaxSourcesPerSound = 16;
// OpenAL refuses a pitch of 0 or below.
constexpr float kMinPitch = 0.001f;

struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool unavailable = false;           // tried once and failed: do not retry on every load
    std::vector<OpenAlSound*> sounds;   // live sounds, released together at shutdown
};

// Never destroyed: players owned by static objects are destroyed after the other statics.
AlDevice& al() {
    static AlDevice* device = new AlDevice;
    return *device;
}

void closeDevice(AlDevice& d) {
    if (d.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.context);
    }
    if (d.device) alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
}

bool openDevice() {
    AlDevice& d = al();
    if (d.context) return true;
    if (d.unavailable) return false;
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
}  // namespace

std::unique_ptr<OpenAlSound> OpenAlSound::create(const SoundFileData& data, const std::string& path) {
    if (!openDevice()) return nullptr;
    unsigned buffer = makeBuffer(data);
    if (!buffer) {
        ofLog(OF_LOG_ERROR) << "ofSoundPlayer: OpenAL refused the samples of \"" << path << "\"";
        return nullptr;
    }
    std::unique_ptr<OpenAlSound> sound(new OpenAlSound(buffer));
    al().sounds.push_back(sound.get());
    return sound;
}

OpenAlSound::~OpenAlSound() { release(); }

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

void OpenAlSound::setVolume(float volume) {
    volume_ = std::max(volume, 0.0f);
    for (unsigned source : sources_) alSourcef(source, AL_GAIN, volume_);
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
    alSourcef(source, AL_GAIN, volume_);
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

void openAlShutdown() {
    AlDevice& d = al();
    while (!d.sounds.empty()) d.sounds.back()->release();
    closeDevice(d);
    d.unavailable = false;
}
