// Writes a font that draws huge glyphs, made from a real one, for the end-to-end tests of hostile
// fonts: see tests/support/hostile_font.h.
// Usage: write_hostile_font FONT OUT units-per-em UNITS
//        write_hostile_font FONT OUT far-copies DX DY

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/hostile_font.h"

int main(int argc, char** argv) {
    const bool units = argc == 5 && std::strcmp(argv[3], "units-per-em") == 0;
    const bool copies = argc == 6 && std::strcmp(argv[3], "far-copies") == 0;
    if (!units && !copies) {
        std::fprintf(stderr, "usage: %s FONT OUT units-per-em UNITS | far-copies DX DY\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        const auto number = [&](int i) { return std::strtol(argv[i], nullptr, 10); };
        const std::string out = units ? hostile_font::withUnitsPerEm(font, static_cast<std::uint16_t>(number(4)))
                                      : hostile_font::withFarCopies(font, static_cast<std::int16_t>(number(4)),
                                                                    static_cast<std::int16_t>(number(5)));
        if (std::ofstream(argv[2], std::ios::binary) << out) return 0;
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    }
    return 1;
}
