// Writes a PNG of any size for the end-to-end tests of hostile pictures, without holding its
// pixels: see tests/support/huge_png.h.
// Usage: write_huge_png FILE WIDTH HEIGHT rgba|onebit|claim

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/huge_png.h"

int main(int argc, char** argv) {
    const char* kinds[] = {"rgba", "onebit", "claim"};
    int kind = -1;
    for (int k = 0; argc == 5 && k < 3; ++k)
        if (std::strcmp(argv[4], kinds[k]) == 0) kind = k;
    if (kind < 0) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT rgba|onebit|claim\n", argv[0]);
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (!huge_png::write(argv[1], width, height, static_cast<huge_png::Kind>(kind))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
