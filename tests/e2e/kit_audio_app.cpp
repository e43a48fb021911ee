// A tiny program on the kit's sound, for the end-to-end audio test (not the game).
//   kit_audio_app stream [seconds]   a 440 Hz sine at 0.5 on both channels through RtAudio, asked
//                                    for in blocks of 256 frames
//   kit_audio_app player FILE [seconds]   FILE played once through OpenAL
// Prints what it did on standard output; exits 0 also when there is no audio device. The stream's
// line: "blocks B after-close A frames F scheduling POLICY PRIORITY": blocks made, blocks made
// after close returned, the block sizes it was called with ("256", or "mixed"), and its audio
// thread's scheduling (OTHER, FIFO or RR) as it was at the last block.

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "kit/ofAppRunner.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofSoundStream.h"

namespace {
// Like the game, it mixes at most 256 frames of a block, the size of its mixing buffer.
class SineApp : public ofBaseApp {
public:
    void onAudioOutput(float* buffer, int frames, int channels) override {
        const double step = 2 * M_PI * 440.0 / 44100.0;
        for (int f = 0; f < std::min(frames, 256); ++f) {
            float v = static_cast<float>(0.5 * std::sin(phase_));
            phase_ = std::fmod(phase_ + step, 2 * M_PI);
            for (int c = 0; c < channels; ++c) buffer[f * channels + c] = v;
        }
        if (frames != 256) mixedSizes_ = true;
        sched_param param{};
        int policy = SCHED_OTHER;
        pthread_getschedparam(pthread_self(), &policy, &param);
        policy_ = policy;
        priority_ = param.sched_priority;
        blocks_++;
    }
    long long blocks() const { return blocks_; }
    std::string seen() const {
        const char* policy = policy_ == SCHED_FIFO ? "FIFO" : policy_ == SCHED_RR ? "RR" : "OTHER";
        return std::string("frames ") + (mixedSizes_ ? "mixed" : "256") + " scheduling " + policy + " " +
               std::to_string(priority_);
    }

private:
    double phase_ = 0;
    std::atomic<long long> blocks_{0};
    std::atomic<bool> mixedSizes_{false};
    std::atomic<int> policy_{SCHED_OTHER}, priority_{0};
};

void waitSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int runStream(double seconds) {
    SineApp app;
    ofSoundStream stream;
    if (!stream.setup(&app, 2, 0, 44100, 256, 4)) {
        std::cout << "no audio stream" << std::endl;
        return 0;
    }
    waitSeconds(seconds);
    stream.close();
    long long afterClose = app.blocks();
    waitSeconds(0.1);
    std::cout << "blocks " << afterClose << " after-close " << app.blocks() - afterClose << " " << app.seen()
              << std::endl;
    return 0;
}

int runPlayer(const std::string& file, double seconds) {
    ofSoundPlayer player;
    if (!player.loadSound(file)) return 1;
    player.play();
    waitSeconds(seconds);
    ofSoundShutdown();
    std::cout << "played " << file << std::endl;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stream") return runStream(argc > 2 ? std::atof(argv[2]) : 2.0);
    if (mode == "player" && argc > 2) return runPlayer(argv[2], argc > 3 ? std::atof(argv[3]) : 1.0);
    std::cerr << "usage: kit_audio_app stream [seconds] | player FILE [seconds]" << std::endl;
    return 2;
}
