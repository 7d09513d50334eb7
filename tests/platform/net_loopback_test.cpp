// Loopback network fabric: ids from 0x101, delivery in order to all but the sender or to one player, refused
// sends (the no-id, unknown players, over the largest message, outside a session), lost sends, joins held
// and released, a full session refusing, leaving and dropping out seen by the others.
#include "platform/net_loopback.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using Bytes = std::vector<uint8_t>;

// Host and search get the same value, which is how b finds a's session in the first test.
const NetGuid kLoopbackApp = {1, 2, 3};

TEST(NetFabric, DeliversInOrderToEveryoneButTheSenderOrToOnePlayer) {
  NetFabric fabric;
  NetLoopback& a = fabric.endpoint();
  NetLoopback& b = fabric.endpoint();
  NetLoopback& c = fabric.endpoint();
  EXPECT_EQ(a.host(0, kLoopbackApp, "S", 0), NetFabric::kFirstId);
  ASSERT_TRUE(b.search(0, kLoopbackApp));
  ASSERT_EQ(b.sessions().size(), 1u);
  ASSERT_EQ(b.join(b.sessions()[0].instance, "B"), NetJoin::joined);
  // c never searched: joining needs only the instance id, which here comes from b's list.
  ASSERT_EQ(c.join(b.sessions()[0].instance, "C"), NetJoin::joined);
  EXPECT_EQ(b.ownId(), NetFabric::kFirstId + 1);
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(a.send(kNetEveryone, Bytes{i}), NetSend::sent);
  EXPECT_EQ(a.send(c.ownId(), Bytes{9}), NetSend::sent);
  // Nobody has polled yet, but the sender's own count is already zero.
  EXPECT_EQ(a.queued(), 0u);
  // The byte 9 went to c alone, so b's queue must be empty after the three broadcasts.
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(b.poll().bytes, Bytes{i});
  EXPECT_EQ(b.poll().kind, NetEventKind::none);
  for (const Bytes& want : {Bytes{0}, Bytes{1}, Bytes{2}, Bytes{9}}) {
    const NetEvent e = c.poll();
    EXPECT_EQ(e.kind, NetEventKind::message);
    EXPECT_EQ(e.from, a.ownId());
    EXPECT_EQ(e.bytes, want);
  }
}

TEST(NetFabric, RefusesWhatCannotBeDelivered) {
  NetFabric fabric;
  // The limit is inclusive: below, 17 bytes are refused and 16 are sent.
  fabric.setMaxMessageSize(16);
  NetLoopback& a = fabric.endpoint();
  NetLoopback& outside = fabric.endpoint();
  EXPECT_EQ(outside.send(kNetEveryone, Bytes{1}), NetSend::refused);
  a.host(0, kLoopbackApp, "S", 0);
  EXPECT_EQ(a.send(kNetNoId, Bytes{1}), NetSend::refused);
  EXPECT_EQ(a.send(0x5555, Bytes{1}), NetSend::refused);
  EXPECT_EQ(a.send(kNetEveryone, Bytes(17)), NetSend::refused);
  // a is alone in its session, so a broadcast with no one to receive it still counts as sent.
  EXPECT_EQ(a.send(kNetEveryone, Bytes(16)), NetSend::sent);
  // One note for each of a's three refused sends; the refusal at the other endpoint is not among
  // them.
  EXPECT_EQ(a.takeNotes().size(), 3u);
  a.setLoseSends(true);
  EXPECT_EQ(a.send(kNetEveryone, Bytes{1}), NetSend::lost);
  EXPECT_FALSE(fabric.injectMessage(a, 0, Bytes{1}));
  EXPECT_EQ(a.host(1, kLoopbackApp, "S", 0), 0u) << "only the one connection";
}

TEST(NetFabric, JoinsAreHeldReleasedOrRefusedAndAFullSessionFails) {
  NetFabric fabric;
  NetLoopback& a = fabric.endpoint();
  NetLoopback& b = fabric.endpoint();
  NetLoopback& c = fabric.endpoint();
  // The limit of 2 counts the host, so b takes the last place. The other tests pass 0, which lets
  // three players in.
  a.host(0, kLoopbackApp, "S", 2);
  const NetGuid s = fabric.allSessions()[0].instance;
  fabric.setJoinMode(NetFabric::JoinMode::hold);
  EXPECT_EQ(b.join(s, "B"), NetJoin::pending);
  // A held join is asked about by calling join again with the same arguments; repeating it neither
  // fails nor completes it.
  EXPECT_EQ(b.join(s, "B"), NetJoin::pending);
  fabric.releaseJoins();
  EXPECT_EQ(b.join(s, "B"), NetJoin::joined);
  // Leaving hold mode first means c's failure can only come from the full session.
  fabric.setJoinMode(NetFabric::JoinMode::immediate);
  EXPECT_EQ(c.join(s, "C"), NetJoin::failed) << "two players already";
  fabric.setJoinMode(NetFabric::JoinMode::refuse);
  // b gives up its place first, so the refusal comes from the mode and not from the player limit.
  b.leave();
  EXPECT_EQ(b.join(s, "B"), NetJoin::failed);
}

TEST(NetFabric, LeavingDroppingAndLosingTheSessionAreSeenByTheOthers) {
  NetFabric fabric;
  NetLoopback& a = fabric.endpoint();
  NetLoopback& b = fabric.endpoint();
  NetLoopback& c = fabric.endpoint();
  a.host(0, kLoopbackApp, "S", 0);
  const NetGuid s = fabric.allSessions()[0].instance;
  b.join(s, "B");
  c.join(s, "C");
  // Taken while both are still in the session, because the events are compared after they have
  // gone.
  const NetId bId = b.ownId(), cId = c.ownId();
  EXPECT_EQ(b.rename("Bee"), NetSend::sent);
  b.leave();
  fabric.dropPlayer(cId);
  // The declarators run left to right, so the three polls follow queue order. The earlier joins
  // put no event ahead of the rename.
  const NetEvent renamed = a.poll(), left = a.poll(), dropped = a.poll();
  EXPECT_EQ(renamed.kind, NetEventKind::renamed);
  EXPECT_EQ(renamed.bytes, (Bytes{'B', 'e', 'e'}));
  EXPECT_EQ(left.kind, NetEventKind::playerLeft);
  EXPECT_EQ(left.from, bId);
  EXPECT_EQ(dropped.from, cId);
  ASSERT_EQ(a.players().size(), 1u);
  // Dropping c does not clear its queue: it still reads what happened before, and the loss of the
  // session comes last.
  EXPECT_EQ(c.poll().kind, NetEventKind::renamed);
  EXPECT_EQ(c.poll().kind, NetEventKind::playerLeft) << "B left before C dropped out";
  EXPECT_EQ(c.poll().kind, NetEventKind::sessionLost);
  fabric.loseSession(a);
  EXPECT_EQ(a.poll().kind, NetEventKind::sessionLost);
  EXPECT_TRUE(fabric.allSessions().empty());
}

}  // namespace
