// Benchmark: the network transport over the loopback fabric: small messages sent, received and dispatched;
// 1 KB stream items in 1,400-byte packets; and memcpy of the same bytes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "network/xnetwork.h"
#include "platform/net_loopback.h"

namespace bench_net_fabric {
namespace {

int handled = 0;
uint8_t itemBuffer[1024];

void count(unsigned, unsigned char, int, void*) { ++handled; }

// A host and one client on a fabric with 1,400-byte messages; the client counts what it gets.
struct Pair {
  platform::NetFabric fabric;
  platform::NetLoopback& a = fabric.endpoint();
  platform::NetLoopback& b = fabric.endpoint();
  CXnetwork host{&a}, client{&b};
  Pair() {
    fabric.setMaxMessageSize(1400);
    host.init(&quelmGuid, true);
    client.init(&quelmGuid, true);
    host.serverCreate(0, 2, "Bench");
    client.clientCreate(0, "Client");
    client.clientStart(0);
    client.settings().receiveBudget = 1 << 30;
    client.addEvent(kNetTypeDefault, count, itemBuffer, sizeof itemBuffer);
  }
};

constexpr int kBatch = 256;

void BM_netMessage32(benchmark::State& state) {
  Pair p;
  handled = 0;
  const std::vector<uint8_t> payload(32, 7);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) p.host.send(0, 5, int(payload.size()), payload.data());
    p.client.receive();
  }
  if (handled != int(state.iterations()) * kBatch) state.SkipWithError("messages went missing");
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * int64_t(payload.size()));
}
BENCHMARK(BM_netMessage32);

void BM_netStreamItem1K(benchmark::State& state) {
  Pair p;
  handled = 0;
  const std::vector<uint8_t> item(1024, 9);
  for (auto _ : state) {
    p.host.sendStreamStart(0);
    for (int i = 0; i < kBatch; ++i) p.host.sendStream(6, int(item.size()), item.data());
    p.host.sendStreamEnd();
    p.client.receive();
  }
  if (handled != int(state.iterations()) * kBatch) state.SkipWithError("items went missing");
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * int64_t(item.size()));
}
BENCHMARK(BM_netStreamItem1K);

// The yardstick: copying the same bytes once.
void BM_netMemcpy(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  std::vector<uint8_t> from(size, 3), to(size);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      std::memcpy(to.data(), from.data(), size);
      benchmark::DoNotOptimize(to.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * int64_t(size));
}
BENCHMARK(BM_netMemcpy)->Arg(32)->Arg(1024);

}  // namespace
}  // namespace bench_net_fabric
