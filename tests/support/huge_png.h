#pragma once
// PNG files with any dimensions, written row by row through zlib so that even a 30000 x 30000
// picture takes a few kilobytes of memory to write: for the tests of pictures that are too large.
// All pixels are zero (transparent black, or black for one-bit grey).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace huge_png {

enum class Kind {
    Rgba,     // 8-bit RGBA, every row present
    OneBit,   // 1-bit grey, every row present
    Claim,    // 8-bit RGBA whose header claims the size, with only the first rows present
};

class Writer {
public:
    explicit Writer(const std::string& path) : out_(path, std::ios::binary) {
        out_.write("\x89PNG\r\n\x1a\n", 8);
    }
    bool good() const { return out_.good(); }

    void chunk(const char* type, const std::vector<unsigned char>& data) {
        put32(static_cast<std::uint32_t>(data.size()));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out_.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
        put32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }

private:
    void put32(std::uint32_t value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        out_.write(bytes, 4);
    }
    std::ofstream out_;
};

inline std::vector<unsigned char> header(std::uint32_t width, std::uint32_t height, Kind kind) {
    std::vector<unsigned char> data;
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<unsigned char>(value >> shift));
    const bool oneBit = kind == Kind::OneBit;
    data.insert(data.end(), {static_cast<unsigned char>(oneBit ? 1 : 8), static_cast<unsigned char>(oneBit ? 0 : 6),
                             0, 0, 0});
    return data;
}

// Writes the picture; false if the file could not be written.
inline bool write(const std::string& path, std::uint32_t width, std::uint32_t height, Kind kind) {
    Writer png(path);
    png.chunk("IHDR", header(width, height, kind));
    const std::size_t rowBytes = kind == Kind::OneBit ? (width + 7) / 8 : std::size_t(width) * 4;
    const std::uint32_t rows = kind == Kind::Claim ? std::min<std::uint32_t>(height, 2) : height;
    std::vector<unsigned char> row(rowBytes + 1, 0), compressed(1 << 16);   // filter byte 0, then pixels
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    for (std::uint32_t y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result;
        do {
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = compressed.size() - z.avail_out;
            if (produced > 0)
                png.chunk("IDAT", std::vector<unsigned char>(compressed.begin(), compressed.begin() + produced));
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    png.chunk("IEND", {});
    return png.good();
}

}  // namespace huge_png
