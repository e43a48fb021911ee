#pragma once
// Where each glyph of a TrueType string goes, for the renderers that draw it.

#include <functional>
#include <string>

#include "kit/ofTrueTypeFont.h"

namespace kit {

// Calls place(glyph, left, top) for each character of text that has a glyph, in drawing-space
// units with y growing downward: the pen starts on the baseline at (x, y) and advances by each
// glyph; '\n' returns the pen to x one line height lower. Characters outside the font's set are
// skipped without advancing.
void layoutString(const ofTrueTypeFont& font, const std::string& text, float x, float y,
                  const std::function<void(const ofGlyph& glyph, float left, float top)>& place);

}  // namespace kit
