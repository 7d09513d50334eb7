// Network sessions on the loopback fabric: networking switched off, hosting limits and names, searching and
// the session list, polled joins (held, released, refused, abandoned), leaving, renaming and stopping.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "network/xnetwork.h"
#include "platform/environment.h"
#include "platform/net_loopback.h"
#include "support/log_capture.h"
#include "support/net_testbed.h"

namespace {

using platform::NetFabric;

// Runs several CXnetwork nodes in one process on a shared loopback fabric and follows them through
// hosting, searching, joining, renaming and stopping. A host calls serverCreate; a client calls
// clientCreate, reads the list with clientList and then polls clientStart, which answers 0 while
// the join is pending, 1 when it is done and 2 when it failed. The tests look at both ends, the
// node's own lists and the fabric's sessions, and count backend calls where a step should need
// none.
class NetSession : public ::testing::Test {
 protected:
  // A node of its own on the fabric, networking on.
  CXnetwork& node() {
    // Both vectors grow together, so endpoints[i] belongs to nodes[i]. The nodes sit behind
    // unique_ptr, which keeps the returned references valid when the vector grows.
    endpoints.push_back(&fabric.endpoint());
    nodes.push_back(std::make_unique<CXnetwork>(endpoints.back()));
    nodes.back()->init(&quelmGuid, true);
    return *nodes.back();
  }

  platform::FakeEnvironment env;
  platform::ScopedBackend<platform::Environment> envScope{platform::environmentSeam(), env};
  // Declared before nodes, so it is destroyed after them; the nodes hold pointers to endpoints
  // that came from it.
  NetFabric fabric;
  std::vector<platform::NetLoopback*> endpoints;
  std::vector<std::unique_ptr<CXnetwork>> nodes;
};

TEST_F(NetSession, NonetLeavesEverythingOffWithoutTouchingTheBackend) {
  // Set before node(), because init runs in there and the option has to be in place by then.
  env.set("GLOPTIONS", "nosound nonet");
  CXnetwork& net = node();
  EXPECT_FALSE(net.on());
  EXPECT_EQ(net.enumConnection(0), nullptr);
  EXPECT_FALSE(net.serverCreate(0, 4, "Game"));
  EXPECT_FALSE(net.clientCreate(0, "Player"));
  EXPECT_EQ(net.clientStart(0), 2);
  EXPECT_EQ(net.clientList(0), nullptr);
  EXPECT_EQ(net.playerEnum(0, nullptr), nullptr);
  EXPECT_EQ(net.ownId(), kNetNoPlayer);
  const uint8_t b = 1;
  net.send(0, 1, 1, &b);
  net.sendStreamStart(0);
  net.sendStream(1, 1, &b);
  net.sendStreamEnd();
  net.changeName("Other");
  // With networking off, receive and sync still answer true, unlike the calls above that answer
  // false, null or 2.
  EXPECT_TRUE(net.receive());
  EXPECT_TRUE(net.sync());
  net.stop();
  EXPECT_EQ(endpoints[0]->calls(), 0u);
}

TEST_F(NetSession, TheLoopbackConnectionIsListedAndAnIndexPastItFails) {
  CXnetwork& net = node();
  ASSERT_NE(net.enumConnection(0), nullptr);
  EXPECT_STREQ(net.enumConnection(0), "LOOPBACK (in-process)");
  EXPECT_EQ(net.enumConnection(1), nullptr);
  EXPECT_EQ(net.enumConnection(-1), nullptr);
  testsupport::LogCapture log;
  EXPECT_FALSE(net.serverCreate(1, 4, "Game"));
  EXPECT_FALSE(net.clientCreate(-1, "Player"));
  // One line for each of the two bad connection indexes.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(NetSession, HostingSetsThePlayerLimitAndNamesTheHostAfterTheSession) {
  // The limit counts the host too, so 8 becomes 9 and 1 becomes 2, but 0 stays 0. Tab and 0x7f
  // turn into question marks. A session name is cut to 63 characters and a player name to 27, so
  // 80 letters leave 63 and 27.
  const struct {
    int maxPlayers, limit;
    std::string name, sessionName, playerName;
  } cases[] = {
      {8, 9, "Deathmatch", "Deathmatch", "Deathmatch"},
      {0, 0, "Open", "Open", "Open"},
      {1, 2, std::string(40, 'N'), std::string(40, 'N'), std::string(27, 'N')},
      {3, 4, "Tab\there\x7f", "Tab?here?", "Tab?here?"},
      {2, 3, std::string(80, 'S'), std::string(63, 'S'), std::string(27, 'S')},
  };
  for (const auto& c : cases) {
    // A fabric for each case keeps earlier sessions out of the list. It is declared before the
    // node that uses it, so it also goes last.
    NetFabric f;
    platform::NetLoopback& e = f.endpoint();
    CXnetwork net(&e);
    net.init(&quelmGuid, true);
    ASSERT_TRUE(net.serverCreate(0, c.maxPlayers, c.name.c_str())) << c.name;
    ASSERT_EQ(f.allSessions().size(), 1u);
    EXPECT_EQ(f.allSessions()[0].maxPlayers, c.limit) << c.name;
    EXPECT_EQ(f.allSessions()[0].name, c.sessionName);
    ASSERT_EQ(net.players().size(), 1u);
    EXPECT_EQ(net.players()[0].name, c.playerName);
    EXPECT_EQ(net.players()[0].id, net.ownId());
    EXPECT_TRUE(net.players()[0].ready);
    EXPECT_TRUE(net.hosting());
  }
}

TEST_F(NetSession, AJoinedPlayerListHoldsTheLocalPlayerReadyOnlyForIt) {
  CXnetwork& host = node();
  ASSERT_TRUE(host.serverCreate(0, 4, "Game"));
  CXnetwork& client = node();
  ASSERT_TRUE(client.clientCreate(0, "A very long player name that is cut"));
  ASSERT_EQ(client.clientList(0), std::string("Game"));
  EXPECT_EQ(client.clientList(1), nullptr);
  ASSERT_EQ(client.clientStart(0), 1);
  ASSERT_EQ(client.players().size(), 2u);
  // The host is in the client's list but not ready there, although a host's own entry is ready at
  // once.
  for (const TXnetNode& n : client.players()) EXPECT_EQ(n.ready, n.id == client.ownId()) << n.name;
  unsigned id = 0;
  // The host is entry 0 and the joiner entry 1. The name is cut to 27 characters, like a host's.
  EXPECT_EQ(client.playerEnum(1, &id), std::string("A very long player name tha"));
  EXPECT_EQ(id, client.ownId());
  EXPECT_GE(client.ownId(), NetFabric::kFirstId);
  EXPECT_EQ(client.playerEnum(2, &id), nullptr);
}

TEST_F(NetSession, AFullSessionIsNotListed) {
  CXnetwork& full = node();
  // A maximum of 1 gives a limit of 2, the host and one client, so the first join fills it.
  ASSERT_TRUE(full.serverCreate(0, 1, "Full"));
  CXnetwork& open = node();
  ASSERT_TRUE(open.serverCreate(0, 4, "Open"));
  CXnetwork& first = node();
  ASSERT_TRUE(first.clientCreate(0, "First"));
  ASSERT_EQ(first.clientList(0), std::string("Full"));
  ASSERT_EQ(first.clientStart(0), 1);
  CXnetwork& second = node();
  ASSERT_TRUE(second.clientCreate(0, "Second"));
  // The full session leaves no gap: the open one moves up to index 0.
  EXPECT_EQ(second.clientList(0), std::string("Open"));
  EXPECT_EQ(second.clientList(1), nullptr);
}

TEST_F(NetSession, ClientStartAnswersFromTheJoinedSessionAndTheList) {
  CXnetwork& host = node();
  ASSERT_TRUE(host.serverCreate(0, 4, "Game"));
  CXnetwork& client = node();
  ASSERT_TRUE(client.clientCreate(0, "Player"));
  // No list was asked for before this, so clientStart has to find the session by itself.
  ASSERT_EQ(client.clientStart(0), 1);
  const uint64_t calls = endpoints[1]->calls();
  EXPECT_EQ(client.clientStart(0), 1);
  EXPECT_EQ(endpoints[1]->calls(), calls) << "the joined index needs no backend call";
  testsupport::LogCapture log;
  EXPECT_EQ(client.clientStart(5), 2);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(client.ownId(), kNetNoPlayer) << "the session was left before the index was checked";
  ASSERT_EQ(client.clientStart(0), 1);
  // An index of -1 means leave, and answers 1 for done. The client's own list empties and the
  // host's session goes back to one player.
  EXPECT_EQ(client.clientStart(-1), 1);
  EXPECT_EQ(client.ownId(), kNetNoPlayer);
  EXPECT_TRUE(client.players().empty());
  EXPECT_EQ(fabric.allSessions()[0].players, 1);
}

TEST_F(NetSession, AHeldJoinIsPendingUntilReleasedAndARefusedOneFails) {
  CXnetwork& host = node();
  ASSERT_TRUE(host.serverCreate(0, 4, "Game"));
  CXnetwork& client = node();
  ASSERT_TRUE(client.clientCreate(0, "Player"));
  // The fabric keeps the join unanswered, so repeated calls poll the same join and the client has
  // no id until it is released.
  fabric.setJoinMode(NetFabric::JoinMode::hold);
  EXPECT_EQ(client.clientStart(0), 0);
  EXPECT_EQ(client.clientStart(0), 0);
  EXPECT_EQ(client.ownId(), kNetNoPlayer);
  fabric.releaseJoins();
  EXPECT_EQ(client.clientStart(0), 1);
  EXPECT_NE(client.ownId(), kNetNoPlayer);
  // Leaves first; otherwise the next clientStart(0) would answer 1 from the session already joined
  // and never meet the refusal.
  EXPECT_EQ(client.clientStart(-1), 1);
  fabric.setJoinMode(NetFabric::JoinMode::refuse);
  EXPECT_EQ(client.clientStart(0), 2);
  EXPECT_EQ(client.ownId(), kNetNoPlayer);
}

TEST_F(NetSession, AnotherIndexAbandonsAPendingJoin) {
  CXnetwork& a = node();
  ASSERT_TRUE(a.serverCreate(0, 4, "A"));
  CXnetwork& b = node();
  ASSERT_TRUE(b.serverCreate(0, 4, "B"));
  CXnetwork& client = node();
  ASSERT_TRUE(client.clientCreate(0, "Player"));
  fabric.setJoinMode(NetFabric::JoinMode::hold);
  EXPECT_EQ(client.clientStart(0), 0);
  // Asking for index 1 gives up the join waiting on index 0. When the joins are released, only B
  // gains a player, going from 1 to 2, while A stays at 1.
  EXPECT_EQ(client.clientStart(1), 0);
  fabric.releaseJoins();
  EXPECT_EQ(client.clientStart(1), 1);
  EXPECT_EQ(fabric.allSessions()[0].players, 1);
  EXPECT_EQ(fabric.allSessions()[1].players, 2);
}

TEST_F(NetSession, ARefilledListIsComparedByInstanceNotByIndex) {
  CXnetwork& small = node();
  ASSERT_TRUE(small.serverCreate(0, 1, "Small"));  // room for host and one client
  CXnetwork& client = node();
  ASSERT_TRUE(client.clientCreate(0, "Player"));
  ASSERT_EQ(client.clientStart(0), 1);
  CXnetwork& other = node();
  ASSERT_TRUE(other.serverCreate(0, 4, "Other"));
  client.clientListRefresh();  // "Small" is full now: "Other" takes index 0
  ASSERT_EQ(client.clientList(0), std::string("Other"));
  // Index 0 was also the index joined before, but it now names another session. Comparing indexes
  // alone would answer 1 and leave the client in the small one.
  EXPECT_EQ(client.clientStart(0), 1);
  EXPECT_EQ(fabric.allSessions()[0].players, 1) << "left the small session";
  EXPECT_EQ(fabric.allSessions()[1].players, 2) << "joined the other one";
  EXPECT_EQ(client.currentSession(), 0);
}

TEST_F(NetSession, RenamingReachesThePeersListsWithoutAHandlerCall) {
  testsupport::NetTestbed bed(2);
  bed.node(1).net->changeName("New\nname");
  // The sender's own list changes at once, before anything is pumped, and already holds the
  // cleaned name.
  EXPECT_EQ(bed.node(1).net->players()[1].name, "New?name");
  ASSERT_TRUE(bed.pump());
  for (size_t i = 0; i < bed.size(); ++i) {
    EXPECT_EQ(bed.node(i).net->players()[1].name, "New?name") << "node " << i;
    // The rename is dealt with inside the network code, so no node's handler may see a message for
    // it.
    EXPECT_TRUE(bed.node(i).got.empty()) << "node " << i;
  }
  const uint64_t calls = bed.node(1).endpoint->calls();
  bed.node(1).net->changeName("New\x01name");
  EXPECT_EQ(bed.node(1).endpoint->calls(), calls) << "the same name after cleaning: nothing to do";
}

TEST_F(NetSession, StopEmptiesListsAndRecordsFromEveryStateAndKeepsConnections) {
  // The states are fresh, hosting, searching, join pending, and joined with a stream half
  // received. A failed ASSERT leaves only its lambda, so the loop still goes on to stop the node.
  const std::function<void(CXnetwork&)> states[] = {
      [](CXnetwork&) {},
      [](CXnetwork& n) { ASSERT_TRUE(n.serverCreate(0, 4, "Hosted")); },
      [](CXnetwork& n) { ASSERT_TRUE(n.clientCreate(0, "Searching")); },
      [this](CXnetwork& n) {
        ASSERT_TRUE(n.clientCreate(0, "Pending"));
        fabric.setJoinMode(NetFabric::JoinMode::hold);
        ASSERT_EQ(n.clientStart(0), 0);
        // Put back so that the join in the next state completes at once.
        fabric.setJoinMode(NetFabric::JoinMode::immediate);
      },
      [this](CXnetwork& n) {
        ASSERT_TRUE(n.clientCreate(0, "Joined"));
        ASSERT_EQ(n.clientStart(0), 1);
        // A stream under way from the host leaves a record.
        nodes[0]->sendStreamStart(n.ownId());
        const std::vector<uint8_t> item(3000, 7);
        // The stream is not ended here, which keeps the receiver's record in use until stop has to
        // free it.
        nodes[0]->sendStream(1, int(item.size()), item.data());
        ASSERT_TRUE(n.receive());
        ASSERT_EQ(n.streamRecordsInUse(), 1);
      },
  };
  // Created first, which makes it nodes[0] for the stream above and the session at index 0 that
  // the clients join.
  CXnetwork& host = node();
  ASSERT_TRUE(host.serverCreate(0, 8, "Host"));
  for (size_t i = 0; i < std::size(states); ++i) {
    CXnetwork& n = node();
    states[i](n);
    n.stop();
    EXPECT_TRUE(n.on()) << "state " << i;
    // The connection list survives stop, so the node could host or search again without another
    // init.
    EXPECT_EQ(n.connections().size(), 1u) << "state " << i;
    EXPECT_TRUE(n.sessions().empty()) << "state " << i;
    EXPECT_TRUE(n.players().empty()) << "state " << i;
    EXPECT_EQ(n.streamRecordsInUse(), 0) << "state " << i;
    EXPECT_EQ(n.ownId(), kNetNoPlayer) << "state " << i;
    EXPECT_FALSE(n.hosting() || n.client()) << "state " << i;
    EXPECT_FALSE(endpoints.back()->inSession()) << "state " << i;
    // Ends the stream that the joined state opened on the host. It runs in every round, also when
    // none was started.
    host.sendStreamEnd();
  }
  EXPECT_EQ(fabric.allSessions().size(), 1u) << "only the host's session is left";
}

TEST_F(NetSession, TheProgramInstanceServesTheGLnetFunctions) {
  platform::NetLoopback& e = fabric.endpoint();
  // The program's instance is not handed a backend, so the loopback has to be in the seam before
  // GLnetInit.
  platform::ScopedBackend<platform::Net> scoped(platform::netSeam(), e);
  GLnetInit(&quelmGuid, true);
  EXPECT_STREQ(GLnetEnum(0), "LOOPBACK (in-process)");
  ASSERT_TRUE(GLnetServerCreate(0, 2, "Program"));
  EXPECT_EQ(GLnetPlayerEnum(0, nullptr), std::string("Program"));
  EXPECT_EQ(GLnetOwnId(), e.ownId());
  GLnetExit();
  EXPECT_EQ(GLnetEnum(0), nullptr);
  // GLnetExit must also leave the session on the backend, not only clear its own lists.
  EXPECT_FALSE(e.inSession());
}

}  // namespace
