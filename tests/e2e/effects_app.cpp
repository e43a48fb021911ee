// A tiny program on the kit's sound players, for the end-to-end test of where the sound effects
// play (not the game):
//   effects_app FILE SECONDS [VOLUME]
// loops FILE through one ofSoundPlayer at VOLUME (1 by default) for SECONDS or until SIGTERM,
// calling the kit's per-frame sound update 60 times a second on the main thread, as the run loop
// does. Then shuts the sound down and prints "updates N median-us M max-us X": what those calls
// cost.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "kit/ofSoundPlayer.h"

namespace {
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopped = 0;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The time each update took, in microseconds.
std::vector<double> runFrames(double seconds) {
    std::vector<double> costs;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(seconds));
    Clock::time_point next = Clock::now();
    do {
        const Clock::time_point before = Clock::now();
        ofSoundUpdate();
        costs.push_back(microseconds(Clock::now() - before));
        next += frame;
        std::this_thread::sleep_until(next);
    } while (next < end && !stopped);
    return costs;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: effects_app FILE SECONDS [VOLUME]" << std::endl;
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopped = 1; });
    ofSoundPlayer player;
    if (!player.loadSound(argv[1])) return 1;
    player.setVolume(argc > 3 ? static_cast<float>(std::atof(argv[3])) : 1.0f);
    player.setLoop(true);
    player.play();
    std::vector<double> costs = runFrames(std::atof(argv[2]));
    ofSoundShutdown();
    std::sort(costs.begin(), costs.end());
    std::cout << "updates " << costs.size() << " median-us " << costs[costs.size() / 2] << " max-us "
              << costs.back() << std::endl;
    return 0;
}
