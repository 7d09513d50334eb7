// Recording render driver: fills every slot, logs each call with its arguments and answers as the test sets.
// Its back and front buffers are memory surfaces, so 2D drawing and dumps can be checked pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "render/xrendertypes.h"

// What the counting mode adds up instead of logging.
struct TXrenderRecCounts {
  uint64_t calls = 0;         // every driver call
  uint64_t primitives = 0;    // points, lines or triangles handed to the draw calls
  uint64_t vertices = 0;      // vertices handed to the draw calls
  uint64_t stateChanges = 0;  // State* and alphaSort calls
};

struct TXrenderRec {
  std::vector<std::string> calls;             // "Name arg arg ..." per call
  std::function<bool(int flags)> initAnswer;  // Init and InitWindow; null: succeed
  unsigned width = 64, height = 48;           // size of the buffers made by Init
  platform::PixelFormat format = platform::PixelFormat::rgb565();
  bool stateValid[2] = {true, false};
  unsigned gammaControl = 0;
  int brightness = 0, gamma = 0;
  std::shared_ptr<platform::Surface> back, front;
  int modeCount = 3;      // modes listed: 640x480, 800x600, 64x48
  int frontUnlocks = 0;   // unlocks of the front surface (each would show it)
  bool counting = false;  // count calls into `counts` and log nothing (benchmarks, fuzzing)
  // Per-pixel depth of what is already drawn (width x height, row by row); empty: nothing is rasterised. With it, a
  // point list drawn with Draw writes each point's colour into the back buffer where its depth passes the depth
  // function last set with StateZRead.
  std::vector<float> depth;
  int depthFunc = 4;
  TXrenderRecCounts counts;

  // The calls whose name starts with prefix.
  std::vector<std::string> callsNamed(const std::string& prefix) const;
};

// The recorder's state (one driver runs at a time).
TXrenderRec& GLrenderRec();
// Lists the recording driver "REC" in every enumeration from now on; Unregister stops it.
void GLrenderRecRegister();
void GLrenderRecUnregister();
// Clears the log and restores the default answers.
void GLrenderRecReset();
// The driver's table, every slot filled.
TXrenderFunc GLrenderRecTable();
