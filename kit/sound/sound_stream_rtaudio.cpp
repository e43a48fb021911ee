// The output stream on RtAudio.
//
// Where the music goes: ALSA's "default" device. Where a sound server runs, ALSA's pulse plug-in
// makes that device the server's default output, the one chosen in the desktop's sound settings,
// and the stream moves with it when that choice changes; without a server it is the default sound
// card. RtAudio's own choice of API and default device is the second route, for a system whose
// ALSA has no default device that opens. It is not the first: RtAudio 5.2 lists PulseAudio's sinks
// by their description, so of several sinks that share one it reaches only one, and then it flags
// no default output at all and offers a sink's monitor, an input, as device 0.
//
// The device queues at least 90 ms of blocks (below), whatever the app asks for: on a busy machine
// a shorter queue runs dry while the sound server's threads wait for a processor. The audio
// thread is given real-time scheduling where the system grants it, at a priority above
// every ordinary thread and below the sound servers' own real-time threads, which must drain the
// blocks. RtAudio announces the outcome on standard error, so it is asked only where it succeeds.
//
// The device opens on a thread of its own, not the caller's: opening through a sound server waits
// for the server's answers, for ever if it has frozen, and the caller is the main loop, which
// must stay free to quit. Only close waits for that thread; on the way out the exit's watchdog
// (kit/app/exit_watchdog.h) bounds that wait.
//
// A device or server that goes away while the stream runs makes every write fail at once
// (stream_failure.h): the callback then has RtAudio abort the stream, which leaves the audio
// thread asleep until close, and the main thread reports the loss once. Without any sound server
// openStream throws; the message goes to standard error and the program runs on without music.

#include <RtAudio.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <system_error>

#include "kit/ofLog.h"
#include "kit/sound/sound_stream_params.h"
#include "kit/sound/sound_streams.h"

namespace {
constexpr int kRealtimePriority = 4;   // PulseAudio's own real-time threads run at 5
// Through a sound server every block also passes the server's main thread and the client
// library's, which run at normal priority: on a busy machine they are held up for tens of
// milliseconds, and a device queue of a few blocks then runs dry. The queue holds at least this.
constexpr double kMinQueuedSeconds = 0.09;

// The stream whose callback runs on this thread: RtAudio's error callback names no stream.
thread_local ofRtAudioSoundStream* streamOfThisThread = nullptr;
// What RtAudio reported last on a thread that runs no stream (while opening or closing).
thread_local std::string lastError;

void onRtAudioError(RtAudioError::Type, const std::string& text) {
    if (streamOfThisThread) streamOfThisThread->noteFailedWrite(text);
    else lastError = text;
}

// Whether a thread of ours may run with the real-time policy RtAudio would ask for.
bool realtimeAllowed() {
    static const bool allowed = [] {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attr, SCHED_RR);
        sched_param param{};
        param.sched_priority = kRealtimePriority;
        pthread_attr_setschedparam(&attr, &param);
        pthread_t thread;
        int result = pthread_create(&thread, &attr, [](void*) -> void* { return nullptr; }, nullptr);
        pthread_attr_destroy(&attr);
        if (result == 0) pthread_join(thread, nullptr);
        return result == 0;
    }();
    return allowed;
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The app's count of device buffers, raised to hold kMinQueuedSeconds.
unsigned deviceBuffers(int numBuffers, int framesPerBuffer, int sampleRate) {
    int needed = static_cast<int>(std::ceil(kMinQueuedSeconds * sampleRate / framesPerBuffer));
    return static_cast<unsigned>(std::max({numBuffers, needed, 0}));
}

// Written with write(2) from the audio thread: no allocation and no stdio lock.
void reportXrun() {
    static const char message[] = "Stream over/underflow detected.\n";
    ssize_t written = ::write(STDOUT_FILENO, message, sizeof message - 1);
    (void)written;
}

bool fail(const std::string& error) {
    ofLog(OF_LOG_ERROR) << "ofSoundStream: " << error;
    return false;
}

// The streams that are open, for the main thread's report of a lost device.
struct OpenStreams {
    std::mutex mutex;
    std::vector<ofRtAudioSoundStream*> streams;
};
// Never destroyed: an app owned by a static object closes its stream while statics go away.
OpenStreams& openStreams() {
    static OpenStreams* open = new OpenStreams;
    return *open;
}
}  // namespace

struct ofRtAudioSoundStream::Route {
    RtAudio::Api api;
    RtAudioStreamFlags flags;
};

namespace {
const ofRtAudioSoundStream::Route kRoutes[] = {{RtAudio::LINUX_ALSA, RTAUDIO_ALSA_USE_DEFAULT},
                                              {RtAudio::UNSPECIFIED, 0}};
}  // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;

ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

bool ofRtAudioSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels,
                                 int sampleRate, int framesPerBuffer, int numBuffers) {
    close();
    std::string error =
        soundStreamParamsError(output, outChannels, inChannels, sampleRate, framesPerBuffer);
    if (!error.empty()) return fail(error);
    output_ = output;
    channels_ = outChannels;
    tickCount_ = 0;
    watch_ = StreamFailureWatch(double(framesPerBuffer) / sampleRate);
    failedWrites_ = 0;
    lost_ = false;
    lossReported_ = false;
    try {
        opener_ = std::thread(&ofRtAudioSoundStream::openFirstRoute, this, outChannels, sampleRate,
                              framesPerBuffer, numBuffers);
    } catch (const std::system_error& e) {
        return fail(std::string("no thread to open the device on (") + e.what() + ")");
    }
    return true;
}

// On the opener thread: the first route that opens is kept; when none does, the last one's
// reason is logged.
void ofRtAudioSoundStream::openFirstRoute(int outChannels, int sampleRate, int framesPerBuffer,
                                          int numBuffers) {
    std::string error;
    for (const Route& route : kRoutes) {
        if (open(route, outChannels, sampleRate, framesPerBuffer, numBuffers, error)) {
            std::lock_guard<std::mutex> lock(openStreams().mutex);
            openStreams().streams.push_back(this);
            return;
        }
    }
    fail(error);
}

// One route; false with RtAudio's reason in error when it does not open and start.
bool ofRtAudioSoundStream::open(const Route& route, int outChannels, int sampleRate,
                                int framesPerBuffer, int numBuffers, std::string& error) {
    try {
        audio_ = std::make_unique<RtAudio>(route.api);
        audio_->showWarnings(false);
        RtAudio::StreamParameters parameters;
        parameters.deviceId = audio_->getDefaultOutputDevice();
        parameters.nChannels = static_cast<unsigned>(outChannels);
        RtAudio::StreamOptions options;
        options.flags = route.flags;
        options.numberOfBuffers = deviceBuffers(numBuffers, framesPerBuffer, sampleRate);
        if (realtimeAllowed()) {
            options.flags |= RTAUDIO_SCHEDULE_REALTIME;
            options.priority = kRealtimePriority;
        }
        unsigned frames = static_cast<unsigned>(framesPerBuffer);
        lastError = "the stream did not start";
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(sampleRate),
                           &frames, &ofRtAudioSoundStream::callback, this, &options, &onRtAudioError);
        audio_->startStream();
        if (audio_->isStreamRunning()) return true;
        error = lastError;
    } catch (const RtAudioError& e) {
        error = e.getMessage();
    }
    closeDevice();
    return false;
}

void ofRtAudioSoundStream::close() {
    if (opener_.joinable()) opener_.join();
    closeDevice();
}

void ofRtAudioSoundStream::closeDevice() {
    if (!audio_) return;
    {
        std::lock_guard<std::mutex> lock(openStreams().mutex);
        std::vector<ofRtAudioSoundStream*>& streams = openStreams().streams;
        streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
    }
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError& e) {
        ofLog(OF_LOG_ERROR) << "ofSoundStream: " << e.getMessage();
    }
    audio_.reset();
}

void ofRtAudioSoundStream::noteFailedWrite(const std::string& text) {
    if (lost_.load(std::memory_order_relaxed)) return;
    size_t length = text.copy(failure_, sizeof failure_ - 1);
    failure_[length] = '\0';
    ++failedWrites_;
}

const char* ofRtAudioSoundStream::takeLossReport() {
    if (lossReported_ || !lost_.load(std::memory_order_acquire)) return nullptr;
    lossReported_ = true;
    return failure_;
}

// Returning 2 makes RtAudio abort the stream: no further block is asked for.
int ofRtAudioSoundStream::callback(void* out, void*, unsigned int frames, double, unsigned int status,
                                   void* self) {
    auto* stream = static_cast<ofRtAudioSoundStream*>(self);
    streamOfThisThread = stream;
    if (stream->lost_.load(std::memory_order_relaxed)) return 2;
    if (stream->watch_.lost(stream->failedWrites_, secondsNow())) {
        stream->lost_.store(true, std::memory_order_release);
        return 2;
    }
    if (status && stream->watch_.failedInARow() <= 1) reportXrun();   // once, not per failed write
    fillOutputBlock(stream->output_, static_cast<float*>(out), static_cast<int>(frames),
                    stream->channels_, stream->tickCount_++);
    return 0;
}

void reportLostSoundStreams() {
    std::lock_guard<std::mutex> lock(openStreams().mutex);
    for (ofRtAudioSoundStream* stream : openStreams().streams)
        if (const char* why = stream->takeLossReport())
            ofLog(OF_LOG_ERROR) << "ofSoundStream: the music stopped: the sound server or device went away ("
                                << why << ")";
}
