// Fuzz support for the received-message target: the record format of its inputs and the node it feeds. A
// record is {sender byte, kind byte, u16 length, bytes}; sender bytes pick one of a few ids (0xFE the node's
// own, 0xFF the id 0), the kind a transport event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net.h"

namespace netfuzz {

inline constexpr uint8_t kSenderOwn = 0xFE;
inline constexpr uint8_t kSenderZero = 0xFF;
inline constexpr platform::NetId kFirstPeer = 0x9001;

struct Record {
  uint8_t sender;
  platform::NetEventKind kind;
  std::vector<uint8_t> bytes;
};

inline void write(std::vector<uint8_t>& out, const Record& r) {
  out.push_back(r.sender);
  out.push_back(uint8_t(r.kind));
  out.push_back(uint8_t(r.bytes.size()));
  out.push_back(uint8_t(r.bytes.size() >> 8));
  out.insert(out.end(), r.bytes.begin(), r.bytes.end());
}

// Splits an input into records; a cut last record keeps the bytes there are.
inline std::vector<Record> read(const uint8_t* data, size_t size) {
  std::vector<Record> out;
  size_t i = 0;
  while (i + 4 <= size) {
    const size_t len = size_t(data[i + 2]) | size_t(data[i + 3]) << 8;
    const size_t n = std::min(len, size - i - 4);
    out.push_back({data[i], platform::NetEventKind(data[i + 1] % 6), {data + i + 4, data + i + 4 + n}});
    i += 4 + n;
  }
  return out;
}

}  // namespace netfuzz
