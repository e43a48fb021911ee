#pragma once
// One loaded sound on OpenAL Soft: a buffer holding the samples and the sources playing it.
//
// Every sound shares one device and context, opened on the first load. Without a device the
// sound is never created and its player stays silent. ofSoundShutdown releases the sources and
// buffers of every live sound before the context goes, so players destroyed afterwards (the app
// is destroyed after the kit's exit callback) find nothing left to free.

#include <memory>
#include <string>
#include <vector>

#include "kit/sound/sound_file.h"

class OpenAlSound {
public:
    // Null when there is no audio device or OpenAL refuses the buffer (the reason is logged).
    static std::unique_ptr<OpenAlSound> create(const SoundFileData& data, const std::string& path);
    ~OpenAlSound();
    OpenAlSound(const OpenAlSound&) = delete;
    OpenAlSound& operator=(const OpenAlSound&) = delete;

    void setVolume(float volume);
    void setLoop(bool loop);
    void play(float speed, bool multiPlay);
    // Frees the sources and the buffer; the sound is silent from then on.
    void release();

private:
    explicit OpenAlSound(unsigned buffer) : buffer_(buffer) {}
    unsigned sourceToStart(bool multiPlay);
    unsigned newSource();
    unsigned longestPlaying() const;

    unsigned buffer_;
    std::vector<unsigned> sources_;
    float volume_ = 1;
    bool loop_ = false;
};

// Frees every sound's AL objects, then the context and the device.
void openAlShutdown();
