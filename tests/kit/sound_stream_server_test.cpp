// The RtAudio stream against a sound server that has frozen: it takes the connection and never
// answers. Opening through it would wait for ever; the caller of setup must not.

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "kit/ofAppRunner.h"
#include "kit/ofSoundStream.h"
#include "tests/support/log_and_files.h"

namespace {
// Counts the blocks it is asked for.
class CountingApp : public ofBaseApp {
public:
    void onAudioOutput(float*, int, int) override { blocks++; }
    std::atomic<long long> blocks{0};
};

void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A sound server that takes connections and never answers them, as one stopped by SIGSTOP does,
// until it is released: its socket then goes, and the connections waiting at it are refused.
class SilentSoundServer {
public:
    explicit SilentSoundServer(std::string path) : path_(std::move(path)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0)
            throw std::runtime_error("no socket at " + path_ + ": " + std::strerror(errno));
    }
    ~SilentSoundServer() { release(); }
    // A client is waiting to be taken.
    bool waitForClient(double seconds) const {
        pollfd listener{listener_, POLLIN, 0};
        return poll(&listener, 1, static_cast<int>(seconds * 1000)) == 1;
    }
    void release() {
        if (listener_ < 0) return;
        ::close(listener_);
        listener_ = -1;
        unlink(path_.c_str());
    }

private:
    std::string path_;
    int listener_ = -1;
};
// alsa-lib reads its configuration once per process, and the pulse plug-in's check for a running
// server is part of it: what it made of the silent server would hold for the tests that come after
// in the same process. The test leaves alsa-lib to read it anew.
class FrozenSoundServer : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        unsetenv("JACK_DEFAULT_SERVER");
        snd_config_update_free_global();
    }
};
}  // namespace

// The caller of setup is the game's loop: were setup to wait for the server's answer, a frozen
// server would keep every key and signal from the exit. Should setup wait all the same, the
// server is released after a while, so that the test fails instead of hanging.
TEST_F(FrozenSoundServer, StreamSetupDoesNotWaitForItsAnswer) {
    ScratchFolder folder;
    SilentSoundServer server(folder.file("native"));
    setenv("PULSE_SERVER", ("unix:" + folder.file("native")).c_str(), 1);
    setenv("JACK_DEFAULT_SERVER", "kalvora-no-server", 1);
    LogCollector log;   // keeps the line saying that no output opened off the test's output
    CountingApp app;
    ofSoundStream stream;
    std::atomic<bool> setupReturned{false}, setupWaited{false};
    std::thread rescue([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!setupReturned && std::chrono::steady_clock::now() < giveUp) wait(0.01);
        if (setupReturned) return;
        setupWaited = true;
        server.release();
    });
    EXPECT_TRUE(stream.setup(&app, 2, 0, 44100, 256, 4));
    setupReturned = true;
    rescue.join();
    EXPECT_FALSE(setupWaited) << "setup waited for a sound server that does not answer";
    EXPECT_TRUE(server.waitForClient(10)) << "the stream never asked the server";
    server.release();
    stream.close();   // the opening ends once the server has gone
    EXPECT_EQ(app.blocks, 0);
}
