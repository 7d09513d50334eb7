// Input configuration records: the signal and device records of the settings-store values and of the record
// stream (binary file, BIT payload). Pure functions over bytes; readers refuse damaged data with a log line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TXinputGuid = std::array<uint8_t, 16>;

// The identity saved for an unbound source.
inline constexpr TXinputGuid kInputGuidUnknown = {0xf3, 0x02, 0x6d, 0xa3, 0xf3, 0xc9, 0xcf, 0x11,
                                                  0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
inline constexpr size_t kInputSigValueSize = 61;
inline constexpr size_t kInputDevValueSize = 33;
// Longest signal name a record may carry.
inline constexpr size_t kInputNameMax = 127;
inline constexpr unsigned kRegistryBinary = 3;

struct TXinputSrcRecord {
  TXinputGuid guid = kInputGuidUnknown;
  uint32_t code = 0xFFFFFFFFu;  // (device + 1) << 24 | object code, bit 1 negative half, bit 0 integrate
};

struct TXinputSigRecord {
  std::string name;
  bool active = true;
  TXinputSrcRecord src[3];
};

struct TXinputDevRecord {
  TXinputGuid guid{};
  float s[4] = {};
};

// One record of a stream, in stream order.
struct TXinputRecord {
  bool isDevice = false;
  TXinputSigRecord sig;
  TXinputDevRecord dev;
};

// The 61-byte "inputSig" value and the 33-byte "inputDev" value.
std::array<uint8_t, kInputSigValueSize> GLinputSigValue(const TXinputSigRecord& record);
std::array<uint8_t, kInputDevValueSize> GLinputDevValue(const TXinputDevRecord& record);
// False (with a log line naming source) when the size is wrong or a device value does not start with 0.
bool GLinputSigValueRead(const uint8_t* data, size_t size, const char* source, TXinputSigRecord& out);
bool GLinputDevValueRead(const uint8_t* data, size_t size, const char* source, TXinputDevRecord& out);

// A stream: u32 count, then the records (a device record starts with byte 0, a signal record with its
// NUL-terminated name). A damaged stream is refused whole: false, a log line naming source, out empty.
bool GLinputRecordsRead(const uint8_t* data, size_t size, const char* source, std::vector<TXinputRecord>& out);
std::vector<uint8_t> GLinputRecordsWrite(const std::vector<TXinputRecord>& records);

// A device's value name: "%08x-%04x-%04x" and "-%08x" for each of the last eight bytes.
std::string GLinputGuidName(const TXinputGuid& guid);
