#pragma once
// The checks both streams make before they open.

#include <string>

class ofBaseSoundOutput;

// Empty when the stream can be opened with these values, else why not.
inline std::string soundStreamParamsError(const ofBaseSoundOutput* output, int outChannels,
                                          int inChannels, int sampleRate, int framesPerBuffer) {
    if (!output) return "no sound output given";
    if (inChannels != 0) return "sound input is not supported";
    if (outChannels < 1) return "no output channels requested";
    if (sampleRate < 1 || framesPerBuffer < 1) return "invalid sample rate or block size";
    return "";
}
