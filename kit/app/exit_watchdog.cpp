#include "kit/app/exit_watchdog.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kit/ofLog.h"

namespace kit {
namespace {
std::atomic<bool> started{false};
std::atomic<ExitStep> currentStep{ExitStep::ending};
static_assert(std::atomic<ExitStep>::is_always_lock_free, "the watchdog may take no lock");

// Set before the watchdog thread starts, then only read by it.
struct Watch {
    timespec deadline{};
    const std::atomic<int>* endingSignal = nullptr;
    char seconds[32] = "";
};
Watch watch;

const char* whatHeldUp(ExitStep step) {
    return step == ExitStep::closingSound ? "the sound did not close" : "the program did not end";
}

const char* why(ExitStep step) {
    return step == ExitStep::closingSound ? " (the sound server does not answer)" : "";
}

// A line put together without allocation or locks; what does not fit is cut.
struct Line {
    char text[256];
    size_t length = 0;
    Line& operator<<(const char* part) {
        const size_t count = std::min(std::strlen(part), sizeof text - length);
        std::memcpy(text + length, part, count);
        length += count;
        return *this;
    }
};

void writeToStandardError(const Line& line) {
    size_t done = 0;
    while (done < line.length) {
        const ssize_t written = ::write(STDERR_FILENO, line.text + done, line.length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

[[noreturn]] void endProcess(int signal) {
    if (signal > 0) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
    }
    // Not _exit: a sanitizer's runtime puts its own end-of-process work in front of it, which may
    // wait for the stuck thread. After a signal, this is reached only should raise have failed.
    syscall(SYS_exit_group, signal > 0 ? 128 + signal : 0);
    __builtin_unreachable();
}

void* watchExit(void*) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &watch.deadline, nullptr) == EINTR) {
    }
    const ExitStep step = currentStep.load();
    Line line;
    line << "[ warning ] " << whatHeldUp(step) << " within " << watch.seconds << why(step)
         << ": quitting without waiting\n";
    writeToStandardError(line);
    endProcess(watch.endingSignal->load());
}
}  // namespace

void startExitWatchdog(double seconds, const std::atomic<int>& endingSignal) {
    if (started.exchange(true)) return;
    clock_gettime(CLOCK_MONOTONIC, &watch.deadline);
    const double whole = std::floor(seconds);
    watch.deadline.tv_sec += static_cast<time_t>(whole);
    watch.deadline.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (watch.deadline.tv_nsec >= 1000000000L) {
        watch.deadline.tv_nsec -= 1000000000L;
        ++watch.deadline.tv_sec;
    }
    std::snprintf(watch.seconds, sizeof watch.seconds, "%g s", seconds);
    watch.endingSignal = &endingSignal;
    pthread_t thread;
    if (const int error = pthread_create(&thread, nullptr, watchExit, nullptr); error != 0) {
        ofLog(OF_LOG_WARNING) << "no watchdog for the exit (" << std::strerror(error)
                              << "): a frozen sound server may hold it up";
        return;
    }
    pthread_setname_np(thread, "quit watchdog");   // what ps and the tests see of it
    pthread_detach(thread);
}

void setExitStep(ExitStep step) { currentStep.store(step); }

}  // namespace kit
