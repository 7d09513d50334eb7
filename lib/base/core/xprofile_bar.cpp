// Profile bars: the global list, the per-frame step, and the engine's own bars.
#include "core/xprofile_bar.h"

#include "core/xprofile_stat.h"

namespace {

// Constant-initialised, so bars built by static initialisers of any file find a valid list.
constinit CXprofileBar* first = nullptr;
constinit CXprofileBar* last = nullptr;

// "MemUse [k]": the memory use of the cache in kilobytes, from the last flushed "Memory usage".
void memUseStep(int);
CXprofileBar memUse("MemUse [k]", 0, 32768, 100, memUseStep);
// "BitLoad [k]": kilobytes read from the containers (added through the profiling sink).
CXprofileBar bitLoad("BitLoad [k]", 0, 1024, 100, nullptr);

void memUseStep(int) { memUse.value += float(GLprofileStatQuery(GLprofileStatFind("Memory usage")) / 1024); }

}  // namespace

CXprofileBar::CXprofileBar(const char* name_, float, float, int, void (*fn_)(int)) : name(name_), fn(fn_) {
  prev = last;
  if (last)
    last->next = this;
  else
    first = this;
  last = this;
  if (fn) fn(0);
}

CXprofileBar::~CXprofileBar() {
  (prev ? prev->next : first) = next;
  (next ? next->prev : last) = prev;
}

float CXprofileBar::average() const {
  float sum = 0;
  for (const float v : history) sum += v;
  return sum / kHistory;
}

void GLprofileBarStep() {
  for (CXprofileBar* b = first; b; b = b->next) {
    b->history[b->index] = b->value;
    b->index = (b->index + 1) % CXprofileBar::kHistory;
    b->value = 0;
    if (b->fn) b->fn(b->index);
  }
  _GLprofileStatFlush();
}

void GLprofileBarClearMinMax() {}

CXprofileBar* GLprofileBarFirst() { return first; }

CXprofileBar* GLprofileBarNext(const CXprofileBar* bar) { return bar ? bar->next : nullptr; }
