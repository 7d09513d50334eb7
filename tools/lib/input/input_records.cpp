// Input configuration fixtures: writers of the record stream and the store values.
#include "tools/lib/input/input_records.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

void u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void f32(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  u32(out, v);
}

void guid(std::vector<uint8_t>& out, const InputGuid& g) { out.insert(out.end(), g.begin(), g.end()); }

// Active byte and three sources of the bindings of one signal.
void sigBody(std::vector<uint8_t>& out, const std::vector<const InputBinding*>& mine) {
  bool active = true;
  for (const InputBinding* b : mine)
    if (b->flags & kInputInactive) active = false;
  out.push_back(active ? 1 : 0);
  for (int k = 0; k < 3; ++k) {
    const InputBinding* found = nullptr;
    for (const InputBinding* b : mine)
      if (b->source == k) found = b;
    guid(out, found ? found->device : inputGuidUnknown());
    u32(out, found ? (0x01000000u | (found->object & 0xFFFFFF) | (found->flags & 3)) : 0xFFFFFFFFu);
  }
}

}  // namespace

InputGuid inputGuidUnknown() {
  return {0xf3, 0x02, 0x6d, 0xa3, 0xf3, 0xc9, 0xcf, 0x11, 0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
}

std::vector<uint8_t> makeInputRecords(const std::vector<InputBinding>& bindings,
                                      const std::vector<InputDeviceSettings>& devices) {
  std::vector<std::string> names;
  for (const InputBinding& b : bindings)
    if (std::find(names.begin(), names.end(), b.signal) == names.end()) names.push_back(b.signal);
  std::vector<uint8_t> out;
  u32(out, static_cast<uint32_t>(names.size() + devices.size()));
  for (const std::string& name : names) {
    std::vector<const InputBinding*> mine;
    for (const InputBinding& b : bindings)
      if (b.signal == name) mine.push_back(&b);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    sigBody(out, mine);
  }
  for (const InputDeviceSettings& d : devices) {
    const std::vector<uint8_t> value = makeInputDevValue(d);
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

std::vector<uint8_t> makeInputSigValue(const std::vector<InputBinding>& bindings) {
  std::vector<const InputBinding*> mine;
  for (const InputBinding& b : bindings) mine.push_back(&b);
  std::vector<uint8_t> out;
  sigBody(out, mine);
  return out;
}

std::vector<uint8_t> makeInputDevValue(const InputDeviceSettings& device) {
  std::vector<uint8_t> out{0};
  guid(out, device.device);
  for (float s : device.s) f32(out, s);
  return out;
}

}  // namespace tools
