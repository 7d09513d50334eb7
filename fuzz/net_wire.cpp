// Fuzz target: session packets as a host reads them from a client and a client from its host. A packet that
// decodes must encode back to the same bytes; one that does not carries an error and no record.
#include "platform/net_wire.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void check(const platform::WirePacket& p, std::span<const uint8_t> bytes) {
  using namespace platform;
  if (!p.ok()) {
    if (p.control && !(p.ctl == WireControl{})) __builtin_trap();
    return;
  }
  const WireBytes again = p.control ? wireEncodeControl(p.ctl) : wireEncodeMessage(p.peer, p.message);
  if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin())) __builtin_trap();
  if (!p.control && (p.message.empty() || p.message.size() > kWireMessageMax)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  check(platform::wireDecodeFromClient(bytes), bytes);
  check(platform::wireDecodeFromHost(bytes), bytes);
  return 0;
}
