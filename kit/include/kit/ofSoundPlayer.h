#pragma once
// Sound-file players. Each player speaks to the sound backend that is current when it loads
// (ofSoundBackend.h): OpenAL Soft in the game. Files are read with libsndfile whatever the backend;
// a file that does not load, or no audio device, leaves the player silent and every call harmless.

#include <memory>
#include <string>

struct ofSoundPlayerImpl;

class ofSoundPlayer {
public:
    ofSoundPlayer();
    ~ofSoundPlayer();
    ofSoundPlayer(const ofSoundPlayer&) = delete;
    ofSoundPlayer& operator=(const ofSoundPlayer&) = delete;

    // Path under the data folder. The stream flag is accepted for the game's sake; files are small.
    // A load that fails silences what the player held before.
    bool loadSound(const std::string& path, bool stream = false);
    bool isLoaded() const;
    // Applies at once to what plays and to later plays; below 0 is silence.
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

// Shuts the sound-file library down at exit; players stay silent after it.
void ofSoundShutdown();

// Called by the run loop once a frame, on the main thread: reports a sound device or server that
// was lost since the last call (the threads that notice it may not log) and lets go of it.
void ofSoundUpdate();
