// Network transport under seeded random traffic: four nodes exchange messages and streams of random items
// under random packet limits while players leave and come back and strangers send hostile packets. Every
// well-formed message and item arrives once, whole and in order per sender; the stream records stay bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "support/log_capture.h"
#include "support/net_testbed.h"

namespace {

using testsupport::NetNode;
using testsupport::NetRecord;
using Bytes = std::vector<uint8_t>;

// Order holds per sender among messages and among stream items; an item goes out with its packet, so a
// message sent after it may arrive first. Messages use types below 128, stream items the others.
using Channel = std::pair<unsigned, bool>;
using Channels = std::map<Channel, std::vector<NetRecord>>;
Channel channel(const NetRecord& rec) { return {rec.from, rec.type >= 128}; }

class Traffic {
 public:
  explicit Traffic(uint32_t seed) : rng_(seed), bed_(0) {
    for (int i = 0; i < 3; ++i) bed_.addClient("node " + std::to_string(i + 1), limit());
    in_ = {true, true, true, true};
  }

  void step() {
    const int r = pick(100);
    if (r < 35)
      sendMessage();
    else if (r < 60)
      sendStream();
    else if (r < 90)
      receiveOne();
    else if (r < 93)
      leave();
    else if (r < 96)
      rejoin();
    else
      hostile();
  }

  void finish() {
    endAllStreams();
    ASSERT_TRUE(bed_.pump());
    for (size_t n = 0; n < bed_.size(); ++n) {
      Channels got;
      for (const NetRecord& rec : bed_.node(n).got)
        if (honest_.count(rec.from)) got[channel(rec)].push_back(rec);
      Channels& want = expected_[n];
      for (const unsigned s : honest_)
        for (const bool item : {false, true}) check(n, got[{s, item}], want[{s, item}]);
    }
  }

  static void check(size_t n, const std::vector<NetRecord>& have, const std::vector<NetRecord>& want) {
    size_t i = 0;
    while (i < want.size() && i < have.size() && want[i] == have[i]) ++i;
    ASSERT_TRUE(i == want.size() && i == have.size())
        << "node " << n << ": " << have.size() << " of " << want.size() << " records, first difference at " << i
        << describe(want, i) << " /" << describe(have, i);
  }

  static std::string describe(const std::vector<NetRecord>& records, size_t i) {
    if (i >= records.size()) return " (none)";
    return " (type " + std::to_string(records[i].type) + ", " + std::to_string(records[i].bytes.size()) + " bytes)";
  }

  size_t delivered() const {
    size_t total = 0;
    for (const auto& perNode : expected_)
      for (const auto& [key, records] : perNode.second) total += records.size();
    return total;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  uint32_t limit() {
    static const uint32_t limits[] = {16, 20, 64, 300, 1400, 65536};
    return limits[pick(6)];
  }
  std::vector<size_t> members() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < in_.size(); ++i)
      if (in_[i]) out.push_back(i);
    return out;
  }
  size_t member() {
    const std::vector<size_t> m = members();
    return m[size_t(pick(int(m.size())))];
  }
  Bytes bytes(size_t n) {
    Bytes b(n);
    for (uint8_t& x : b) x = uint8_t(pick(256));
    return b;
  }
  size_t itemLength() {
    const int r = pick(100);
    if (r < 70) return size_t(pick(101));
    if (r < 99) return size_t(100 + pick(2900));
    return size_t(60000 + pick(5536));
  }
  // The receivers of a send from node s to `to` (0: all the others).
  std::vector<size_t> receivers(size_t s, unsigned to) {
    std::vector<size_t> out;
    for (const size_t m : members())
      if (m != s && (to == 0 || bed_.node(m).id() == to)) out.push_back(m);
    return out;
  }
  unsigned target(size_t s) {
    if (pick(2) == 0) return 0;
    const size_t t = member();
    return t == s ? 0 : bed_.node(t).id();
  }
  void expect(size_t s, unsigned to, const NetRecord& rec) {
    honest_.insert(rec.from);
    for (const size_t r : receivers(s, to)) expected_[r][channel(rec)].push_back(rec);
  }

  void sendMessage() {
    const size_t s = member();
    const unsigned to = target(s);
    const int type = pick(128);
    const Bytes payload = bytes(size_t(pick(256)));
    NetNode& node = bed_.node(s);
    if (payload.size() + 1 > uint32_t(node.net->packetLimit())) return;  // the session cannot carry it
    node.net->send(to, uint8_t(type), int(payload.size()), payload.data());
    expect(s, to, {node.id(), type, payload});
  }

  // Streams stay open over several steps, so that packets of several senders interleave at the receivers.
  void sendStream() {
    const size_t s = member();
    NetNode& node = bed_.node(s);
    if (!open_.count(s)) {
      open_[s] = target(s);
      node.net->sendStreamStart(open_[s]);
    } else if (pick(4) == 0) {
      return endStream(s);
    }
    for (int n = pick(3) + 1; n > 0; --n) {
      int type;
      do type = 128 + pick(128);
      while (type == kNetTypeStream || type == kNetTypeStreamEnd);
      const Bytes item = bytes(itemLength());
      node.net->sendStream(uint8_t(type), int(item.size()), item.data());
      expect(s, open_[s], {node.id(), type, item});
    }
  }
  void endStream(size_t s) {
    bed_.node(s).net->sendStreamEnd();
    open_.erase(s);
  }
  // Before the players change, every open stream is ended: its items were promised to the players of now.
  void endAllStreams() {
    while (!open_.empty()) endStream(open_.begin()->first);
  }

  void receiveOne() {
    NetNode& node = bed_.node(member());
    ASSERT_TRUE(node.net->receive());
    ASSERT_LE(node.net->streamRecordsInUse(), kNetStreamRecords);
  }

  void leave() {
    const size_t n = size_t(1 + pick(3));
    if (!in_[n]) return;
    endAllStreams();
    NetNode& node = bed_.node(n);
    while (node.endpoint->queued() > 0) ASSERT_TRUE(node.net->receive());
    ASSERT_EQ(node.net->clientStart(-1), 1);
    in_[n] = false;
  }

  void rejoin() {
    const size_t n = size_t(1 + pick(3));
    if (in_[n]) return;
    endAllStreams();
    bed_.rejoin(bed_.node(n), limit());
    in_[n] = true;
  }

  void hostile() {
    NetNode& node = bed_.node(member());
    const unsigned stranger = 0x9001 + unsigned(pick(4));
    Bytes b = bytes(size_t(pick(80)));
    switch (pick(4)) {
      case 0:
        if (!b.empty()) b[0] = kNetTypeStream;
        bed_.fabric.injectMessage(*node.endpoint, stranger, b);
        break;
      case 1:
        bed_.fabric.injectMessage(*node.endpoint, stranger, b);
        break;
      case 2:
        bed_.fabric.inject(*node.endpoint, {platform::NetEventKind::chat, 0, b});
        break;
      default:
        bed_.fabric.inject(*node.endpoint, {platform::NetEventKind::playerLeft, stranger, {}});
    }
  }

  std::mt19937 rng_;
  testsupport::NetTestbed bed_;
  std::vector<bool> in_;
  std::set<unsigned> honest_;
  std::map<size_t, unsigned> open_;  // the nodes with an open stream, and its target
  std::map<size_t, Channels> expected_;
};

TEST(NetTraffic, RandomTrafficArrivesOnceWholeAndInOrderPerSender) {
  const char* fixed = std::getenv("QUELM_NET_SEED");
  const uint32_t seed = fixed ? uint32_t(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
  std::printf("network traffic seed %u (set QUELM_NET_SEED to repeat)\n", seed);
  RecordProperty("seed", std::to_string(seed));
  testsupport::LogCapture quiet;
  Traffic traffic(seed);
  for (int i = 0; i < 20000; ++i) {
    traffic.step();
    if (::testing::Test::HasFatalFailure()) FAIL() << "seed " << seed << ", step " << i;
  }
  traffic.finish();
  EXPECT_GT(traffic.delivered(), 0u);
}

}  // namespace
