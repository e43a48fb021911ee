#pragma once
// Sound-file players. The backend is chosen once, before the first player loads: OpenAL Soft in
// the game, or a silent one that plays nothing and keeps a log of what was asked (tests).
// Files are read with libsndfile in both; a file that does not load, or no audio device, leaves
// the player silent and every call harmless.

#include <memory>
#include <string>
#include <vector>

struct ofSoundPlayerImpl;

class ofSoundPlayer {
public:
    ofSoundPlayer();
    ~ofSoundPlayer();
    ofSoundPlayer(const ofSoundPlayer&) = delete;
    ofSoundPlayer& operator=(const ofSoundPlayer&) = delete;

    // Path under the data folder. The stream flag is accepted for the game's sake; files are small.
    bool loadSound(const std::string& path, bool stream = false);
    bool isLoaded() const;
    // Applies at once to what plays and to later plays.
    void setVolume(float volume);
    void setLoop(bool loop);
    // With multi-play each play starts another copy; without it a play restarts the sound.
    void setMultiPlay(bool multiPlay);
    // Playback speed (1 = the file's own rate), used by the next play.
    void setSpeed(float speed);
    void play();

private:
    std::unique_ptr<ofSoundPlayerImpl> impl_;
};

enum ofSoundBackend { OF_SOUND_OPENAL, OF_SOUND_SILENT };
// Players and the output stream use this backend from now on (default OpenAL / RtAudio).
void ofSetSoundBackend(ofSoundBackend backend);
ofSoundBackend ofGetSoundBackend();

// What the silent backend was asked to do, in order.
struct ofSoundEvent {
    enum Kind { Load, Volume, Loop, MultiPlay, Speed, Play };
    std::string path;   // as the player was loaded with it ("" before a load)
    Kind kind;
    float value;        // volume, speed, or 1/0 for the flags and for Load's success
};
std::vector<ofSoundEvent> ofSilentSoundEvents();
void ofClearSilentSoundEvents();

// Shuts the sound-file library down at exit; players stay silent after it.
void ofSoundShutdown();
