// Benchmark: the bandwidth of a network game. A server world runs in this process on the real ENet layer on
// 127.0.0.1 (the game host on a built arena with eight network starts, 5 ms steps), and 1, 3 or 7 network peers
// play it: each sends its player data at 20 Hz while walking, and fires once a second (a block carrying a weapon
// change with its shot record). Over 10 s of game time it reports per player the wire bytes a second up and down
// (ENet's counters), their ratio to the payload the peers sent and their handlers received, and their share of
// the 16 kB/s a player may take (16,000 bytes a second each way).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/natives/sl_func.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_world.h"
#include "net_peer_node.h"
#include "network/xnetwork.h"
#include "platform/net_enet.h"
#include "support/HostHarness.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace bench_net_game {
namespace {

constexpr int kStepMs = 5;
constexpr int kGamePasses = 10000 / kStepMs;  // 10 s of game time
constexpr int kDataEvery = 50 / kStepMs;      // 20 Hz
constexpr int kFireEvery = 1000 / kStepMs;    // once a second
constexpr double kAimBytesPerSecond = 16000;

tools::Lev1Builder benchArena() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  for (int i = 0; i < 8; ++i)
    b.addEntity({.className = "player_net",
                 .props = {{"origin", std::to_string(32 + 48 * i) + " 96 64"}, {"spawnflags", "4"}}});
  return b;
}

TXhostOptions fiveMsSteps() {
  TXhostOptions o;
  std::string error;
  GLhostParseArgs({"--headless", "--step", std::to_string(kStepMs)}, o, error);
  return o;
}

platform::NetEnetSettings local(uint16_t hostPort) {
  platform::NetEnetSettings s;
  s.port = 0;
  s.bindIp = platform::kNetLocalhost;
  s.duplicatePeers = 64;
  // A loaded machine runs the game's passes far slower than real time: time-outs long enough that nobody is
  // dropped for it.
  s.joinTimeoutMs = s.helloTimeoutMs = s.peerTimeoutMs = 120000;
  s.directHosts = std::vector<platform::NetAddress>{{platform::kNetLocalhost, hostPort}};
  return s;
}

// The built content beside the benchmark (build/bit): the figures and shots the copies and their shots draw.
void addContent() {
  const std::filesystem::path bit = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bit";
  for (const char* name : {"models.bit", "effects.bit"})
    if (std::filesystem::exists(bit / name)) GLbitFilePath((bit / name).string().c_str());
}

bool inServerGame() {
  const TXslObject* w = fA_getworldobject();
  return w && w->stateCrc == GLcrc32("server_game");
}

// A peer's block: walking east at a unit a second from its start; a shot with the blaster when firing.
netmsg::PlayerData dataOf(const testsupport::NetPeer& peer, int pass, bool fire, int counter) {
  const netmsg::Vec start = peer.admission().position;
  netmsg::Block b =
      testsupport::NetPeer::block(peer.slot(), {start.x + float(pass * kStepMs) / 1000.0f, start.y, start.z}, 90);
  if (fire) {
    b.change = 3;
    b.shot.vectors = {b.position, netmsg::Vec{1, 0, 0}, b.position, netmsg::Vec{}};
  }
  return {{b}, counter};
}

void BM_netGameServerWorldWithPeers(benchmark::State& state) {
  const int players = int(state.range(0));
  for (auto _ : state) {
    platform::NetEnetSettings hostSettings = local(0);
    hostSettings.directHosts.reset();
    platform::NetEnet hostEnet(hostSettings);
    CXnetwork hostNet(&hostEnet);
    hostNet.init(&quelmGuid, true);
    hostNet.serverCreate(0, 8, "Bench");
    testsupport::HostHarness h(fiveMsSteps());
    h.renderer().counting = true;  // the recording driver adds the frames up instead of logging every vertex
    tools::Lev1TestEntries entries(1, benchArena().build());
    h.advanceMs = kStepMs;
    addContent();
    h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level 1\n");
    CXnetwork* previous = GLnetSetInstance(&hostNet);
    h.passes(2);
    GLoptionsObject()->netGame = 1;
    for (int i = 0; i < 200 && !inServerGame(); ++i) h.pass();
    if (!inServerGame()) {
      GLnetSetInstance(previous);
      state.SkipWithError("the world did not reach its server game");
      return;
    }

    std::vector<std::unique_ptr<testsupport::NetPeer>> peers;
    for (int i = 0; i < players; ++i) {
      peers.push_back(std::make_unique<testsupport::NetPeer>(local(hostEnet.boundPort())));
      peers.back()->startJoin("Bench", "peer" + std::to_string(i));
    }
    bool admitted = false;
    for (int pass = 0; pass < 20000 && !admitted; ++pass) {
      h.pass();
      admitted = true;
      for (auto& p : peers) admitted = p->joinStep() == 1 && admitted;
    }
    if (!admitted) {
      peers.clear();
      GLnetSetInstance(previous);
      state.SkipWithError("a peer was not admitted");
      return;
    }
    for (int i = 0; i < players; ++i) peers[size_t(i)]->answer(i % 3, "peer" + std::to_string(i));
    for (int pass = 0; pass < 200; ++pass) {
      h.pass();
      for (auto& p : peers) p->pump();
    }

    std::vector<uint64_t> sent, received, payloadDown;
    for (auto& p : peers) {
      sent.push_back(p->wireSent());
      received.push_back(p->wireReceived());
      payloadDown.push_back(p->payloadReceived());
    }
    double payloadUp = 0;
    int counter = 0;
    for (int pass = 0; pass < kGamePasses; ++pass) {
      h.pass();
      for (auto& p : peers) {
        p->pump();
        if (pass % kDataEvery == 0)
          payloadUp += double(p->sendData(dataOf(*p, pass, pass % kFireEvery == 0, ++counter)));
      }
    }
    for (int pass = 0; pass < 20; ++pass)
      for (auto& p : peers) p->pump();

    // A peer the host dropped (a machine too busy to answer within ENet's time-out) has no figures of a game.
    for (auto& p : peers) {
      if (!p->lost()) continue;
      peers.clear();
      GLnetSetInstance(previous);
      state.SkipWithError("a peer lost its session");
      return;
    }
    double up = 0, down = 0, handled = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
      up += double(peers[i]->wireSent() - sent[i]);
      down += double(peers[i]->wireReceived() - received[i]);
      handled += double(peers[i]->payloadReceived() - payloadDown[i]);
    }
    const double seconds = kGamePasses * kStepMs / 1000.0;
    const double upPerPlayer = up / players / seconds, downPerPlayer = down / players / seconds;
    state.counters["wire_up_Bps_per_player"] = upPerPlayer;
    state.counters["wire_down_Bps_per_player"] = downPerPlayer;
    state.counters["up_wire_to_payload"] = payloadUp > 0 ? up / payloadUp : 0;
    state.counters["down_wire_to_payload"] = handled > 0 ? down / handled : 0;
    state.counters["up_share_of_aim"] = upPerPlayer / kAimBytesPerSecond;
    state.counters["down_share_of_aim"] = downPerPlayer / kAimBytesPerSecond;
    peers.clear();
    GLnetSetInstance(previous);
    hostNet.exit();
  }
}
BENCHMARK(BM_netGameServerWorldWithPeers)->Arg(1)->Arg(3)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_net_game
