// Input layer: shared helpers and the backend slot (no devices until a backend is installed).
#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/input_scripted.h"

namespace platform {

// Finds a device's objects by offset, maps raw axis readings onto a chosen range, turns pad axis
// names into offsets, and holds the one slot through which the rest of the program reaches a
// backend. The slot starts on a scripted backend with no devices.
const InputObject* InputDevice::objectAt(uint32_t offset) const {
  for (const InputObject& object : objects())
    if (object.offset == offset) return &object;
  return nullptr;
}

int32_t scaleAxis(int32_t raw, int32_t rawMin, int32_t rawMax, int32_t minimum, int32_t maximum, uint32_t deadZone,
                  uint32_t saturation) {
  // An empty or reversed range gives minimum. This also keeps the division below away from zero
  // and meets std::clamp's need for ordered bounds.
  if (rawMax <= rawMin || maximum <= minimum) return minimum;
  raw = std::clamp(raw, rawMin, rawMax);
  // Position in -1..1 around the centre of the raw range.
  const double position = (2.0 * (double(raw) - rawMin) / (double(rawMax) - rawMin)) - 1.0;
  const double dead = std::min(deadZone, 10000u) / 10000.0;
  // Never below dead, so when the two are equal the first two branches take every magnitude and
  // full - dead is not used as a divisor.
  const double full = std::clamp(saturation / 10000.0, dead, 1.0);
  double magnitude = std::abs(position);
  if (magnitude <= dead)
    magnitude = 0;
  else if (magnitude >= full)
    magnitude = 1;
  else
    magnitude = (magnitude - dead) / (full - dead);
  const double centre = (double(minimum) + maximum) / 2.0;
  const double half = (double(maximum) - minimum) / 2.0;
  // With dead zone 1000, saturation 9000 and a range of -1000..1000, a stick halfway out gives
  // (0.5 - 0.1) / 0.8 = 0.5, so 500.
  const double value = centre + (position < 0 ? -magnitude : magnitude) * half;
  return static_cast<int32_t>(std::lround(std::clamp(value, double(minimum), double(maximum))));
}

bool padAxisOffset(std::string_view name, uint32_t& offset) {
  static constexpr std::pair<std::string_view, uint32_t> kAxes[] = {{"leftx", kPadLeftX},
                                                                    {"lefty", kPadLeftY},
                                                                    {"rightx", kPadRightX},
                                                                    {"righty", kPadRightY},
                                                                    {"lefttrigger", kPadLeftTrigger},
                                                                    {"righttrigger", kPadRightTrigger}};
  for (const auto& [n, o] : kAxes)
    if (n == name) {
      offset = o;
      return true;
    }
  return false;
}

Seam<Input>& inputSeam() {
  static ScriptedInput none;
  static Seam<Input> seam(none);
  return seam;
}

}  // namespace platform
