// Volume mixer: finds the lines on the mixer layer and converts between control values and percent.
#include "sound/xmixer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/mixer.h"

namespace xmixer {
namespace {

using platform::MixerControl;
using platform::MixerLine;
using platform::MixerLineKind;
using platform::MixerUnits;

// An id of -1 means no such line was found. The control stays empty when the line is absent or has
// no volume control, and controlOf then gives null.
struct Line {
  int id = -1;
  std::optional<MixerControl> control;
};

struct MixerState {
  bool initialised = false;
  Line lines[kMixerLines];
  unsigned defaults[kMixerLines] = {};
};
MixerState state;

// One gate for GLmixerGet and GLmixerSet: an index out of range and a line without a control both
// end up as null, so neither caller checks them separately.
const MixerControl* controlOf(int i) {
  if (i < 0 || i >= kMixerLines || !state.lines[i].control) return nullptr;
  return &*state.lines[i].control;
}

// The destination: speakers, else headphones, else monitor (the last active line of each kind).
std::optional<MixerLine> chooseDestination(const std::vector<MixerLine>& lines) {
  std::optional<MixerLine> speakers, headphones, monitor;
  for (const MixerLine& l : lines) {
    if (!l.active) continue;
    if (l.kind == MixerLineKind::speakers) speakers = l;
    if (l.kind == MixerLineKind::headphones) headphones = l;
    if (l.kind == MixerLineKind::monitor) monitor = l;
  }
  return speakers ? speakers : headphones ? headphones : monitor;
}

}  // namespace
}  // namespace xmixer

void GLmixerInit() {
  using namespace xmixer;
  // A repeated init starts from nothing, and the early returns below leave every default at 0.
  state = {};
  state.initialised = true;
  platform::Mixer& mixer = platform::mixer();
  if (mixer.deviceCount() <= 0) return;
  const auto destination = chooseDestination(mixer.destinations());
  if (!destination) return;
  state.lines[0].id = destination->id;
  // Each match overwrites the one before, so the last source of a kind wins.
  for (const MixerLine& source : mixer.sources(destination->id)) {
    if (source.kind == MixerLineKind::waveOut) state.lines[1].id = source.id;
    if (source.kind == MixerLineKind::compactDisc) state.lines[2].id = source.id;
  }
  for (Line& line : state.lines)
    if (line.id != -1) line.control = mixer.volumeControl(line.id);
  // The defaults come last because GLmixerGet reads through the controls stored just above.
  for (int i = 0; i < kMixerLines; ++i) state.defaults[i] = GLmixerGet(i);
}

unsigned GLmixerGetDefault(int i) {
  using namespace xmixer;
  return i >= 0 && i < kMixerLines ? state.defaults[i] : 0;
}

unsigned GLmixerGet(int i) {
  using namespace xmixer;
  const MixerControl* c = controlOf(i);
  if (!c) return 0;
  const auto value = platform::mixer().get(c->id);
  if (!value) return 0;
  // 64-bit arithmetic: the same results as 32 bits wherever those do not overflow.
  switch (c->units) {
    // The control's 32-bit fields are read as signed here. With a range of -100 to 100, a value of
    // 50 gives (50 + 100) * 100 / 200 = 75 percent.
    case MixerUnits::signedValue: {
      const int64_t lo = int32_t(c->minimum), hi = int32_t(c->maximum), v = int32_t(*value);
      return hi == lo ? 0 : unsigned(uint32_t((v - lo) * 100 / (hi - lo)));
    }
    case MixerUnits::unsignedValue: {
      // The test for v < lo keeps the unsigned subtraction from wrapping to a huge percentage.
      const uint64_t lo = c->minimum, hi = c->maximum, v = *value;
      if (hi <= lo) return 0;
      return v < lo ? 0 : unsigned((v - lo) * 100 / (hi - lo));
    }
    case MixerUnits::other:
      break;
  }
  return 0;
}

void GLmixerSet(int i, unsigned percent) {
  using namespace xmixer;
  const MixerControl* c = controlOf(i);
  if (!c) return;
  const unsigned p = std::min(percent, 100u);
  uint32_t value = 0;
  if (c->units == MixerUnits::signedValue) {
    const int64_t lo = int32_t(c->minimum), hi = int32_t(c->maximum);
    // For a range of -1000 to 0, 25 percent writes -1000 + 1000 * 25 / 100 = -750. The divisions
    // here and in GLmixerGet truncate, so a percentage may read back one lower: on 0 to 255, 50
    // writes 127, which reads as 49.
    value = uint32_t(int32_t(lo + (hi - lo) * int64_t(p) / 100));
  } else {
    // A maximum below the minimum is raised to it, so the range is empty and the minimum is
    // written.
    const uint64_t lo = c->minimum, hi = std::max<uint64_t>(c->maximum, c->minimum);
    value = uint32_t(lo + (hi - lo) * p / 100);
  }
  platform::mixer().set(c->id, value);
}

void GLmixerShutdown() {
  using namespace xmixer;
  state = {};
}
