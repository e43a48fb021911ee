#pragma once
// What the streams open with: the checks both make first, and the length of the RtAudio
// stream's device queue.

#include <algorithm>
#include <cmath>
#include <string>

class ofBaseSoundOutput;

namespace kit {

// Empty when the stream can be opened with these values, else why not.
inline std::string soundStreamParamsError(const ofBaseSoundOutput* output, int outChannels,
                                          int inChannels, int sampleRate, int framesPerBuffer) {
    if (!output) return "no sound output given";
    if (inChannels != 0) return "sound input is not supported";
    if (outChannels < 1) return "no output channels requested";
    if (sampleRate < 1 || framesPerBuffer < 1) return "invalid sample rate or block size";
    return "";
}

// Through a sound server every block also passes the server's main thread and the client
// library's, which run at normal priority: on a busy machine they are held up for tens of
// milliseconds, and a device queue of a few blocks then runs dry. The queue holds at least this.
constexpr double kMinQueuedSeconds = 0.09;

// The app's count of device blocks, raised to hold kMinQueuedSeconds in blocks of the size the
// device grants (which may not be the size the app asked for).
inline unsigned deviceQueueBlocks(int appBlocks, int deviceFrames, int sampleRate) {
    int needed = static_cast<int>(std::ceil(kMinQueuedSeconds * sampleRate / deviceFrames));
    return static_cast<unsigned>(std::max({appBlocks, needed, 0}));
}

}  // namespace kit
