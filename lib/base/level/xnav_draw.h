// Debug drawing of the navigation graph: a square per point and a line per edge, through the driver table.
#pragma once

#include <cstdint>

#include "math/xvector.h"

// Colours of the edges: with flags set, and without.
inline constexpr uint32_t kNavDrawFlaggedEdge = 0xFFFFFFFFu;
inline constexpr uint32_t kNavDrawPlainEdge = 0xFFFF0000u;

// Draws every point between the camera's near and far distances as a camera-facing square one unit wide (cut to
// the screen), and every connected edge once as a line: an edge with a way back only from the lower index, a
// one-way edge always. The square colour flips with each call, so successive frames show the graph is live.
void GLnavDraw(const CXmatTransform3& camera);
