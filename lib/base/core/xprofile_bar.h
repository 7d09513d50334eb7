// Profile bars: named per-frame values in static objects, stepped once a frame; the view shows their averages.
#pragma once

// One bar. Bars append themselves to a global list at construction (and leave it when destroyed).
class CXprofileBar {
 public:
  static constexpr int kHistory = 5;

  // Minimum, maximum and colour are accepted for the callers and not kept. fn (may be null) runs after each step
  // with the new history index, and once at construction with 0.
  CXprofileBar(const char* name, float min, float max, int colour, void (*fn)(int));
  ~CXprofileBar();
  CXprofileBar(const CXprofileBar&) = delete;
  CXprofileBar& operator=(const CXprofileBar&) = delete;

  // The mean of the last five frame values.
  float average() const;

  CXprofileBar* prev = nullptr;
  CXprofileBar* next = nullptr;
  const char* name;
  float value = 0;  // the sum of this frame
  int index = 0;    // history slot written by the next step
  float history[kHistory] = {};
  void (*fn)(int);
};

// Once a frame: every bar stores its value, moves on and calls its callback; then the statistics flush.
void GLprofileBarStep();
// Kept for the callers; changes nothing.
void GLprofileBarClearMinMax();
// The list in construction order (null at the end).
CXprofileBar* GLprofileBarFirst();
CXprofileBar* GLprofileBarNext(const CXprofileBar* bar);
