// ENet backend on 127.0.0.1: a host and clients as CXnetwork nodes in one process; player lists, stamped
// senders, relay to one and to all, streams, renames, chat, leaving, the host stopping, join time-outs;
// hostile peers driven through a raw ENet host; discovery listing, filtering and its rate limit.
#include "platform/net_enet.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "network/xnetwork.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "support/log_capture.h"

namespace {

using namespace platform;
using Bytes = std::vector<uint8_t>;

// Runs whole sessions in one thread: each Node joins a NetEnet backend to a CXnetwork, and nothing
// is taken in until a test pumps the nodes. What a node receives passes through the shared handler
// recordCall, which finds the node in the registry and appends a Got to its list for the test to
// compare. The fixture builds hosts first and then clients, which find them through the collected
// ports. Time-outs and rates follow a manual clock, while packets travel in real time, so waiting
// is done by polling with short sleeps.
struct Got {
  unsigned from = 0;
  int type = 0;
  Bytes bytes;
  bool operator==(const Got&) const = default;
};

// The network object keeps the backend's address and the registry keeps the node's, so a Node must
// stay where it was built; the fixture holds each one by unique_ptr for that reason.
struct Node {
  explicit Node(NetEnetSettings s) : backend(std::move(s)) {}
  NetEnet backend;
  CXnetwork net{&backend};
  std::vector<Got> got;
  Bytes buffer = Bytes(65535);
  // Turns false when receive reports that the session is lost, and pump then leaves the node
  // alone.
  bool alive = true;
};

// Shared by all tests of the process. An entry must be erased before its node is destroyed, or the
// map keeps a dangling pointer.
std::map<const CXnetwork*, Node*>& registry() {
  static std::map<const CXnetwork*, Node*> nodes;
  return nodes;
}

// The handler has no context argument, so dispatching() tells whose message this is; at() throws
// if that network was never registered. The bytes are copied because the node's one buffer serves
// every message.
void recordCall(unsigned from, unsigned char type, int len, void* data) {
  Node* n = registry().at(CXnetwork::dispatching());
  const auto* bytes = static_cast<const uint8_t*>(data);
  n->got.push_back({from, type, len > 0 ? Bytes(bytes, bytes + len) : Bytes{}});
}

// Gives each player as "id:name", in the order of the list, so one comparison covers ids, names
// and order.
std::vector<std::string> names(const CXnetwork& net) {
  std::vector<std::string> out;
  for (const TXnetNode& n : net.players()) out.push_back(std::to_string(n.id) + ":" + n.name);
  return out;
}

class EnetPlay : public testing::Test {
 protected:
  EnetPlay() { env_.set("QUELM_NET_LOOPBACK_ONLY", "1"); }
  // The body runs before the members are destroyed, so the registry is emptied while the nodes
  // still exist.
  ~EnetPlay() override {
    for (const auto& n : nodes_) registry().erase(&n->net);
  }

  NetEnetSettings settings() const {
    NetEnetSettings s;
    // Port 0 lets the system pick a free port, so several hosts can run side by side.
    s.port = 0;
    s.bindIp = kNetLocalhost;
    s.duplicatePeers = 64;
    // Copies the hosts known so far, so a node finds only hosts that were created before it.
    s.directHosts = directHosts_;
    return s;
  }

  // Registers the node before its network is set up, so that the handler can find it from the
  // first message on.
  Node& node() {
    nodes_.push_back(std::make_unique<Node>(settings()));
    Node& n = *nodes_.back();
    registry()[&n.net] = &n;
    n.net.init(&quelmGuid, true);
    n.net.addEvent(kNetTypeDefault, recordCall, n.buffer.data(), int(n.buffer.size()));
    return n;
  }

  Node& host(const char* name, int maxPlayers = 8) {
    Node& h = node();
    EXPECT_TRUE(h.net.serverCreate(1, maxPlayers, name));
    // The real port is known only once serverCreate has bound it.
    directHosts_.push_back({kNetLocalhost, h.backend.boundPort()});
    return h;
  }

  // Receives once on every node still in its session.
  void pump() {
    for (const auto& n : nodes_)
      if (n->alive && n->net.ownId() != kNetNoPlayer) n->alive = n->net.receive();
  }

  // Pumps until `done`, at most a few thousand rounds of a millisecond.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, since the last sleep may have been enough. Only real time passes here; the
    // manual clock stands still.
    return done();
  }

  // A node that lists the sessions at directHosts_ and waits until `count` are shown.
  Node& searcher(const char* name, size_t count = 1) {
    Node& c = node();
    EXPECT_TRUE(c.net.clientCreate(1, name));
    // The result is not checked here. If the sessions never show up, the caller's next expectation
    // fails.
    pumpUntil([&] {
      c.net.clientListRefresh();
      return c.net.sessions().size() >= count;
    });
    return c;
  }

  // Joins session `index` of the node's list; the result of clientStart once it is no longer pending.
  int joinList(Node& c, int index = 0) {
    int result = 0;
    // clientStart is called again and again to drive the join: 0 means still pending, 1 joined and
    // 2 failed.
    pumpUntil([&] { return (result = c.net.clientStart(index)) != 0; });
    return result;
  }

  Node& client(const char* name) {
    Node& c = searcher(name);
    // Joins the first session in the list, so tests with several hosts use searcher instead.
    EXPECT_EQ(joinList(c), 1);
    settle();
    return c;
  }

  // Pumps until every node in a session sees as many players as the host, then refreshes the lists.
  void settle() {
    // Takes the first node as the measure, so the host has to be the first node a test creates. It
    // compares player counts only, not names.
    pumpUntil([&] {
      for (const auto& n : nodes_)
        if (n->net.ownId() != kNetNoPlayer && n->backend.players().size() != nodes_[0]->backend.players().size())
          return false;
      return true;
    });
    refreshAll();
  }

  void refreshAll() {
    for (const auto& n : nodes_) n->net.playerEnumRefresh();
  }

  FakeEnvironment env_;
  ScopedBackend<Environment> envScope_{environmentSeam(), env_};
  // Starts at 1000 and moves only when a test advances it, so a slow machine cannot set off a
  // time-out.
  ManualClock clock_{1000};
  ScopedBackend<Clock> clockScope_{clockSeam(), clock_};
  std::vector<NetAddress> directHosts_;
  // Declared last and so destroyed first, while the environment and clock seams are still in
  // place.
  std::vector<std::unique_ptr<Node>> nodes_;
};

TEST_F(EnetPlay, HostAndTwoClientsSeeTheSamePlayersWithOnlyTheirOwnReady) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  settle();
  // Ids follow the order of joining, with the host as 1.
  const std::vector<std::string> want = {"1:Arena", "2:Anna", "3:Bert"};
  for (Node* n : {&h, &a, &b}) {
    EXPECT_EQ(names(n->net), want);
    // Every node sees all three players, but marks only itself as ready.
    for (const TXnetNode& p : n->net.players()) EXPECT_EQ(p.ready, p.id == n->net.ownId()) << p.name;
  }
  EXPECT_EQ(a.net.ownId(), 2u);
  EXPECT_EQ(b.net.ownId(), 3u);
}

TEST_F(EnetPlay, MessagesReachTheirAddresseeWithTheSenderStampedByTheHost) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  const uint8_t one[] = {1, 2}, two[] = {3}, three[] = {4, 5, 6};
  a.net.send(h.net.ownId(), 7, sizeof one, one);
  h.net.send(b.net.ownId(), 8, sizeof two, two);
  b.net.send(0, 9, sizeof three, three);
  ASSERT_TRUE(pumpUntil([&] { return h.got.size() == 2 && a.got.size() == 1 && b.got.size() == 1; }));
  // The senders passed no id of their own, yet the host sees 2 and 3.
  EXPECT_EQ(h.got, (std::vector<Got>{{2, 7, {1, 2}}, {3, 9, {4, 5, 6}}}));
  EXPECT_EQ(b.got, (std::vector<Got>{{1, 8, {3}}}));
  EXPECT_EQ(a.got, (std::vector<Got>{{3, 9, {4, 5, 6}}})) << "to 0 reaches all but its sender";
}

TEST_F(EnetPlay, AStreamOfFiveKilobytesArrivesWholeAtBothOthers) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  Bytes item(5000);
  // A running pattern shows pieces that are lost or swapped, which a constant fill would hide.
  for (size_t i = 0; i < item.size(); ++i) item[i] = uint8_t(i * 7 + 3);
  a.net.sendStreamStart(0);
  // 5000 bytes are more than the 1200 one message may carry, so the item travels in pieces, yet
  // each receiver must record a single Got.
  a.net.sendStream(4, int(item.size()), item.data());
  a.net.sendStreamEnd();
  ASSERT_TRUE(pumpUntil([&] { return h.got.size() == 1 && b.got.size() == 1; }));
  EXPECT_EQ(h.got[0], (Got{2, 4, item}));
  EXPECT_EQ(b.got[0], (Got{2, 4, item}));
  EXPECT_TRUE(a.got.empty());
}

TEST_F(EnetPlay, ARenameShowsOnTheOthersAndAChatArrivesAsItsNotice) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  a.net.changeName("Annabel");
  ASSERT_EQ(a.backend.say("hello all"), NetSend::sent);
  // The rename was sent before the chat, so once the chat has arrived the rename has too. The
  // count of 1 also shows that a rename does not reach the handler.
  ASSERT_TRUE(pumpUntil([&] { return h.got.size() == 1 && b.got.size() == 1; }));
  refreshAll();
  for (Node* n : {&h, &a, &b}) EXPECT_EQ(names(n->net)[1], "2:Annabel");
  const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'a', 'l', 'l', 0};
  // The chat comes from 0, as a notice of the network itself, and its text ends in a zero byte.
  EXPECT_EQ(h.got[0], (Got{0, kNetTypeChat, text}));
  EXPECT_EQ(b.got[0], (Got{0, kNetTypeChat, text}));
}

TEST_F(EnetPlay, AClientLeavingIsAPlayerLeftNoticeAtTheOthers) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  const uint8_t last[] = {42};
  a.net.send(0, 6, 1, last);
  // Stops right after sending, with no pump between, so the last message must still get out before
  // the player leaves.
  a.net.stop();
  ASSERT_TRUE(pumpUntil([&] { return h.got.size() == 2 && b.got.size() == 2; }));
  // The notice carries the id as four bytes, lowest first: 2, 0, 0, 0.
  const std::vector<Got> want = {{2, 6, {42}}, {0, kNetTypePlayerLeft, {2, 0, 0, 0}}};
  EXPECT_EQ(h.got, want);
  EXPECT_EQ(b.got, want) << "the relayed message comes before the notice";
  EXPECT_EQ(names(b.net), (std::vector<std::string>{"1:Arena", "3:Bert"}));
}

TEST_F(EnetPlay, TheHostStoppingLosesTheSessionAtEveryClient) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  h.net.stop();
  EXPECT_TRUE(pumpUntil([&] { return !a.alive && !b.alive; }));
}

TEST_F(EnetPlay, TheBarrierCompletesAtEveryNode) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  Node& b = client("Bert");
  std::vector<Node*> all = {&h, &a, &b};
  // Every node begins before any node steps, as the barrier completes only when all take part.
  for (Node* n : all) n->net.syncBegin();
  std::vector<TXnetSyncStep> steps(all.size(), TXnetSyncStep::waiting);
  for (int round = 0; round < 3000; ++round) {
    bool waiting = false;
    for (size_t i = 0; i < all.size(); ++i) {
      // Each waiting node is stepped once a round, so one thread can serve all three; a node that
      // is done is not stepped again.
      if (steps[i] == TXnetSyncStep::waiting) steps[i] = all[i]->net.syncStep();
      waiting = waiting || steps[i] == TXnetSyncStep::waiting;
    }
    if (!waiting) break;
    a.backend.wait(1);
  }
  EXPECT_EQ(steps, std::vector<TXnetSyncStep>(3, TXnetSyncStep::done));
}

TEST_F(EnetPlay, AJoinToAClosedPortIsPendingUntilItsTimeOut) {
  Node& h = host("Arena");
  Node& c = searcher("Anna");
  ASSERT_NE(c.net.clientList(0), nullptr);
  // The searcher keeps its listed session, so the join goes to a port where nobody answers any
  // more.
  h.net.stop();
  EXPECT_EQ(c.net.clientStart(0), 0);
  // Twenty real milliseconds change nothing, since the time-out is measured on the manual clock.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(c.net.clientStart(0), 0);
  }
  clock_.advance(c.backend.settings().joinTimeoutMs);
  EXPECT_EQ(c.net.clientStart(0), 2);
}

// ---------------------------------------------------------------- hostile peers

// A peer the test drives itself, speaking raw ENet to the host.
class RawPeer {
 public:
  RawPeer(uint16_t port, uint32_t connectData) : host_(enet_host_create(nullptr, 1, 1, 0, 0)) {
    // ENet wants the address in network byte order but the port in host order.
    const ENetAddress a{ENET_HOST_TO_NET_32(kNetLocalhost), port};
    peer_ = enet_host_connect(host_, &a, 1, connectData);
  }
  ~RawPeer() { enet_host_destroy(host_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  void service() {
    ENetEvent e;
    // With a time-out of 0 this never blocks; the limit of 1000 events keeps a flooded peer from
    // holding the test here.
    for (int i = 0; i < 1000 && enet_host_service(host_, &e, 0) > 0; ++i) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        received.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
        // A received packet belongs to the receiver, so it is copied first and then freed.
        enet_packet_destroy(e.packet);
      }
    }
  }
  // Sends what is queued (the connection request at first) without taking anything in.
  void flush() { enet_host_flush(host_); }
  // Without the flush the packet only joins ENet's queue and leaves with the next service, which
  // lets a flood go out in batches.
  void send(const Bytes& b, bool flush = true) {
    enet_peer_send(peer_, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    if (flush) enet_host_flush(host_);
  }
  // The refusal among what the host sent, if any.
  std::optional<WireRefuse> refusal() const {
    for (const Bytes& b : received) {
      const WirePacket p = wireDecodeFromHost(b);
      if (p.ok() && p.control && p.ctl.op == WireOp::refuse) return p.ctl.reason;
    }
    return std::nullopt;
  }
  bool welcomed() const {
    for (const Bytes& b : received) {
      const WirePacket p = wireDecodeFromHost(b);
      if (p.ok() && p.control && p.ctl.op == WireOp::welcome) return true;
    }
    return false;
  }

  bool connected = false, disconnected = false;
  std::vector<Bytes> received;

 private:
  ENetHost* host_;
  ENetPeer* peer_ = nullptr;
};

// Builds a packet by hand, four 0xFF bytes before the body, for operations that a client has no
// business sending.
Bytes clientOp(std::initializer_list<uint8_t> body) {
  Bytes b(body);
  b.insert(b.begin(), 4, 0xFF);
  return b;
}

// One row of the table below. The rows are filled by position, so a new field has to go at the end
// or into every row.
struct Hostile {
  const char* what;
  uint32_t connectData;
  // A function, because the application id is known only once the host of the case is running.
  std::function<Bytes(const NetGuid& app)> hello;  // sent first when set
  std::vector<Bytes> packets;
  uint32_t advanceMs = 0;
  int maxPlayers = 8;
  // Empty means that the peer must see no refusal at all, even if it is dropped.
  std::optional<WireRefuse> refusal;
  bool dropped = true;  // the host cuts the peer off
};

TEST_F(EnetPlay, HostilePeersAreRefusedOrDroppedAndTheSessionGoesOn) {
  const auto hello = [](const NetGuid& app) { return wireEncodeControl(wireHello(app, 1, "Raw")); };
  NetGuid other{};
  other[0] = 0x77;
  const std::vector<Hostile> cases = {
      {"wrong connect data", 0x12345678, nullptr, {}, 0, 8, {}, true},
      {"no greeting in time", wireConnectData(), nullptr, {}, 3000, 8, WireRefuse::malformed, true},
      {"another application",
       wireConnectData(),
       [&](const NetGuid&) { return wireEncodeControl(wireHello(other, 1, "Raw")); },
       {},
       0,
       8,
       WireRefuse::application,
       true},
      {"another version",
       wireConnectData(),
       [](const NetGuid& app) { return wireEncodeControl(wireHello(app, 2, "Raw")); },
       {},
       0,
       8,
       WireRefuse::version,
       true},
      {"past the session's limit", wireConnectData(), hello, {}, 0, 1, WireRefuse::full, true},
      {"a message before the greeting",
       wireConnectData(),
       nullptr,
       {wireEncodeMessage(0, Bytes{9, 1})},
       0,
       8,
       {},
       true},
      {"a forged welcome", wireConnectData(), hello, {clientOp({0x81, 9, 0, 0, 0})}, 0, 8, {}, true},
      {"a forged player-left", wireConnectData(), hello, {clientOp({0x84, 2, 0, 0, 0})}, 0, 8, {}, true},
      {"a message to an unknown id", wireConnectData(), hello, {wireEncodeMessage(77, Bytes{9})}, 0, 8, {}, false},
      {"a packet over the limit", wireConnectData(), hello, {wireEncodeMessage(0, Bytes(1201, 9))}, 0, 8, {}, false},
      {"a one-byte packet", wireConnectData(), hello, {Bytes{1}}, 0, 8, {}, false},
  };

  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh session, so ids start again at 1 and the raw peer, if admitted, is
    // 3. The registry is cleared before the nodes it points to.
    for (const auto& n : nodes_) registry().erase(&n->net);
    nodes_.clear();
    directHosts_.clear();
    Node& h = host("Arena", c.maxPlayers);
    Node& a = client("Anna");
    const std::vector<std::string> before = names(h.net);

    RawPeer raw(h.backend.boundPort(), c.connectData);
    const bool answered = pumpUntil([&] {
      raw.service();
      // Either outcome will do here, since a peer with wrong connect data may be cut off at once.
      return raw.connected || raw.disconnected;
    });
    ASSERT_TRUE(answered);
    // The host sees the connection a moment after the peer does.
    for (int i = 0; i < 20; ++i) {
      raw.service();
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (c.hello && raw.connected) {
      raw.send(c.hello(h.backend.application()));
      pumpUntil([&] {
        raw.service();
        return raw.welcomed() || raw.refusal() || raw.disconnected;
      });
      settle();
    }
    for (const Bytes& p : c.packets) raw.send(p);
    // Takes effect in the pumps below; only the case without a greeting sets it, and its 3000 ms
    // run out the greeting's time.
    clock_.advance(c.advanceMs);
    if (c.dropped) {
      EXPECT_TRUE(pumpUntil([&] {
        raw.service();
        return raw.disconnected;
      }));
    } else {
      // Nothing signals that a packet was ignored, so the peer must simply stay connected through
      // thirty rounds.
      for (int i = 0; i < 30; ++i) {
        raw.service();
        pump();
      }
      EXPECT_FALSE(raw.disconnected);
    }
    EXPECT_EQ(raw.refusal(), c.refusal);

    const uint8_t ping[] = {7};
    a.net.send(0, 5, 1, ping);
    // Anna's message is sent last, so its arrival shows that the host still relays and that the
    // list can now be compared as a whole.
    ASSERT_TRUE(pumpUntil([&] { return !h.got.empty() && h.got.back().type == 5; }));
    settle();
    EXPECT_EQ(h.got.back(), (Got{2, 5, {7}}));
    // An admitted peer that was cut off leaves like any player; nothing else reached the handlers.
    const bool admitted = raw.welcomed();
    const std::vector<Got> left = {{0, kNetTypePlayerLeft, {3, 0, 0, 0}}};
    // For the forged welcome the host expects the notice for player 3 and then Anna's message. A
    // peer that was refused was never a player and leaves no notice.
    std::vector<Got> hostWant = admitted && c.dropped ? left : std::vector<Got>{};
    hostWant.push_back({2, 5, {7}});
    EXPECT_EQ(h.got, hostWant);
    EXPECT_EQ(a.got, admitted && c.dropped ? left : std::vector<Got>{});
    std::vector<std::string> players = before;
    // An admitted peer whose odd packet was only ignored stays in both player lists.
    if (admitted && !c.dropped) players.push_back("3:Raw");
    EXPECT_EQ(names(h.net), players);
    EXPECT_EQ(names(a.net), players);
    EXPECT_EQ(h.net.event(kNetTypeDefault).handler, &recordCall);
  }
}

TEST_F(EnetPlay, DroppedRuntsAreLoggedAtMostOnceASecondPerPeer) {
  Node& h = host("Arena");
  RawPeer raw(h.backend.boundPort(), wireConnectData());
  ASSERT_TRUE(pumpUntil([&] {
    raw.service();
    return raw.connected;
  }));
  raw.send(wireEncodeControl(wireHello(h.backend.application(), 1, "Raw")));
  ASSERT_TRUE(pumpUntil([&] {
    raw.service();
    return raw.welcomed();
  }));
  // Starts after the welcome, so lines logged during the join are not captured.
  testsupport::LogCapture log;
  auto runts = [&](int n) {
    for (int i = 0; i < n; ++i) raw.send(Bytes{1});
    // The fifty rounds do not move the manual clock, so the whole batch falls into one moment and
    // may leave only one line.
    for (int i = 0; i < 50; ++i) {
      raw.service();
      pump();
    }
  };
  runts(20);
  const auto dropLines = [&] {
    const std::vector<std::string> lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("packet of 1 bytes dropped") != std::string::npos; });
  };
  EXPECT_EQ(dropLines(), 1);
  clock_.advance(1000);
  runts(20);
  EXPECT_EQ(dropLines(), 2) << "a second later the next one is told";
  EXPECT_FALSE(raw.disconnected);
  EXPECT_TRUE(h.got.empty());
}

TEST_F(EnetPlay, AFloodIsHandledWithinTheBudgetAndTheOthersStillGetThrough) {
  Node& h = host("Arena");
  Node& a = client("Anna");
  // Limits how many messages one call of receive may hand out.
  h.net.settings().receiveBudget = 100;
  RawPeer raw(h.backend.boundPort(), wireConnectData());
  ASSERT_TRUE(pumpUntil([&] {
    raw.service();
    return raw.connected;
  }));
  raw.send(wireEncodeControl(wireHello(h.backend.application(), 1, "Raw")));
  ASSERT_TRUE(pumpUntil([&] {
    raw.service();
    return raw.welcomed();
  }));
  constexpr int kFlood = 10000;
  // The index is spread over two bytes so that single messages can be found later: 997 becomes E5
  // 03.
  for (int i = 0; i < kFlood; ++i) raw.send(wireEncodeMessage(0, Bytes{6, uint8_t(i), uint8_t(i >> 8)}), false);
  const uint8_t ping[] = {7};
  bool pinged = false;
  size_t most = 0;
  for (int round = 0; round < 20000 && h.got.size() < kFlood + 1; ++round) {
    raw.service();
    const size_t before = h.got.size();
    ASSERT_TRUE(h.net.receive());
    most = std::max(most, h.got.size() - before);
    // Checked on every call, while the check after the loop makes sure that the limit was really
    // reached.
    ASSERT_LE(h.got.size() - before, 100u);
    a.net.receive();
    // Sent only when the flood is well under way, so the ping has to get through beside it.
    if (!pinged && h.got.size() > 1000) {
      a.net.send(0, 5, 1, ping);
      pinged = true;
    }
    // Sleeps only when a round brought nothing, so a full queue is worked off at full speed.
    if (h.got.size() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(most, 100u) << "the budget was reached";
  EXPECT_EQ(h.got.size(), size_t(kFlood) + 1);
  EXPECT_TRUE(std::any_of(h.got.begin(), h.got.end(), [](const Got& g) { return g == Got{2, 5, {7}}; }));
  // Looks up every 997th message, eleven in all, as a full search for each of the 10000 would be
  // slow.
  for (int i = 0; i < kFlood; i += 997) {
    const Got want{3, 6, {uint8_t(i), uint8_t(i >> 8)}};
    EXPECT_TRUE(std::find(h.got.begin(), h.got.end(), want) != h.got.end()) << i;
  }
}

// A flooding client and one that does not read. Within the send rate, the host's queue towards the reader
// stays under its bound and the reader is dropped as too slow; past the rate, the flooder is dropped with one
// log line before the reader's queue reaches the bound. The other player keeps receiving throughout.
TEST_F(EnetPlay, AFlooderOrASlowReaderIsDroppedAndTheOthersKeepPlaying) {
  struct Case {
    const char* what;
    // At 4800 bytes a round, 20 ms make 240,000 bytes a second and 1 ms makes 4,800,000.
    uint32_t msPerRound;  // the flood is 4 messages of 1200 bytes a round
    bool flooderDropped;
  } const cases[] = {{"within the send rate", 20, false}, {"past the send rate", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& n : nodes_) registry().erase(&n->net);
    nodes_.clear();
    directHosts_.clear();
    Node& h = host("Arena");
    Node& a = client("Anna");
    const auto join = [&](RawPeer& raw, const char* name) {
      ASSERT_TRUE(pumpUntil([&] {
        raw.service();
        return raw.connected;
      }));
      raw.send(wireEncodeControl(wireHello(h.backend.application(), 1, name)));
      ASSERT_TRUE(pumpUntil([&] {
        raw.service();
        return raw.welcomed();
      }));
    };
    // After joining, this peer is never serviced again. It acknowledges nothing, so what the host
    // relays to it piles up.
    RawPeer slow(h.backend.boundPort(), wireConnectData());
    join(slow, "Slow");
    RawPeer flooder(h.backend.boundPort(), wireConnectData());
    join(flooder, "Flood");
    settle();
    ASSERT_EQ(names(h.net), (std::vector<std::string>{"1:Arena", "2:Anna", "3:Slow", "4:Flood"}));
    const auto listed = [&](NetId id) {
      const std::vector<NetPlayerInfo> players = h.backend.players();
      return std::any_of(players.begin(), players.end(), [&](const NetPlayerInfo& p) { return p.id == id; });
    };
    const size_t bound = h.backend.settings().peerBacklogMax;
    testsupport::LogCapture log;
    const Bytes big = wireEncodeMessage(0, Bytes(1200, 6));
    size_t most = 0;
    // Ends as soon as the peer expected to go has left the list: 4 when the flood is too fast,
    // otherwise 3.
    for (int round = 0; round < 1000 && listed(c.flooderDropped ? 4 : 3); ++round) {
      // Queued without a flush; the service after the loop sends all four together.
      for (int i = 0; i < 4; ++i) flooder.send(big, false);
      flooder.service();
      pump();
      most = std::max(most, h.backend.peerBacklog(3));
      ASSERT_LE(h.backend.peerBacklog(2), bound) << "the reading player is never too slow";
      clock_.advance(c.msPerRound);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_LE(most, bound);
    // Exactly one of the two is gone: the slow reader in the first case, the flooder in the
    // second.
    EXPECT_EQ(listed(3), c.flooderDropped) << "the reader that does not read is dropped while the flood lasts";
    EXPECT_EQ(listed(4), !c.flooderDropped);
    const auto linesWith = [&](const char* text) {
      const std::vector<std::string> lines = log.lines();
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(linesWith("too slow"), c.flooderDropped ? 0 : 1);
    EXPECT_EQ(linesWith("bytes a second"), c.flooderDropped ? 1 : 0);
    const auto floods = [&] {
      return std::count_if(a.got.begin(), a.got.end(), [](const Got& g) { return g.from == 4 && g.type == 6; });
    };
    EXPECT_GT(floods(), 100) << "the flood reached the reading player while it lasted";
    const uint8_t ping[] = {7};
    h.net.send(a.net.ownId(), 5, 1, ping);
    // Waits until the ping is the newest message, so relayed flood still on its way is taken in
    // first.
    EXPECT_TRUE(pumpUntil([&] { return !a.got.empty() && a.got.back() == Got{1, 5, {7}}; }));
  }
}

// CONNECT datagrams whose senders never finish ENet's handshake hold peer slots only for the greeting's time.
TEST_F(EnetPlay, HalfOpenHandshakesAreResetAfterTheGreetingTime) {
  Node& h = host("Arena", 2);  // two players: four ENet slots
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 4; ++i) {
    silent.push_back(std::make_unique<RawPeer>(h.backend.boundPort(), wireConnectData()));
    // Sends the request to connect but never services the peer, so the host's answer stays unread
    // and the handshake remains half open.
    silent.back()->flush();
  }
  ASSERT_TRUE(pumpUntil([&] { return h.backend.halfOpenPeers() == 4; }));
  pump();  // the poll after they came notes the time
  // One millisecond short of the limit; the single millisecond added below then brings the reset
  // exactly at the limit.
  clock_.advance(h.backend.settings().helloTimeoutMs - 1);
  pump();
  EXPECT_EQ(h.backend.halfOpenPeers(), 4u) << "within the greeting's time they wait";
  clock_.advance(1);
  pump();
  EXPECT_EQ(h.backend.halfOpenPeers(), 0u);
  // The four silent peers had taken all the slots, so this join works only because the reset freed
  // them.
  client("Anna");
  EXPECT_EQ(names(h.net), (std::vector<std::string>{"1:Arena", "2:Anna"}));
}

// Names longer than the session layer's are cut at the host, so every WELCOME fits one packet: each joiner
// is welcomed, and the host opens no session larger than one WELCOME can list. A WELCOME that cannot be
// sent refuses the join.
TEST_F(EnetPlay, LongNamesAreCutAndEveryAdmittedPlayerIsWelcomed) {
  // The worst case: a full session in which every player has the highest usable id and a
  // 63-character name.
  const std::vector<WirePlayer> most(size_t(NetEnet::kPlayersMax), {kNetNoId - 1, std::string(63, 'n')});
  EXPECT_GT(wireEncodeControl(wireWelcome(1, {}, most)).size(), kWirePacketMax) << "names as joiners may send them";
  std::vector<WirePlayer> cut = most;
  for (WirePlayer& p : cut) p.name.resize(NetEnet::kPlayerNameMax);
  EXPECT_LE(wireEncodeControl(wireWelcome(1, {}, cut)).size(), kWirePacketMax);

  const std::string longName(63, 'L');
  // Asks for far more players than allowed; the session found further down shows the limit cut to
  // kPlayersMax.
  Node& h = host(longName.c_str(), 4000);
  std::vector<std::unique_ptr<RawPeer>> joiners;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    joiners.push_back(std::make_unique<RawPeer>(h.backend.boundPort(), wireConnectData()));
    RawPeer& raw = *joiners.back();
    ASSERT_TRUE(pumpUntil([&] {
      raw.service();
      return raw.connected;
    }));
    raw.send(wireEncodeControl(wireHello(h.backend.application(), 1, std::string(63, char('a' + i)))));
    ASSERT_TRUE(pumpUntil([&] {
      raw.service();
      return raw.welcomed() || raw.refusal();
    }));
    EXPECT_TRUE(raw.welcomed());
  }
  const std::vector<NetPlayerInfo> players = h.backend.players();
  // Twenty joiners and the host, whose own long name is cut like theirs.
  ASSERT_EQ(players.size(), 21u);
  for (const NetPlayerInfo& p : players) EXPECT_EQ(p.name.size(), NetEnet::kPlayerNameMax) << p.id;
  Node& c = searcher("Look");
  ASSERT_EQ(c.backend.sessions().size(), 1u);
  EXPECT_EQ(c.backend.sessions()[0].maxPlayers, NetEnet::kPlayersMax);

  // A WELCOME that cannot be sent refuses the join: the host does not list a player who never heard of it.
  h.backend.settings().peerBacklogMax = 16;
  RawPeer late(h.backend.boundPort(), wireConnectData());
  ASSERT_TRUE(pumpUntil([&] {
    late.service();
    return late.connected;
  }));
  late.send(wireEncodeControl(wireHello(h.backend.application(), 1, "Late")));
  ASSERT_TRUE(pumpUntil([&] {
    late.service();
    return late.welcomed() || late.refusal().has_value();
  }));
  EXPECT_EQ(late.refusal(), WireRefuse::full);
  EXPECT_EQ(h.backend.players().size(), 21u);
}

// ---------------------------------------------------------------- discovery

// A plain UDP socket on 127.0.0.1 that sends queries to a host's port and counts what comes back.
class RawUdp {
 public:
  RawUdp() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {}
  ~RawUdp() { close(fd_); }
  RawUdp(const RawUdp&) = delete;
  RawUdp& operator=(const RawUdp&) = delete;
  void sendTo(uint16_t port, const Bytes& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kNetLocalhost);
    to.sin_port = htons(port);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  std::vector<Bytes> receive() {
    std::vector<Bytes> out;
    uint8_t buffer[512];
    // The socket does not block, so recv gives -1 once nothing is waiting and the loop ends. An
    // empty datagram gives 0 and is kept.
    for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) >= 0;) out.emplace_back(buffer, buffer + n);
    return out;
  }

 private:
  int fd_;
};

TEST_F(EnetPlay, TwoHostsAreListedOnceEachHoweverOftenAsked) {
  host("Arena");
  host("Bunker");
  Node& c = searcher("Anna", 2);
  for (int round = 0; round < 5; ++round) {
    // A second of manual time lets each refresh send a new query, so both hosts answer again in
    // every round.
    clock_.advance(1000);
    c.net.clientListRefresh();
    for (int i = 0; i < 20; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  c.net.clientListRefresh();
  std::vector<std::string> listed;
  for (const TXnetSession& s : c.net.sessions()) listed.push_back(s.name);
  // Sorted because the order of the two hosts is not what is tested here.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Arena", "Bunker"}));
}

TEST_F(EnetPlay, AFullSessionIsNotListed) {
  // The limit counts joiners beside the host, so with 1 the session is full once Anna is in.
  host("Arena", 1);
  client("Anna");
  Node& c = node();
  ASSERT_TRUE(c.net.clientCreate(1, "Bert"));
  // Waits for the host's reply in the backend itself; the empty list below then comes from
  // filtering and not from a reply that is still on its way.
  ASSERT_TRUE(pumpUntil([&] {
    c.net.clientListRefresh();
    return c.backend.found() && !c.backend.found()->empty();
  }));
  EXPECT_EQ(c.backend.found()->front().reply.players, 2);
  EXPECT_EQ(c.net.clientList(0), nullptr);
}

TEST_F(EnetPlay, TheHostAnswersWholeQueriesOnlyAndAtMostTenASecond) {
  Node& h = host("Arena");
  RawUdp udp;
  const NetGuid app = h.backend.application();
  const WireBytes query = wireEncodeQuery({app, 7});
  // One byte short of a whole query and sent to the same port that the players use.
  udp.sendTo(h.backend.boundPort(), Bytes(query.begin(), query.end() - 1));
  for (int i = 0; i < 30; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(udp.receive().empty()) << "a short query";
  // All hundred come at one moment of the manual clock, so no new second begins between them.
  for (uint32_t i = 0; i < 100; ++i) udp.sendTo(h.backend.boundPort(), wireEncodeQuery({app, i}));
  std::vector<Bytes> replies;
  pumpUntil([&] {
    for (Bytes& b : udp.receive()) replies.push_back(std::move(b));
    return replies.size() >= 10;
  });
  // Goes on pumping after the tenth reply, so that an eleventh would have time to arrive and be
  // counted.
  for (int i = 0; i < 30; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (Bytes& b : udp.receive()) replies.push_back(std::move(b));
  EXPECT_EQ(replies.size(), 10u);
  const std::optional<DiscoveryReply> r = wireDecodeReply(replies[0]);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Arena");
  // The 8 given to host() plus the host itself.
  EXPECT_EQ(r->maxPlayers, 9);
}

}  // namespace
