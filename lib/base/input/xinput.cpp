// Input module: device table, signal bindings, the per-frame dispatch of buffered events to the bound sources,
// signal evaluation by mode, key capture for the key setup, and saving and loading of the configuration.
#include "input/xinput.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/xmem.h"
#include "core/xregistry.h"
#include "core/xtime.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "input/xinput_records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"

namespace {

// Turns buffered device events into one float per signal. Initialisation fills the device slots
// and the object table and clears the bindings, so signals are bound after it. An update rebuilds
// the dispatch order if it is stale, passes the events through runEvent into the accumulators of
// the bound sources, and then evaluates the signals by mode into the state array. Saving and
// loading go through records that name devices by guid, so a binding survives a change of slot.
// The functions share one InputState with a single event buffer, and nothing here locks it.
constexpr int kMaxObjects = 2048;
constexpr int kMaxSources = 3 * kInputSignals;
constexpr int kCheckAxes = 50;
constexpr int kNameMax = 519;
// Top bit of a source's acc: the on/off state of a toggle, kept apart from the held milliseconds
// in the bits below.
constexpr uint32_t kToggleBit = 0x80000000u;
// Remembers in acc that an axis was already beyond its threshold at the last evaluation, so one
// long push flips a toggle once.
constexpr uint32_t kEdgeBit = 0x40000000u;
// Flags in the object table for the two halves of an axis. They lie above the low 16 bits, which
// hold the object offset.
constexpr uint32_t kHalfNegative = 0x10000, kHalfPositive = 0x20000;
constexpr int kModifier = 2;
constexpr uint8_t kLeftWindows = 219, kRightWindows = 220;

enum : int { kPush = 0, kToggle = 1, kRelative = 2, kAbsolute = 3, kIntegrated = 4 };

// One bound input and what it gathered between evaluations. dev -1 means unbound.
struct TXinputSrc {
  int dev = -1;
  uint32_t code = 0;  // object offset, without the half and integrate bits
  bool negative = false;
  int type = kPush;
  // Raw data of the last event. Buttons and modifiers count as down when bit 0x80 is set.
  int32_t lastValue = 0;
  uint32_t lastTime = 0;
  // Meaning depends on type: held milliseconds plus kToggleBit for buttons, summed counts of one
  // direction for a relative axis, a signed running sum for an integrated one. Absolute axes use
  // lastValue instead, and acc then holds just the toggle flags.
  uint32_t acc = 0;
};

struct TXinputSig {
  std::string name;
  int mode = 0;
  bool active = false;
  // Index 0 is the main source, 1 pulls an axis mode the other way, 2 (kModifier) must be down for
  // the other two to receive button or relative events.
  TXinputSrc src[3];
  // Running position of the kInputIntegrated mode, kept from update to update within -1..1.
  float axis = 0;
};

struct TXinputDev {
  std::unique_ptr<platform::InputDevice> device;
  unsigned type = 0;
  // Scales by source type: [0] buttons, [1] threshold for relative and integrated sources in the
  // switch modes, [2] absolute axes in integrated mode, [3] relative and integrated sources in the
  // axis modes.
  float s[4] = {};
  std::string name;
  // First entry of this device in the shared object table; its objCount entries follow without
  // gaps.
  int objFirst = 0;
  int objCount = 0;
  TXinputGuid guid{};
};

struct CheckAxis {
  int dev;
  uint32_t offset;
  int32_t first;
};

struct InputState {
  TXinputDev dev[kInputDevices];
  TXinputSig sig[kInputSignals];
  float state[kInputSignals] = {};
  // Dispatch entries packed as signal * 4 + source index: the modifier of signal 5 is 5 * 4 + 2 =
  // 22, unpacked by 22 >> 2 = 5 and 22 & 3 = 2.
  uint16_t sigSort[kMaxSources] = {};
  // Number of valid entries in sigSort; -1 marks the order stale until the next update rebuilds
  // it.
  int nSort = -1;
  uint32_t obj[kMaxObjects] = {};
  int nObj = 0;
  // Shared by all devices: each readEvents call overwrites it, so the events must be handled
  // before the next device is read.
  platform::InputEvent event[platform::kInputBufferSize];
  uint32_t lastTime = 0;
  bool hasLast = false;
  // modifierId of the modifier that claimed the event being dispatched, or -1 while it is
  // unclaimed.
  int64_t flagOfs = -1;
  // Three banks of 256 keys: plain, with the left Windows key held, with the right one held.
  // keyDownState is laid out the same way.
  signed char keyState[768] = {};
  unsigned char keyDownState[768] = {};
  // First value seen of each absolute axis during a key capture; GLinputCheck measures movement
  // against it.
  CheckAxis checkAxis[kCheckAxes] = {};
  int nCheckAxis = 0;
  char nameBuffer[kNameMax + 2] = {};
};

InputState& S() {
  static InputState* state = new InputState;  // lives to the end: devices are released at exit, not freed
  return *state;
}

// ---- helpers

bool isButton(const TXinputSrc& src) { return src.type == kPush || src.type == kToggle; }
bool isDown(int32_t value) { return (value & 0x80) != 0; }
uint32_t heldMs(uint32_t acc) { return acc & ~kToggleBit; }
// Compares through the signed difference, so it holds across the wrap of the 32-bit millisecond
// counter: a = 5 and b = 0xFFFFFFFE differ by 7, so a is later.
bool after(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void checkSig(int sig, const char* function) {
  if (sig < 0 || sig >= kInputSignals) D_crash("%s: Signal %i ausserhalb 0..%i", function, sig, kInputSignals - 1);
}

bool devPresent(int dev) { return dev >= 0 && dev < kInputDevices && S().dev[dev].device; }

// The modifier's identity when it claims an event: device and object, so equal offsets on two devices differ.
int64_t modifierId(const TXinputSrc& m) { return int64_t(m.dev + 1) << 24 | m.code; }

unsigned typeCode(platform::InputDeviceType type) {
  switch (type) {
    case platform::InputDeviceType::keyboard:
      return kInputTypeKeyboard;
    case platform::InputDeviceType::mouse:
      return kInputTypeMouse;
    case platform::InputDeviceType::joystick:
      return kInputTypeJoystick;
    case platform::InputDeviceType::gamepad:
      return kInputTypeGamepad;
    default:
      return 0;
  }
}

int preferredSlot(unsigned type) {
  switch (type) {
    case kInputTypeKeyboard:
      return 0;
    case kInputTypeMouse:
      return 1;
    case kInputTypeJoystick:
      return 2;
    default:
      return 3;
  }
}

// Falls back to the lowest empty slot when the preferred one is taken; -1 means the table is full.
int freeSlot(int preferred) {
  if (!S().dev[preferred].device) return preferred;
  for (int i = 0; i < kInputDevices; ++i)
    if (!S().dev[i].device) return i;
  return -1;
}

void releaseDevices() {
  // Assigning an empty entry destroys the owned device. The object table is emptied with it, since
  // objFirst and objCount no longer refer to anything.
  for (TXinputDev& d : S().dev) d = TXinputDev{};
  S().nObj = 0;
}

void markStale() { S().nSort = -1; }

// ---- devices

void addObjects(TXinputDev& d, int index) {
  d.objFirst = S().nObj;
  for (const platform::InputObject& o : d.device->objects()) {
    const bool axis =
        o.kind == platform::InputObjectKind::absoluteAxis || o.kind == platform::InputObjectKind::relativeAxis;
    // An axis goes in with both halves or not at all, negative first. GLinputCheck relies on this
    // when it adds 1 to reach the positive half.
    const int need = axis ? 2 : 1;
    if (S().nObj + need > kMaxObjects) {
      D_safelog("input: object table full, objects of device %i from %u on left out\n", index, o.offset);
      break;
    }
    if (axis) {
      S().obj[S().nObj++] = o.offset | kHalfNegative;
      S().obj[S().nObj++] = o.offset | kHalfPositive;
    } else {
      S().obj[S().nObj++] = o.offset;
    }
  }
  d.objCount = S().nObj - d.objFirst;
}

void openDevice(int slot, std::unique_ptr<platform::InputDevice> device, unsigned type) {
  TXinputDev& d = S().dev[slot];
  // Taken before the move: moving the pointer leaves the device object where it is, so info can
  // still be read below.
  const platform::InputDeviceInfo& info = device->info();
  d.device = std::move(device);
  d.type = type;
  d.name = (info.product + "/" + info.instance).substr(0, kNameMax);
  d.guid = info.guid;
  d.s[0] = 1.0f;
  d.s[1] = d.s[2] = d.s[3] = 0.0f;
  // Mouse counts are small, so both scales bring them to counts per millisecond: 8 counts in 16 ms
  // give 8 * 0.001 / 16 * 1000 = 0.5. For other types they start at 0, so a relative axis there
  // has no effect until configured.
  if (type == kInputTypeMouse) d.s[1] = d.s[3] = 0.001f;
  if (type == kInputTypeJoystick || type == kInputTypeGamepad) d.s[2] = 1.0f;
  addObjects(d, slot);
}

void enumerateDevices(platform::Input& input) {
  for (const platform::InputDeviceInfo& info : input.devices()) {
    if (info.guid == platform::kSystemKeyboardGuid) continue;  // already device 0
    const unsigned type = typeCode(info.type);
    if (!type) {
      D_safelog("input dev type %08x unknown\n", info.rawType);
      continue;
    }
    const int slot = freeSlot(preferredSlot(type));
    if (slot < 0) break;
    auto device = input.create(info.guid);
    if (!device) continue;
    openDevice(slot, std::move(device), type);
  }
}

void configureDevices() {
  for (TXinputDev& d : S().dev) {
    if (!d.device || (d.type != kInputTypeJoystick && d.type != kInputTypeGamepad)) continue;
    // beyondThreshold (5000, half the range) and the 0.0001 factor in axisShare are tuned to this
    // range; change them together.
    d.device->setAxisRange(-10000, 10000);
    d.device->setDeadZone(1000);
    d.device->setSaturation(9500);
  }
}

// Reads (or peeks at) the buffered events of a device, acquiring it again when it lost its input.
size_t readEvents(TXinputDev& d, bool peek) {
  size_t count = 0;
  d.device->poll();
  platform::InputRead result = d.device->read(S().event, count, peek);
  // Up to two further attempts, each after acquiring the device again. A device that cannot be
  // acquired counts as having no events in this round.
  for (int tries = 0; result != platform::InputRead::ok && tries < 2; ++tries) {
    if (!d.device->acquire()) return 0;
    result = d.device->read(S().event, count, peek);
  }
  return result == platform::InputRead::ok ? count : 0;
}

// ---- binding

// Finds the object a bound code names: the exact offset, or an axis 1 to 3 below it (bit 1: negative half,
// bit 0: integrate).
bool bindSource(TXinputSrc& src, unsigned code) {
  // Reset first, so a failed binding leaves the source unbound with an empty accumulator instead
  // of keeping the old one.
  src = TXinputSrc{};
  if (code == kInputNone) return true;
  // The top byte is the slot plus 1, the low 24 bits name the object: 0x02000006 means slot 1,
  // object 6. If nothing sits at 6 or 5 and an axis sits at 4, it is found with below = 2 and
  // bound as its negative half.
  const int dev = static_cast<int>(code >> 24) - 1;
  const uint32_t object = code & 0xFFFFFF;
  if (!devPresent(dev)) {
    D_safelog("input: source %08x: no device %i, unbound\n", code, dev);
    return false;
  }
  const platform::InputDevice& device = *S().dev[dev].device;
  // The second condition keeps object - below from wrapping under zero for the first offsets.
  for (uint32_t below = 0; below < 4 && below <= object; ++below) {
    const platform::InputObject* o = device.objectAt(object - below);
    if (!o) continue;
    const bool absolute = o->kind == platform::InputObjectKind::absoluteAxis;
    const bool relative = o->kind == platform::InputObjectKind::relativeAxis;
    // Only axes have half and integrate bits. A button found below the wanted offset is a
    // different object, so the code stays unbound.
    if (below && !absolute && !relative) break;
    src.dev = dev;
    src.code = o->offset;
    src.negative = (below & 2) != 0;
    if (absolute)
      src.type = kAbsolute;
    else if (relative)
      src.type = (below & 1) ? kIntegrated : kRelative;
    else
      src.type = o->kind == platform::InputObjectKind::toggleButton ? kToggle : kPush;
    return true;
  }
  D_safelog("input: source %08x: device %i has no such object, unbound\n", code, dev);
  return false;
}

// Inverse of bindSource. Bits without meaning for the object are dropped on the way: an absolute
// axis bound with bit 0 set comes back without it.
unsigned sourceCode(const TXinputSrc& src) {
  if (src.dev < 0) return kInputNone;
  return unsigned(src.dev + 1) << 24 | src.code | (src.negative ? 2u : 0u) | (src.type == kIntegrated ? 1u : 0u);
}

// ---- dispatch order

struct SortKey {
  int dev;
  uint32_t code;
  // Modifiers go first so their lastValue is current. Signals with a modifier then claim the event
  // before plain ones: with S bound both alone and with Ctrl, pressing S while Ctrl is down serves
  // the second and shuts out the first.
  int rank;  // modifiers first, then sources of signals with a modifier, then the rest
  uint16_t entry;
  auto operator<=>(const SortKey&) const = default;
};

SortKey keyOf(uint16_t entry) {
  const TXinputSig& s = S().sig[entry >> 2];
  const int k = entry & 3;
  const TXinputSrc& src = s.src[k];
  const int rank = k == kModifier ? 0 : (s.src[kModifier].dev >= 0 ? 1 : 2);
  return {src.dev, src.code, rank, entry};
}

void rebuildOrder() {
  int n = 0;
  for (int i = 0; i < kInputSignals; ++i) {
    // Inactive signals get no entries, so events pass them by; that is why a change of the active
    // flag must mark the order stale.
    if (!S().sig[i].active) continue;
    for (int k = 0; k < 3; ++k)
      if (S().sig[i].src[k].dev >= 0) S().sigSort[n++] = static_cast<uint16_t>(i * 4 + k);
  }
  std::sort(S().sigSort, S().sigSort + n, [](uint16_t a, uint16_t b) { return keyOf(a) < keyOf(b); });
  S().nSort = n;
}

// The dispatch entries of one device and object.
std::pair<const uint16_t*, const uint16_t*> entriesFor(int dev, uint32_t code) {
  const uint16_t* begin = S().sigSort;
  const uint16_t* end = begin + S().nSort;
  auto less = [](uint16_t e, std::pair<int, uint32_t> k) {
    const TXinputSrc& s = S().sig[e >> 2].src[e & 3];
    return std::pair(s.dev, s.code) < k;
  };
  auto greater = [](std::pair<int, uint32_t> k, uint16_t e) {
    const TXinputSrc& s = S().sig[e >> 2].src[e & 3];
    return k < std::pair(s.dev, s.code);
  };
  return {std::lower_bound(begin, end, std::pair(dev, code), less),
          std::upper_bound(begin, end, std::pair(dev, code), greater)};
}

// ---- running events

void runEvent(uint16_t entry, int32_t value, uint32_t time, bool toggling) {
  TXinputSig& s = S().sig[entry >> 2];
  const int k = entry & 3;
  TXinputSrc& src = s.src[k];
  if (k != kModifier) {
    const TXinputSrc& m = s.src[kModifier];
    const bool hasModifier = m.dev >= 0;
    const bool served =
        hasModifier ? isDown(m.lastValue) && (S().flagOfs == -1 || S().flagOfs == modifierId(m)) : S().flagOfs == -1;
    if (!served) {
      // The event belongs to another signal: a press is not this source's, a release still ends its hold.
      src.lastValue = isButton(src) && isDown(value) ? 0 : value;
      src.lastTime = time;
      return;
    }
    if (hasModifier) S().flagOfs = modifierId(m);
    switch (src.type) {
      case kPush:
      case kToggle:
        if (isDown(src.lastValue)) {
          // Time is credited when a hold ends or is sampled, not when it begins: down at 1005 and
          // evaluated at 1016 adds 11, a release at 1020 adds 4 more.
          uint32_t held = time - src.lastTime;
          if (held == 0 && !isDown(value)) held = 1;  // a tap inside one millisecond still counts
          src.acc += held;
        }
        if (toggling && isDown(value)) src.acc ^= kToggleBit;
        break;
      case kRelative:
        if (!src.negative && value > 0) src.acc += static_cast<uint32_t>(value);
        // Negated in 64 bits because the smallest 32-bit value has no positive counterpart.
        if (src.negative && value < 0) src.acc += static_cast<uint32_t>(-int64_t(value));
        break;
      case kIntegrated:
        // Adds modulo 2^32, and the evaluation reads acc back as signed: 0 plus a movement of -3
        // is stored as 0xFFFFFFFD and read as -3.
        src.acc += static_cast<uint32_t>(src.negative ? -int64_t(value) : int64_t(value));
        break;
      default:
        break;
    }
  }
  src.lastValue = value;
  src.lastTime = time;
}

// The made-up event of the evaluation: the source's last value at the current time, no toggling.
void runMadeUp(int sig, int k, uint32_t now) {
  S().flagOfs = -1;
  runEvent(static_cast<uint16_t>(sig * 4 + k), S().sig[sig].src[k].lastValue, now, false);
}

// Event stamps are in the clock layer's milliseconds: shift them onto the engine time and keep them inside
// [last update, now] in their order.
struct StampShift {
  uint32_t shift, now, floor;
  bool hasFloor;
  uint32_t operator()(uint32_t stamp) {
    uint32_t t = stamp + shift;
    if (after(t, now)) t = now;
    if (hasFloor && after(floor, t)) t = floor;
    floor = t;
    hasFloor = true;
    return t;
  }
};

// Counts key presses into the bank of the Windows key held at that moment, the left one winning.
// The two flags change after the count, so a Windows key's own press lands in the bank that
// applied before it.
void markKeyDown(uint32_t code, uint32_t data, bool& leftWin, bool& rightWin) {
  if (code >= 256) return;
  const bool down = isDown(static_cast<int32_t>(data));
  if (down) {
    const int bank = leftWin ? 256 : (rightWin ? 512 : 0);
    // Each press of the update counts: two taps between two frames are two steps of a list.
    unsigned char& presses = S().keyDownState[code + bank];
    if (presses < 255) ++presses;
    // Entry 0 is no counter: it holds the code of the latest key pressed in this update.
    S().keyDownState[0] = static_cast<unsigned char>(code);
  }
  if (code == kLeftWindows) leftWin = down;
  if (code == kRightWindows) rightWin = down;
}

// stamps is taken by value: each device starts from the same floor, so late events of one device
// do not push up the times of the next.
void readDevice(int devIndex, StampShift stamps, bool& leftWin, bool& rightWin) {
  TXinputDev& d = S().dev[devIndex];
  const size_t count = readEvents(d, false);
  for (size_t i = 0; i < count; ++i) {
    const platform::InputEvent& e = S().event[i];
    const uint32_t time = stamps(e.timeMs);
    if (devIndex == 0) markKeyDown(e.offset, e.data, leftWin, rightWin);
    // A claim lasts for one event, so the next starts unclaimed.
    S().flagOfs = -1;
    const auto [first, last] = entriesFor(devIndex, e.offset);
    for (const uint16_t* entry = first; entry != last; ++entry)
      runEvent(*entry, static_cast<int32_t>(e.data), time, true);
  }
}

// ---- evaluation

bool modifierOk(const TXinputSig& s) {
  const TXinputSrc& m = s.src[kModifier];
  return m.dev < 0 || isDown(m.lastValue);
}

bool beyondThreshold(const TXinputSrc& src) { return src.negative ? src.lastValue < -5000 : src.lastValue > 5000; }

const float* settings(const TXinputSrc& src) { return S().dev[src.dev].s; }

// Flips on the step from resting to moved. Starting at 0, moved gives 0xC0000000 and returns 1,
// still moved changes nothing, resting leaves 0x80000000 and still 1, moved again leaves
// 0x40000000 and returns 0.
float toggleStep(TXinputSrc& src, bool moved) {
  if (moved) {
    if (!(src.acc & kEdgeBit)) src.acc ^= kToggleBit;
    src.acc |= kEdgeBit;
  } else {
    src.acc &= ~kEdgeBit;
  }
  // Drops the counts of a relative axis, so the next update measures only new movement.
  src.acc &= kToggleBit | kEdgeBit;
  return (src.acc & kToggleBit) ? 1.0f : 0.0f;
}

float evaluateSwitch(TXinputSig& s, float inv) {
  TXinputSrc& src = s.src[0];
  const float* set = settings(src);
  const bool modOk = modifierOk(s);
  const int32_t signedAcc = static_cast<int32_t>(src.acc);
  switch (s.mode) {
    case kInputHeld:
      switch (src.type) {
        case kPush:
        case kToggle: {
          const bool held = heldMs(src.acc) != 0;
          src.acc = 0;
          return held;
        }
        case kRelative: {
          // inv is 1 / elapsed ms. With the mouse scale this asks for more than half a count per
          // millisecond: 10 counts in 16 ms give 0.625 and pass, 5 give 0.3125 and do not.
          const bool moved = src.acc * inv * set[1] * 1000 > 0.5f;
          src.acc = 0;
          return moved;
        }
        case kAbsolute:
          return modOk && beyondThreshold(src);
        default:
          return signedAcc * set[1] > 0.5f;
      }
    case kInputPressed:
      if (!isButton(src)) return 0;
      {
        // The second test catches a key pressed and released between two updates: lastValue is up
        // again, but runEvent credited at least 1 ms.
        const bool pressed = isDown(src.lastValue) || heldMs(src.acc) != 0;
        src.acc = 0;
        // Forgets the press, so holding the key reports it once; the next report needs a new press
        // event.
        src.lastValue = 0;
        return pressed;
      }
    case kInputToggle:
      switch (src.type) {
        case kPush:
          // Discards the held time and keeps the flip bit that runEvent changes on each served
          // press.
          src.acc &= kToggleBit;
          return (src.acc & kToggleBit) ? 1.0f : 0.0f;
        case kToggle: {
          // No flip is kept for this type: the made-up event adds time while the object reads
          // down, so the result follows the object itself.
          const bool set1 = src.acc != 0;
          src.acc = 0;
          return set1;
        }
        case kRelative:
          return toggleStep(src, (src.acc & ~(kToggleBit | kEdgeBit)) * inv * set[1] * 1000 > 0.5f);
        case kAbsolute:
          return toggleStep(src, modOk && beyondThreshold(src));
        default:
          return signedAcc * set[1] > 0.5f;
      }
    default:
      return 0;
  }
}

// One source's share of an axis mode (sign -1 for the second source).
float axisShare(TXinputSig& s, TXinputSrc& src, float sign, float inv) {
  const float* set = settings(src);
  const int32_t signedAcc = static_cast<int32_t>(src.acc);
  const bool integrated = s.mode == kInputIntegrated;
  float share = 0;
  switch (src.type) {
    case kPush:
    case kToggle:
      // The fraction of the update the button was down, times its scale: held for 8 of 16 ms gives
      // 0.5 at scale 1.
      share = heldMs(src.acc) * set[0] * inv;
      src.acc = 0;
      break;
    case kRelative:
      // Direct mode divides by time and yields a speed; integrated mode takes the distance itself,
      // so the result does not depend on the frame rate.
      share = integrated ? src.acc * set[3] : src.acc * set[3] * inv * 1000;
      src.acc = 0;
      break;
    case kAbsolute:
      if (!modifierOk(s)) break;
      // Just the bound half contributes, as a positive amount. Direction comes from sign: full
      // deflection of 10000 * 0.0001 gives 1 for the first source and -1 for the second.
      if (!src.negative && src.lastValue > 0) share = float(src.lastValue);
      if (src.negative && src.lastValue < 0) share = -float(src.lastValue);
      share *= integrated ? set[2] : 0.0001f;
      break;
    default:
      if (integrated ? signedAcc > 0 : signedAcc >= 1) share = signedAcc * set[3];
      break;
  }
  return sign * share;
}

float evaluateAxis(TXinputSig& s, float inv) {
  float v = axisShare(s, s.src[0], 1.0f, inv);
  if (s.src[1].dev >= 0) v += axisShare(s, s.src[1], -1.0f, inv);
  if (s.mode == kInputIntegrated) {
    // Clamped at each step, so movement past the end is not stored up and turning back takes
    // effect at once.
    s.axis = std::clamp(s.axis + v, -1.0f, 1.0f);
    return s.axis;
  }
  return std::clamp(v, -1.0f, 1.0f);
}

void evaluate(int sig, float inv, uint32_t now) {
  TXinputSig& s = S().sig[sig];
  // kInputPressed is left out because it looks at real presses and clears lastValue itself. The
  // made-up events must come before the evaluation, which reads and resets acc.
  if (s.mode != kInputPressed && isButton(s.src[0])) runMadeUp(sig, 0, now);
  if (s.src[1].dev >= 0 && isButton(s.src[1])) runMadeUp(sig, 1, now);
  S().state[sig] =
      (s.mode == kInputIntegrated || s.mode == kInputDirect) ? evaluateAxis(s, inv) : evaluateSwitch(s, inv);
}

// ---- keyboard state

void readKeyboardState() {
  signed char* bank0 = S().keyState;
  // Cleared before reading, so a keyboard that is missing or cannot be read shows no key as down.
  std::memset(bank0, 0, 256);
  TXinputDev& keyboard = S().dev[0];
  if (!keyboard.device) return;
  std::array<uint8_t, 256> keys{};
  platform::InputRead result = keyboard.device->keyboardState(keys);
  if (result != platform::InputRead::ok && keyboard.device->acquire()) result = keyboard.device->keyboardState(keys);
  if (result != platform::InputRead::ok) return;
  std::memcpy(bank0, keys.data(), 256);
  for (const auto& [key, bank] : {std::pair{kLeftWindows, 1}, std::pair{kRightWindows, 2}}) {
    if (!(keys[key] & 0x80)) continue;
    std::memcpy(S().keyState + 256 * bank, bank0, 256);
    std::memset(bank0, 0, 256);
    // The Windows key itself stays marked in bank 0, because GLinputUpdate reads it there to
    // choose the starting bank for the next events.
    bank0[key] = static_cast<signed char>(0xFF);
    return;
  }
}

// ---- configuration

TXinputSigRecord recordOf(const TXinputSig& s) {
  TXinputSigRecord record;
  record.name = s.name;
  record.active = s.active;
  for (int k = 0; k < 3; ++k) {
    const TXinputSrc& src = s.src[k];
    record.src[k].code = sourceCode(src);
    // The guid identifies the device on loading; the slot in the code may have changed by then.
    record.src[k].guid = src.dev >= 0 ? S().dev[src.dev].guid : kInputGuidUnknown;
  }
  return record;
}

TXinputDevRecord recordOf(const TXinputDev& d) {
  TXinputDevRecord record;
  record.guid = d.guid;
  std::copy_n(d.s, 4, record.s);
  return record;
}

int deviceByGuid(const TXinputGuid& guid) {
  for (int i = 0; i < kInputDevices; ++i)
    if (S().dev[i].device && S().dev[i].guid == guid) return i;
  return -1;
}

void applySig(const TXinputSigRecord& record) {
  TXinputSig* target = nullptr;
  for (TXinputSig& s : S().sig)
    if (!s.name.empty() && s.name == record.name) target = &s;
  if (!target) {
    D_safelog("input: saved signal \"%s\" unknown, skipped\n", record.name.c_str());
    return;
  }
  target->active = record.active;
  for (int k = 0; k < 3; ++k) {
    const TXinputSrcRecord& r = record.src[k];
    unsigned code = kInputNone;
    if (r.guid != kInputGuidUnknown) {
      const int dev = deviceByGuid(r.guid);
      if (dev < 0)
        D_safelog("input: signal \"%s\": device %s not present, unbound\n", record.name.c_str(),
                  GLinputGuidName(r.guid).c_str());
      else
        code = unsigned(dev + 1) << 24 | (r.code & 0xFFFFFF);
    }
    // Called for absent devices too, with kInputNone, so the old binding goes and the other
    // sources of the signal still load.
    bindSource(target->src[k], code);
  }
  markStale();
}

void applyDev(const TXinputDevRecord& record) {
  const int dev = deviceByGuid(record.guid);
  if (dev < 0) {
    D_safelog("input: saved device %s not present, skipped\n", GLinputGuidName(record.guid).c_str());
    return;
  }
  std::copy_n(record.s, 4, S().dev[dev].s);
}

void applyRecords(const std::vector<TXinputRecord>& records) {
  for (const TXinputRecord& r : records) {
    if (r.isDevice)
      applyDev(r.dev);
    else
      applySig(r.sig);
  }
}

// Writes one store value; a failed write is logged and the rest still saved.
template <class Bytes>
void saveValue(const char* key, const std::string& name, const Bytes& value) {
  if (!GLregistryWrite(key, name.c_str(), value.data(), unsigned(value.size()), kRegistryBinary))
    D_safelog("input: value %s/%s not saved\n", key, name.c_str());
}

}  // namespace

// ---- interface

void GLinputInit(void*, void* window) {
  static bool exitRegistered = false;
  if (!exitRegistered) {
    std::atexit(releaseDevices);
    exitRegistered = true;
  }
  // Makes a repeated initialisation possible: the old devices go before new ones are opened.
  releaseDevices();
  platform::Input& input = platform::input();
  input.start(window);
  if (auto keyboard = input.create(platform::kSystemKeyboardGuid))
    openDevice(0, std::move(keyboard), kInputTypeKeyboard);
  else
    D_safelog("input: no system keyboard\n");
  enumerateDevices(input);
  configureDevices();
  // Old bindings hold slot numbers that may now mean other devices. Names, modes and active flags
  // survive, so only the sources need binding again.
  GLinputSigClear();
  // Makes the first update treat the elapsed time as unknown.
  S().hasLast = false;
  S().nCheckAxis = 0;
  std::memset(S().keyState, 0, sizeof S().keyState);
  std::memset(S().keyDownState, 0, sizeof S().keyDownState);
}

void GLinputSigClear() {
  for (TXinputSig& s : S().sig)
    for (TXinputSrc& src : s.src) src = TXinputSrc{};
  markStale();
}

// Also drops the signal's sources, so call it before the overload that binds them. A null name
// gives an empty one, and signals with an empty name are left out of enumeration, saving and
// loading.
void GLinputSigDef(int sig, const char* name, int mode) {
  checkSig(sig, "GLinputSigDef");
  TXinputSig& s = S().sig[sig];
  s.name.assign(name ? name : "", name ? std::min(std::strlen(name), kInputNameMax) : 0);
  s.mode = mode;
  for (TXinputSrc& src : s.src) src = TXinputSrc{};
  s.active = true;
  s.axis = 0;
  markStale();
}

void GLinputSigDef(int sig, unsigned src1, unsigned src2, unsigned src3) {
  checkSig(sig, "GLinputSigDef");
  TXinputSig& s = S().sig[sig];
  const unsigned codes[3] = {src1, src2, src3};
  // Each source is bound on its own: a code that fails leaves that one unbound and does not stop
  // the others.
  for (int k = 0; k < 3; ++k) bindSource(s.src[k], codes[k]);
  markStale();
}

void GLinputSigGet(int sig, unsigned& src1, unsigned& src2, unsigned& src3) {
  checkSig(sig, "GLinputSigGet");
  const TXinputSig& s = S().sig[sig];
  src1 = sourceCode(s.src[0]);
  src2 = sourceCode(s.src[1]);
  src3 = sourceCode(s.src[2]);
}

void GLinputSigActive(int sig, bool active) {
  checkSig(sig, "GLinputSigActive");
  if (S().sig[sig].active == active) return;
  S().sig[sig].active = active;
  markStale();
}

const char* GLinputSigEnum(int n, int& sig, int& mode, bool& active) {
  if (n < 0) return nullptr;
  for (int i = 0; i < kInputSignals; ++i) {
    const TXinputSig& s = S().sig[i];
    // n counts down on named signals only. With names at 0 and 3, n = 1 is used up at signal 0 and
    // signal 3 is returned.
    if (s.name.empty() || n-- > 0) continue;
    sig = i;
    mode = s.mode;
    active = s.active;
    return s.name.c_str();
  }
  return nullptr;
}

void GLinputUpdate() {
  InputState& st = S();
  if (st.nSort < 0) rebuildOrder();
  // Signals that are inactive or lack a first source are not evaluated below, so they read 0 and
  // not a leftover value.
  std::fill(std::begin(st.state), std::end(st.state), 0.0f);
  const uint32_t now = GLtimeGet();
  std::memset(st.keyDownState, 0, sizeof st.keyDownState);
  const StampShift stamps{now - platform::clock().milliseconds(), now, st.lastTime, st.hasLast};
  // Starts from the keyboard state at the end of the last update; the events read now then switch
  // the flags in order.
  bool leftWin = (st.keyState[kLeftWindows] & 0x80) != 0;
  bool rightWin = (st.keyState[kRightWindows] & 0x80) != 0;
  // Every present device is read, so that events of devices without bindings do not wait in their buffers.
  for (int d = 0; d < kInputDevices; ++d)
    if (st.dev[d].device) readDevice(d, stamps, leftWin, rightWin);
  // Under a fixed time step two updates may share a time: at least 1 ms passed since the last one.
  const uint32_t elapsed = std::max<uint32_t>(1, now - st.lastTime);
  // 0 in the first update, so sources measured per time yield nothing while no interval is known.
  const float inv = st.hasLast ? 1.0f / float(elapsed) : 0.0f;
  for (int i = 0; i < kInputSignals; ++i) {
    const TXinputSig& s = st.sig[i];
    if (s.active && s.src[0].dev >= 0) evaluate(i, inv, now);
  }
  st.lastTime = now;
  st.hasLast = true;
  // Comes after the events, because the Windows flags above needed the previous state.
  readKeyboardState();
}

// Clears results, not accumulators or bindings: a key that is still down can show up again at the
// next update.
void GLinputClear() {
  std::fill(std::begin(S().state), std::end(S().state), 0.0f);
  std::memset(S().keyState, 0, 256);
  std::memset(S().keyDownState, 0, 256);
}

// Points at the live array, indexed by signal; its contents change with each update.
float* GLinputGet() { return S().state; }
signed char* GLinputKeyboard() { return S().keyState; }
unsigned char* GLinputKeyboardDown() { return S().keyDownState; }

const char* GLinputDevEnum(int i, unsigned& type) {
  // Null means an empty slot, not the end of the list: without a mouse, slot 1 can be empty while
  // slot 2 is used. Callers should go through all slots.
  if (!devPresent(i)) return nullptr;
  type = S().dev[i].type;
  return S().dev[i].name.c_str();
}

// Lists an axis twice, as "-" and "+" halves. The returned code lacks the device byte; (dev + 1)
// << 24 must be added before binding it. The name lies in a shared buffer that the next call
// overwrites.
const char* GLinputObjectEnum(int dev, int i, unsigned& objectClass, unsigned& code) {
  if (!devPresent(dev) || i < 0 || i >= S().dev[dev].objCount) return nullptr;
  const TXinputDev& d = S().dev[dev];
  const uint32_t entry = S().obj[d.objFirst + i];
  const uint32_t offset = entry & 0xFFFF;
  const platform::InputObject* o = d.device->objectAt(offset);
  if (!o) {
    D_safelog("%i/%i/%i\n", dev, i, int(entry));
    return nullptr;
  }
  static constexpr unsigned kClass[] = {0,       0x10000, 0x20000, 0x30000, 0x40000,
                                        0x50000, 0x60000, 0x70000, 0x80000, 0x90000};
  // Both tables are indexed by the platform enums, so their order must follow the order of those
  // enums.
  static constexpr unsigned kKind[] = {1, 2, 8, 4};
  objectClass = kClass[static_cast<int>(o->objectClass)] | kKind[static_cast<int>(o->kind)];
  const bool negative = (entry & kHalfNegative) != 0;
  code = offset | (negative ? 2u : 0u);
  const char* prefix = negative ? "-" : ((entry & kHalfPositive) ? "+" : "");
  std::snprintf(S().nameBuffer, sizeof S().nameBuffer, "%s%s", prefix, o->name.c_str());
  return S().nameBuffer;
}

// Looks for the first clear input for the key setup and returns its slot and the index
// GLinputObjectEnum takes. Events are only peeked at, so they stay buffered. Without a hit the
// outputs are left untouched.
bool GLinputCheck(int& devOut, int& indexOut) {
  InputState& st = S();
  for (int d = 0; d < kInputDevices; ++d) {
    TXinputDev& dev = st.dev[d];
    if (!dev.device) continue;
    const size_t count = readEvents(dev, true);
    for (size_t i = 0; i < count; ++i) {
      const platform::InputEvent& e = st.event[i];
      const platform::InputObject* o = dev.device->objectAt(e.offset);
      if (!o) continue;
      const int32_t value = static_cast<int32_t>(e.data);
      int half = 0;  // 0 button, -1 negative half, +1 positive half
      if (o->kind == platform::InputObjectKind::relativeAxis) {
        if (value > 10) half = 1;
        if (value < -10) half = -1;
        if (!half) continue;
      } else if (o->kind == platform::InputObjectKind::absoluteAxis) {
        CheckAxis* seen = nullptr;
        for (int a = 0; a < st.nCheckAxis; ++a)
          if (st.checkAxis[a].dev == d && st.checkAxis[a].offset == e.offset) seen = &st.checkAxis[a];
        if (!seen) {
          // The first value is just the reference, since a stick or pedal may rest anywhere. After
          // 4000, a value of 4020 is still ignored and 4021 counts as the positive half. Once the
          // table is full, further axes are ignored.
          if (st.nCheckAxis < kCheckAxes) st.checkAxis[st.nCheckAxis++] = {d, e.offset, value};
          continue;
        }
        if (value - seen->first > 20) half = 1;
        if (value - seen->first < -20) half = -1;
        if (!half) continue;
      } else if (!isDown(value)) {
        continue;
      }
      for (int j = 0; j < dev.objCount; ++j) {
        const uint32_t entry = st.obj[dev.objFirst + j];
        if ((entry & 0xFFFF) != e.offset) continue;
        devOut = d;
        // j stops at the first entry with this offset, which for an axis is the negative half; the
        // positive one follows it.
        indexOut = j + (half > 0 ? 1 : 0);
        // The next capture must take fresh references.
        st.nCheckAxis = 0;
        return true;
      }
    }
  }
  return false;
}

void GLinputDevGetConfig(int dev, float& a, float& b, float& c, float& d) {
  if (!devPresent(dev)) {
    a = b = c = d = 0;
    return;
  }
  const float* s = S().dev[dev].s;
  a = s[0];
  b = s[1];
  // The third and fourth parameters map to s[3] and s[2], in that crossed order.
  // GLinputDevSetConfig mirrors it, while saved records keep the plain order of s.
  c = s[3];
  d = s[2];
}

void GLinputDevSetConfig(int dev, float a, float b, float c, float d) {
  if (!devPresent(dev)) return;
  float* s = S().dev[dev].s;
  s[0] = a;
  s[1] = b;
  s[3] = c;
  s[2] = d;
}

void GLinputConfigSave() {
  for (const TXinputSig& s : S().sig) {
    if (s.name.empty()) continue;
    saveValue("inputSig", s.name, GLinputSigValue(recordOf(s)));
  }
  for (const TXinputDev& d : S().dev) {
    if (!d.device) continue;
    saveValue("inputDev", GLinputGuidName(d.guid), GLinputDevValue(recordOf(d)));
  }
}

// Signals must already be defined, as the values are looked up by signal name. One that is missing
// or unreadable leaves the current binding alone.
void GLinputConfigLoad() {
  // One byte more than a value may have, so that a longer stored value shows as the wrong size.
  uint8_t buffer[kInputSigValueSize + 1];
  for (int i = 0; i < kInputSignals; ++i) {
    const std::string name = S().sig[i].name;
    if (name.empty()) continue;
    unsigned size = sizeof buffer;
    if (!GLregistryRead("inputSig", name.c_str(), buffer, &size, nullptr)) {
      // A size above the buffer means the stored value is too long and is logged; otherwise the
      // signal is passed over in silence.
      if (size > sizeof buffer) D_safelog("input: value inputSig/%s skipped: %u bytes\n", name.c_str(), size);
      continue;
    }
    TXinputSigRecord record;
    if (GLinputSigValueRead(buffer, size, name.c_str(), record)) {
      record.name = name;
      applySig(record);
    }
  }
  for (int i = 0;; ++i) {
    const char* listed = GLregistryEnum("inputDev", i);
    if (!listed) break;
    const std::string name = listed;
    unsigned size = sizeof buffer;
    if (!GLregistryRead("inputDev", name.c_str(), buffer, &size, nullptr)) {
      D_safelog("input: value inputDev/%s skipped: unreadable\n", name.c_str());
      continue;
    }
    TXinputDevRecord record;
    if (GLinputDevValueRead(buffer, size, name.c_str(), record)) applyDev(record);
  }
}

void GLinputConfigSaveBin(const char* path) {
  std::vector<TXinputRecord> records;
  for (const TXinputSig& s : S().sig)
    if (!s.name.empty()) records.push_back({false, recordOf(s), {}});
  for (const TXinputDev& d : S().dev)
    if (d.device) records.push_back({true, {}, recordOf(d)});
  const std::vector<uint8_t> stream = GLinputRecordsWrite(records);
  std::ofstream file(platform::resolveForCreate(path ? path : ""), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  // One test covers both a failed open and a failed write, as the stream keeps its error state.
  if (!file) D_safelog("input: %s not written\n", path ? path : "");
}

void GLinputConfigLoadBit(unsigned id) {
  // Asked first, so a missing entry is a log line rather than the fatal error of GLbitGet.
  if (!GLbitGetType(id, 0, nullptr, nullptr)) {
    D_safelog("input: BIT entry 0x%x missing\n", id);
    return;
  }
  const auto* entry = static_cast<const unsigned char*>(GLbitGet(id, 0, kBitKindData, kBitClassFile));
  const size_t length = entry ? GLmemLength(entry) : 0;
  // entry[0] is the offset of the data. The first test makes that byte readable, the second keeps
  // length - entry[0] from wrapping: 40 bytes with an offset of 12 leave 28 to parse.
  if (length < sizeof(TXbitEntryHdr) || entry[0] > length) {
    D_safelog("input: BIT entry 0x%x unreadable\n", id);
    return;
  }
  char source[32];
  std::snprintf(source, sizeof source, "BIT 0x%x", id);
  std::vector<TXinputRecord> records;
  if (GLinputRecordsRead(entry + entry[0], length - entry[0], source, records)) applyRecords(records);
}

// Parses everything before applying anything, so a stream that is refused changes no setting. True
// means it was readable; records for unknown signals or absent devices are still just logged and
// skipped.
bool GLinputConfigLoadStream(const unsigned char* data, size_t size, const char* source) {
  std::vector<TXinputRecord> records;
  if (!GLinputRecordsRead(data, size, source, records)) return false;
  applyRecords(records);
  return true;
}
