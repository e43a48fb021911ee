// The exit's watchdog, in child processes (death tests) that get stuck on their way out, as a
// shut-down held up by a frozen sound server would, while holding the locks such a thread may
// hold: stdio's and the logger's.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "kit/app/exit_watchdog.h"
#include "kit/ofLog.h"

namespace {
std::atomic<int> noSignal{0};
std::atomic<int> sigterm{SIGTERM};

constexpr double kDeadline = 0.2;

// Long past the deadline; should the watchdog not end the child by then, the test fails on its
// status 3 instead of hanging.
[[noreturn]] void stuckHoldingLocks() {
    flockfile(stdout);
    flockfile(stderr);
    ofSetLogSink([](ofLogLevel, const std::string&) {   // called with the logger's mutex held
        std::this_thread::sleep_for(std::chrono::seconds(10));
        _exit(3);
    });
    ofLog(OF_LOG_NOTICE) << "stuck";
    _exit(3);
}

class ExitWatchdog : public testing::Test {
protected:
    // The default fork-only style would start the watchdog thread in a copy of a process that may
    // run threads of its own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExitWatchdog, EndsAStuckSoundCloseWithStatusZeroAndSaysWhy) {
    EXPECT_EXIT(
        {
            kit::startExitWatchdog(kDeadline, noSignal);
            kit::setExitStep(kit::ExitStep::closingSound);
            stuckHoldingLocks();
        },
        testing::ExitedWithCode(0),
        "^\\[ warning \\] the sound did not close within 0\\.2 s \\(the sound server does not answer\\): "
        "quitting without waiting\n$");
}

// A quit signal started the exit: whoever started the program must see that signal end it.
TEST_F(ExitWatchdog, EndsAStuckExitFromASignalByThatSignal) {
    EXPECT_EXIT(
        {
            kit::startExitWatchdog(kDeadline, sigterm);
            stuckHoldingLocks();
        },
        testing::KilledBySignal(SIGTERM),
        "^\\[ warning \\] the program did not end within 0\\.2 s: quitting without waiting\n$");
}

// Only the first start counts: a later one on the same way out does not push the deadline back.
TEST_F(ExitWatchdog, KeepsTheFirstDeadline) {
    EXPECT_EXIT(
        {
            kit::startExitWatchdog(kDeadline, noSignal);
            kit::startExitWatchdog(60, noSignal);
            stuckHoldingLocks();
        },
        testing::ExitedWithCode(0), "the program did not end within 0\\.2 s");
}

// An exit that finishes in time keeps its own status, and nothing is said. (The deadline allows
// for ThreadSanitizer, which sleeps a second in exit.)
TEST_F(ExitWatchdog, LeavesAnExitThatFinishesInTimeAlone) {
    EXPECT_EXIT(
        {
            kit::startExitWatchdog(5.0, noSignal);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::exit(7);
        },
        testing::ExitedWithCode(7), "^$");
}
}  // namespace
