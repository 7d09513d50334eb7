// Benchmark: wire bandwidth of a full game over ENet on 127.0.0.1: a host and 7 clients, 10 simulated seconds
// at 20 Hz. Each client streams a 108-byte player item to the host, the host streams 808 bytes to all, and
// every player sends a 20-byte message to all every 2 s. Reports wire bytes per second per client, up and
// down (ENet's counters), and their ratio to the payload the handlers received.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "network/xnetwork.h"
#include "platform/net_enet.h"

namespace bench_net_bandwidth {
namespace {

constexpr int kClients = 7;
constexpr int kTicks = 200;  // 10 s at 20 Hz
constexpr int kMessageEvery = 40;
constexpr int kClientItem = 108, kHostItem = 808, kMessage = 20;

struct Node {
  explicit Node(platform::NetEnetSettings s) : enet(std::move(s)) {}
  platform::NetEnet enet;
  CXnetwork net{&enet};
  uint64_t payload = 0;  // bytes handed to this node's handlers
  uint64_t events = 0;
};

std::map<const CXnetwork*, Node*> nodes;
uint8_t buffer[65535];

void count(unsigned, unsigned char, int len, void*) {
  Node* n = nodes.at(CXnetwork::dispatching());
  n->payload += uint64_t(len);
  ++n->events;
}

platform::NetEnetSettings settings(uint16_t hostPort) {
  platform::NetEnetSettings s;
  s.port = 0;
  s.bindIp = platform::kNetLocalhost;
  s.duplicatePeers = 64;
  s.directHosts = std::vector<platform::NetAddress>{{platform::kNetLocalhost, hostPort}};
  return s;
}

std::unique_ptr<Node> makeNode(uint16_t hostPort) {
  auto n = std::make_unique<Node>(settings(hostPort));
  nodes[&n->net] = n.get();
  n->net.init(&quelmGuid, true);
  n->net.addEvent(kNetTypeDefault, count, buffer, sizeof buffer);
  n->net.settings().receiveBudget = 1 << 20;
  return n;
}

void pumpAll(std::vector<std::unique_ptr<Node>>& all) {
  for (auto& n : all) n->net.receive();
}

// Pumps until every node has seen `want` events, within a bounded number of rounds.
void settle(std::vector<std::unique_ptr<Node>>& all, const std::vector<uint64_t>& want) {
  for (int round = 0; round < 5000; ++round) {
    pumpAll(all);
    bool done = true;
    for (size_t i = 0; i < all.size(); ++i) done = done && all[i]->events >= want[i];
    if (done) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_netBandwidthHostAndSevenClients(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<Node>> all;
    all.push_back(makeNode(0));
    Node& host = *all[0];
    host.net.serverCreate(0, kClients, "Bench");
    const uint16_t port = host.enet.boundPort();
    for (int c = 0; c < kClients; ++c) {
      all.push_back(makeNode(port));
      Node& n = *all.back();
      n.net.clientCreate(1, "Player");
      int result = 0;
      for (int round = 0; round < 5000 && result == 0; ++round) {
        pumpAll(all);
        n.net.clientListRefresh();
        if (n.net.clientList(0)) result = n.net.clientStart(0);
      }
      if (result != 1) state.SkipWithError("a client could not join");
    }
    for (int round = 0; round < 200; ++round) pumpAll(all);
    std::vector<uint64_t> sentBefore, receivedBefore;
    for (auto& n : all) {
      n->payload = n->events = 0;
      sentBefore.push_back(n->enet.wireBytesSent());
      receivedBefore.push_back(n->enet.wireBytesReceived());
    }

    std::vector<uint8_t> clientItem(kClientItem, 0x11), hostItem(kHostItem, 0x22), message(kMessage, 0x33);
    std::vector<uint64_t> want(all.size(), 0);
    for (int tick = 0; tick < kTicks; ++tick) {
      for (int c = 1; c <= kClients; ++c) {
        all[size_t(c)]->net.sendStreamStart(host.net.ownId());
        all[size_t(c)]->net.sendStream(4, kClientItem, clientItem.data());
        all[size_t(c)]->net.sendStreamEnd();
      }
      host.net.sendStreamStart(0);
      host.net.sendStream(4, kHostItem, hostItem.data());
      host.net.sendStreamEnd();
      want[0] += kClients;
      for (size_t c = 1; c < all.size(); ++c) want[c] += 1;
      if (tick % kMessageEvery == 0) {
        for (auto& n : all) n->net.send(0, 5, kMessage, message.data());
        for (auto& w : want) w += kClients;  // from every player but itself
      }
      settle(all, want);
    }

    double up = 0, down = 0, payloadUp = 0, payloadDown = 0;
    for (size_t c = 1; c < all.size(); ++c) {
      up += double(all[c]->enet.wireBytesSent() - sentBefore[c]);
      down += double(all[c]->enet.wireBytesReceived() - receivedBefore[c]);
      payloadDown += double(all[c]->payload);
    }
    payloadUp = double(kClients) * (kTicks * kClientItem + (kTicks / kMessageEvery) * kMessage);
    const double seconds = kTicks / 20.0;
    state.counters["wire_up_Bps_per_client"] = up / kClients / seconds;
    state.counters["wire_down_Bps_per_client"] = down / kClients / seconds;
    state.counters["up_wire_to_payload"] = up / payloadUp;
    state.counters["down_wire_to_payload"] = down / payloadDown;
    state.counters["host_wire_out_Bps"] = double(host.enet.wireBytesSent() - sentBefore[0]) / seconds;
    for (auto& n : all) nodes.erase(&n->net);
  }
}
BENCHMARK(BM_netBandwidthHostAndSevenClients)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_net_bandwidth
