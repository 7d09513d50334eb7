// Input configuration fixtures: the record stream (binary file, BIT payload) and the settings-store values,
// written from plain lists of bindings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using InputGuid = std::array<uint8_t, 16>;

// Flags of a binding: the object code's half and integrate bits, and a signal saved as inactive.
inline constexpr unsigned kInputNegativeHalf = 2, kInputIntegrate = 1, kInputInactive = 0x100;

// One source of a signal: source 0 or 1, or 2 for the modifier.
struct InputBinding {
  std::string signal;
  int source = 0;
  InputGuid device{};
  uint32_t object = 0;
  unsigned flags = 0;
};

struct InputDeviceSettings {
  InputGuid device{};
  float s[4] = {1, 0, 0, 0};
};

// The identity a saved unbound source carries.
InputGuid inputGuidUnknown();

// The stream: u32 count, one signal record per signal (in order of first mention; its unnamed sources
// unbound), then the device records.
std::vector<uint8_t> makeInputRecords(const std::vector<InputBinding>& bindings,
                                      const std::vector<InputDeviceSettings>& devices = {});
// The 61-byte "inputSig" value of one signal and the 33-byte "inputDev" value of one device.
std::vector<uint8_t> makeInputSigValue(const std::vector<InputBinding>& bindings);
std::vector<uint8_t> makeInputDevValue(const InputDeviceSettings& device);

}  // namespace tools
