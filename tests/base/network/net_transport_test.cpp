// Network transport on the loopback fabric: stream framing under every packet limit, dispatch to own, default
// and no handler, the notices (player left, chat, rename, session lost), the barrier, hostile packets, the
// receive budget and handlers that throw.
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>

#include "network/xnetwork.h"
#include "platform/net_loopback.h"
#include "support/log_capture.h"
#include "support/net_testbed.h"

namespace {

using platform::NetEvent;
using platform::NetEventKind;
using testsupport::NetNode;
using testsupport::NetRecord;
using testsupport::NetTestbed;
using Bytes = std::vector<uint8_t>;

// The byte at position i is seed + 7i + i/251, cut to 8 bits. The last term breaks the repeat that
// 7i alone would have every 256 bytes: with seed 1, byte 0 is 1 but byte 256 is 2. A piece that is
// lost, doubled or shifted by 256 bytes therefore shows up in a comparison.
Bytes transportPattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + i / 251);
  return b;
}

// Polls the endpoint directly, past the transport, so no handler runs for these packets. They are
// off the queue afterwards, and a test that wants the node to handle them must inject them again.
std::vector<NetEvent> drain(platform::NetLoopback& e) {
  std::vector<NetEvent> out;
  for (NetEvent ev = e.poll(); ev.kind != NetEventKind::none; ev = e.poll()) out.push_back(std::move(ev));
  return out;
}

// Checks the packets of one stream the way a careful peer reads them: each begins with 224, none is over the
// limit, every item header lies whole in one packet, only the last ends with 225. Returns the items.
std::vector<NetRecord> readStream(const std::vector<NetEvent>& packets, size_t limit) {
  std::vector<NetRecord> items;
  // Payload bytes still owed to the last item. The count outlives the packet loop because a
  // payload may go on in the next packet, behind that packet's own leading 224.
  size_t toCome = 0;
  for (size_t p = 0; p < packets.size(); ++p) {
    const Bytes& b = packets[p].bytes;
    EXPECT_LE(b.size(), limit) << "packet " << p;
    EXPECT_EQ(b.at(0), kNetTypeStream) << "packet " << p;
    // Starts behind the leading 224. There is no increment here, as each branch either moves i
    // itself or returns.
    for (size_t i = 1; i < b.size();) {
      // Payload goes before the test for the end marker, since a payload byte may itself be 225.
      // With 20 bytes to come and a 16-byte packet, 15 are taken here and 5 stay owed to the next
      // packet.
      if (toCome > 0) {
        const size_t n = std::min(toCome, b.size() - i);
        items.back().bytes.insert(items.back().bytes.end(), b.begin() + long(i), b.begin() + long(i + n));
        toCome -= n;
        i += n;
        continue;
      }
      if (b[i] == kNetTypeStreamEnd) {
        EXPECT_EQ(i + 1, b.size()) << "the end marker ends the packet";
        EXPECT_EQ(p + 1, packets.size()) << "the end marker is in the last packet";
        return items;
      }
      EXPECT_LE(i + 3, b.size()) << "a header split in packet " << p;
      // The expectation above does not stop the function, so this return keeps the two length
      // bytes from being read past the end of the packet.
      if (i + 3 > b.size()) return items;
      items.push_back({packets[p].from, b[i], {}});
      // The length travels low byte first: 232, 4 gives 232 + 4 * 256 = 1256. A length of 0 leaves
      // nothing to come, so the next byte is read as another header or as the end marker.
      toCome = size_t(b[i + 1]) | size_t(b[i + 2]) << 8;
      i += 3;
    }
  }
  ADD_FAILURE() << "no end marker";
  return items;
}

// Each stream is checked twice: first as raw packets through readStream, then through the client's
// own reader. The two must agree with what was sent, so a writer and a reader that share the same
// mistake cannot hide it from each other.
TEST(NetFraming, ItemsArriveOnceWholeAndInOrderUnderEveryLimit) {
  for (const uint32_t limit : {16u, 20u, 64u, 1400u}) {
    // The lengths sit on the edges of the framing. A packet spends 1 byte on its marker and 3 on
    // the item header, so under limit 16 an item of 12 bytes fills it exactly and one of 13 must
    // continue in the next. 65535 is the most that the two length bytes can express.
    for (const size_t len :
         {size_t(0), size_t(1), size_t(limit - 4), size_t(limit - 3), size_t(3 * limit), size_t(1256), size_t(65535)}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + ", item " + std::to_string(len));
      NetTestbed bed(1, limit);
      NetNode& host = bed.host();
      NetNode& client = bed.node(1);
      // The empty item in the middle puts two headers back to back, at whatever place in a packet
      // the first item happens to end.
      const std::vector<NetRecord> sent = {
          {host.id(), 7, transportPattern(len, 1)}, {host.id(), 8, {}}, {host.id(), 9, transportPattern(len, 2)}};
      host.net->sendStreamStart(client.id());
      for (const NetRecord& r : sent) host.net->sendStream(uint8_t(r.type), int(r.bytes.size()), r.bytes.data());
      host.net->sendStreamEnd();
      const std::vector<NetEvent> packets = drain(*client.endpoint);
      EXPECT_EQ(readStream(packets, limit), sent);
      // The drained packets keep their sender and their order, so the client handles them as if
      // they had just come from the host.
      for (const NetEvent& p : packets) bed.fabric.inject(*client.endpoint, p);
      ASSERT_TRUE(bed.pump());
      EXPECT_EQ(client.got, sent);
      EXPECT_EQ(client.net->streamRecordsInUse(), 0);
    }
  }
}

TEST(NetFraming, WriterRefusesWhatTheWireCannotCarry) {
  NetTestbed bed(1);
  NetNode& host = bed.host();
  // Longer than the largest length tried below, so each oversized call still points at real
  // memory.
  const Bytes big(70000, 1);
  testsupport::LogCapture log;
  // Counted before the first call. A stream that has merely been started has sent nothing yet
  // either, which is why the count can still be compared after sendStreamStart.
  const uint64_t calls = host.endpoint->sendCalls();
  host.net->send(0, 1, 256, big.data());
  host.net->send(0, 1, -1, big.data());
  host.net->send(0, 1, 4, nullptr);
  host.net->send(0, kNetTypeStream, 1, big.data());
  host.net->sendStream(1, 4, big.data());  // no open stream
  host.net->sendStreamStart(0);
  host.net->sendStream(1, 65536, big.data());
  host.net->sendStream(1, -5, big.data());
  host.net->sendStream(kNetTypeStreamEnd, 1, big.data());
  host.net->sendStream(kNetTypeStream, 1, big.data());
  // One line per refused call: four from send, one from sendStream without an open stream and four
  // from sendStream within one. Starting the stream logs nothing.
  EXPECT_EQ(log.lines().size(), 9u);
  EXPECT_EQ(host.endpoint->sendCalls(), calls) << "nothing refused was sent";
  // The refused items must leave the open stream usable: it still ends normally, and the client
  // reads it as a stream without items.
  host.net->sendStreamEnd();
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(bed.node(1).got.empty());
}

TEST(NetFraming, EmptyStreamAndEmptyMessageAndEmptyItemWithoutBuffer) {
  NetTestbed bed(1);
  NetNode& host = bed.host();
  NetNode& client = bed.node(1);
  host.net->sendStreamStart(0);
  host.net->sendStreamEnd();
  const std::vector<NetEvent> packets = drain(*client.endpoint);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes, (Bytes{kNetTypeStream, kNetTypeStreamEnd}));
  bed.fabric.inject(*client.endpoint, packets[0]);
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(client.got.empty());
  EXPECT_EQ(client.net->streamRecordsInUse(), 0);

  // Registered with capacity 0, so there is no buffer for a stream item. An item of length 0 needs
  // none and must still reach the handler. Null data is likewise accepted as long as the length is
  // 0.
  client.record(9, 0);
  host.net->send(0, 5, 0, nullptr);
  host.net->sendStreamStart(0);
  host.net->sendStream(9, 0, nullptr);
  host.net->sendStreamEnd();
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(client.got, (std::vector<NetRecord>{{host.id(), 5, {}}, {host.id(), 9, {}}}));
}

// Both streams stay open throughout, and many items are longer than a 64-byte packet, so the host
// gets pieces of one sender's item between pieces of the other's. It has to keep the partial state
// per sender.
TEST(NetFraming, TwoSendersStreamingInterleavedAreKeptApart) {
  NetTestbed bed(2, 64);
  NetNode& a = bed.node(1);
  NetNode& b = bed.node(2);
  const unsigned to = bed.host().id();
  a.net->sendStreamStart(to);
  b.net->sendStreamStart(to);
  std::vector<NetRecord> fromA, fromB;
  for (int i = 0; i < 6; ++i) {
    fromA.push_back({a.id(), 10 + i, transportPattern(size_t(40 + 30 * i), uint8_t(i))});
    fromB.push_back({b.id(), 20 + i, transportPattern(size_t(90 - 10 * i), uint8_t(100 + i))});
    a.net->sendStream(uint8_t(10 + i), int(fromA.back().bytes.size()), fromA.back().bytes.data());
    b.net->sendStream(uint8_t(20 + i), int(fromB.back().bytes.size()), fromB.back().bytes.data());
  }
  a.net->sendStreamEnd();
  b.net->sendStreamEnd();
  ASSERT_TRUE(bed.pump());
  std::vector<NetRecord> gotA, gotB;
  // Split by sender before comparing, because no order is promised between the two streams.
  for (const NetRecord& r : bed.host().got) (r.from == a.id() ? gotA : gotB).push_back(r);
  EXPECT_EQ(gotA, fromA);
  EXPECT_EQ(gotB, fromB);
  EXPECT_EQ(bed.host().net->streamRecordsInUse(), 0);
}

TEST(NetFraming, AHandlerThatSendsAStreamLeavesItsOwnItemIntact) {
  // The handler is passed as a plain function and cannot capture, so it reaches the test's data
  // through statics.
  static Bytes seen;
  NetTestbed bed(1);
  NetNode& client = bed.node(1);
  static CXnetwork* replier;
  replier = client.net.get();
  client.net->addEvent(
      3,
      [](unsigned from, unsigned char, int len, void* data) {
        const Bytes reply(3000, 0xEE);
        replier->sendStreamStart(from);
        replier->sendStream(4, int(reply.size()), reply.data());
        replier->sendStreamEnd();
        // Copied only after the reply has gone out. If sending used the memory that data points
        // to, the copy would show 0xEE bytes in place of the pattern.
        seen.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + len);
      },
      nullptr, 0);
  const Bytes payload = transportPattern(100, 9);
  bed.host().net->send(0, 3, int(payload.size()), payload.data());
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(seen, payload);
  ASSERT_EQ(bed.host().got.size(), 1u);
  EXPECT_EQ(bed.host().got[0], (NetRecord{client.id(), 4, Bytes(3000, 0xEE)}));
}

// ---------------------------------------------------------------- dispatch and notices

TEST(NetDispatch, OwnHandlerThenDefaultThenNone) {
  NetTestbed bed(1);
  NetNode& host = bed.host();
  NetNode& client = bed.node(1);
  // The capacity of 0 concerns stream items only: the one-byte message of type 3 below is still
  // delivered.
  client.record(3, 0);
  std::vector<NetRecord> expected;
  const uint8_t one = 1;
  host.net->send(client.id(), 3, 1, &one);
  host.net->send(client.id(), 4, 1, &one);
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(client.got, (std::vector<NetRecord>{{host.id(), 3, {1}}, {host.id(), 4, {1}}}));
  client.got.clear();
  // Testbed nodes record types without a handler of their own through the one under
  // kNetTypeDefault. Once it is removed, such a message is dropped quietly and pump still
  // succeeds.
  client.net->removeEvent(kNetTypeDefault);
  host.net->send(client.id(), 4, 1, &one);
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(client.got.empty());
}

TEST(NetDispatch, BroadcastSkipsTheSenderAndOwnIdMessagesAreIgnored) {
  NetTestbed bed(2);
  const uint8_t x = 42;
  bed.host().net->send(0, 6, 1, &x);
  EXPECT_EQ(bed.host().endpoint->queued(), 0u);
  ASSERT_TRUE(bed.pump());
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(bed.node(i).got, (std::vector<NetRecord>{{bed.host().id(), 6, {42}}}));
  NetNode& c = bed.node(1);
  c.got.clear();
  // Here the fabric does deliver the packet, so it is the transport that must ignore a message
  // bearing the node's own id.
  bed.fabric.injectMessage(*c.endpoint, c.id(), {6, 1});
  EXPECT_FALSE(bed.fabric.injectMessage(*c.endpoint, 0, {6, 1})) << "no backend delivers from 0";
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(c.got.empty());
}

TEST(NetDispatch, AListedPlayerLeavingIsRemovedInOrderAndAnnounced) {
  NetTestbed bed(3);
  NetNode& host = bed.host();
  host.record(kNetTypePlayerLeft, 0);
  const unsigned leaver = bed.node(2).id();
  bed.node(2).net->stop();
  ASSERT_TRUE(bed.pump());
  // The notice comes from sender 0 and carries the leaver's id as its payload, four bytes with the
  // lowest first.
  const Bytes id = {uint8_t(leaver), uint8_t(leaver >> 8), uint8_t(leaver >> 16), uint8_t(leaver >> 24)};
  EXPECT_EQ(host.got, (std::vector<NetRecord>{{0, kNetTypePlayerLeft, id}}));
  ASSERT_EQ(host.net->players().size(), 3u);
  EXPECT_EQ(host.net->players()[0].id, host.id());
  EXPECT_EQ(host.net->players()[1].id, bed.node(1).id());
  EXPECT_EQ(host.net->players()[2].id, bed.node(3).id());
  // Without a 240 handler the default one takes it.
  EXPECT_EQ(bed.node(1).got, (std::vector<NetRecord>{{0, kNetTypePlayerLeft, id}}));
  // Someone never listed: nothing.
  host.got.clear();
  bed.fabric.inject(*host.endpoint, {NetEventKind::playerLeft, 0x7777, {}});
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(host.got.empty());
}

// The visitors come one after another and each leaves an item unfinished. A record that outlived
// its sender would add up over the 25 rounds until no new stream could be read.
TEST(NetDispatch, LeavingMidStreamFreesTheSendersRecord) {
  NetTestbed bed(0, 64);
  NetNode& host = bed.host();
  const Bytes item(500, 3);
  for (int i = 0; i < 25; ++i) {
    NetNode& c = bed.addClient("visitor " + std::to_string(i));
    c.net->sendStreamStart(host.id());
    // At a limit of 64 the 500 bytes need several packets, and the full ones go out at once. The
    // stream is never ended, so the host is left holding a partial item, which the check for one
    // record in use confirms.
    c.net->sendStream(1, int(item.size()), item.data());
    ASSERT_TRUE(bed.pump());
    ASSERT_EQ(host.net->streamRecordsInUse(), 1) << "visitor " << i;
    c.net->stop();
    ASSERT_TRUE(bed.pump());
    ASSERT_EQ(host.net->streamRecordsInUse(), 0) << "visitor " << i;
  }
}

TEST(NetDispatch, ChatRenameAndSessionLoss) {
  NetTestbed bed(1);
  NetNode& c = bed.node(1);
  bed.fabric.inject(*c.endpoint, {NetEventKind::chat, 0, {'h', 'i', 0}});
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(c.got, (std::vector<NetRecord>{{0, kNetTypeChat, {'h', 'i', 0}}}));
  c.got.clear();
  bed.fabric.inject(*c.endpoint, {NetEventKind::renamed, bed.host().id(), {'B', 'o', 's', 's'}});
  ASSERT_TRUE(bed.pump());
  // A rename changes the player list and calls no handler, not even the default one, so nothing is
  // recorded.
  EXPECT_EQ(c.net->players()[0].name, "Boss");
  EXPECT_TRUE(c.got.empty());
  const uint8_t x = 1;
  // The order is the point: one message before the loss, one after it. receive handles the first,
  // stops at the loss and returns false, and leaves the second in the queue.
  bed.host().net->send(0, 7, 1, &x);
  bed.fabric.loseSession(*c.endpoint);
  bed.fabric.injectMessage(*c.endpoint, bed.host().id(), {8});
  EXPECT_FALSE(c.net->receive());
  EXPECT_EQ(c.got, (std::vector<NetRecord>{{bed.host().id(), 7, {1}}}));
  EXPECT_EQ(c.endpoint->queued(), 1u) << "what came after the loss stays queued";
}

TEST(NetDispatch, LostConnectionOnSendIsLoggedBySite) {
  NetTestbed bed(1, 64);
  NetNode& h = bed.host();
  h.endpoint->setLoseSends(true);
  testsupport::LogCapture log;
  const Bytes item(200, 1);
  h.net->send(0, 1, 1, item.data());
  h.net->sendStreamStart(0);
  // Marker, header and 57 bytes make 61 of the 64 allowed, so the 100-byte item that follows
  // cannot fit and forces sends in mid-stream. Each failed send logs its own letter, and the calls
  // after it carry on.
  h.net->sendStream(1, 57, item.data());
  h.net->sendStream(2, 100, item.data());
  h.net->sendStreamEnd();
  EXPECT_EQ(log.text(),
            "Net: connection lost [A]\nNet: connection lost [C]\nNet: connection lost [D]\n"
            "Net: connection lost [E]\n");
}

// ---------------------------------------------------------------- the barrier

TEST(NetBarrier, AloneItPassesAtOnce) {
  NetTestbed bed(0);
  EXPECT_TRUE(bed.host().net->sync());
}

TEST(NetBarrier, NodesEnteringAtDifferentTimesAllPass) {
  NetTestbed bed(2);
  std::vector<TXnetSyncStep> steps(3, TXnetSyncStep::waiting);
  std::vector<bool> entered(3, false);
  // All nodes run in one thread, so the barrier is driven with syncBegin and syncStep, as a
  // blocking call would keep the others from moving. The nodes enter at 0, 200 and 400 on the test
  // clock, and a finished node is not stepped again. The bound of 2000 ends the loop if the
  // barrier never passes.
  for (uint32_t t = 0; t < 2000 && std::count(steps.begin(), steps.end(), TXnetSyncStep::waiting); t += 10) {
    for (size_t i = 0; i < 3; ++i) {
      if (!entered[i] && t >= 200 * i) {
        bed.node(i).net->syncBegin();
        entered[i] = true;
      }
      if (entered[i] && steps[i] == TXnetSyncStep::waiting) steps[i] = bed.node(i).net->syncStep();
    }
    bed.clock.advance(10);
  }
  EXPECT_EQ(steps, std::vector<TXnetSyncStep>(3, TXnetSyncStep::done));
}

TEST(NetBarrier, ANodeThatNeverEntersTimesTheOthersOut) {
  NetTestbed bed(1);
  CXnetwork& h = *bed.host().net;
  testsupport::LogCapture log;
  h.syncBegin();
  TXnetSyncStep step = TXnetSyncStep::waiting;
  uint32_t waited = 0;
  for (; step == TXnetSyncStep::waiting && waited < 20000; waited += 100) {
    step = h.syncStep();
    bed.clock.advance(100);
  }
  EXPECT_EQ(step, TXnetSyncStep::failed);
  // The failing step sees 10000 on the clock since syncBegin; the loop then adds its last 100
  // before it tests the result. The step at 9900 must still be waiting.
  EXPECT_EQ(waited, 10100u);
  EXPECT_TRUE(log.contains("sync timed out"));
}

TEST(NetBarrier, APlayerLeavingMidBarrierLetsTheOthersFinish) {
  NetTestbed bed(2);
  bed.node(0).net->syncBegin();
  bed.node(1).net->syncBegin();
  TXnetSyncStep a = TXnetSyncStep::waiting, b = TXnetSyncStep::waiting;
  for (int round = 0; round < 100 && (a == TXnetSyncStep::waiting || b == TXnetSyncStep::waiting); ++round) {
    // Node 2 never enters the barrier, so the others have to wait until it leaves in round 30, at
    // 600 on the clock. The 100 rounds end at 2000, well short of the timeout, so only the
    // departure can let them pass.
    if (round == 30) bed.node(2).net->stop();
    if (a == TXnetSyncStep::waiting) a = bed.node(0).net->syncStep();
    if (b == TXnetSyncStep::waiting) b = bed.node(1).net->syncStep();
    EXPECT_TRUE(round >= 30 || a == TXnetSyncStep::waiting) << "round " << round;
    bed.clock.advance(20);
  }
  EXPECT_EQ(a, TXnetSyncStep::done);
  EXPECT_EQ(b, TXnetSyncStep::done);
}

// ---------------------------------------------------------------- hostile peers

TEST(NetHostile, EachBadPacketIsRefusedWithOneLineAndTheNextMessageArrives) {
  // An id that is not in the player list. The transport reads packets from such senders all the
  // same, so they get as far as the checks tested here.
  constexpr unsigned kStranger = 0x9001;
  const struct {
    const char* name;
    std::vector<NetEvent> events;
  } cases[] = {
      {"item over its capacity",
       {{NetEventKind::message, kStranger,
         [] {
           // Type 12, length 16, while the host registers type 12 with a capacity of 8. The stream
           // is otherwise well formed, so only the capacity can be the reason to refuse it.
           Bytes b = {kNetTypeStream, 12, 16, 0};
           b.resize(b.size() + 16, 5);
           b.push_back(kNetTypeStreamEnd);
           return b;
         }()}}},
      {"item without buffer", {{NetEventKind::message, kStranger, {kNetTypeStream, 13, 5, 0, 1, 2, 3, 4, 5, 225}}}},
      {"stream item of type 224", {{NetEventKind::message, kStranger, {kNetTypeStream, kNetTypeStream, 1, 0, 9}}}},
      {"empty packet", {{NetEventKind::message, kStranger, {}}}},
      {"chat without end", {{NetEventKind::chat, 0, Bytes(300, 'x')}}},
      {"header cut by the packet end", {{NetEventKind::message, kStranger, {kNetTypeStream, 5, 1}}}},
      {"bytes after the end", {{NetEventKind::message, kStranger, {kNetTypeStream, 225, 1, 2}}}},
      {"message over the largest size", {{NetEventKind::message, kStranger, Bytes(65537, 1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bed for each case, so that records, log lines and deliveries of one case cannot count
    // towards the next.
    NetTestbed bed(1, 1400, 4096);
    NetNode& h = bed.host();
    h.record(12, 8);
    h.record(13, 0);
    testsupport::LogCapture log;
    for (const NetEvent& e : c.events) bed.fabric.inject(*h.endpoint, e);
    const uint8_t x = 77;
    // Sent behind the bad packet by an honest player. As it must be the only thing recorded, it
    // shows both that the bad packet reached no handler and that it did not hold up the queue.
    bed.node(1).net->send(h.id(), 9, 1, &x);
    ASSERT_TRUE(bed.pump());
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_EQ(h.got, (std::vector<NetRecord>{{bed.node(1).id(), 9, {77}}}));
    EXPECT_EQ(h.net->streamRecordsInUse(), 0);
  }
}

TEST(NetHostile, ATwentyFirstConcurrentSenderIsRefused) {
  NetTestbed bed(0);
  NetNode& h = bed.host();
  // Announces an item of 10 bytes but brings 2, so each sender keeps a record in use while 8 bytes
  // are outstanding.
  const Bytes open = {kNetTypeStream, 1, 10, 0, 1, 2};
  for (unsigned s = 0; s < kNetStreamRecords; ++s) bed.fabric.injectMessage(*h.endpoint, 0x9000 + s, open);
  testsupport::LogCapture log;
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(h.net->streamRecordsInUse(), kNetStreamRecords);
  // Complete within one packet, yet refused, because reading a stream takes a record and all are
  // in use. The plain message that follows needs none and is delivered, and the records of the
  // others stay as they were.
  bed.fabric.injectMessage(*h.endpoint, 0x9100, {kNetTypeStream, 2, 1, 0, 9, 225});
  bed.fabric.injectMessage(*h.endpoint, 0x9100, {3, 4});
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(h.got, (std::vector<NetRecord>{{0x9100, 3, {4}}}));
  EXPECT_EQ(h.net->streamRecordsInUse(), kNetStreamRecords);
}

// ---------------------------------------------------------------- budget and throwing handlers

TEST(NetReceive, ABudgetBoundsOneCallAndTheRestComesNext) {
  NetTestbed bed(1);
  NetNode& h = bed.host();
  for (int i = 0; i < 5000; ++i) bed.fabric.injectMessage(*h.endpoint, bed.node(1).id(), {1, uint8_t(i)});
  // True means that the session is still there, not that the queue is empty. One call handles 1024
  // messages and leaves 3976, so a caller that wants all of them has to go by queued.
  EXPECT_TRUE(h.net->receive());
  EXPECT_EQ(h.got.size(), 1024u);
  EXPECT_EQ(h.endpoint->queued(), 5000u - 1024u);
  while (h.endpoint->queued()) ASSERT_TRUE(h.net->receive());
  EXPECT_EQ(h.got.size(), 5000u);
}

TEST(NetReceive, AfterAThrowingHandlerTheNextMessageArrives) {
  NetTestbed bed(1, 64);
  NetNode& h = bed.host();
  NetNode& c = bed.node(1);
  h.net->addEvent(
      66, [](unsigned, unsigned char, int, void*) { throw std::runtime_error("fatal"); }, nullptr, 0);
  const uint8_t x = 5;
  c.net->send(h.id(), 66, 1, &x);
  c.net->send(h.id(), 7, 1, &x);
  // The message is already off the queue when its handler throws, so the next call goes on with
  // type 7 and does not meet the same message again.
  EXPECT_THROW(h.net->receive(), std::runtime_error);
  EXPECT_TRUE(h.net->receive());
  EXPECT_EQ(h.got, (std::vector<NetRecord>{{c.id(), 7, {5}}}));
  // In a stream: the sender's record goes with it; in the barrier: the barrier ends.
  h.got.clear();
  const Bytes item(100, 1);
  c.net->sendStreamStart(h.id());
  c.net->sendStream(66, 0, nullptr);
  // Marker, two headers and 57 bytes of this item fill the 64-byte packet, which therefore goes
  // out before the stream is ended. It brings the host the empty item of type 66, whose handler
  // throws, with part of this item behind it.
  c.net->sendStream(8, int(item.size()), item.data());
  h.net->syncBegin();
  // syncStep handles incoming messages itself, so an exception from a handler comes out of it.
  EXPECT_THROW(h.net->syncStep(), std::runtime_error);
  EXPECT_EQ(h.net->streamRecordsInUse(), 0);
  EXPECT_EQ(h.net->syncStep(), TXnetSyncStep::failed) << "no barrier is under way any more";
  // Sends the rest of the stream, whose beginning went with the record. Nothing of item 8 may be
  // delivered, and the plain message after it must still arrive.
  c.net->sendStreamEnd();
  c.net->send(h.id(), 7, 1, &x);
  ASSERT_TRUE(bed.pump());
  EXPECT_EQ(h.got, (std::vector<NetRecord>{{c.id(), 7, {5}}}));
  EXPECT_EQ(h.net->receive(), true);
}

TEST(NetReceive, ReceiveFromInsideAHandlerIsRefused) {
  NetTestbed bed(1);
  // Starts out false, so the check for true at the end also proves that the handler ran.
  static bool inner;
  bed.host().net->addEvent(
      5, [](unsigned, unsigned char, int, void*) { inner = CXnetwork::dispatching()->receive(); }, nullptr, 0);
  bed.node(1).net->send(0, 5, 0, nullptr);
  // Already queued while the handler for type 5 runs. The inner receive must leave it alone, log
  // one line and return true, since false would mean a lost session.
  bed.node(1).net->send(0, 6, 0, nullptr);
  testsupport::LogCapture log;
  ASSERT_TRUE(bed.pump());
  EXPECT_TRUE(inner);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(bed.host().got.size(), 1u) << "the message after it is handled by the outer call";
}

}  // namespace
