#include "kit/sound/sound_file.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

#include "kit/utils/data_file.h"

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

std::string openFailure() {
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) return "not a sound file";
    return "damaged: " + kit::asReason(sf_strerror(nullptr));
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

// Why a file that opened cannot be a sound effect, from its header alone; "" when it can.
std::string headerProblem(const SF_INFO& info) {
    if (info.channels < 1 || info.channels > 2)
        return std::to_string(info.channels) + " channels (only mono or stereo play)";
    if (info.frames <= 0 || info.samplerate <= 0) return "no samples";
    if (info.samplerate < kMinSoundRate || info.samplerate > kMaxSoundRate)
        return "sample rate " + std::to_string(info.samplerate) + " Hz (a sound effect plays at " +
               std::to_string(kMinSoundRate) + " to " + std::to_string(kMaxSoundRate) + " Hz)";
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    if (seconds > kMaxSoundSeconds) {
        char words[96];
        std::snprintf(words, sizeof words, "too long: %.1f s (a sound effect lasts at most %.0f s)", seconds,
                      kMaxSoundSeconds);
        return words;
    }
    return "";
}
}  // namespace

bool readSoundFile(const std::string& path, SoundFileData& data, std::string& error) {
    if (std::string problem = kit::dataFileProblem(path); !problem.empty()) return fail(error, problem);
    SF_INFO info{};
    SndFile file{sf_open(path.c_str(), SFM_READ, &info)};
    if (!file.handle) return fail(error, openFailure());
    if (std::string problem = headerProblem(info); !problem.empty()) return fail(error, problem);
    if (dataCutOff(file.handle)) return fail(error, "damaged: the data ends before its header says");
    data.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0);
    sf_count_t read = sf_readf_short(file.handle, data.samples.data(), info.frames);
    if (read != info.frames)
        return fail(error, "damaged: " + std::to_string(read) + " of " + std::to_string(info.frames) +
                               " frames readable");
    data.channels = info.channels;
    data.sampleRate = info.samplerate;
    return true;
}
