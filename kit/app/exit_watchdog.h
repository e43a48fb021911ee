#pragma once
// Quitting never hangs. The exit path closes the sound, and a sound server that has frozen (or the
// audio thread stuck in a write to it) can hold that close up for ever; a player who pressed
// Escape or closed the window has no second signal to send. So the exit path starts a watchdog
// thread first: if the process has not ended by the deadline, it says in one line what held the
// exit up and ends the process itself. Nothing is lost by that: the process was ending anyway.
//
// The watchdog fires while another thread is stuck holding who knows what: stdio's locks, the
// logger's mutex, malloc's. So it takes none: its line goes out with write(2), built in a buffer
// of its own, and the process ends by the exit_group system call or by a signal's default action.

#include <atomic>

namespace kit {

// What the exit path is doing, named in the watchdog's line.
enum class ExitStep {
    ending,         // anything else on the way out
    closingSound,   // the app's onExit, which closes its stream, and the sound's shut-down
};

// Starts the watchdog, once; later calls do nothing. At the deadline it ends the process by the
// signal endingSignal then holds, as that signal's default action would, or with status 0 if it
// holds none. endingSignal must outlive the process (a static object).
void startExitWatchdog(double seconds, const std::atomic<int>& endingSignal);

void setExitStep(ExitStep step);

}  // namespace kit
