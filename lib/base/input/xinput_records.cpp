// Input configuration records: encoding and bounded decoding of values and streams.
#include "input/xinput_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "debug/lib/libmain.h"

namespace {

// Packs signal bindings and device settings into fixed little-endian layouts and reads them back.
// A signal value is an active byte and three 20-byte sources (identity, then code), 1 + 3 * 20 =
// 61 bytes; a device value is a zero byte, the identity and four floats, 1 + 16 + 16 = 33. Single
// settings values and streams share the same encoders and decoders, so a layout change reaches
// both. A stream tells its records apart by their first byte: zero for a device, the first
// character of the name for a signal.
void putU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened to unsigned before its shift: as a promoted int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t getU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The float travels as its bit pattern; memcpy reads that pattern without breaking the aliasing
// rules.
void putFloat(uint8_t* at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  putU32(at, v);
}

float getFloat(const uint8_t* at) {
  const uint32_t v = getU32(at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

void encodeSig(const TXinputSigRecord& record, uint8_t* out) {
  out[0] = record.active ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    std::memcpy(out + 1 + 20 * k, record.src[k].guid.data(), 16);
    putU32(out + 1 + 20 * k + 16, record.src[k].code);
  }
}

// Fills active and the three sources but leaves out.name alone, since the 61 bytes carry no name.
void decodeSig(const uint8_t* in, TXinputSigRecord& out) {
  out.active = in[0] != 0;
  for (int k = 0; k < 3; ++k) {
    std::memcpy(out.src[k].guid.data(), in + 1 + 20 * k, 16);
    out.src[k].code = getU32(in + 1 + 20 * k + 16);
  }
}

void encodeDev(const TXinputDevRecord& record, uint8_t* out) {
  out[0] = 0;
  std::memcpy(out + 1, record.guid.data(), 16);
  for (int i = 0; i < 4; ++i) putFloat(out + 17 + 4 * i, record.s[i]);
}

void decodeDev(const uint8_t* in, TXinputDevRecord& out) {
  std::memcpy(out.guid.data(), in + 1, 16);
  for (int i = 0; i < 4; ++i) out.s[i] = getFloat(in + 17 + 4 * i);
}

const char* nameOf(const char* source) { return source ? source : "?"; }

// Empties out before returning false, so records decoded ahead of the damage do not reach the
// caller.
bool refuse(const char* source, const char* why, size_t offset, std::vector<TXinputRecord>& out) {
  D_safelog("input: %s refused: %s at byte %zu\n", nameOf(source), why, offset);
  out.clear();
  return false;
}

}  // namespace

std::array<uint8_t, kInputSigValueSize> GLinputSigValue(const TXinputSigRecord& record) {
  std::array<uint8_t, kInputSigValueSize> value{};
  encodeSig(record, value.data());
  return value;
}

std::array<uint8_t, kInputDevValueSize> GLinputDevValue(const TXinputDevRecord& record) {
  std::array<uint8_t, kInputDevValueSize> value{};
  encodeDev(record, value.data());
  return value;
}

bool GLinputSigValueRead(const uint8_t* data, size_t size, const char* source, TXinputSigRecord& out) {
  if (!data || size != kInputSigValueSize) {
    D_safelog("input: value %s skipped: %zu bytes, not %zu\n", nameOf(source), size, kInputSigValueSize);
    return false;
  }
  decodeSig(data, out);
  return true;
}

bool GLinputDevValueRead(const uint8_t* data, size_t size, const char* source, TXinputDevRecord& out) {
  if (!data || size != kInputDevValueSize || data[0] != 0) {
    D_safelog("input: value %s skipped: not a %zu-byte device record\n", nameOf(source), kInputDevValueSize);
    return false;
  }
  decodeDev(data, out);
  return true;
}

bool GLinputRecordsRead(const uint8_t* data, size_t size, const char* source, std::vector<TXinputRecord>& out) {
  out.clear();
  if (!data || size < 4) return refuse(source, "no record count", 0, out);
  const uint32_t count = getU32(data);
  size_t at = 4;
  // Every record takes at least a device record's bytes, so a count the data cannot hold fails at once.
  if (count > (size - at) / kInputDevValueSize) return refuse(source, "record count past the data", 0, out);
  out.reserve(count);
  for (uint32_t n = 0; n < count; ++n) {
    // Signal records are longer than the 33 bytes assumed above. Two with one-letter names take 2
    // * 63 = 126 bytes, where a count of 3 passes the first check (126 / 33 = 3) and is caught
    // here.
    if (at >= size) return refuse(source, "record count past the data", at, out);
    TXinputRecord record;
    if (data[at] == 0) {
      if (size - at < kInputDevValueSize) return refuse(source, "truncated device record", at, out);
      record.isDevice = true;
      decodeDev(data + at, record.dev);
      at += kInputDevValueSize;
    } else {
      // The search covers at most 127 characters and the NUL, and stops at the end of the data, so
      // an overlong or unended name is refused.
      const size_t limit = std::min(size - at, kInputNameMax + 1);
      const void* end = std::memchr(data + at, 0, limit);
      if (!end) return refuse(source, "signal name without end", at, out);
      const size_t length = static_cast<const uint8_t*>(end) - (data + at);
      record.sig.name.assign(reinterpret_cast<const char*>(data + at), length);
      at += length + 1;
      if (size - at < kInputSigValueSize) return refuse(source, "truncated signal record", at, out);
      decodeSig(data + at, record.sig);
      at += kInputSigValueSize;
    }
    out.push_back(std::move(record));
  }
  return true;
}

std::vector<uint8_t> GLinputRecordsWrite(const std::vector<TXinputRecord>& records) {
  // Room for the count, which is written last because skipped records must not be counted.
  std::vector<uint8_t> stream(4);
  uint32_t count = 0;
  for (const TXinputRecord& record : records) {
    // A nameless signal record would read back as a device record: it is left out.
    if (!record.isDevice && record.sig.name.empty()) continue;
    ++count;
    const size_t at = stream.size();
    if (record.isDevice) {
      // The write address is formed after the resize, which may move the buffer.
      stream.resize(at + kInputDevValueSize);
      encodeDev(record.dev, stream.data() + at);
      continue;
    }
    const std::string& name = record.sig.name;
    stream.insert(stream.end(), name.begin(), name.end());
    stream.push_back(0);
    const size_t values = stream.size();
    stream.resize(values + kInputSigValueSize);
    encodeSig(record.sig, stream.data() + values);
  }
  putU32(stream.data(), count);
  return stream;
}

// The first eight bytes print as little-endian numbers, the rest one by one: f3 02 6d a3 f3 c9 cf
// 11 bf starts as a36d02f3-c9f3-11cf-000000bf. The length is 18 + 8 * 9 = 90 characters, which
// fits the buffer.
std::string GLinputGuidName(const TXinputGuid& g) {
  char text[128];
  int n = std::snprintf(text, sizeof text, "%08x-%04x-%04x", getU32(g.data()), unsigned(g[4] | g[5] << 8),
                        unsigned(g[6] | g[7] << 8));
  for (int i = 8; i < 16; ++i) n += std::snprintf(text + n, sizeof text - n, "-%08x", unsigned(g[i]));
  return std::string(text, n);
}
