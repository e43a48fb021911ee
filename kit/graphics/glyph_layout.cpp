/*
 * Walks the string byte by byte with one pen and hands each glyph to the callback as it is
 * reached, so nothing is stored.
 */
#include "kit/graphics/glyph_layout.h"

void kit::layoutString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                       const std::function<void(const ofGlyph&, float, float)>& place) {
    float penX = x, penY = y;
    for (unsigned char c : text) {
        if (c == '\n') {
            penX = x;
            penY += font.getLineHeight();
            continue;
        }
        const ofGlyph* g = font.glyph(c);
        if (!g) continue;
        // A glyph without pixels is not placed, yet still moves the pen.
        if (g->width > 0 && g->height > 0) place(*g, penX + g->bearingX, penY - g->bearingY);
        penX += g->advance;
    }
}
