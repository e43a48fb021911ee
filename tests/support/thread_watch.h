#pragma once
// Watching two threads meet, for the tests of the lock between the main thread and the audio
// thread: a wait for what can be observed, a block held open on the audio thread, and the main
// thread's side run on a thread of its own whose blocking the test can see.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Waits, polling, until done() holds, or gives up after a bound far above any wait it stands for.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds one audio block open: armed, the next block the audio thread mixes says that it is held
// and waits there until the test lets it go, then says when it has ended. Tests see through it
// what the main thread's side does while a block is in progress.
class BlockHold {
public:
    void arm() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = released_ = ended_ = false;
        armed_ = true;
    }
    // False if no block came to be held, or the held one did not end, in a long while.
    bool waitUntilHeld() { return waitFor(held_); }
    bool waitUntilEnded() { return waitFor(ended_); }
    // Lets the held block go on, or keeps an armed one from being held at all.
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            armed_ = false;
            released_ = true;
        }
        changed_.notify_all();
    }

    // Audio thread: true for the one block to hold, which then calls stay() and, at its end, end().
    bool claim() { return armed_.exchange(false); }
    void stay() {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void end() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

private:
    bool waitFor(const bool& flag) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&flag] { return flag; });
    }

    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    bool ended_ = false;
};

// Runs one call of the main thread's side (a key, the exit) on a thread of its own, so that a test
// can watch it while a block is held; joined at the latest when it goes out of scope.
class SideThread {
public:
    explicit SideThread(std::function<void()> call) : thread_([this, call] {
        id_ = gettid();
        call();
        done_ = true;
    }) {}
    ~SideThread() { join(); }
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }

    // Asleep in a futex wait, which is how a thread waits for a mutex that another thread holds:
    // Linux names the system call a thread is blocked in under /proc.
    bool waitsOnALock() const {
        const pid_t id = id_;
        if (id == 0) return false;
        std::ifstream file("/proc/self/task/" + std::to_string(id) + "/syscall");
        long number = -1;
        return static_cast<bool>(file >> number) && number == SYS_futex;
    }

private:
    std::atomic<pid_t> id_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};
