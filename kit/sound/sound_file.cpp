#include "kit/sound/sound_file.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

namespace {
// Closes the file on every return path.
struct SndFile {
    SNDFILE* handle;
    ~SndFile() {
        if (handle) sf_close(handle);
    }
};

bool fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

// libsndfile quietly shortens a WAV whose data was cut off; its log keeps the size the header
// claimed ("data : 44100 (should be 19956)"). A cut-off file is damaged, not merely short.
bool dataCutOff(SNDFILE* file) {
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    const char* line = std::strstr(log, "\ndata : ");
    long long claimed = 0, present = 0;
    return line && std::sscanf(line, "\ndata : %lld (should be %lld)", &claimed, &present) == 2 &&
           claimed > present;
}
}  // namespace

bool readSoundFile(const std::string& path, SoundFileData& data, std::string& error) {
    SF_INFO info{};
    SndFile file{sf_open(path.c_str(), SFM_READ, &info)};
    if (!file.handle) return fail(error, sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2)
        return fail(error, std::to_string(info.channels) + " channels (only mono or stereo play)");
    if (info.frames <= 0 || info.samplerate <= 0) return fail(error, "no samples");
    if (dataCutOff(file.handle)) return fail(error, "truncated: the data ends before its header says");
    data.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0);
    sf_count_t read = sf_readf_short(file.handle, data.samples.data(), info.frames);
    if (read != info.frames)
        return fail(error, "truncated: " + std::to_string(read) + " of " +
                               std::to_string(info.frames) + " frames readable");
    data.channels = info.channels;
    data.sampleRate = info.samplerate;
    return true;
}
