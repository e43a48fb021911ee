#include "kit/sound/sound_player_openal.h"

#include <al.h>
#include <alc.h>
#include <alext.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ofLog.h"
#include "kit/ofUtils.h"
#include "kit/sound/sound_file.h"

namespace {
using Clock = std::chrono::steady_clock;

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

// One loaded sound: its samples, the buffer holding them on the device, and the copies playing
// it. The samples and each copy's start stay with the sound, so that it can carry on from another
// device after the first one went away.
class OpenAlSound {
public:
    explicit OpenAlSound(const SoundFileData& samples);
    ~OpenAlSound() { release(); }
    OpenAlSound(const OpenAlSound&) = delete;
    OpenAlSound& operator=(const OpenAlSound&) = delete;

    bool loaded() const { return buffer_ != 0; }
    void setVolume(float volume);
    void setLoop(bool loop);
    void play(float speed, bool multiPlay);
    // Deletes the buffer and the sources on a device that is going, remembering what plays.
    void detach();
    // On the device opened in its place: the buffer again, and every copy that would still be
    // playing, from where it would be by now.
    void attach();
    // Frees everything; the sound is silent from then on.
    void release();

private:
    struct Copy {
        unsigned source;
        Clock::time_point started;
        float pitch;
    };
    Copy* copyToStart(bool multiPlay);
    Copy* newCopy();
    Copy* oldest();
    long long framePlayingAt(const Copy& copy, Clock::time_point now) const;

    SoundFileData samples_;
    unsigned buffer_ = 0;
    std::vector<Copy> copies_;
    float gain_ = 1;
    bool loop_ = false;
};

// --- The device ----------------------------------------------------------------------------------

// OpenAL Soft complains on standard error about a device it cannot open or has lost; the kit
// reports both itself, in its own words. A log level the user chose is kept.
void quietenLibraryLog() { setenv("ALSOFT_LOGLEVEL", "0", 0); }

// Runs open() with the environment variable set to value, then puts back what was there.
ALCdevice* withEnvironment(const char* name, const std::string& value, ALCdevice* (*open)()) {
    const char* old = getenv(name);
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv(name, value.c_str(), 1);
    ALCdevice* device = open();
    if (saved) setenv(name, saved->c_str(), 1);
    else unsetenv(name);
    return device;
}

ALCdevice* openDefaultOutput() { return alcOpenDevice(nullptr); }

// OpenAL Soft reads its options once, when it is first used, and only from files (no variable or
// attribute sets allow-moves). The kit's default goes in a file of its own in a scratch folder,
// put for that moment at the end of XDG_CONFIG_DIRS: OpenAL Soft reads it right after the system's
// /etc/openal/alsoft.conf and before every other file (/etc/xdg, ~/.alsoftrc, ~/.config, one
// beside the program, ALSOFT_CONF), which still override it and are never written.
ALCdevice* openFirstDevice() {
    quietenLibraryLog();
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kalvora-openal-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) return openDefaultOutput();
    const std::filesystem::path folder = pattern;
    // The PulseAudio backend forbids the server to move its stream unless allowed. It also turns
    // "the default output" into that output's name when it opens; PulseAudio 16 and PipeWire 0.3
    // move such a stream with the default all the same, and off an output that goes away.
    std::ofstream(folder / "alsoft.conf") << "[pulse]\nallow-moves = true\n";
    const char* dirs = getenv("XDG_CONFIG_DIRS");
    ALCdevice* device = withEnvironment("XDG_CONFIG_DIRS",
                                        std::string(dirs && *dirs ? dirs : "/etc/xdg") + ":" + folder.string(),
                                        openDefaultOutput);
    std::filesystem::remove_all(folder, error);
    return device;
}

void disconnect(AlDevice& d) {
    if (d.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.context);
    }
    if (d.device) alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
}

void closeDevice(AlDevice& d) {
    while (!d.sounds.empty()) d.sounds.back()->release();
    disconnect(d);
}

// The default output with a current context, or nothing open.
bool connect(AlDevice& d) {
    static bool libraryStarted = false;
    d.device = libraryStarted ? openDefaultOutput() : openFirstDevice();
    libraryStarted = true;
    if (d.device) d.context = alcCreateContext(d.device, nullptr);
    if (d.context && alcMakeContextCurrent(d.context)) return true;
    disconnect(d);
    return false;
}

bool openDevice() {
    AlDevice& d = al();
    if (d.context) return true;
    if (d.unavailable) return false;
    if (connect(d)) return true;
    d.unavailable = true;
    ofLog(OF_LOG_WARNING) << "ofSoundPlayer: no audio device could be opened; sound effects are silent";
    return false;
}

// The device went away: the default output in its place, every sound carried over to it.
bool reopenDevice(AlDevice& d) {
    for (OpenAlSound* sound : d.sounds) sound->detach();
    disconnect(d);
    if (!connect(d)) return false;
    const std::vector<OpenAlSound*> sounds = d.sounds;   // a sound that fails to attach leaves the list
    for (OpenAlSound* sound : sounds) sound->attach();
    return true;
}

bool connected(ALCdevice* device) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected;
}

// --- One sound -----------------------------------------------------------------------------------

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

OpenAlSound::OpenAlSound(const SoundFileData& samples) : samples_(samples), buffer_(makeBuffer(samples)) {
    if (buffer_) al().sounds.push_back(this);
}

void OpenAlSound::detach() {
    std::vector<ALuint> sources;
    for (Copy& copy : copies_) sources.push_back(std::exchange(copy.source, 0));
    if (!sources.empty()) {
        alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
        alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    }
    if (buffer_) alDeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

void OpenAlSound::attach() {
    buffer_ = makeBuffer(samples_);
    if (!buffer_) return release();
    const Clock::time_point now = Clock::now();
    const std::vector<Copy> before = std::exchange(copies_, {});
    for (const Copy& copy : before) {
        const long long frame = framePlayingAt(copy, now);
        if (frame < 0) continue;
        Copy* resumed = newCopy();
        if (!resumed) return;
        resumed->started = copy.started;
        resumed->pitch = copy.pitch;
        alSourcef(resumed->source, AL_PITCH, copy.pitch);
        alSourcei(resumed->source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        alSourcePlay(resumed->source);
    }
}

// The frame a copy plays at that time, or -1 when it has ended. A copy whose loop was turned off
// after some rounds counts as ended: at most the rest of one round is lost.
long long OpenAlSound::framePlayingAt(const Copy& copy, Clock::time_point now) const {
    const long long frames = static_cast<long long>(samples_.samples.size()) / samples_.channels;
    const double seconds = std::chrono::duration<double>(now - copy.started).count();
    const long long frame = static_cast<long long>(seconds * copy.pitch * samples_.sampleRate);
    if (loop_) return frame % frames;
    return frame < frames ? frame : -1;
}

void OpenAlSound::release() {
    detach();
    copies_.clear();
    samples_ = SoundFileData();
    std::vector<OpenAlSound*>& sounds = al().sounds;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

// OpenAL rejects a negative gain and keeps the old one: a volume below 0 must be silence.
void OpenAlSound::setVolume(float volume) {
    gain_ = std::max(volume, 0.0f);
    for (const Copy& copy : copies_) alSourcef(copy.source, AL_GAIN, gain_);
}

void OpenAlSound::setLoop(bool loop) {
    loop_ = loop;
    for (const Copy& copy : copies_) alSourcei(copy.source, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void OpenAlSound::play(float speed, bool multiPlay) {
    if (!buffer_) return;
    Copy* copy = copyToStart(multiPlay);
    if (!copy) return;
    copy->started = Clock::now();
    copy->pitch = std::max(speed, kMinPitch);
    alSourceStop(copy->source);
    alSourcef(copy->source, AL_PITCH, copy->pitch);
    alSourcePlay(copy->source);
}

// Without multi-play the one copy restarts; with it a copy that has ended, a new one, or the
// oldest.
OpenAlSound::Copy* OpenAlSound::copyToStart(bool multiPlay) {
    if (!multiPlay) return copies_.empty() ? newCopy() : &copies_.front();
    for (Copy& copy : copies_) {
        ALint state = 0;
        alGetSourcei(copy.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return &copy;
    }
    Copy* copy = copies_.size() < kMaxSourcesPerSound ? newCopy() : nullptr;
    return copy ? copy : oldest();
}

OpenAlSound::Copy* OpenAlSound::newCopy() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer_));
    alSourcef(source, AL_GAIN, gain_);
    alSourcei(source, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    copies_.push_back({source, Clock::now(), 1});
    return &copies_.back();
}

// By its start, not by how far it has played: copies play at different speeds, and loops wrap.
OpenAlSound::Copy* OpenAlSound::oldest() {
    auto first = std::min_element(copies_.begin(), copies_.end(),
                                  [](const Copy& a, const Copy& b) { return a.started < b.started; });
    return first == copies_.end() ? nullptr : &*first;
}

// --- The backend ---------------------------------------------------------------------------------

// A player keeps its settings itself, so that they hold for a sound loaded after them.
class OpenAlPlayer : public ofBaseSoundPlayer {
public:
    void load(const std::string& path, const SoundFileData* samples) override {
        sound_.reset();
        if (!samples || !openDevice()) return;
        auto sound = std::make_unique<OpenAlSound>(*samples);
        if (!sound->loaded()) {
            ofLog(OF_LOG_ERROR) << "ofSoundPlayer: OpenAL refused the samples of \"" << ofToDataPath(path) << "\"";
            return;
        }
        sound_ = std::move(sound);
        sound_->setVolume(volume_);
        sound_->setLoop(loop_);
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

    // OpenAL Soft stops mixing for a device that is gone and says so only when asked; asking costs
    // a few microseconds.
    void update() override {
        AlDevice& d = al();
        if (!d.device || connected(d.device)) return;
        if (reopenDevice(d)) {
            ofLog(OF_LOG_NOTICE) << "ofSoundPlayer: the audio device went away; sound effects play on the default "
                                    "output";
            return;
        }
        ofLog(OF_LOG_WARNING) << "ofSoundPlayer: the audio device went away and no other could be opened; sound "
                                 "effects are silent from now on";
        closeDevice(d);
        d.unavailable = true;
    }
};
}  // namespace

std::shared_ptr<ofBaseSoundBackend> openAlSoundBackend() {
    static auto* backend = new std::shared_ptr<ofBaseSoundBackend>(std::make_shared<OpenAlBackend>());
    return *backend;
}
