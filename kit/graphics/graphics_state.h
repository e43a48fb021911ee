#pragma once
// What the run loops tell the drawing state and ask of it beyond ofGraphics.h. The loops own the
// window; they pass its size on here, so drawing never asks the app module for it.

namespace kit {

// The window size that the default screen view (ofSetupScreen) is made for.
void setScreenSize(int width, int height);

// The start of a frame: clears to the colour that ofBackground stored last and sets the default
// screen view.
void beginFrame();

// The end of a frame, before the swap: the renderer sends whatever it still holds.
void endFrame();

}  // namespace kit
