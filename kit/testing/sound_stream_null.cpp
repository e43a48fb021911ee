/*
 * Plays the part of a sound device: a thread asks the output for blocks on a steady clock and
 * nothing is heard. setup() closes a running stream, checks the parameters, then starts the
 * thread; close() raises a flag, wakes the thread and joins it. The output, sizes and buffer
 * change only while no thread runs, so the thread reads them unlocked; the mutex is for the stop
 * flag.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/ofLog.h"
#include "kit/sound/sound_stream_params.h"
#include "kit/sound/sound_stream_blocks.h"
#include "kit_testing/ofTesting.h"

namespace kit {

// No device: a thread asks for blocks at the device's pace (frames / rate seconds apart).
class NullSoundStream : public ofBaseSoundStream {
public:
    ~NullSoundStream() override;
    bool setup(ofBaseSoundOutput* output, int outChannels, int inChannels, int sampleRate,
               int framesPerBuffer, int numBuffers) override;
    void close() override;

private:
    void run(double period);

    ofBaseSoundOutput* output_ = nullptr;
    int channels_ = 0;
    int frames_ = 0;
    std::vector<float> block_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// A std::thread destroyed while still joinable ends the program, so the thread is joined first.
NullSoundStream::~NullSoundStream() { close(); }

bool NullSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels,
                            int sampleRate, int framesPerBuffer, int) {
    // Comes before the check, so a refused setup leaves the stream stopped rather than still
    // feeding the old output.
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
    // The cast keeps this from being an integer division: 512 frames at 44100 Hz give about 0.0116
    // s, not 0.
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
        lock.unlock();
        fillOutputBlock(output_, block_.data(), frames_, channels_, tick);
        ofGetNullSoundStats().blocks++;
        deadline += step;
        lock.lock();
        wake_.wait_until(lock, deadline, [this] { return stopping_; });
    }
}

void NullSoundStream::close() {
    if (!thread_.joinable()) return;
    {
        // Under the lock the flag cannot change between the thread's test of it and its sleep,
        // which would lose the wake-up.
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
