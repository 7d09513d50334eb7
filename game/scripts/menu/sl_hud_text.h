// Where the HUD's screen texts go: the font module's text output and scale, the driver's screen size and the
// font's height. Tests put a recording output in its place. The screen texts step in the camera's 3D pass, where
// the font has no frame to write into: the engine's output keeps their lines and writes them into the frame once
// the views are drawn.
#pragma once

#include "natives/xsl_natives.h"

struct TXhudTextOut {
  void (*puts)(int font, int x, int y, TXslString& text);
  void (*setScale)(float x, float y);
  void (*screenSize)(unsigned& width, unsigned& height);
  int (*fontHeight)(int font);
};

// The output in use (the engine's unless a test set its own).
const TXhudTextOut& GLhudTextOut();
// Sets the output; null restores the engine's.
void GLhudSetTextOut(const TXhudTextOut* out);

// The text grid every HUD text is placed in: 640 x 480 units, scaled to the screen.
inline constexpr float kHudGridWidth = 640.0f, kHudGridHeight = 480.0f;
// Sets the font scale so the grid fills the screen; `heightFactor` squeezes it vertically (1: full height).
void GLhudGridScale(float heightFactor = 1.0f);

// Writes the lines the screen texts put during the views into the back buffer (each with the scale it was put
// with) and forgets them; called once a frame after the cameras' views.
void GLhudWriteKeptText();
// Lines kept for the frame so far.
size_t GLhudKeptTextCount();
