#pragma once
// The sound seams, like the renderer's (ofRenderer.h): what the players and the output stream
// play on, chosen before the first player loads and before the stream opens. The game keeps the
// defaults, OpenAL Soft for the players and RtAudio for the stream; tests and benchmarks put the
// silent backend and the null stream device of kit_testing/ofTesting.h in their place.

#include <functional>
#include <memory>
#include <string>

#include "kit/ofSoundStream.h"

struct SoundFileData;

// A backend's side of one ofSoundPlayer. The player decodes the file and logs a failure; the
// backend only plays. Every call is made on the main thread.
class ofBaseSoundPlayer {
public:
    virtual ~ofBaseSoundPlayer() = default;
    // The samples of the file at path (as the game named it), or null when it did not load:
    // then whatever the player held before falls silent.
    virtual void load(const std::string& path, const SoundFileData* samples) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setMultiPlay(bool multiPlay) = 0;
    virtual void setSpeed(float speed) = 0;
    virtual void play() = 0;
};

class ofBaseSoundBackend {
public:
    virtual ~ofBaseSoundBackend() = default;
    virtual std::unique_ptr<ofBaseSoundPlayer> newPlayer() = 0;
    // At exit, before the players are destroyed: frees what they hold; they stay silent after it.
    virtual void shutdown() = 0;
    // Once a frame, on the main thread: notices and reports a device that has gone away.
    virtual void update() {}
};

// Players loaded from now on use this backend; null brings back OpenAL Soft.
void ofSetSoundBackend(std::shared_ptr<ofBaseSoundBackend> backend);
std::shared_ptr<ofBaseSoundBackend> ofGetSoundBackend();

// Makes the device under each ofSoundStream::setup from now on; null brings back RtAudio.
using ofSoundStreamFactory = std::function<std::shared_ptr<ofBaseSoundStream>()>;
void ofSetSoundStreamFactory(ofSoundStreamFactory factory);
