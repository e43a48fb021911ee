/*
 * Plays the part of a sound device with a thread that asks the app for blocks at the pace they
 * would play and discards the samples. A successful setup starts that thread, and close wakes it
 * and joins it. The two sides share the stop flag, which the thread reads under the mutex.
 */
#include <chrono>

#include "kit/ofLog.h"
#include "kit/ofTesting.h"
#include "kit/sound/sound_stream_params.h"
#include "kit/sound/sound_streams.h"

namespace kit {

NullSoundStream::~NullSoundStream() { close(); }

bool NullSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels,
                            int sampleRate, int framesPerBuffer, int) {
    // The old thread must end before its buffer and settings are replaced; a rejected setup
    // therefore still stops the previous stream.
    close();
    std::string error =
        soundStreamParamsError(output, outChannels, inChannels, sampleRate, framesPerBuffer);
    if (!error.empty()) {
        ofLog(OF_LOG_ERROR) << "ofSoundStream: " << error;
        return false;
    }
    output_ = output;
    channels_ = outChannels;
    frames_ = framesPerBuffer;
    block_.assign(static_cast<size_t>(frames_) * channels_, 0.0f);
    stopping_ = false;
    ofGetNullSoundStats().setups++;
    thread_ = std::thread(&NullSoundStream::run, this, double(framesPerBuffer) / sampleRate);
    return true;
}

// Paced by deadlines, not by sleeping a period after each block, so the rate does not drift.
void NullSoundStream::run(double period) {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    auto deadline = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    for (long long tick = 0; !stopping_; ++tick) {
        // The app's callback runs unlocked, so close can raise the flag meanwhile.
        lock.unlock();
        fillOutputBlock(output_, block_.data(), frames_, channels_, tick);
        ofGetNullSoundStats().blocks++;
        // At 480 frames and 48000 Hz deadlines lie 10 ms apart: a block that takes 3 ms is
        // followed by a 7 ms wait, and a late one by none.
        deadline += step;
        lock.lock();
        wake_.wait_until(lock, deadline, [this] { return stopping_; });
    }
}

void NullSoundStream::close() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    ofGetNullSoundStats().closes++;
}

}  // namespace kit

std::shared_ptr<ofBaseSoundStream> ofMakeNullSoundStream() { return std::make_shared<kit::NullSoundStream>(); }

// Never destroyed: an app owned by a static object closes its stream while statics go away.
ofNullSoundStats& ofGetNullSoundStats() {
    static ofNullSoundStats* stats = new ofNullSoundStats;
    return *stats;
}
