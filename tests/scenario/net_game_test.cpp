// Scenario: a network game on the running host. The world serves a built arena with `player_net` starts as a
// network server (fixed 33 ms step); peers on the loopback fabric join it by the game's messages, answer, send
// player data and leave. What each peer receives is decoded with the game's own decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/net/net_payloads.h"
#include "game/scripts/net/sl_netevents.h"
#include "game/scripts/net/sl_netstatus.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_remote.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_world.h"
#include "level_load_fixture.h"
#include "natives/xsl_nat_netevent.h"
#include "quelm_paths.h"
#include "support/log_capture.h"
#include "support/net_testbed.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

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

// A server on the arena that a peer named `name` joins, played on for a few frames: what it draws goes to the 2D
// text output set (the language census records it).
void playAPeerJoining(const std::string& name) {
  NetServer s(4);
  testsupport::NetNode& peer = s.bed.addClient("A");
  EXPECT_EQ(s.join(peer, name), 1);
  s.frames(5);
}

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
  EXPECT_EQ(slotsOf(s.players(a)), (std::vector<int>{0, 2, 3})) << "and of each later one";
  EXPECT_EQ(slotsOf(s.players(b)), (std::vector<int>{0, 1, 3}));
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
  // The server's stream to a peer holds every slot's block, the peer's own too: its frags come in it.
  std::set<int> heardByA;
  for (const testsupport::NetRecord& r : a.got)
    if (r.type == kTypePlayerData)
      if (const auto d = decodePlayerData(std::span<const uint8_t>(r.bytes)))
        for (const Block& blk : d.value.blocks) heardByA.insert(blk.slot);
  EXPECT_EQ(heardByA, (std::set<int>{0, 1, 2}));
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

namespace net_game_test {

// Whether the object still lives (a pointer of a destroyed object is never looked into).
bool alive(const TXslObject* o) {
  for (int i = 0; TXslObject* e = GLslcppEnumObject(i); ++i)
    if (e == o) return true;
  return false;
}
int objectsOf(const char* name) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) n += GLslcppObjectIsA(o, name) ? 1 : 0;
  return n;
}
int startsUsed(o_levelNetwork* l) {
  int n = 0;
  for (int i = 0; i < l->startCount; ++i) n += l->startPositions[i].used ? 1 : 0;
  return n;
}
struct Score {
  int frags = 0, deaths = 0;
  bool operator==(const Score&) const = default;
};
Score scoreOf(o_levelNetwork* l, int slot) {
  int frags = 0, deaths = 0, info = 0, team = 0;
  SL_call(l, slot_levelNetwork_hole_info_werte, slot, frags, deaths, info, team);
  return {frags, deaths};
}
void PrintTo(const Score& s, std::ostream* os) { *os << "frags " << s.frags << " deaths " << s.deaths; }

TEST(NetGameScenario, ASilentPeerIsOfferedAgainAfter25SecondsItsStartFreeMeanwhile) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  for (int i = 0; i < 60 && s.inits(a).empty(); ++i) s.frame();
  ASSERT_EQ(s.inits(a).size(), 1u);
  EXPECT_EQ(startsUsed(s.level()), 2) << "the server's start and the one offered";
  s.frames(24 * 30);
  EXPECT_EQ(s.inits(a).size(), 1u) << "not offered again before 25 s";
  for (int i = 0; i < 3 * 30 && s.inits(a).size() < 2; ++i) s.frame();
  ASSERT_EQ(s.inits(a).size(), 2u) << "offered again after 25 s";
  EXPECT_EQ(startsUsed(s.level()), 2) << "the first offer's start was given back";
  EXPECT_EQ(s.inits(a).back().slot, 1);
  s.answer(a, "Anna");
  s.frames(3);
  EXPECT_NE(inSlot(s.level(), 1), nullptr) << "the answer to the second offer admits the peer";
}

TEST(NetGameScenario, AnEightStartArenaAdmitsSevenPeersAndAnEighthWaits) {
  NetServer s(8);
  EXPECT_EQ(s.level()->startCount, 8) << "every start of the level is recorded";
  std::vector<testsupport::NetNode*> peers;
  for (int i = 1; i <= 7; ++i) {
    peers.push_back(&s.bed.addClient("P" + std::to_string(i)));
    ASSERT_EQ(s.join(*peers.back(), "P" + std::to_string(i)), i);
  }
  EXPECT_EQ(startsUsed(s.level()), 8);
  testsupport::NetNode& late = s.bed.addClient("late");
  s.frames(40);
  EXPECT_TRUE(s.inits(late).empty()) << "eight players fill the arena";
  // One leaves: the waiting peer gets its slot.
  peers[2]->net->stop();
  EXPECT_EQ(s.join(late, "Late"), 3);
}

TEST(NetGameScenario, ADeadPeerIsMadeAgainAtItsStartAndItsOldBodyGoesAfter20Seconds) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  o_player_beine* old = inSlot(s.level(), 1);
  ASSERT_NE(old, nullptr);
  Block dead = blockFor(1, {50, -96, 50});
  dead.deathMark = 1;
  dead.deathDetail = 0;
  s.sendData(a, PlayerData{{dead}, 0});
  s.frames(2);
  o_player_beine* made = inSlot(s.level(), 1);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, old) << "a new player in the slot";
  const r_netStart& start = s.level()->startPositions[s.level()->slotStartIndex[1]];
  EXPECT_FLOAT_EQ(made->position.x, start.position.x);
  EXPECT_FLOAT_EQ(made->position.z, start.position.z);
  EXPECT_EQ(made->netzwerk_dummy, 1);
  bool told = false;
  for (const Player& p : s.players(b)) told = told || (p.mode == 2 && p.slot == 1 && p.name == "Anna");
  EXPECT_TRUE(told) << "the others hear mode 2";
  EXPECT_EQ(old->netz_tot, 1);
  s.frames(19 * 30);
  EXPECT_TRUE(alive(old)) << "the body stays for a while";
  s.frames(2 * 30);
  EXPECT_FALSE(alive(old)) << "and is gone after 20 s";
  EXPECT_EQ(inSlot(s.level(), 1), made);
}

TEST(NetGameScenario, TheLeaveNoticeFreesSlotAndStartWhileSlot0OnlyLogs) {
  NetServer s(4);
  testsupport::NetNode& a = s.bed.addClient("A");
  ASSERT_EQ(s.join(a, "Anna"), 1);
  testsupport::NetNode& b = s.bed.addClient("B");
  ASSERT_EQ(s.join(b, "Bert"), 2);
  ASSERT_EQ(startsUsed(s.level()), 3);
  const auto send240 = [&](testsupport::NetNode& from, int value) {
    const std::vector<uint8_t> bytes = encode(PlayerDead{value});
    from.net->send(s.serverId(), uint8_t(kTypePlayerDead), int(bytes.size()), bytes.data());
    s.frames(2);
  };
  send240(a, 0);
  send240(a, 2);
  EXPECT_NE(inSlot(s.level(), 2), nullptr) << "a notice naming another's slot is refused";
  send240(a, 1);
  EXPECT_EQ(inSlot(s.level(), 1), nullptr);
  EXPECT_EQ(startsUsed(s.level()), 2) << "its start is free";
  ASSERT_FALSE(s.players(b).empty());
  EXPECT_EQ(s.players(b).back().mode, 0);
  EXPECT_EQ(s.players(b).back().slot, 1);
  // Slot 0, the server's own player, never leaves this way.
  testsupport::LogCapture log;
  const size_t heard = s.players(b).size();
  SL_call(s.level(), slot_levelNetwork_remove_player_after_player_dead, 0);
  s.frames(2);
  EXPECT_NE(inSlot(s.level(), 0), nullptr);
  EXPECT_TRUE(log.contains("ne system hat abgang")) << log.text();
  EXPECT_EQ(s.players(b).size(), heard) << "nobody hears of it";
}

// A death, who caused it, and the counts the server and every peer then hold.
struct DeathCase {
  const char* what;
  int victim;  // the slot that dies (0: the server's own player)
  int detail;  // 0 a fall, 1 its own doing, 2 another player's
  int killer;
  Score victimAfter, killerAfter;
};

TEST(NetGameScenario, FragsAndDeathsAreAlikeOnTheServerAndEveryPeerTable) {
  const DeathCase cases[] = {
      {"a peer by a peer", 1, 2, 2, {0, 1}, {1, 0}},
      {"the server's player by a peer", 0, 2, 1, {0, 1}, {1, 0}},
      {"a peer by the server's player", 2, 2, 0, {0, 1}, {1, 0}},
      {"a peer by itself", 1, 1, 1, {-1, 1}, {-1, 1}},
      {"a peer's fall", 2, 0, 0, {0, 1}, {0, 0}},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.what);
    NetServer s(4);
    testsupport::NetNode& a = s.bed.addClient("A");
    ASSERT_EQ(s.join(a, "Anna"), 1);
    testsupport::NetNode& b = s.bed.addClient("B");
    ASSERT_EQ(s.join(b, "Bert"), 2);
    testsupport::NetNode* peers[] = {nullptr, &a, &b};
    if (c.victim == 0) {
      o_player_beine* own = inSlot(s.level(), 0);
      own->todesart = c.detail;
      own->moerder_netz_id = c.killer;
      SL_call(s.level(), slot_levelNetwork_dieserSpielerIstTOASTED, static_cast<TXslObject*>(own));
    } else {
      Block dead = blockFor(c.victim, {50, -96, 50});
      dead.deathMark = 1;
      dead.deathDetail = c.detail;
      dead.killer = c.killer;
      s.sendData(*peers[c.victim], PlayerData{{dead}, 0});
      s.frames(1);
      s.sendData(*peers[c.victim], PlayerData{{dead}, 1});  // repeated before the next life: counts nothing
    }
    s.frames(4);
    EXPECT_EQ(scoreOf(s.level(), c.victim), c.victimAfter);
    EXPECT_EQ(scoreOf(s.level(), c.killer), c.killerAfter);
    // Each peer's last message 3 about the victim carries the server's counts.
    for (testsupport::NetNode* peer : {&a, &b}) {
      std::optional<Player> last;
      for (const Player& p : s.players(*peer))
        if (p.slot == c.victim && p.mode == 3) last = p;
      ASSERT_TRUE(last.has_value());
      EXPECT_EQ((Score{last->frags, last->deaths}), c.victimAfter);
    }
  }
}

TEST(NetGameScenario, AClientWorldMovesOthersFromTheStreamAndSendsItsOwnSlotOnceAnswered) {
  NetClient c;
  c.bed.host().record(kTypePlayerData, 4096);
  c.fromServer(kTypePlayer, encode(joined(2, 1, "Bert")));
  o_player_beine* bert = inSlot(c.level(), 2);
  ASSERT_NE(bert, nullptr);
  c.fromServer(kTypePlayer, encode(joined(1, 2, "Me")));
  o_player_beine* me = inSlot(c.level(), 1);
  ASSERT_NE(me, nullptr);
  ASSERT_EQ(me->netzwerk_dummy, 0);
  SL_stateset(c.host.world(), GLcrc32("client_game"));
  const auto sentToServer = [&] {
    std::vector<PlayerData> out;
    for (const testsupport::NetRecord& r : c.bed.host().got)
      if (r.type == kTypePlayerData)
        if (const auto d = decodePlayerData(std::span<const uint8_t>(r.bytes))) out.push_back(d.value);
    return out;
  };
  c.frames(10);
  ASSERT_EQ(sentToServer().size(), 1u) << "nothing sent twice unanswered";
  ASSERT_EQ(sentToServer()[0].blocks.size(), 1u);
  EXPECT_EQ(sentToServer()[0].blocks[0].slot, 1) << "a client sends its own slot";

  Block other = blockFor(2, {120, -96, 40});
  other.frags = 4;
  Block mine = blockFor(1, {300, -96, 300});
  mine.frags = 3;
  const CXvec3 meBefore = me->position;
  const std::vector<uint8_t> bytes = encode(PlayerData{{other, mine}, 1});
  c.bed.host().net->sendStreamStart(c.bed.node(1).id());
  c.bed.host().net->sendStream(uint8_t(kTypePlayerData), int(bytes.size()), bytes.data());
  c.bed.host().net->sendStreamEnd();
  c.frames(3);
  EXPECT_FLOAT_EQ(bert->position.x, 120.0f) << "another's copy moves";
  EXPECT_EQ(me->position, meBefore) << "a client never applies its own slot";
  EXPECT_EQ(scoreOf(c.level(), 2).frags, 4) << "counts come from the server";
  EXPECT_EQ(scoreOf(c.level(), 1).frags, 3) << "its own too: the block of its own slot is still read for them";
  EXPECT_EQ(sentToServer().size(), 2u) << "the answer lets the next block go";
}

TEST(NetGameScenario, AClientWorldEndsItsGameWhenTheSessionIsLostOrTheServerLeaves) {
  for (const bool serverLeaves : {false, true}) {
    SCOPED_TRACE(serverLeaves ? "the server leaves" : "the session is lost");
    NetClient c;
    SL_stateset(c.host.world(), GLcrc32("client_game"));
    c.frames(3);
    ASSERT_EQ(c.host.world()->stateCrc, GLcrc32("client_game"));
    testsupport::LogCapture log;
    if (serverLeaves)
      c.bed.host().net->stop();
    else
      c.bed.fabric.dropPlayer(c.bed.node(1).id());
    for (int i = 0; i < 10; ++i) c.host.h.pass();  // no pump: the world's own receive hears it
    EXPECT_NE(c.host.world()->stateCrc, GLcrc32("client_game")) << "the game ends";
    EXPECT_EQ(c.host.world()->levelObject.get(), nullptr) << "the level is gone as after an abort";
    EXPECT_FALSE(c.bed.node(1).net->client()) << "the network is stopped";
    EXPECT_TRUE(log.contains(serverLeaves ? "the server left" : "session is lost")) << log.text();
  }
}

TEST(NetGameScenario, AServerKeepsOneSetOfEventObjectsAcrossLevelChanges) {
  NetServer s(4);
  for (const char* name : {"netevent_player_data", "netevent_player_dead", "neteventGoodie"})
    EXPECT_EQ(objectsOf(name), 1) << name;
  s.host.world()->nextLevel = 1;
  for (int i = 0; i < 60 && s.host.world()->stateCrc != GLcrc32("server_game"); ++i) s.frame();
  s.frames(5);
  ASSERT_EQ(s.host.world()->stateCrc, GLcrc32("server_game"));
  for (const char* name : {"netevent_player_data", "netevent_player_dead", "neteventGoodie"})
    EXPECT_EQ(objectsOf(name), 1) << name;
}

// Escape pressed by the host's living player opens the network in-game page; BACK TO GAME (Up from no line lit,
// then Enter) plays on.
TEST(NetGameScenario, EscapeOpensTheNetworkPageAndBackToGamePlaysOn) {
  NetServer s(4);
  ASSERT_NE(s.level(), nullptr);
  ASSERT_NE(inSlot(s.level(), 0), nullptr);
  s.frames(5);
  s.host.h.pressKey(1);  // Escape
  s.frames(2);
  ASSERT_NE(s.level(), nullptr);
  EXPECT_EQ(s.level()->stateCrc, GLcrc32("escapeMenuLoop"));
  ASSERT_NE(s.host.world()->menuObject.get(), nullptr);
  for (int i = 0; i < 30 && objectsOf("mainMenuIngameNet3d") == 0; ++i) s.frame();
  EXPECT_EQ(objectsOf("mainMenuIngameNet3d"), 1) << "the network page";
  s.host.h.pressKey(200);
  s.frames(2);
  s.host.h.pressKey(28);
  s.frames(2);
  EXPECT_EQ(s.level()->stateCrc, GLcrc32("start")) << "playing on";
  EXPECT_EQ(s.host.world()->menuObject.get(), nullptr);
}

TEST(NetGameScenario, TheSessionNativesHostUnderTheTeamplayNameAndJoinItNamingANamelessPlayer) {
  NetServer s(1);  // a world for the options; its own session stays on the bed's host
  testsupport::NetNode& hosting = s.bed.addNode();
  testsupport::NetNode& joining = s.bed.addNode();
  o_options* o = GLoptionsObject();
  o->net_connection = 0;
  o->net_teamplay = 1;
  o->net_team = 5;
  o->net_servername = "Arena";
  o->net_clientname = "";  // no name given: options.txt names none and the character page was not opened
  CXnetwork* previous = GLnetSetInstance(hosting.net.get());
  EXPECT_EQ(fA_startServerGame(), 1);
  EXPECT_EQ(o->net_clientname.str().substr(0, 8), "SPIELER ") << "the host gets the default name";
  EXPECT_EQ(o->net_team, 0);
  GLnetSetInstance(joining.net.get());
  o->net_clientname = "";
  EXPECT_EQ(fA_startClient(), 1);
  EXPECT_EQ(o->net_clientname.str().substr(0, 8), "SPIELER ") << "so does a client";
  GLnetClientListRefresh();
  int found = -1;
  for (int i = 0; const char* name = GLnetClientList(i); ++i)
    if (std::string(name) == "Arena (TP)") found = i;
  ASSERT_GE(found, 0) << "a teamplay session is listed with \" (TP)\"";
  o->netChosenSession = found;
  o->netGame = 1;
  EXPECT_EQ(fA_startClientGame(), 1);
  EXPECT_EQ(o->netClient, 1);
  EXPECT_EQ(o->netGame, 0);
  for (int i = 0; i < 20 && o->netClientStartResult == 0; ++i) {
    s.bed.pump();
    o->netClientStartResult = GLnetClientStart(o->netChosenSession);
  }
  EXPECT_EQ(o->netClientStartResult, 1) << "joined";
  EXPECT_TRUE(joining.net->client());
  fA_stopServerGame();
  EXPECT_FALSE(joining.net->client());
  GLnetSetInstance(previous);
}

}  // namespace net_game_test

namespace net_game_test {

std::string sourceText(const char* path) {
  std::ifstream in(std::filesystem::path(QUELM_SOURCE_DIR) / path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Person 1's network character: the player's figures under its ids, their materials named for the three
// colours (trousers 1, boots 2, shirt 3); and the effect figures a hit makes.
void serveNetworkCharacter(tools::Spr3TestEntries& models) {
  std::string text = sourceText("content/models/player.txt");
  replaceAll(text, "0xA000F010", "0xA000CB81");
  replaceAll(text, "0xA000F011", "0xA000CB80");
  for (const auto& [from, to] : {std::pair{"trousers", "farbe1"}, {"boot", "farbe2"}, {"shirt", "farbe3"}}) {
    replaceAll(text, std::string("material ") + from + " ", std::string("material ") + to + " ");
    replaceAll(text, std::string("material=") + from + " ", std::string("material=") + to + " ");
  }
  for (const char* effects : {"content/effects/effects.txt"}) text += "\n" + sourceText(effects);
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(text)) {
    if (m.figure)
      models.spr3(m.id, m.data);
    else
      models.obj3(m.id, m.data);
  }
}

struct Lit {
  CXvec3 ambient, diffuse;
};
std::optional<Lit> litOf(o_base* body, uint32_t key) {
  const int i = SL_call(body, slot_base_findmaterial, int(key));
  if (i < 0) return std::nullopt;
  const float* l = body->materials[i].material.light;
  return Lit{{l[3], l[4], l[5]}, {l[6], l[7], l[8]}};
}

class NetRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    serveNetworkCharacter(models);
    server.emplace(4);
    peer = &server->bed.addClient("A");
    ASSERT_EQ(server->join(*peer, "Anna"), 1);  // person 1, colours red, green, blue
    server->frames(2);
    copy = inSlot(server->level(), 1);
    ASSERT_NE(copy, nullptr);
  }
  int objects(const char* name) { return objectsOf(name); }

  tools::Spr3TestEntries models;
  std::optional<NetServer> server;
  testsupport::NetNode* peer = nullptr;
  o_player_beine* copy = nullptr;
};

TEST_F(NetRemote, ACopyHasNoViewIsPlacedByTheNetworkAndWearsItsColoursOnBothBodies) {
  EXPECT_EQ(copy->model, int(0xA000CB81u));
  EXPECT_EQ(copy->stateCrc, GLcrc32("z_network_dummy"));
  EXPECT_EQ(copy->kamera.get(), nullptr);
  EXPECT_EQ(copy->screen.get(), nullptr);
  EXPECT_EQ(copy->cursor.get(), nullptr);
  EXPECT_EQ(copy->quickmenu.get(), nullptr);
  EXPECT_EQ(copy->flags & 0x40u, 0x40u) << "no physics step of its own";
  auto* oben = static_cast<o_base*>(copy->oben.get());
  ASSERT_NE(oben, nullptr);
  EXPECT_EQ(oben->stateCrc, GLcrc32("z_network_dummy"));
  EXPECT_EQ(oben->model, int(0xA000CB80u));
  const struct {
    const char* what;
    o_base* body;
    uint32_t key;
    CXvec3 colour;
  } cases[] = {
      {"trousers, colour 1", copy, kNetColourMaterials[0], {1, 0, 0}},
      {"boots, colour 2", copy, kNetColourMaterials[1], {0, 1, 0}},
      {"shirt, colour 3", oben, kNetColourMaterials[2], {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Lit> lit = litOf(c.body, c.key);
    ASSERT_TRUE(lit.has_value());
    EXPECT_EQ(lit->ambient, c.colour);
    EXPECT_EQ(lit->diffuse, c.colour);
    const int i = SL_call(c.body, slot_base_findmaterial, int(c.key));
    EXPECT_EQ(c.body->materials[i].material.ext & 1u, 1u) << "the model's material, overridden";
  }
  // Coloured again (a respawn does it): the same records, no new ones.
  const int records = copy->materials.size();
  SL_call(copy, slot_player_beine_set_network_colors, 0x00FFFF, 0xFF00FF, 0xFFFF00);
  EXPECT_EQ(copy->materials.size(), records);
  EXPECT_EQ(litOf(copy, kNetColourMaterials[0])->diffuse, (CXvec3{0, 1, 1}));
  // A model that is no network character takes none.
  o_player_beine* own = inSlot(server->level(), 0);
  EXPECT_EQ(SL_call(own, slot_player_beine_set_network_materials), 0);
}

TEST_F(NetRemote, ADeadCopyLeavesItsWeaponAsAPickupWithoutDroppingAndGoesAfterItsTime) {
  auto* w = static_cast<o_quelmWeapon*>(copy->waffe.get());
  ASSERT_NE(w, nullptr);
  w->aktuelle_waffe = 2;
  copy->waffe_vorhanden[2] = 1;
  TXslObject* oben = copy->oben.get();
  TXslObject* inventory = copy->inventar.get();
  const int items = objects("item");
  Block dead = blockFor(1, {50, -96, 50});
  dead.deathMark = kDeathKilled;
  server->sendData(*peer, PlayerData{{dead}, 0});
  server->frames(3);
  ASSERT_TRUE(alive(copy));
  EXPECT_EQ(copy->stateCrc, GLcrc32("network_death"));
  EXPECT_EQ(objects("item"), items) << "nothing dropped";
  EXPECT_EQ(copy->waffe_vorhanden[2], 0);
  EXPECT_EQ(copy->waffe_vorhanden[0], 1) << "the gripper arm stays";
  EXPECT_EQ(w->aktuelle_waffe, 0);
  EXPECT_EQ(w->model, 0);
  EXPECT_EQ(w->stateCrc, GLcrc32("z_network_death"));
  EXPECT_EQ(copy->flags & 0x40u, 0x40u);
  server->frames(21 * 30);
  for (const TXslObject* o : std::initializer_list<const TXslObject*>{copy, w, oben, inventory})
    EXPECT_FALSE(alive(o)) << "the copy goes with its weapon, upper body and inventory";
}

TEST_F(NetRemote, AKilledPlayersWeaponInHandBecomesItsGoodieAboveIt) {
  o_player_beine* own = inSlot(server->level(), 0);
  ASSERT_NE(own, nullptr);
  auto* w = static_cast<o_quelmWeapon*>(own->waffe.get());
  ASSERT_NE(w, nullptr);
  for (int weapon = 0; weapon <= 7; ++weapon) {
    SCOPED_TRACE(weapon);
    w->aktuelle_waffe = weapon;
    std::vector<TXslObject*> before;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) before.push_back(o);
    SL_call(own, slot_player_beine_waffe_des_toten_aufhebbar_machen, 1);
    std::vector<o_item*> made;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
      if (GLslcppObjectIsA(o, "item") && std::find(before.begin(), before.end(), o) == before.end())
        made.push_back(static_cast<o_item*>(o));
    if (weapon == 0) {
      EXPECT_TRUE(made.empty()) << "the gripper is no goodie";
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(GLslcppObjectIsA(made[0], GLgoodieType(kDroppedWeaponGoodie[size_t(weapon)])->className));
    EXPECT_FLOAT_EQ(made[0]->position.y, own->position.y - 1.0f) << "1.0 above the player";
    EXPECT_EQ(w->aktuelle_waffe, 0);
    SL_die(made[0]);
  }
}

TEST_F(NetRemote, AHitOnACopyShowsOneBloodSpritePerHit) {
  const int before = objects("fx_sprite_mult");
  copy->netz_treffer_position = {60, -100, 60};
  copy->netz_treffer_effekt = 1;
  server->frames(1);
  EXPECT_EQ(objects("fx_sprite_mult"), before + 1);
  server->frames(3);
  EXPECT_LE(objects("fx_sprite_mult"), before + 1) << "one sprite for one hit";
  EXPECT_EQ(copy->netz_treffer_effekt, 0);
}

}  // namespace net_game_test

namespace net_game_test {

// Whether the game still runs as the server after a message: a fatal end would have ended the test program.
bool serving(NetServer& s) { return s.host.world() && s.host.world()->stateCrc == GLcrc32("server_game"); }

// A block of the copy in slot 1 standing at `at` with a shot record of weapon change `change`: what the weapon
// records for a shot from there (muzzle as aim and start, no turn, straight ahead), `launcherKind` as its first
// word.
Block shotBlock(const CXvec3& at, int change, int launcherKind) {
  Block b = blockFor(1, {at.x, at.y, at.z});
  b.change = change;
  const Vec muzzle{at.x, at.y - 1.5f, at.z};
  b.shot.vectors = {muzzle, muzzle, Vec{0, 0, 0}, Vec{0, 0, 1}};
  b.shot.words = {launcherKind, 0};
  return b;
}

// The figures the weapons' shots, their trails and their blasts are drawn with.
void serveShotModels(tools::Spr3TestEntries& models) {
  std::string text;
  for (const char* file : {"content/models/weapons.txt", "content/effects/guns.txt", "content/effects/launcher.txt",
                           "content/effects/blasts.txt"})
    text += "\n" + sourceText(file);
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(text)) {
    if (m.figure)
      models.spr3(m.id, m.data);
    else
      models.obj3(m.id, m.data);
  }
}

TEST_F(NetRemote, EveryWeaponAndLauncherKindAPeerFiresIsRepeatedAndTheGamePlaysOn) {
  serveShotModels(models);
  const struct {
    const char* what;
    int change, launcherKind;
    const char* made;  // the class of the shot the repeat makes, if any
  } cases[] = {
      {"the scatterer", 1, 0, nullptr},
      {"the lightning", 2, 0, nullptr},
      {"the blaster", 3, 0, "blaster_shot"},
      {"the laser", 4, 0, "pLaser_shot"},
      {"the accelerator", 5, 0, nullptr},
      {"the repulsor", 6, 0, nullptr},
      {"the gripper's blow", kChangeGripper, 0, nullptr},
      {"the launcher's reprogramming grenade", 7, 0, "moerser_reprog_granate"},
      {"the launcher's mine", 7, 1, "moerser_mine"},
      {"the launcher's hologram", 7, 2, "moerser_hologramm"},
      {"the launcher's force block", 7, 3, "moerser_blockkraftfeld"},
      {"the launcher's drop shield", 7, 4, "moerser_dropshield"},
      {"the launcher's grenade", 7, 5, "moerser_granate"},
      {"the launcher's rocket", 7, 6, "moerser_rakete"},
      {"the launcher's guided rocket", 7, 7, "moerser_lenkrakete"},
  };
  auto* w = static_cast<o_quelmWeapon*>(copy->waffe.get());
  ASSERT_NE(w, nullptr);
  int counter = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = c.made ? objects(c.made) : 0;
    server->sendData(*peer, PlayerData{{shotBlock(copy->position, c.change, c.launcherKind)}, ++counter});
    server->frames(1);
    ASSERT_TRUE(serving(*server)) << "the server plays on";
    if (c.made) {
      EXPECT_EQ(objects(c.made), before + 1) << "the shot is made once";
    }
    EXPECT_EQ(w->aktuelle_waffe, 0) << "the copy's weapon in hand stays the network's";
    // A block without a change repeats nothing; the next shot comes no sooner than the slowest weapon fires again,
    // so the network's rate allowance takes every honest record.
    server->sendData(*peer,
                     PlayerData{{blockFor(1, {copy->position.x, copy->position.y, copy->position.z})}, ++counter});
    server->frames(40);
  }
}

TEST_F(NetRemote, AFloodOfBlocksFromOnePeerAppliesOneBlockAFrame) {
  serveShotModels(models);
  auto objectCount = [] {
    int n = 0;
    for (int i = 0; GLslcppEnumObject(i); ++i) ++n;
    return n;
  };
  // Ten frames, each after `perFrame` blaster blocks from the peer: the objects and arena words they added, and
  // the time a frame took.
  struct Phase {
    int objects;
    int64_t words;
    double seconds;
  };
  int counter = 0;
  const auto play = [&](int perFrame) {
    const int objectsBefore = objectCount();
    const int64_t wordsBefore = GLslArenaUsed;
    std::vector<double> seconds;
    for (int frame = 0; frame < 10; ++frame) {
      for (int i = 0; i < perFrame; ++i)
        server->sendData(*peer, PlayerData{{shotBlock(copy->position, 3, 0)}, ++counter});
      const auto start = std::chrono::steady_clock::now();
      server->frame();
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());  // the median frame: a busy machine's odd slow frame aside
    return Phase{objectCount() - objectsBefore, int64_t(GLslArenaUsed) - wordsBefore, seconds[5]};
  };
  const Phase one = play(1);
  EXPECT_GE(one.objects, 1) << "one block a frame makes its shots";
  testsupport::LogCapture log;
  const Phase flood = play(1000);
  EXPECT_LE(flood.objects, one.objects + 10) << "no more than one block a frame makes";
  EXPECT_LE(flood.words, std::max<int64_t>(one.words, 0) + 16384)
      << "arena words " << flood.words << " / " << one.words;
  // The frames' time: within a small factor of a frame without the flood (decoding a thousand messages stays).
  EXPECT_LT(flood.seconds, 25 * one.seconds + 0.001)
      << "a flooded frame " << flood.seconds << " s, a frame " << one.seconds << " s";
  ASSERT_TRUE(serving(*server));
  // The drops are logged at most once a second per sender: 10 frames are a third of one.
  const auto drops = [&] {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find("ne drop: type 4 from") != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(drops(), 1) << log.text().substr(0, 2000);
  for (int frame = 0; frame < 31; ++frame) {
    for (int i = 0; i < 1000; ++i) server->sendData(*peer, PlayerData{{blockFor(1, {70, -96, 70})}, ++counter});
    server->frame();
  }
  EXPECT_EQ(drops(), 2) << "one more a second later";
  EXPECT_FLOAT_EQ(copy->position.x, 70.0f) << "the newest block of the frame counts";
}

// Two blocks of one sender in one frame: the newer applies, with the older's shot and death when it has none.
TEST_F(NetRemote, TwoBlocksInOneFrameApplyTheNewestKeepingTheOldersShotAndDeath) {
  serveShotModels(models);
  const int shots = objects("blaster_shot");
  server->sendData(*peer, PlayerData{{shotBlock(copy->position, 3, 0)}, 1});
  server->sendData(*peer, PlayerData{{blockFor(1, {80, -96, 80})}, 2});
  server->frames(1);
  EXPECT_FLOAT_EQ(copy->position.x, 80.0f);
  EXPECT_EQ(objects("blaster_shot"), shots + 1) << "the older block's shot is repeated once";
  Block dead = blockFor(1, {81, -96, 81});
  dead.deathMark = 1;
  server->sendData(*peer, PlayerData{{dead}, 3});
  server->sendData(*peer, PlayerData{{blockFor(1, {82, -96, 82})}, 4});
  server->frames(2);
  EXPECT_EQ(scoreOf(server->level(), 1).deaths, 1) << "the death in the older block counts";
}

// What a peer may change of the server's items and table: rows of hostile messages and the honest ones beside.
TEST_F(NetRemote, ItemsGoOnlyByAdmittedPickupsAndTeamsOutsideMinus1To1AreRefused) {
  auto* create = SL_getfunction<void(r_vector&, int, TXslObject*&)>(std::string_view("createItem_goodie"));
  ASSERT_NE(create, nullptr);
  testsupport::NetNode& bert = server->bed.addClient("B");
  ASSERT_EQ(server->join(bert, "Bert"), 2);
  testsupport::NetNode& lurker = server->bed.addClient("L");  // in the session, offered a start, never answers
  server->frames(5);
  const auto itemAt = [&](const r_vector& at) {
    r_vector where = at;
    TXslObject* made = nullptr;
    create(where, 1, made);
    return made;
  };
  const auto pickup = [&](testsupport::NetNode& from, const r_vector& at) {
    const std::vector<uint8_t> bytes = encode(Goodie{2, 1, {at.x, at.y, at.z}});
    from.net->send(server->serverId(), uint8_t(kTypeGoodie), int(bytes.size()), bytes.data());
    server->frames(2);
  };
  const auto goodiesFromServer = [&](testsupport::NetNode& n) {
    int k = 0;
    for (const testsupport::NetRecord& r : n.got)
      if (r.type == kTypeGoodie && r.from == server->serverId()) ++k;
    return k;
  };
  bert.record(kTypeGoodie, 64);
  peer->record(kTypeGoodie, 64);
  {
    SCOPED_TRACE("a peer never admitted removes nothing");
    TXslObject* item = itemAt({64, -120, 64});
    ASSERT_NE(item, nullptr);
    pickup(lurker, {64, -120, 64});
    EXPECT_TRUE(alive(item));
    SL_die(item);
    server->frames(1);
  }
  {
    SCOPED_TRACE("an admitted client's pickup removes the item and the others hear it from the server");
    TXslObject* item = itemAt({40, -120, 40});
    ASSERT_NE(item, nullptr);
    const int bertHeard = goodiesFromServer(bert), annaHeard = goodiesFromServer(*peer);
    pickup(*peer, {40, -120, 40});
    EXPECT_FALSE(alive(item));
    EXPECT_EQ(goodiesFromServer(bert), bertHeard + 1);
    EXPECT_EQ(goodiesFromServer(*peer), annaHeard) << "not the picker";
  }
  const struct {
    const char* what;
    int team;
    int kept;  // the table's team after the block
  } teams[] = {
      {"blue", 1, 1},      {"the largest word", 2147483647, 1},        {"2", 2, 1},
      {"-2", -2, 1},       {"the smallest word", int(0x80000000u), 1}, {"red", 0, 0},
      {"no side", -1, -1},
  };
  int counter = 0;
  for (const auto& t : teams) {
    SCOPED_TRACE(t.what);
    Block b = blockFor(1, {copy->position.x, copy->position.y, copy->position.z});
    b.team = t.team;
    server->sendData(*peer, PlayerData{{b}, ++counter});
    server->frames(2);
    int frags = 0, deaths = 0, info = 0, team = 0;
    SL_call(server->level(), slot_levelNetwork_hole_info_werte, 1, frags, deaths, info, team);
    EXPECT_EQ(team, t.kept);
  }
}

// A client world takes an item's removal from the server only: another peer's word removes nothing.
TEST(NetGameScenario, AClientWorldRemovesItemsOnlyByTheServersWord) {
  NetClient c;
  c.fromServer(kTypeGoodie, encode(Goodie{1, 1, {64, -120, 64}}));
  c.frames(2);
  const int items = c.items();
  testsupport::NetNode& other = c.bed.addClient("X");
  const std::vector<uint8_t> bytes = encode(Goodie{2, 1, {64, -120, 64}});
  other.net->send(c.bed.node(1).id(), uint8_t(kTypeGoodie), int(bytes.size()), bytes.data());
  c.frames(2);
  EXPECT_EQ(c.items(), items) << "a peer that is not the server";
  c.fromServer(kTypeGoodie, bytes);
  c.frames(2);
  EXPECT_EQ(c.items(), items - 1) << "the server's word";
}

// The name a peer gives itself as the server's table, the copy the server relays and the log line hold it.
TEST(NetGameScenario, APeersNameIsKeptRelayedAndLoggedWithoutControlCharacters) {
  const struct {
    const char* what;
    std::string name, kept;
  } cases[] = {
      {"escape sequences",
       "\x1b[2J\x1b]0;x\x07"
       "evil",
       "?[2J?]0;x?evil"},
      {"a bell",
       "a\x07"
       "b",
       "a?b"},
      {"CR and LF", "a\r\nb", "a??b"},
      {"delete",
       "a\x7f"
       "b",
       "a?b"},
      {"a Latin-1 letter", "J\xf6rg\xff", "J\xf6rg\xff"},
      {"empty", "", ""},
      {"only control characters", "\x01\x02\x1b", "???"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetServer s(4);
    testsupport::LogCapture log;
    testsupport::NetNode& a = s.bed.addClient("A");
    ASSERT_EQ(s.join(a, c.name), 1);
    testsupport::NetNode& b = s.bed.addClient("B");
    ASSERT_EQ(s.join(b, "Bert"), 2);
    const int entry = SL_call(s.level(), slot_levelNetwork_hole_info_spieler_nummer, 1);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(s.level()->playerInfo[entry].name.str(), c.kept) << "the server's table";
    std::optional<std::string> relayed;
    for (const testsupport::NetRecord& r : b.got)
      if (r.type == kTypePlayer && r.bytes.size() > kPlayerFixedBytes)
        if (const auto d = decodePlayer(std::span<const uint8_t>(r.bytes)); d && d.value.slot == 1 && d.value.mode == 1)
          relayed = std::string(reinterpret_cast<const char*>(r.bytes.data()) + kPlayerFixedBytes);
    ASSERT_TRUE(relayed.has_value());
    EXPECT_EQ(*relayed, c.kept) << "the bytes the server relayed";
    EXPECT_TRUE(log.contains("Spieler " + c.kept + " ist dazugekommen!")) << log.text();
    for (const char control : {'\x1b', '\x07', '\r', '\x7f', '\x01'})
      EXPECT_EQ(log.text().find(control), std::string::npos) << "the log holds " << int(control);
  }
}

}  // namespace net_game_test

namespace net_game_test {

std::vector<std::string>& netScreenDrawn() {
  static std::vector<std::string> d;
  return d;
}
void netScreenPuts(int, int x, int y, TXslString& text) {
  netScreenDrawn().push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text.text(), text.length));
}
void netScreenScale(float, float) {}
void netScreenSize(unsigned& w, unsigned& h) { w = 640, h = 480; }
int netScreenFontHeight(int) { return 10; }  // a line is 12 high
constexpr TXhudTextOut kNetScreenRecording{&netScreenPuts, &netScreenScale, &netScreenSize, &netScreenFontHeight};

// A server world whose 2D texts are recorded.
class NetScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    GLhudSetTextOut(&kNetScreenRecording);
    server.emplace(4);
    server->frames(2);  // the server's own player is made
    netScreenDrawn().clear();
  }
  void TearDown() override {
    server.reset();
    GLhudSetTextOut(nullptr);
  }
  // One frame's drawing.
  std::vector<std::string> frame() {
    netScreenDrawn().clear();
    server->frame();
    return netScreenDrawn();
  }
  void say(const std::string& text) { fB_xNETstatus(*SL_strtemp(text.data(), text.size())); }
  o_levelNetwork* level() { return server->level(); }
  void entry(const char* name, int frags, int deaths, int status, int slot, int team) {
    SLstr<32> n;
    n = name;
    SL_call(level(), slot_levelNetwork_insert_info_netplayer, *n.s(), frags, deaths, status, slot, team);
  }

  std::optional<NetServer> server;
};

bool drew(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(NetScreens, TheMessageListLives2SecondsPastItsLastMessageInUpperCase) {
  say("Spieler J\xF6rg ist dazugekommen!");
  TXslObject* first = nullptr;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "NETstatus")) first = o;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GLstatusLines(static_cast<o_status*>(first)),
            (std::vector<std::string>{"SPIELER J\xD6RG IST DAZUGEKOMMEN!"}));
  EXPECT_EQ(server->host.world()->statusObject.get(), first) << "the world's status log while it lives";
  server->frames(45);  // 1.5 s
  say("zweite");
  EXPECT_EQ(objectsOf("NETstatus"), 1) << "one list for both";
  server->frames(55);  // 1.8 s after the second
  ASSERT_TRUE(alive(first));
  EXPECT_TRUE(drew(frame(), "10,30 ZWEITE")) << "its lines are drawn";
  server->frames(8);
  EXPECT_FALSE(alive(first)) << "gone 2 s after the second message";
  say("dritte");
  EXPECT_EQ(objectsOf("NETstatus"), 1) << "a later message makes a new list";
}

TEST_F(NetScreens, AMessageBeforeTheLocalPlayerExistsShowsNothing) {
  SLstr<32> text;
  text = "frueh";
  fB_net_textmeldung(*text.s());
  EXPECT_EQ(objectsOf("NETstatus"), 1) << "the server's own player exists";
  server.reset();
  NetClient c;  // a client world before its own player is made
  fB_net_textmeldung(*text.s());
  EXPECT_EQ(objectsOf("NETstatus"), 0);
}

TEST_F(NetScreens, ThePlayerTableDrawsEachHeadingOverItsColumnAndLivesOnlyWhileAskedFor) {
  o_options* o = GLoptionsObject();
  o->net_teamplay = 1;
  SL_call(level(), slot_levelNetwork_remove_info_netplayer, 0);
  entry("Anna", 5, 1, 0, 1, 0);
  entry("Bert", 3, 2, 0, 2, 1);
  entry("Carl", 1, 0, -2, 0, 2);
  entry("Dora", 0, 4, 0, 3, -1);
  fA_show_net_status();
  const std::vector<std::string> lines = frame();
  const std::vector<std::string> expected = {
      "80,30 PLAYER",
      "250,30 FRAGS",
      "320,30 DEATHS",
      "450,30 STATUS",
      "550,30 TEAM",
      "80,54 ANNA",
      "250,54 5",
      "320,54 1",
      "450,54 0",
      "550,54 RED",
      "80,66 BERT",
      "250,66 3",
      "320,66 2",
      "450,66 0",
      "550,66 BLUE",
      "80,78 CARL",
      "250,78 1",
      "320,78 0",
      "450,78 SERVER",
      "550,78 BLUE",
      "80,90 DORA",
      "250,90 0",
      "320,90 4",
      "450,90 0",
      "550,90 -",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(level()->refreshMark, 1) << "the level knows the table is up";
  EXPECT_TRUE(frame().empty()) << "not asked again: gone";
  EXPECT_EQ(objectsOf("net_status"), 0);
  EXPECT_EQ(level()->refreshMark, 0);
  // Without teamplay no team column; an empty table only the header.
  o->net_teamplay = 0;
  while (level()->playerInfo.size() > 0) level()->playerInfo.remove(0);
  fA_show_net_status();
  EXPECT_EQ(frame(), (std::vector<std::string>{"80,30 PLAYER", "250,30 FRAGS", "320,30 DEATHS", "450,30 STATUS"}))
      << "each heading over its column";
}

TEST_F(NetScreens, TheTeamPromptAndTheHandshakeCleanUp) {
  fA_show_select_team();
  EXPECT_EQ(frame(), (std::vector<std::string>{"80,30 - PLEASE SELECT TEAM -", "80,54 PRESS 1 FOR TEAM RED",
                                               "80,66 PRESS 2 FOR TEAM BLUE"}));
  EXPECT_TRUE(frame().empty());
  EXPECT_EQ(objectsOf("net_showteam"), 0);

  auto* init = static_cast<o_netmessage*>(SL_newByName("neteventInit"));
  ASSERT_NE(init, nullptr);
  init->received = 3;
  fA_resetAllNetEvents();
  EXPECT_EQ(init->received, 0);
  SL_newByName("neteventInit");
  ASSERT_EQ(objectsOf("neteventInit_Recieved"), 1) << "the server's";
  fA_killEvents();
  EXPECT_EQ(objectsOf("neteventInit"), 0);
  EXPECT_EQ(objectsOf("neteventInit_Recieved"), 0);
}

TEST_F(NetScreens, ATeamplayServerAdmitsNobodyUntilItsPlayerChoseASide) {
  o_options* o = GLoptionsObject();
  o->net_teamplay = 1;
  level()->admissionOpen = 0;  // as a teamplay level starts
  int frags = 0, deaths = 0, info = 0, team = 0;
  SL_call(level(), slot_levelNetwork_hole_info_werte, 0, frags, deaths, info, team);
  ASSERT_EQ(team, -1) << "no side yet";
  testsupport::NetNode& a = server->bed.addClient("A");
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines = frame();
  EXPECT_TRUE(server->inits(a).empty()) << "nobody admitted";
  EXPECT_TRUE(drew(lines, "80,30 - PLEASE SELECT TEAM -")) << "asked every frame";
  server->host.h.holdKey(2, true);  // key 1: red
  frame();
  server->host.h.holdKey(2, false);
  SL_call(level(), slot_levelNetwork_hole_info_werte, 0, frags, deaths, info, team);
  EXPECT_EQ(team, 0);
  EXPECT_EQ(o->net_team, 0);
  frame();  // the last frame it was asked for
  EXPECT_TRUE(frame().empty()) << "the prompt is gone";
  ASSERT_EQ(server->join(a, "Anna"), 1) << "admission is open";
  // The peer chooses blue: its block's team word reaches the server's table and the other peer.
  testsupport::NetNode& b = server->bed.addClient("B");
  ASSERT_EQ(server->join(b, "Bert"), 2);
  Block blue = blockFor(1, {70, -96, 70});
  blue.team = 1;
  server->sendData(a, PlayerData{{blue}, 0});
  server->frames(4);
  SL_call(level(), slot_levelNetwork_hole_info_werte, 1, frags, deaths, info, team);
  EXPECT_EQ(team, 1);
  std::optional<int> heard;
  for (const testsupport::NetRecord& r : b.got)
    if (r.type == kTypePlayerData)
      if (const auto d = decodePlayerData(std::span<const uint8_t>(r.bytes)))
        for (const Block& blk : d.value.blocks)
          if (blk.slot == 1 && blk.team != kScoreUnset) heard = blk.team;
  ASSERT_TRUE(heard.has_value()) << "B heard of A's side";
  EXPECT_EQ(*heard, 1);
}

TEST_F(NetScreens, AClientWorldPressing2IsBlueInItsTableAndInItsBlocks) {
  server.reset();
  NetClient c;
  c.bed.host().record(kTypePlayerData, 4096);
  GLoptionsObject()->net_teamplay = 1;
  c.fromServer(kTypePlayer, encode(joined(1, 2, "Me")));
  ASSERT_NE(inSlot(c.level(), 1), nullptr);
  SL_call(c.level(), slot_levelNetwork_update_info_netplayer, *SL_strtemp("", 0), 0, -1, -1, 1, -1);
  SL_call(c.level(), slot_levelNetwork_spieler_hat_team_gewaehlt, 1, -1);
  c.frames(2);
  EXPECT_EQ(objectsOf("net_showteam"), 1) << "asked while the client has no side";
  c.host.h.holdKey(3, true);  // key 2: blue
  c.frames(1);
  c.host.h.holdKey(3, false);
  int frags = 0, deaths = 0, info = 0, team = 0;
  SL_call(c.level(), slot_levelNetwork_hole_info_werte, 1, frags, deaths, info, team);
  EXPECT_EQ(team, 1);
  SL_stateset(c.host.world(), GLcrc32("client_game"));
  c.frames(4);
  bool sent = false;
  for (const testsupport::NetRecord& r : c.bed.host().got)
    if (r.type == kTypePlayerData)
      if (const auto d = decodePlayerData(std::span<const uint8_t>(r.bytes)))
        for (const Block& blk : d.value.blocks) sent = sent || (blk.slot == 1 && blk.team == 1);
  EXPECT_TRUE(sent) << "the side travels in the client's team word";
  fA_show_net_status();
  netScreenDrawn().clear();
  c.frames(1);
  EXPECT_TRUE(drew(netScreenDrawn(), "80,54 ME")) << testing::PrintToString(netScreenDrawn());
  EXPECT_TRUE(drew(netScreenDrawn(), "550,54 BLUE"));
}

}  // namespace net_game_test

namespace net_game_test {

// A client world joining the bed's host, which plays the server peer: the world waits in client_start_game as a
// join leaves it, and the host answers with the admission the test gives.
class NetJoin {
 public:
  explicit NetJoin(const tools::Lev1Builder& level = arena(2))
      : bed(1), host(level), previous_(GLnetSetInstance(bed.node(1).net.get())) {
    host.h.passes(2);
    GLworldTakeRefusedJoinLevel();
  }
  ~NetJoin() { GLnetSetInstance(previous_); }

  // As the command line's join hands a joined session to the world.
  void startJoin() {
    o_options* o = GLoptionsObject();
    o->netClientStartResult = 1;
    o->netGame = 0;
    o->netClient = 1;
    o_world* w = host.world();
    SL_call(w, slot_world_cleanup);
    fA_killEvents();
    SL_newByName("neteventInit");
    w->running = 1;
    SL_stateset(w, GLcrc32("client_start_game"));
    frames(2);
  }
  void admit(int level, int slot) {
    const std::vector<uint8_t> bytes = encode(Init{level, {64, -96, 64}, {0, 90, 0}, 0, slot});
    bed.host().net->send(bed.node(1).id(), uint8_t(kTypeInit), int(bytes.size()), bytes.data());
    frames(4);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      host.h.pass();
      bed.pump();
    }
  }
  void fromServer(int type, const std::vector<uint8_t>& bytes) {
    bed.host().net->send(bed.node(1).id(), uint8_t(type), int(bytes.size()), bytes.data());
    frames(2);
  }
  // The answers (type 2) the host got from the client.
  int answers() {
    int n = 0;
    for (const testsupport::NetRecord& r : bed.host().got)
      n += r.type == kTypeInitAnswer && r.from == bed.node(1).id() ? 1 : 0;
    return n;
  }
  bool inState(const char* state) { return host.world()->stateCrc == GLcrc32(state); }

  testsupport::NetTestbed bed;
  levelscenario::LevelLoadHost host;

 private:
  CXnetwork* previous_;
};

// The level an admission names: the host's arena is taken and answered; a number the data does not hold, or one
// that names an entry of another kind (the level's own entity data), is refused before any answer: no fatal end,
// the network stopped, the handshake objects gone, the refused number kept for the command line.
TEST(NetGameScenario, AJoiningClientTakesOnlyALevelItsDataHolds) {
  struct Row {
    const char* what;
    int level;
    bool admitted;
  };
  const Row rows[] = {
      {"the arena", 1, true},
      {"a number the data does not hold", 0x50, false},
      {"the arena's entity data", 1 + 256, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NetJoin j;
    unsigned kind = 0;
    if (row.level == 257) {
      ASSERT_TRUE(GLbitGetType(257u, 0, &kind, nullptr)) << "an entry of another kind is there";
    }
    j.startJoin();
    ASSERT_TRUE(j.inState("client_start_game"));
    testsupport::LogCapture log;
    j.admit(row.level, 1);
    if (row.admitted) {
      EXPECT_TRUE(j.inState("client_game"));
      EXPECT_EQ(j.answers(), 1);
      EXPECT_NE(inSlot(j.host.level(), 1), nullptr) << "the own player at its slot";
      EXPECT_EQ(GLworldTakeRefusedJoinLevel(), 0);
      continue;
    }
    EXPECT_FALSE(j.inState("client_game"));
    EXPECT_FALSE(j.inState("client_start_game")) << "the join ends";
    EXPECT_EQ(j.answers(), 0) << "nothing answered";
    EXPECT_FALSE(j.bed.node(1).net->client()) << "the network is stopped";
    EXPECT_EQ(objectsOf("neteventInit"), 0);
    EXPECT_EQ(GLworldTakeRefusedJoinLevel(), row.level);
    EXPECT_TRUE(log.contains("is not in the data, the join is refused")) << log.text();
  }
}

// A join that failed (the session lost before the admission) leaves nothing behind: the next join waits on its
// own handshake object, takes the admission and plays.
TEST(NetGameScenario, AJoinAfterAFailedJoinCompletes) {
  NetJoin j;
  j.startJoin();
  j.bed.fabric.dropPlayer(j.bed.node(1).id());
  j.frames(4);
  ASSERT_FALSE(j.inState("client_start_game")) << "the first join failed";
  EXPECT_EQ(objectsOf("neteventInit"), 0) << "its handshake object went with it";
  // The player joins the host's session again (as the join page's JOIN does).
  CXnetwork& net = *j.bed.node(1).net;
  ASSERT_TRUE(net.clientCreate(0, "again"));
  net.clientListRefresh();
  int joined = 0;
  for (int i = 0; i < 20 && joined != 1; ++i) {
    j.bed.pump();
    joined = net.clientStart(0);
  }
  ASSERT_EQ(joined, 1) << "in the session again";
  j.bed.refreshAll();
  j.startJoin();
  ASSERT_TRUE(j.inState("client_start_game"));
  j.admit(1, 1);
  EXPECT_TRUE(j.inState("client_game")) << "the second join plays";
  EXPECT_EQ(j.answers(), 1);
  EXPECT_EQ(objectsOf("neteventInit"), 1);
  EXPECT_NE(inSlot(j.host.level(), 1), nullptr);
}

// A joining client's items are the server's: its level makes none of its own (which would lie beside the server's,
// placed where the level puts them before they came to rest, or stand for one taken before the join); each item the
// server tells of is there once, for good.
TEST(NetGameScenario, AJoiningClientsItemsAreTheServersOnly) {
  tools::Lev1Builder level = arena(2);
  level.addEntity(entity("goodies", {{"origin", "160 -96 64"}, {"typ", "2"}}));
  level.addEntity(entity("weapon_blaster", {{"origin", "208 -96 64"}}));
  NetJoin j(level);
  j.startJoin();
  j.admit(1, 1);
  ASSERT_TRUE(j.inState("client_game"));
  EXPECT_EQ(objectsOf("item"), 0) << "the client's level makes none";
  // What the server's admission sends: its goodie where it rests, 0.7 below where the level puts it.
  j.fromServer(kTypeGoodie, encode(Goodie{1, 2, {5, -2.3f, 2}}));
  EXPECT_EQ(objectsOf("item"), 1);
  j.frames(10 * 30);  // past the time an item of the level's own comes to rest and tells of itself
  EXPECT_EQ(objectsOf("item"), 1) << "one goodie, the server's";
}

// The admission entry of an id on the server, or -1.
int entryOf(o_levelNetwork* l, unsigned id) {
  for (int i = 0; i < 8; ++i)
    if (unsigned(l->admission[i].id) == id) return i;
  return -1;
}

// A player who leaves gives up its admission entry whatever its handshake reached: nobody sends it an admission
// again, and a player waiting behind it is admitted in the next pass.
TEST(NetGameScenario, ALeaverGivesUpItsSeatInEveryHandshakeState) {
  enum class Reached { waiting, startSent, playing };
  for (const Reached reached : {Reached::waiting, Reached::startSent, Reached::playing}) {
    SCOPED_TRACE(int(reached));
    NetServer s(2);  // the server's start and one more
    testsupport::NetNode* seated = nullptr;
    if (reached == Reached::waiting) {
      seated = &s.bed.addClient("A");
      ASSERT_EQ(s.join(*seated, "Anna"), 1);
    }
    testsupport::NetNode& leaver = s.bed.addClient("L");
    s.frames(40);
    if (reached == Reached::playing) {
      ASSERT_EQ(s.join(leaver, "Lena"), 1);
    }
    if (reached == Reached::startSent) {
      ASSERT_EQ(s.inits(leaver).size(), 1u);
    }
    testsupport::NetNode& next = s.bed.addClient("N");
    s.frames(40);
    ASSERT_TRUE(s.inits(next).empty()) << "no start is free";
    const unsigned leaverId = leaver.id();
    ASSERT_GE(entryOf(s.level(), leaverId), 0);
    leaver.net->stop();
    s.frames(3);
    EXPECT_EQ(entryOf(s.level(), leaverId), -1) << "the entry is gone";
    if (seated) seated->net->stop();  // the seat the leaver waited for comes free
    s.frames(3);
    EXPECT_EQ(s.inits(next).size(), 1u) << "the waiting player is admitted at once";
    EXPECT_EQ(entryOf(s.level(), leaverId), -1) << "no admission went to the leaver";
  }
}

// Admission entries of players who left while waiting (their notices heard, or lost so that only the session's
// list tells) stand before a new player's: once a start is free, the new player is admitted, not a ghost.
TEST(NetGameScenario, LeaversWaitingInTheTableDoNotHoldOffANewPlayer) {
  for (const bool noticesLost : {false, true}) {
    SCOPED_TRACE(noticesLost ? "notices lost" : "notices heard");
    NetServer s(2);
    testsupport::NetNode& a = s.bed.addClient("A");
    ASSERT_EQ(s.join(a, "Anna"), 1);
    std::vector<testsupport::NetNode*> waiters;
    for (int i = 0; i < 6; ++i) waiters.push_back(&s.bed.addClient("W" + std::to_string(i)));
    s.frames(40);
    int held = 0;
    for (int i = 0; i < 8; ++i) held += s.level()->admission[i].id != 0 ? 1 : 0;
    ASSERT_EQ(held, 7) << "every player of the full session has an entry";
    if (noticesLost)
      for (int i = 0; TXslObject* o = GLslcppEnumObject(i);)
        GLslcppObjectIsA(o, "netevent_player_dead") ? SL_die(o) : void(++i);
    for (testsupport::NetNode* w : waiters) w->net->stop();
    s.frames(40);
    testsupport::NetNode& late = s.bed.addClient("late");
    s.frames(40);
    ASSERT_TRUE(s.inits(late).empty()) << "no start is free";
    a.net->stop();
    for (int i = 0; i < 3 * 30 && s.inits(late).empty(); ++i) s.frame();
    ASSERT_EQ(s.inits(late).size(), 1u) << "the new player is admitted within 3 s";
    EXPECT_EQ(s.inits(late).back().slot, 1);
  }
}

}  // namespace net_game_test

namespace net_game_test {

// A peer's shot and death reports on the server, bounded as every receiver bounds them: an accelerator record
// (kind 5) whose hit point lies at the server's player from 200 units away is not repeated and goes to no one; the
// same from beside it in every block for 3 s is repeated no faster than the weapon fires; death blocks alternating
// with clear ones within one life count one death and one frag; a killer slot holding no player gets no frag.
struct ForgedShots {
  ForgedShots() : s(4) {
    a = &s.bed.addClient("A");
    slotA = s.join(*a, "Forger");
    b = &s.bed.addClient("B");
    slotB = s.join(*b, "Bert");
    own = inSlot(s.level(), 0);
  }
  // A block of the forger standing at `at`, with an accelerator record hitting the server's player.
  // A record hitting the server's player, each one of its own (its direction turned a little), so that every one
  // the server takes goes on to the others.
  Block shotFrom(Vec at) {
    Block blk = blockFor(slotA, at);
    blk.change = kWeaponAccelerator;
    const Vec target{own->position.x, own->position.y, own->position.z};
    blk.shot.vectors = {target, at, Vec{0, 0, 0}, Vec{0.001f * float(counter % 100), 0, 1}};
    blk.shot.words = {0, 1};
    return blk;
  }
  // Sends one block a frame for `frames` frames.
  void sendFrames(const std::function<Block()>& make, int frames) {
    for (int i = 0; i < frames; ++i) {
      s.sendData(*a, PlayerData{{make()}, counter++});
      s.frame();
    }
  }
  // The changes the watching peer B got relayed for the forger's slot.
  int relayedChanges() {
    int n = 0;
    for (const testsupport::NetRecord& r : b->got)
      if (r.type == kTypePlayerData)
        if (const auto d = decodePlayerData(std::span<const uint8_t>(r.bytes)))
          for (const Block& blk : d.value.blocks) n += blk.slot == slotA && blk.change != 0 ? 1 : 0;
    return n;
  }

  NetServer s;
  testsupport::NetNode* a = nullptr;
  testsupport::NetNode* b = nullptr;
  int slotA = -1, slotB = -1, counter = 0;
  o_player_beine* own = nullptr;
};

TEST(NetGameScenario, AForgedShotIsRepeatedOnlyWithinItsReachAndNoFasterThanTheWeaponFires) {
  ForgedShots f;
  ASSERT_EQ(f.slotA, 1);
  ASSERT_NE(f.own, nullptr);
  testsupport::LogCapture log;
  const Vec far{f.own->position.x, f.own->position.y, f.own->position.z - 200};
  f.sendFrames([&] { return f.shotFrom(far); }, 30);
  EXPECT_EQ(f.relayedChanges(), 0) << "200 units away: out of reach, and nothing refused goes on";
  EXPECT_TRUE(log.contains("Treffer ausser Reichweite")) << log.text();
  const Vec beside{f.own->position.x, f.own->position.y, f.own->position.z - 2};
  const int seconds = 3;
  f.sendFrames([&] { return f.shotFrom(beside); }, seconds * 30);
  const int repeated = f.relayedChanges();
  EXPECT_GE(repeated, seconds) << "beside it the records are taken";
  const int bound = int(kWeaponNetBurst) + int(float(seconds) / GLweaponNetShotInterval(kWeaponAccelerator)) + 1;
  EXPECT_LE(repeated, bound) << "no faster than the accelerator fires";
  EXPECT_TRUE(log.contains("Schussrate ueberschritten")) << log.text();
}

TEST(NetGameScenario, ForgedDeathsCountOncePerLifeAndAnEmptyKillerSlotGetsNoFrag) {
  ForgedShots f;
  ASSERT_EQ(f.slotA, 1);
  Block dead = blockFor(f.slotA, {50, -96, 50});
  dead.deathMark = 1;
  dead.deathDetail = 2;
  dead.killer = 0;
  const Block clear = blockFor(f.slotA, {50, -96, 50});
  // Death, clear, death, clear arriving before one frame: one life, one death.
  for (const Block& blk : {dead, clear, dead, clear}) f.s.sendData(*f.a, PlayerData{{blk}, f.counter++});
  f.s.frames(3);
  EXPECT_EQ(scoreOf(f.s.level(), f.slotA), (Score{0, 1}));
  EXPECT_EQ(scoreOf(f.s.level(), 0), (Score{1, 0}));
  // Alternating over 3 s: every counted death is a life the respawn made, each one frag for the named killer.
  for (int i = 0; i < 90; ++i) {
    f.s.sendData(*f.a, PlayerData{{i % 2 ? clear : dead}, f.counter++});
    f.s.frame();
  }
  const Score forger = scoreOf(f.s.level(), f.slotA), host = scoreOf(f.s.level(), 0);
  EXPECT_EQ(host.frags, forger.deaths) << "one frag per forger life";
  EXPECT_LE(forger.deaths, 1 + 45);
  // A killer slot holding no player: the death counts, nobody gets a frag.
  Block wild = dead;
  wild.killer = 6;
  f.s.sendData(*f.a, PlayerData{{wild}, f.counter++});
  f.s.frames(3);
  EXPECT_EQ(scoreOf(f.s.level(), f.slotA).deaths, forger.deaths + 1);
  EXPECT_EQ(f.s.level()->playerInfo.size(), 3) << "no entry made for the empty slot";
  EXPECT_EQ(scoreOf(f.s.level(), 6), (Score{0, 0}));
}

}  // namespace net_game_test
