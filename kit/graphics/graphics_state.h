#pragma once
// The drawing state that the run loops need beyond ofGraphics.h.

namespace kit {

// Clears the current renderer to the colour that ofBackground stored last.
void clearToBackground();

}  // namespace kit
