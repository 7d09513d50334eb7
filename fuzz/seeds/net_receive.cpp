// Seed corpus of the received-message fuzz target: stream packets made by the real stream writer under
// several packet limits, single messages, and the notices of leaving, renaming, chat and a lost session.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../net_fuzz_support.h"
#include "network/xnetwork.h"
#include "platform/net_loopback.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a sender's node puts on the wire for one stream of items, under a packet limit.
std::vector<Bytes> streamPackets(uint32_t limit, const std::vector<std::pair<uint8_t, size_t>>& items) {
  platform::NetFabric fabric;
  // The limit is set before the endpoints are made and before anything is sent, so the whole
  // exchange runs under it.
  fabric.setMaxMessageSize(limit);
  platform::NetLoopback& a = fabric.endpoint();
  platform::NetLoopback& b = fabric.endpoint();
  CXnetwork sender(&a), receiver(&b);
  sender.init(&quelmGuid, true);
  receiver.init(&quelmGuid, true);
  // The order matters: the session must exist before the client joins it, and the client must have
  // joined before the stream starts, or b would not be there to receive it.
  sender.serverCreate(0, 2, "Seed");
  receiver.clientCreate(0, "Peer");
  receiver.clientStart(0);
  sender.sendStreamStart(0);
  for (const auto& [type, len] : items) {
    Bytes data(len);
    // The pattern depends on type and position, so items differ in content; for type 2, byte 20 is
    // 20 * 13 + 2 = 262, stored as 6.
    for (size_t i = 0; i < len; ++i) data[i] = uint8_t(i * 13 + type);
    sender.sendStream(type, int(len), data.data());
  }
  sender.sendStreamEnd();
  std::vector<Bytes> packets;
  // Polls endpoint b directly and not through receiver, so the packets are kept as they arrived,
  // before any joining into items. Events of other kinds are dropped, and the first none ends the
  // loop.
  for (platform::NetEvent e = b.poll(); e.kind != platform::NetEventKind::none; e = b.poll())
    if (e.kind == platform::NetEventKind::message) packets.push_back(e.bytes);
  return packets;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  using platform::NetEventKind;
  std::vector<Bytes> seeds;
  const std::vector<std::pair<uint8_t, size_t>> items = {{1, 6}, {2, 250}, {3, 1256}, {4, 0}, {7, 40}};
  // The items hold 1552 data bytes together, more than the largest limit, so the stream cannot fit
  // in one packet even at 1400. The item of type 4 has no data at all.
  for (const uint32_t limit : {16u, 64u, 1400u}) {
    Bytes seed;
    for (const Bytes& p : streamPackets(limit, items)) netfuzz::write(seed, {1, NetEventKind::message, p});
    seeds.push_back(seed);
  }
  {
    // Two senders interleaved, one of them leaving mid-stream.
    const std::vector<Bytes> a = streamPackets(32, {{2, 100}, {5, 20}});
    const std::vector<Bytes> b = streamPackets(32, {{3, 90}});
    Bytes seed;
    // Runs to the longer of the two lists, so the rest of one follows alone when the other is used
    // up. The leave notice of sender 2 comes after the packets with index 2.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size()) netfuzz::write(seed, {1, NetEventKind::message, a[i]});
      if (i < b.size()) netfuzz::write(seed, {2, NetEventKind::message, b[i]});
      if (i == 2) netfuzz::write(seed, {2, NetEventKind::playerLeft, {}});
    }
    seeds.push_back(seed);
  }
  {
    Bytes seed;
    netfuzz::write(seed, {3, NetEventKind::message, {5, 1, 2, 3, 4}});
    netfuzz::write(seed, {3, NetEventKind::message, {240, 1, 0, 0, 0}});
    netfuzz::write(seed, {netfuzz::kSenderOwn, NetEventKind::message, {5}});
    netfuzz::write(seed, {4, NetEventKind::renamed, {'N', 'e', 'w'}});
    netfuzz::write(seed, {0, NetEventKind::chat, {'h', 'i', 0}});
    netfuzz::write(seed, {4, NetEventKind::playerLeft, {}});
    netfuzz::write(seed, {0, NetEventKind::sessionLost, {}});
    // This message follows the session-lost notice, so the seed also has traffic after that event.
    netfuzz::write(seed, {3, NetEventKind::message, {226}});
    seeds.push_back(seed);
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
  }
  return 0;
}
