// Scenario: a network game on the running host. The world serves a built arena with `player_net` starts as a
// network server (fixed 33 ms step); peers on the loopback fabric join it by the game's messages, answer, send
// player data and leave. What each peer receives is decoded with the game's own decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/net_payloads.h"
#include "game/scripts/player/sl_player_beine.h"
#include "level_load_fixture.h"
#include "natives/xsl_nat_netevent.h"
#include "support/net_testbed.h"

namespace net_game_test {

using levelscenario::entity;
using namespace netmsg;

tools::Lev1Builder arena(int starts) {
  tools::Lev1Builder b = levelscenario::room();
  for (int i = 0; i < starts; ++i)
    b.addEntity(entity("player_net", {{"origin", std::to_string(32 + 48 * i) + " -96 64"}, {"spawnflags", "0"}}));
  return b;
}

// A server world on an arena, with the test bed's host node as the game's network node.
class NetServer {
 public:
  // The host starts up first (its start-up initialises the network node it finds), then plays on the bed's host.
  explicit NetServer(int starts) : bed(0), host(arena(starts)), previous_(GLnetSetInstance(bed.host().net.get())) {
    host.h.passes(2);
    GLoptionsObject()->netGame = 1;
    for (int i = 0; i < 60 && !(host.world() && host.world()->stateCrc == GLcrc32("server_game")); ++i) host.h.pass();
  }
  ~NetServer() { GLnetSetInstance(previous_); }

  o_levelTest* level() { return host.level(); }
  // One frame of the game, then every node receives.
  void frame() {
    host.h.pass();
    bed.pump();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  unsigned serverId() { return bed.host().id(); }

  // What a peer got of one type, decoded in arrival order.
  template <class T, class Decode>
  std::vector<T> got(testsupport::NetNode& peer, int type, Decode decode) {
    std::vector<T> out;
    for (const testsupport::NetRecord& r : peer.got)
      if (r.type == type && r.from == serverId())
        if (const auto d = decode(std::span<const uint8_t>(r.bytes))) out.push_back(d.value);
    return out;
  }
  std::vector<Init> inits(testsupport::NetNode& p) { return got<Init>(p, kTypeInit, decodeInit); }
  std::vector<Player> players(testsupport::NetNode& p) { return got<Player>(p, kTypePlayer, decodePlayer); }

  // The peer answers its admission as a client of model `person` named `name`.
  void answer(testsupport::NetNode& peer, const std::string& name, int person = 1) {
    const std::vector<uint8_t> bytes =
        encode(InitAnswer{person, 10, {Colour{1, 0, 0}, Colour{0, 1, 0}, Colour{0, 0, 1}}, name});
    peer.net->send(serverId(), uint8_t(kTypeInitAnswer), int(bytes.size()), bytes.data());
  }
  void sendData(testsupport::NetNode& peer, const PlayerData& m) {
    const std::vector<uint8_t> bytes = encode(m);
    peer.net->sendStreamStart(serverId());
    peer.net->sendStream(uint8_t(kTypePlayerData), int(bytes.size()), bytes.data());
    peer.net->sendStreamEnd();
  }
  // A peer joins, waits for its admission and answers it; its slot (-1 when none came).
  int join(testsupport::NetNode& peer, const std::string& name) {
    for (int i = 0; i < 60 && inits(peer).empty(); ++i) frame();
    if (inits(peer).empty()) return -1;
    answer(peer, name);
    frames(3);
    return inits(peer).back().slot;
  }

  testsupport::NetTestbed bed;
  levelscenario::LevelLoadHost host;

 private:
  CXnetwork* previous_;
};

o_player_beine* inSlot(o_levelNetwork* l, int slot) {
  TXslObject* p = l->slots[slot].get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

Block blockFor(int slot, Vec at) {
  Block b;
  b.slot = slot;
  b.position = at;
  b.frags = 0;
  b.team = -1;
  return b;
}

TEST(NetGameScenario, ThreePeersAreAdmittedToSlotsOneToThreeAndLearnOfEachOther) {
  NetServer s(4);
  ASSERT_NE(s.level(), nullptr);
  ASSERT_EQ(s.level()->serverFlag, 1);
  EXPECT_EQ(s.level()->startCount, 4);
  ASSERT_NE(inSlot(s.level(), 0), nullptr) << "the server's own player in slot 0";
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  testsupport::NetNode& c = s.bed.addClient("C");
  ASSERT_EQ(s.join(c, "Carl"), 3);
  for (int slot = 1; slot <= 3; ++slot) {
    o_player_beine* p = inSlot(s.level(), slot);
    ASSERT_NE(p, nullptr) << slot;
    EXPECT_EQ(p->netzwerk_dummy, 1) << "a remote copy";
  }
  const Init init = s.inits(c).back();
  EXPECT_EQ(init.level, 1);
  const r_netStart& start = s.level()->startPositions[s.level()->slotStartIndex[3]];
  EXPECT_EQ(init.position, (Vec{start.position.x, start.position.y, start.position.z}));
  // Each peer hears of the server's player, and the later ones of the players before them.
  const auto slotsOf = [](const std::vector<Player>& ps) {
    std::vector<int> v;
    for (const Player& p : ps)
      if (p.mode == 1) v.push_back(p.slot);
    return v;
  };
  EXPECT_EQ(slotsOf(s.players(a)), (std::vector<int>{0}));
  EXPECT_EQ(slotsOf(s.players(b)), (std::vector<int>{0, 1}));
  EXPECT_EQ(slotsOf(s.players(c)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(s.level()->acknowledgedCount, 3);
  EXPECT_EQ(s.level()->playerInfo.size(), 4);
  // Four starts: a fourth peer waits.
  testsupport::NetNode& d = s.bed.addClient("D");
  s.frames(40);
  EXPECT_TRUE(s.inits(d).empty()) << "no start is free";
}

TEST(NetGameScenario, ALeaverFreesItsSlotForTheNextAndEveryoneHearsMode0) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  // A leaves the session: the server hears the engine's notice (type 240 from 0 with its id).
  a.net->stop();
  s.frames(3);
  EXPECT_EQ(inSlot(s.level(), 1), nullptr);
  EXPECT_EQ(s.level()->acknowledgedCount, 1);
  const std::vector<Player> heard = s.players(b);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().mode, 0);
  EXPECT_EQ(heard.back().slot, 1);
  EXPECT_EQ(heard.back().person, kPersonLeft);
  testsupport::NetNode& c = s.bed.addClient("C");
  EXPECT_EQ(s.join(c, "Carl"), 1) << "the first free slot, never a live player's";
  ASSERT_NE(inSlot(s.level(), 2), nullptr) << "Bert stays";
}

TEST(NetGameScenario, APeersBlockMovesOnlyItsOwnCopy) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  o_player_beine* copyA = inSlot(s.level(), 1);
  o_player_beine* copyB = inSlot(s.level(), 2);
  o_player_beine* own = inSlot(s.level(), 0);
  ASSERT_NE(copyA, nullptr);
  ASSERT_NE(copyB, nullptr);
  ASSERT_NE(own, nullptr);
  const CXvec3 ownBefore = own->position, bBefore = copyB->position;

  s.sendData(a, PlayerData{{blockFor(1, {100, -96, 100})}, 0});
  s.frames(2);
  EXPECT_FLOAT_EQ(copyA->position.x, 100.0f) << "the peer's own copy moves";
  // Blocks for slot 0 or for another's slot: the stream is dropped whole.
  s.sendData(a, PlayerData{{blockFor(0, {5, -96, 5})}, 1});
  s.sendData(a, PlayerData{{blockFor(2, {6, -96, 6})}, 1});
  s.sendData(a, PlayerData{{blockFor(1, {7, -96, 7}), blockFor(2, {6, -96, 6})}, 1});
  s.frames(2);
  EXPECT_EQ(own->position, ownBefore);
  EXPECT_EQ(copyB->position, bBefore);
  EXPECT_FLOAT_EQ(copyA->position.x, 100.0f) << "a stream with any foreign block changes nothing";
  // Before the handshake a peer moves nothing.
  testsupport::NetNode& c = s.bed.addClient("C");
  s.sendData(c, PlayerData{{blockFor(3, {9, -96, 9})}, 0});
  s.frames(2);
  EXPECT_EQ(copyB->position, bBefore);
}

TEST(NetGameScenario, ADeathReportedByAPeerIsCountedOnceOnTheServer) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  Block dead = blockFor(1, {50, -96, 50});
  dead.deathMark = 1;
  dead.deathDetail = 2;
  dead.killer = 2;
  s.sendData(a, PlayerData{{dead}, 0});
  s.frames(2);
  s.sendData(a, PlayerData{{dead}, 1});  // the same block again
  s.frames(2);
  int frags = 0, deaths = 0, info = 0, team = 0;
  SL_call(s.level(), slot_levelNetwork_hole_info_werte, 1, frags, deaths, info, team);
  EXPECT_EQ(deaths, 1);
  SL_call(s.level(), slot_levelNetwork_hole_info_werte, 2, frags, deaths, info, team);
  EXPECT_EQ(frags, 1) << "the killer's frag, once";
  bool told = false;
  for (const Player& p : s.players(b)) told = told || (p.mode == 3 && p.slot == 1 && p.deaths == 1);
  EXPECT_TRUE(told) << "the others learn the death and the counts";
  // A killer slot outside 0..7 counts no frag.
  testsupport::NetNode& c = s.bed.addClient("C");
  ASSERT_EQ(s.join(c, "Carl"), 3);
  Block wild = blockFor(3, {60, -96, 60});
  wild.deathMark = 1;
  wild.deathDetail = 2;
  wild.killer = 99;
  s.sendData(c, PlayerData{{wild}, 0});
  s.frames(2);
  SL_call(s.level(), slot_levelNetwork_hole_info_werte, 3, frags, deaths, info, team);
  EXPECT_EQ(deaths, 1);
}

TEST(NetGameScenario, AnArenaWithoutStartsEndsTheServerGame) {
  NetServer s(0);
  s.frames(3);
  ASSERT_NE(s.host.world(), nullptr);
  EXPECT_NE(s.host.world()->stateCrc, GLcrc32("server_game")) << "no start: the game ends, no modulo by zero";
}

}  // namespace net_game_test

namespace net_game_test {

// A client world: the level runs as a client of the bed's host, which plays the server peer.
class NetClient {
 public:
  NetClient() : bed(1), host(arena(2)), previous_(GLnetSetInstance(bed.node(1).net.get())) {
    host.runUntilGame(60);
    o_options* o = GLoptionsObject();
    o->netClient = 1;
    o->netServerPlayerId = int32_t(bed.host().id());
    o->netOwnSlot = 1;
    level()->clientFlag = 1;
    for (const char* name :
         {"netevent_player_data", "neteventInitExitPlayer", "netevent_player_dead", "neteventGoodie"})
      SL_newByName(name);
  }
  ~NetClient() { GLnetSetInstance(previous_); }

  o_levelTest* level() { return host.level(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      host.h.pass();
      bed.pump();
    }
  }
  void fromServer(int type, const std::vector<uint8_t>& bytes) {
    bed.host().net->send(bed.node(1).id(), uint8_t(type), int(bytes.size()), bytes.data());
    frames(1);
  }
  int items() {
    int n = 0;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) n += GLslcppObjectIsA(o, "item") ? 1 : 0;
    return n;
  }

  testsupport::NetTestbed bed;
  levelscenario::LevelLoadHost host;

 private:
  CXnetwork* previous_;
};

Player joined(int slot, int mode, const std::string& name) {
  Player p;
  p.position = {64, -96, 64};
  p.slot = slot;
  p.mode = mode;
  p.person = 2;
  p.frags = 3;
  p.deaths = 1;
  p.team = -1;
  p.name = name;
  return p;
}

TEST(NetGameScenario, AClientWorldMakesRemovesAndReplacesPlayersAsTheServerSays) {
  NetClient c;
  ASSERT_NE(c.level(), nullptr);
  c.fromServer(kTypePlayer, encode(joined(2, 1, "Bert")));
  o_player_beine* bert = inSlot(c.level(), 2);
  ASSERT_NE(bert, nullptr) << "mode 1 makes a remote player";
  EXPECT_EQ(bert->netzwerk_dummy, 1);
  EXPECT_GE(SL_call(c.level(), slot_levelNetwork_hole_info_spieler_nummer, 2), 0);
  c.fromServer(kTypePlayer, encode(joined(2, 1, "Bert again")));
  EXPECT_EQ(inSlot(c.level(), 2), bert) << "mode 1 for a taken slot only logs";

  c.fromServer(kTypePlayer, encode(joined(2, 3, "Bert")));
  EXPECT_EQ(bert->netz_tot, 1) << "mode 3 marks the body";
  EXPECT_EQ(bert->stateCrc, GLcrc32("network_death"));
  c.frames(10 * 30);
  EXPECT_EQ(inSlot(c.level(), 2), bert) << "the body stays for a while";
  c.frames(10 * 30 + 10);
  EXPECT_EQ(inSlot(c.level(), 2), nullptr) << "the body is gone after 20 s";

  c.fromServer(kTypePlayer, encode(joined(3, 2, "Carl")));
  o_player_beine* carl = inSlot(c.level(), 3);
  ASSERT_NE(carl, nullptr) << "mode 2 makes the player anew";
  c.fromServer(kTypePlayer, encode(joined(1, 2, "Me")));
  ASSERT_NE(inSlot(c.level(), 1), nullptr);
  EXPECT_EQ(inSlot(c.level(), 1)->netzwerk_dummy, 0) << "the client's own slot becomes local again";
  c.fromServer(kTypePlayer, encode(joined(3, 0, "Carl")));
  EXPECT_EQ(inSlot(c.level(), 3), nullptr) << "mode 0: the player left";
  EXPECT_EQ(SL_call(c.level(), slot_levelNetwork_hole_info_spieler_nummer, 3), -1);
}

TEST(NetGameScenario, PlayerMessagesBeforeTheLevelWaitAndComeFromTheServerOnly) {
  NetClient c;
  c.level()->levelLoaded = 0;
  c.fromServer(kTypePlayer, encode(joined(4, 1, "Dora")));
  EXPECT_EQ(inSlot(c.level(), 4), nullptr) << "kept until the level is loaded";
  c.level()->levelLoaded = 1;
  c.frames(2);
  EXPECT_NE(inSlot(c.level(), 4), nullptr) << "applied after the load";
  // Another peer posing as the server.
  testsupport::NetNode& other = c.bed.addClient("X");
  const std::vector<uint8_t> bytes = encode(joined(5, 1, "Fake"));
  other.net->send(c.bed.node(1).id(), uint8_t(kTypePlayer), int(bytes.size()), bytes.data());
  c.frames(2);
  EXPECT_EQ(inSlot(c.level(), 5), nullptr);
  // A hostile payload (slot 9) is dropped whole.
  std::vector<uint8_t> bad = encode(joined(5, 1, "Bad"));
  bad[7 * 4] = 9;
  c.fromServer(kTypePlayer, bad);
  EXPECT_EQ(inSlot(c.level(), 5), nullptr);
}

TEST(NetGameScenario, GoodiesFromTheServerAppearOnceAndGoWithoutAnEcho) {
  NetClient c;
  c.bed.host().record(kTypeGoodie, 64);
  const int before = c.items();
  c.fromServer(kTypeGoodie, encode(Goodie{1, 1, {64, -120, 64}}));
  c.frames(2);
  EXPECT_EQ(c.items(), before + 1) << "kind 1 makes one item";
  c.fromServer(kTypeGoodie, encode(Goodie{1, 1, {64.2f, -120, 64}}));
  c.frames(2);
  EXPECT_EQ(c.items(), before + 1) << "again for that place: none";
  testsupport::NetNode& other = c.bed.addClient("X");
  const std::vector<uint8_t> fake = encode(Goodie{1, 2, {10, -120, 10}});
  other.net->send(c.bed.node(1).id(), uint8_t(kTypeGoodie), int(fake.size()), fake.data());
  c.frames(2);
  EXPECT_EQ(c.items(), before + 1) << "kind 1 from a client: ignored";
  const size_t heard = c.bed.host().got.size();
  c.fromServer(kTypeGoodie, encode(Goodie{2, 1, {64, -120, 64}}));
  c.frames(2);
  EXPECT_EQ(c.items(), before) << "kind 2 removes the item";
  size_t gone = 0;
  for (size_t i = heard; i < c.bed.host().got.size(); ++i) gone += c.bed.host().got[i].type == kTypeGoodie ? 1 : 0;
  EXPECT_EQ(gone, 0u) << "and tells no one";
}

}  // namespace net_game_test
