// Scene drawing: one frame of every camera's view in a split-screen grid, then the 2D pass (priority-9 objects,
// the version banner of the first ten seconds, the log window).
#pragma once

#include <cstdint>
#include <vector>

#include "math/xvector.h"

// The view the next camera is drawn into: half sizes, centre and aspect ratio.
struct TXcamBase {
  float halfWidth = 0, halfHeight = 0, centreX = 0, centreY = 0, aspect = 1;
};
TXcamBase& GLdisplayCamBase();
// The position of the frame's first camera (the listener and view position of other modules).
CXvec3& GLdisplayPos();

struct TXsplitView {
  int x0 = 0, y0 = 0, width = 0, height = 0;
  bool operator==(const TXsplitView&) const = default;
};

// Columns and rows of the grid for n cameras.
void GLdisplayGrid(int n, int& columns, int& rows);
// The viewports of n cameras on a W x H screen; with the log window visible they share the top half (the
// top-right quarter when the grid is square).
std::vector<TXsplitView> GLdisplayViewports(int n, int width, int height, bool logVisible);
// Whether the views cover the whole screen, so the clear need only reset depth.
bool GLdisplayViewsCoverScreen(int n, bool levelLoaded, bool drawLevel, int viewMode, bool logVisible);
// Whether the 2D pass runs (and steps the priority-9 objects).
bool GLdisplay2DPass(bool levelLoaded, bool bannerRunning, bool logVisible, bool drawLevel);

inline constexpr const char* kQuelmVersion = "1.00 beta [build 471]";
inline constexpr unsigned kBannerMs = 10000;

// Draws one frame (without the swap). Game time is the engine time less subTick.
void drawCurrentScene(unsigned subTick);
// Forgets the previous frame's time and the banner's start (a new host run).
void GLdisplayReset();
