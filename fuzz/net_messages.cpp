// Fuzz target: the game's network message decoders, all six in one. The first input byte is the message type
// (1, 2, 3, 4, 5, 240; any other decodes nothing), the rest its payload. Whatever a peer sends, decoding is never
// fatal, and a record that decodes re-encodes to bytes that decode to the same record; where the decoder does
// not normalise a field (names over 32 characters or with control characters, person words outside the models)
// those are the input bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/scripts/net/net_payloads.h"

namespace {

template <class Decode>
void roundTrip(std::span<const uint8_t> payload, Decode decode, bool exact) {
  const auto first = decode(payload);
  if (!first) return;
  const std::vector<uint8_t> bytes = netmsg::encode(first.value);
  if (exact && !std::equal(bytes.begin(), bytes.end(), payload.begin(), payload.end())) __builtin_trap();
  const auto second = decode(std::span<const uint8_t>(bytes));
  if (!second || !(second.value == first.value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> payload(data + 1, size - 1);
  switch (data[0]) {
    case netmsg::kTypeInit:
      roundTrip(payload, netmsg::decodeInit, true);
      break;
    case netmsg::kTypeInitAnswer:
      roundTrip(payload, netmsg::decodeInitAnswer, false);
      break;
    case netmsg::kTypePlayer:
      roundTrip(payload, netmsg::decodePlayer, false);
      break;
    case netmsg::kTypePlayerData:
      roundTrip(payload, netmsg::decodePlayerData, true);
      break;
    case netmsg::kTypeGoodie:
      roundTrip(payload, netmsg::decodeGoodie, true);
      break;
    case netmsg::kTypePlayerDead:
      roundTrip(payload, netmsg::decodePlayerDead, true);
      break;
    default:
      break;
  }
  return 0;
}
