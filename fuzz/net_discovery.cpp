// Fuzz target: discovery datagrams as a host reads a query and a searcher reads a reply. A decoded query
// encodes back to its first bytes; a decoded reply keeps a clean name of at most the longest length.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const std::span<const uint8_t> bytes(data, size);
  if (const auto q = wireDecodeQuery(bytes)) {
    const WireBytes again = wireEncodeQuery(*q);
    if (size < again.size() || !std::equal(again.begin(), again.begin() + 26, bytes.begin())) __builtin_trap();
  }
  if (const auto r = wireDecodeReply(bytes)) {
    if (r->name.size() > kWireNameMax) __builtin_trap();
    for (const char c : r->name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    if (wireDecodeReply(wireEncodeReply(*r)) != r) __builtin_trap();
  }
  return 0;
}
