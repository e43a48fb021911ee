#pragma once
// TrueType fonts that are valid but draw huge glyphs, made from a real font by rewriting a few of
// its bytes: for the tests of fonts too large to load. FreeType checks neither the tables'
// checksums nor the head table's checksum adjustment, so both are left as they were.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hostile_font {

// Big-endian numbers of COUNT bytes at AT.
inline std::uint32_t get(const std::string& bytes, std::size_t at, int count) {
    if (at + count > bytes.size()) throw std::runtime_error("hostile_font: the font is cut short");
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void put(std::string& bytes, std::size_t at, int count, std::uint32_t value) {
    for (int i = count - 1; i >= 0; --i, value >>= 8) bytes.at(at + i) = static_cast<char>(value & 0xff);
}

// Where the table of that tag starts, from the directory at the head of the file.
inline std::size_t table(const std::string& font, const char* tag) {
    for (std::uint32_t i = 0, count = get(font, 4, 2); i < count; ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0) return get(font, 12 + 16 * i + 8, 4);
    throw std::runtime_error(std::string("hostile_font: no table ") + tag);
}

// The font with head.unitsPerEm set to UNITS: every glyph drawn 2048 / UNITS times as large as in a
// font of 2048 units.
inline std::string withUnitsPerEm(std::string font, std::uint16_t units) {
    put(font, table(font, "head") + 18, 2, units);
    return font;
}

// The font with every glyph that has room for it rewritten as two copies of glyph 0 (.notdef, a
// simple outline in every TrueType font), the second DX, DY font units from the first: a glyph as
// large as the two lie apart. A composite of two components takes 26 bytes; shorter glyphs, such
// as the empty one of the space, stay as they were.
inline std::string withFarCopies(std::string font, std::int16_t dx, std::int16_t dy) {
    const std::size_t head = table(font, "head"), glyf = table(font, "glyf"), loca = table(font, "loca");
    const bool longOffsets = get(font, head + 50, 2) == 1;
    const std::uint32_t glyphs = get(font, table(font, "maxp") + 4, 2);
    auto offset = [&](std::uint32_t glyph) {
        return longOffsets ? get(font, loca + 4 * glyph, 4) : 2 * get(font, loca + 2 * glyph, 2);
    };
    if (offset(1) - offset(0) < 10 || static_cast<std::int16_t>(get(font, glyf + offset(0), 2)) <= 0)
        throw std::runtime_error("hostile_font: glyph 0 is not a simple outline");
    const std::string box = font.substr(glyf + offset(0) + 2, 8);   // xMin, yMin, xMax, yMax
    const unsigned char components[16] = {
        0x00, 0x23, 0, 0, 0, 0, 0, 0,   // words, x and y offsets, more components; glyph 0 at (0, 0)
        0x00, 0x03, 0, 0,               // words, x and y offsets, the last; glyph 0 at (dx, dy)
        static_cast<unsigned char>(dx >> 8), static_cast<unsigned char>(dx),
        static_cast<unsigned char>(dy >> 8), static_cast<unsigned char>(dy)};
    for (std::uint32_t glyph = 1; glyph < glyphs; ++glyph) {
        const std::size_t at = glyf + offset(glyph);
        if (offset(glyph + 1) - offset(glyph) < 26) continue;
        put(font, at, 2, 0xffff);   // -1 contours: a composite
        font.replace(at + 2, 8, box);
        font.replace(at + 10, 16, reinterpret_cast<const char*>(components), 16);
    }
    return font;
}

}  // namespace hostile_font
