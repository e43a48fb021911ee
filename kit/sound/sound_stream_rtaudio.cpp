// The output stream on RtAudio.
//
// Where the music goes: ALSA's "default" device. Where a sound server runs, ALSA's pulse plug-in
// makes that device the server's default output, the one chosen in the desktop's sound settings,
// and the stream moves with it when that choice changes; without a server it is the default sound
// card. The later routes are RtAudio's own choice, its APIs in its order (JACK, PulseAudio, ALSA)
// with each one's default output, for a system whose ALSA has no default device that opens. They
// are not the first: RtAudio 5.2 lists PulseAudio's sinks by their description, so of several
// sinks that share one it reaches only one, and then it flags no default output at all and offers
// a sink's monitor, an input, as device 0. Where no route opens, one error line says so with each
// route's reason; the libraries' own messages on the way stay off standard error.
//
// The device may grant another period than the app's block size (a JACK server runs at its own):
// the app is still called with its own blocks (BlockAdapter), and what depends on the period, the
// failure watch and the length of the device queue, takes the one granted. The queue holds at
// least kMinQueuedSeconds (sound_stream_params.h) whatever the app asks for; a device that grants
// a shorter period than asked is opened again with more blocks.
//
// The audio thread gives itself real-time scheduling at its first block, where the system allows
// it, at a priority above every ordinary thread and below the sound servers' own real-time
// threads, which must drain the blocks; a thread that already runs real time (JACK's) keeps its
// own. RtAudio would do it too when asked, and announce it on standard error at every start.
//
// The device opens on a thread of its own, not the caller's: opening through a sound server waits
// for the server's answers, for ever if it has frozen, and the caller is the main loop, which
// must stay free to quit. Only close waits for that thread; on the way out the exit's watchdog
// (kit/app/exit_watchdog.h) bounds that wait.
//
// A device or server that goes away while the stream runs makes every write fail at once
// (stream_failure.h): the callback then has RtAudio abort the stream, which leaves the audio
// thread asleep until close, and the main thread reports the loss once.

#include <RtAudio.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "kit/ofLog.h"
#include "kit/sound/alsa_messages.h"
#include "kit/sound/sound_stream_params.h"
#include "kit/sound/sound_streams.h"

struct ofRtAudioSoundStream::Route {
    RtAudio::Api api;
    RtAudioStreamFlags flags;
    const char* name;
    const char* whenEmpty;   // why, when the API finds no device and ALSA has not said why
};

namespace {
const ofRtAudioSoundStream::Route kRoutes[] = {
    {RtAudio::LINUX_ALSA, RTAUDIO_ALSA_USE_DEFAULT, "ALSA's default device", "no device"},
    {RtAudio::UNIX_JACK, 0, "JACK", "no server"},
    {RtAudio::LINUX_PULSE, 0, "PulseAudio", "no server"},
    {RtAudio::LINUX_ALSA, 0, "ALSA's devices", "no device"},
};

constexpr int kRealtimePriority = 4;   // PulseAudio's own real-time threads run at 5

// The stream whose callback runs on this thread: RtAudio's error callback names no stream.
thread_local ofRtAudioSoundStream* streamOfThisThread = nullptr;
// What RtAudio reported last on a thread that runs no stream (while opening or closing).
thread_local std::string lastError;

void onRtAudioError(RtAudioError::Type, const std::string& text) {
    if (streamOfThisThread) streamOfThisThread->noteFailedWrite(text);
    else lastError = text;
}

bool compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// Where the system refuses, the thread stays as it was.
void raiseToRealtime() {
    int policy;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return;
    if (policy == SCHED_FIFO || policy == SCHED_RR) return;
    param.sched_priority = kRealtimePriority;
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

void noteGrantedPeriod(unsigned granted, int asked) {
    if (static_cast<int>(granted) == asked) return;
    ofLog(OF_LOG_NOTICE) << "ofSoundStream: the sound system plays blocks of " << granted << " frames, not "
                         << asked << "; the app still gets " << asked << " at a time";
}
}  // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;

ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

bool ofRtAudioSoundStream::setup(ofBaseSoundOutput* output, int outChannels, int inChannels,
                               int sampleRate, int framesPerBuffer, int numBuffers) {
    close();
    std::string error =
        kit::soundStreamParamsError(output, outChannels, inChannels, sampleRate, framesPerBuffer);
    if (!error.empty()) return fail(error);
    kit::quietAlsaLib();
    failedWrites_ = 0;
    lost_ = false;
    lossReported_ = false;
    const Format format{output, outChannels, sampleRate, framesPerBuffer, numBuffers};
    try {
        opener_ = std::thread(&ofRtAudioSoundStream::openFirstRoute, this, format);
    } catch (const std::system_error& e) {
        return fail(std::string("no thread to open the sound output on (") + e.what() + "), so no music");
    }
    return true;
}

// On the opener thread: the first route that opens is kept; when none does, one line names
// each route tried with its reason.
void ofRtAudioSoundStream::openFirstRoute(Format format) {
    std::string tried;
    for (const Route& route : kRoutes) {
        std::string why;
        if (!compiled(route.api)) continue;
        if (open(route, format, why)) return;
        tried += (tried.empty() ? "" : ", ") + std::string(route.name) + " (" + why + ")";
    }
    fail("no sound output found, so no music; tried " + tried);
}

// One route; false with the reason in why when it does not open and start.
bool ofRtAudioSoundStream::open(const Route& route, const Format& format, std::string& why) {
    kit::forgetAlsaMessage();
    try {
        audio_ = std::make_unique<RtAudio>(route.api);
        audio_->showWarnings(false);
        if (audio_->getDeviceCount() == 0) {
            why = kit::firstAlsaMessage();
            if (why.empty()) why = route.whenEmpty;
        } else {
            unsigned frames = static_cast<unsigned>(format.frames);
            openDevice(route, format, frames);
            watch_ = kit::StreamFailureWatch(double(frames) / format.sampleRate);
            blocks_.setup(format.output, format.frames, format.channels);
            threadReady_ = false;
            lastError = "the stream did not start";
            audio_->startStream();
            if (audio_->isStreamRunning()) {
                noteGrantedPeriod(frames, format.frames);
                return true;
            }
            why = lastError;
        }
    } catch (const RtAudioError& e) {
        why = e.getMessage();
    }
    closeDevice();
    return false;
}

// The route's default output with a queue of at least kMinQueuedSeconds in blocks of the size
// the device grants; frames is the size asked for, then the size granted. JACK reports no count
// of blocks: its server keeps the queue.
void ofRtAudioSoundStream::openDevice(const Route& route, const Format& format, unsigned& frames) {
    RtAudio::StreamParameters parameters;
    parameters.deviceId = audio_->getDefaultOutputDevice();
    parameters.nChannels = static_cast<unsigned>(format.channels);
    RtAudio::StreamOptions options;
    options.flags = route.flags;
    const unsigned asked = kit::deviceQueueBlocks(format.buffers, frames, format.sampleRate);
    options.numberOfBuffers = asked;
    auto openWith = [&] {
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(format.sampleRate),
                           &frames, &ofRtAudioSoundStream::callback, this, &options, &onRtAudioError);
    };
    openWith();
    const unsigned needed = kit::deviceQueueBlocks(format.buffers, frames, format.sampleRate);
    if (options.numberOfBuffers == 0 || needed <= asked) return;
    audio_->closeStream();
    options.numberOfBuffers = needed;
    openWith();
}

// Aborting drops what the device still queues instead of playing it out: the app is closing the
// music. RtAudio 5.2's JACK stopStream also waits on a condition without holding its mutex, which
// can leave it waiting for good; its abortStream skips that wait.
void ofRtAudioSoundStream::close() {
    if (opener_.joinable()) opener_.join();
    closeDevice();
}

void ofRtAudioSoundStream::closeDevice() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->abortStream();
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

std::string ofRtAudioSoundStream::takeLossReport() {
    if (lossReported_ || !lost_.load(std::memory_order_acquire)) return "";
    lossReported_ = true;
    return failure_[0] ? failure_ : "no reason given";
}

// Returning 2 makes RtAudio abort the stream: no further block is asked for.
int ofRtAudioSoundStream::callback(void* out, void*, unsigned int frames, double, unsigned int status,
                                 void* self) {
    auto* stream = static_cast<ofRtAudioSoundStream*>(self);
    streamOfThisThread = stream;
    if (!stream->threadReady_) {
        raiseToRealtime();
        stream->threadReady_ = true;
    }
    if (stream->lost_.load(std::memory_order_relaxed)) return 2;
    if (stream->watch_.lost(stream->failedWrites_, secondsNow())) {
        stream->lost_.store(true, std::memory_order_release);
        return 2;
    }
    if (status && stream->watch_.failedInARow() <= 1) reportXrun();   // once, not per failed write
    stream->blocks_.fill(static_cast<float*>(out), static_cast<int>(frames));
    return 0;
}

