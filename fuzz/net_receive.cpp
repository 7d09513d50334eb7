// Fuzz target: what peers send a node (messages, stream packets, notices), handled by the receive poll with
// handlers of several buffer sizes, one without a buffer, and the default one. The layer must stay in step:
// never more than its stream records, and a well-formed message after the input still arrives.
#include <cstddef>
#include <cstdint>

#include "debug/lib/libmain.h"
#include "net_fuzz_support.h"
#include "network/xnetwork.h"
#include "platform/net_loopback.h"

namespace {

void quiet(const char*, ...) {}

uint8_t small[8], medium[300], large[65535];
unsigned lastFrom;
int lastType, lastLen;

void handler(unsigned from, unsigned char type, int len, void*) {
  lastFrom = from;
  lastType = type;
  lastLen = len;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quiet;
  platform::NetFabric fabric;
  platform::NetLoopback& endpoint = fabric.endpoint();
  CXnetwork net(&endpoint);
  net.init(&quelmGuid, true);
  if (!net.serverCreate(0, 8, "Fuzz")) __builtin_trap();
  net.addEvent(1, handler, small, sizeof small);
  net.addEvent(2, handler, medium, sizeof medium);
  net.addEvent(3, handler, large, sizeof large);
  net.addEvent(4, handler, nullptr, 0);
  net.addEvent(kNetTypeDefault, handler, medium, sizeof medium);

  for (const netfuzz::Record& r : netfuzz::read(data, size)) {
    const platform::NetId from = r.sender == netfuzz::kSenderOwn    ? net.ownId()
                                 : r.sender == netfuzz::kSenderZero ? 0
                                                                    : netfuzz::kFirstPeer + r.sender % 24;
    fabric.inject(endpoint, {r.kind, from, r.bytes});
  }
  while (endpoint.queued() > 0) {
    net.receive();
    if (net.streamRecordsInUse() > kNetStreamRecords) __builtin_trap();
  }
  fabric.injectMessage(endpoint, 0x7001, {9, 1, 2});
  lastType = -1;
  if (!net.receive() || lastType != 9 || lastLen != 2 || lastFrom != 0x7001) __builtin_trap();
  return 0;
}
