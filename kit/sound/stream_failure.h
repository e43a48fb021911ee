#pragma once
// Tells an output device that has gone from one that is merely late, from the audio thread.
//
// When a write fails, RtAudio reports it and asks for the next block. A late device fails a
// write now and then and otherwise makes the thread wait for room, so blocks are asked for at
// the pace they play. A device or sound server that has gone fails every write at once, and the
// thread asks for block after block with no wait at all, mixing each for nothing. So: a long run of
// blocks that each followed a failed write, asked for much faster than blocks play, means gone.
// A block here is the device's, of the size it granted, not the app's.

namespace kit {

class StreamFailureWatch {
public:
    explicit StreamFailureWatch(double blockSeconds = 0) : blockSeconds_(blockSeconds) {}

    // Called once per block with the count of failed writes reported so far and the time in
    // seconds. True from the block at which the device is taken for gone.
    bool lost(unsigned long failedWrites, double now) {
        if (failedWrites == failedWritesSeen_) {
            failedInARow_ = 0;
            return false;
        }
        failedWritesSeen_ = failedWrites;
        if (failedInARow_++ == 0) runStart_ = now;
        if (failedInARow_ < kRunLength) return false;
        if (now - runStart_ < kRunLength * blockSeconds_ / kSpeedUp) return true;
        failedInARow_ = 0;   // slow failures: a struggling device; judge the next run afresh
        return false;
    }

    // Blocks in a row, up to this one, that followed a failed write.
    int failedInARow() const { return failedInARow_; }

    static constexpr int kRunLength = 64;
    static constexpr double kSpeedUp = 4;

private:
    double blockSeconds_;
    unsigned long failedWritesSeen_ = 0;
    int failedInARow_ = 0;
    double runStart_ = 0;
};

}  // namespace kit
