#pragma once
// What tests and benchmarks put behind the kit's sound seams (ofSoundBackend.h): a silent player
// backend that keeps a log of what it was asked, and a null stream device whose thread asks for
// blocks at a real device's pace without a sound card.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kit/ofSoundBackend.h"

// Silent players and the null stream device; or both seams back to the real devices.
void ofUseHeadlessSound();
void ofUseRealSound();

// The one silent backend; its players append to one log.
std::shared_ptr<ofBaseSoundBackend> ofSilentSoundBackend();

// What the silent backend was asked to do, in order.
struct ofSoundEvent {
    enum Kind { Load, Volume, Loop, MultiPlay, Speed, Play };
    std::string path;   // as the player was loaded with it ("" before a load)
    Kind kind;
    float value;        // volume, speed, or 1/0 for the flags and for Load's success
};
std::vector<ofSoundEvent> ofSilentSoundEvents();
void ofClearSilentSoundEvents();

std::shared_ptr<ofBaseSoundStream> ofMakeNullSoundStream();

// Counters of the null stream device.
struct ofNullSoundStats {
    std::atomic<int> setups{0};
    std::atomic<long long> blocks{0};
    std::atomic<int> closes{0};
};
ofNullSoundStats& ofGetNullSoundStats();
