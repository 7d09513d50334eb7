// Game host --timedemo: times empty frames of the running driver, collects the demo frames' times and prints
// mean, median, 95th percentile, the phase means and the ratio to the empty frames.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "game/host/Gamemain.h"
#include "render/xrender.h"

// Keeps one timing record for the whole run and turns such a record into a printable summary. The
// empty-frame pass appends to the shared record, while the report reads the one it is handed, puts
// frame totals and empty frames through the same statistics helper and averages the phases
// separately. The empty frames have to be timed before the report, or it has nothing to compare
// against.
TXtimedemo& GLtimedemo() {
  static TXtimedemo t;
  return t;
}

// Takes the values by copy, so sorting leaves the caller's order alone.
TXtimedemoStats GLtimedemoStats(std::vector<float> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  TXtimedemoStats s;
  s.mean = std::accumulate(values.begin(), values.end(), 0.0f) / float(n);
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  // Nearest rank, counted from 1 and then lowered to an index: 10 values give ceil(9.5) = 10, so
  // index 9, the largest.
  s.p95 = values[size_t(std::ceil(0.95 * double(n))) - 1];
  return s;
}

void GLtimedemoEmptyFrames(int n) {
  for (int i = 0; i < n; ++i) {
    const auto start = std::chrono::steady_clock::now();
    GLrenderFunc.Begin();
    GLrenderFunc.Clear(false);
    GLrenderFunc.End();
    GLrenderFunc.Swap(0, 0);
    // The clock is read before push_back runs, so growth of the vector stays out of this frame's
    // time.
    GLtimedemo().empty.push_back(
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
}

namespace {

template <class Field>
float meanOf(const std::vector<TXtimedemoFrame>& frames, Field field) {
  if (frames.empty()) return 0;
  float sum = 0;
  for (const TXtimedemoFrame& f : frames) sum += f.*field;
  return sum / float(frames.size());
}

}  // namespace

std::string GLtimedemoReport(const TXtimedemo& t, const char* driver, int width, int height) {
  std::vector<float> totals;
  for (const TXtimedemoFrame& f : t.frames) totals.push_back(f.total);
  const TXtimedemoStats frame = GLtimedemoStats(totals), empty = GLtimedemoStats(t.empty);
  char text[640];
  std::snprintf(text, sizeof text,
                "timedemo: %zu frames, %s %ix%i\n"
                "timedemo: frame ms: mean %.3f, median %.3f, 95th percentile %.3f\n"
                "timedemo: phase ms (mean): render %.3f, swap %.3f, physics %.3f, logic %.3f\n"
                "timedemo: empty frame ms: mean %.3f (%zu frames)\n"
                "timedemo: ratio to empty frames: %.2f\n",
                t.frames.size(), driver, width, height, frame.mean, frame.median, frame.p95,
                meanOf(t.frames, &TXtimedemoFrame::render), meanOf(t.frames, &TXtimedemoFrame::swap),
                meanOf(t.frames, &TXtimedemoFrame::physics), meanOf(t.frames, &TXtimedemoFrame::logic), empty.mean,
                t.empty.size(), empty.mean > 0 ? frame.mean / empty.mean : 0.0f);
  return text;
}
