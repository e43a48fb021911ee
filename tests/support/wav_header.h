#pragma once
// Silent 16-bit PCM WAV files of any rate and length, written as a header and a hole: a 20-minute
// file takes no disk space and no time to write, and libsndfile reads it as a valid sound.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace wav_header {

inline void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// False if the file could not be written.
inline bool writeSilence(const std::string& path, std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
    const std::uint32_t dataBytes = frames * channels * 2;
    {
        std::ofstream out(path, std::ios::binary);
        out.write("RIFF", 4);
        put(out, 36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        put(out, 16, 4);
        put(out, 1, 2);   // PCM
        put(out, channels, 2);
        put(out, rate, 4);
        put(out, rate * channels * 2, 4);   // bytes a second (wraps for absurd rates, as in such files)
        put(out, channels * 2, 2);
        put(out, 16, 2);
        out.write("data", 4);
        put(out, dataBytes, 4);
        if (!out) return false;
    }
    return truncate(path.c_str(), 44 + static_cast<off_t>(dataBytes)) == 0;
}

}  // namespace wav_header
