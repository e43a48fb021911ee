#pragma once
// Sound files for the sound tests: WAVs written and read with libsndfile.

#include <sndfile.h>

#include <string>
#include <vector>

struct Samples {
    std::vector<float> data;   // interleaved
    int channels = 0;
    int rate = 0;
    long long frames() const { return channels ? static_cast<long long>(data.size()) / channels : 0; }
};

inline bool writeWav(const std::string& path, const Samples& samples) {
    SF_INFO info{};
    info.samplerate = samples.rate;
    info.channels = samples.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_count_t written = sf_writef_float(file, samples.data.data(), samples.frames());
    sf_close(file);
    return written == samples.frames();
}

// Empty samples when the file does not open.
inline Samples readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Samples samples;
    if (!file) return samples;
    samples.channels = info.channels;
    samples.rate = info.samplerate;
    samples.data.resize(static_cast<size_t>(info.frames) * info.channels);
    samples.data.resize(static_cast<size_t>(sf_readf_float(file, samples.data.data(), info.frames)) *
                        info.channels);
    sf_close(file);
    return samples;
}

// A constant level: easy to tell one copy from two overlapping ones in a recording.
inline Samples constantLevel(float level, double seconds, int channels = 2) {
    Samples samples;
    samples.channels = channels;
    samples.rate = 44100;
    samples.data.assign(static_cast<size_t>(seconds * 44100) * channels, level);
    return samples;
}
