// A base enemy's own states against the real player in a running level of two rooms: what wakes a dormant enemy
// and what leaves it lying (near, seen, far, the level's spawn flags) and the idle poses it plays meanwhile; the
// standing enemy's idle rhythm, the wander timer and an attack animation that ends in standing; and the orders the
// trigger modes 21 to 36 give, each with its state, attack mode and next think.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "level/xnav.h"
#include "player_world.h"
#include "tools/lib/model/spr3_text.h"

namespace enemy_states_test {

using playerworld::kFloor;

// The figures of the test kind: a person-sized box whose sequences differ by figure, so that the idle fallbacks show.
constexpr uint32_t kMesh = 0x00058A40;
constexpr uint32_t kFull = 0x00058A41;      // stehen, rumgucken, gehen, treten
constexpr uint32_t kOldStand = 0x00058A42;  // the other standing pose and herumgucken
constexpr uint32_t kLookOnly = 0x00058A43;  // only the last looking-about sequence
constexpr uint32_t kJumper = 0x00058A44;    // stehen, gehen and the jump
constexpr uint32_t kOtherStand = 0xA7DD6548u, kLastLook = 0x02965117u;

std::string figureText(uint32_t id, const char* name, const std::vector<std::string>& sequences) {
  char head[160];
  std::snprintf(head, sizeof head, "figure 0x%08X %s\n  rate 10\n  uses states_box\n  root motion - t=0,0,0\n", id,
                name);
  std::string text = head;
  text += "  part body motion mesh=states_box\n  check hit body key=0 radius=0.6 t=0,-1.1,0\n";
  for (const std::string& s : sequences) text += "  " + s + "\n";
  return text;
}

std::string modelsText() {
  char mesh[96];
  std::snprintf(mesh, sizeof mesh, "mesh 0x%08X states_box\n", kMesh);
  std::string text = mesh;
  text +=
      "  material hide colour=0.2,0.5,0.2\n  lod inf\n"
      "    box -0.45 -1.9 -0.45 0.45 0 0.45 material=hide format=32\n  collide 1 0 -0.95 0 0.55\n";
  text +=
      figureText(kFull, "states_full",
                 {"sequence stehen length=1 flags=1", "sequence rumgucken length=0.5",
                  "sequence gehen length=1 flags=1\n    key motion tz 0 0\n    key motion tz 1 3",
                  "sequence #00058A4F length=0.1\n    key motion tz 0 3", "sequence treten length=0.8\n    shot 0.4"});
  text += figureText(
      kOldStand, "states_old",
      {"sequence #A7DD6548 length=1 flags=1", "sequence herumgucken length=0.5", "sequence #02965117 length=0.5"});
  text += figureText(kLookOnly, "states_look", {"sequence #02965117 length=0.5"});
  text += figureText(kJumper, "states_jumper",
                     {"sequence stehen length=1 flags=1",
                      "sequence gehen length=1 flags=1\n    key motion tz 0 0\n    key motion tz 1 3",
                      "sequence #00058A4E length=0.1\n    key motion tz 0 3", "sequence #5DBCAEEF length=0.5"});
  return text;
}

// What the test kind was asked to play, by level time.
struct Asked {
  std::string what;
  float at;
};
std::vector<Asked>& asked() {
  static std::vector<Asked> a;
  return a;
}

struct o_statetest_kind : o_baseenemy {};
void statetestIdle(o_statetest_kind*) { asked().push_back({"idle", GLbaseenemyNow()}); }
void statetestKick(o_statetest_kind* self) {
  asked().push_back({"kick", GLbaseenemyNow()});
  SL_call(self, slot_baseanim_setAnim, GLcrc32("treten"));
}
void statetestCalled(o_statetest_kind* self, TXslObject* caller) {
  asked().push_back({"called", GLbaseenemyNow()});
  SL_callAs<o_baseenemy>(self, slot_baseenemy_calledBy, caller);
}

void registerStateKind() {
  if (GLslcppClassFind(GLcrc32("statetest_kind"))) return;
  SLclass<o_statetest_kind, o_baseenemy>("statetest_kind", 3)
      .init<&fD_baseenemy__666init>()
      .method<&statetestIdle>(slot_baseenemy_playIdleAnimation)
      .method<&statetestKick>(slot_baseenemy_playNearAttackAnimation)
      .method<&statetestCalled>(slot_baseenemy_calledBy)
      .add();
}

// The hall (64 x 12 x 32) cut by a stone wall across x 31..33 with a door at z 22..28. The player starts in the west
// room at (10, 26); nav points run from the west room through the door to the east room's south part, with a
// hiding point (0x40) behind a block there, and a link from the east room straight through the wall to the west room.
tools::Lev1Builder statesLevel() {
  tools::Lev1Builder b = playerworld::hall(1, 12);
  playerworld::addBlock(b, 31, 0.5f, 33, 22, 11);
  playerworld::addBlock(b, 31, 28, 33, 31.5f, 11);
  playerworld::addBlock(b, 46, 14, 48, 18, 4);
  const struct {
    const char* name;
    CXvec3 at;
    unsigned flags;
  } points[] = {{"westfar", {8, kFloor, 25}, 0},  {"west", {18, kFloor, 25}, 0},    {"doorw", {27, kFloor, 25}, 0},
                {"doore", {37, kFloor, 25}, 0},   {"eastmid", {44, kFloor, 20}, 0}, {"east", {50, kFloor, 8}, 0},
                {"hide", {50, kFloor, 12}, 0x40}, {"deadw", {27, kFloor, 10}, 0},   {"deade", {37, kFloor, 10}, 0}};
  for (const auto& p : points) b.addNavPoint({.name = p.name, .pos = p.at, .value2 = int32_t(p.flags)});
  for (int i = 0; i + 4 < int(std::size(points)); ++i) b.addNavLink(points[i].name, points[i + 1].name);
  b.addNavLink("eastmid", "hide");
  b.addNavLink("deade", "deadw");  // a link through the wall: a walker following it meets the wall
  b.addNavLink("deadw", "west");
  b.addEntity(playerworld::playerStart({10, kFloor, 26}, 0));
  return b;
}

struct StatesModels {
  std::unique_ptr<tools::Spr3TestEntries> served = [] {
    auto s = std::make_unique<tools::Spr3TestEntries>();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(modelsText()))
      m.figure ? s->spr3(m.id, m.data) : s->obj3(m.id, m.data);
    return s;
  }();
  std::unique_ptr<tools::Spr3TestEntries> items = levelscenario::contentModels({"items.txt", "weapons.txt"});
};

struct Rooms : StatesModels, playerworld::PlayerRun {
  Rooms() : PlayerRun(statesLevel()) {
    registerStateKind();
    GLrandomSeed(55);
    p = player();
    asked().clear();
  }
  // A test kind dropped 2 above `at` facing `yaw`; it lands in its first frames.
  o_statetest_kind* kind(CXvec3 at, float yaw = 270, uint32_t figure = kFull) {
    r_vector r{at.x, at.y - 2.0f, at.z};
    auto* e = static_cast<o_statetest_kind*>(SL_newByName<r_vector&, int>("statetest_kind", r, int(figure)));
    e->angles.y = yaw;
    e->activateDist = 20;
    e->viewConeH = 0.5f;
    e->viewConeV = 0.7f;
    return e;
  }
  // Passes with the named enemies held visible to the player, as the view pass marks what it draws.
  void frames(int n, std::vector<o_baseenemy*> visible = {}) {
    for (int i = 0; i < n; ++i) {
      for (o_baseenemy* e : visible) e->flags |= kBaseVisible;
      PlayerRun::frames(1);
    }
  }
  // The player turned to `yaw` (0: +z, 90: +x).
  void facePlayer(float yaw) { p->angles.y = yaw; }
  o_player_beine* p = nullptr;
};

bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }

// Every random number of the next pass is `value` (the player and the effects draw too, in an order of their own).
void playBackAll(int value) {
  const std::vector<int> values(48, value);
  GLrandomPlayBack(values);
}

// Dormant enemies wake only by what the player does: near enough, or seen by him without the level's flag 1. One
// seen with flag 1 plays its standing pose meanwhile, with flags 1 + 2 nothing; one never near nor seen lies for
// ever. Each case lands, then is watched for 10 s from the start.
TEST(DormantEnemies, WakeByNearnessOrTheSeenRuleAndStayOtherwise) {
  const struct {
    const char* what;
    CXvec3 at;           // where the enemy stands
    float activateDist;  // the seen ones stand 16 away, beyond it: only sight can wake them
    bool seen;           // held visible (the player faces it, nothing between)
    int spawnFlags;
    bool woke;
    bool targetsPlayer;
    uint32_t pose;  // the sequence it shows at the end (0: the frozen still pose, no sequence asked)
  } rows[] = {
      {"behind the wall and far: lies for ever", {50, kFloor, 8}, 20, false, 0, false, false, 0},
      {"behind the wall but within its distance: wakes", {36, kFloor, 20}, 30, false, 0, true, false, 0},
      {"seen by the player: wakes and takes him", {26, kFloor, 26}, 12, true, 0, true, true, 0},
      {"seen with flag 1: stays, plays its standing pose",
       {26, kFloor, 26},
       12,
       true,
       1,
       false,
       false,
       GLcrc32("stehen")},
      {"seen with flags 1 + 2: stays without idle poses", {26, kFloor, 26}, 12, true, 3, false, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Rooms rooms;
    ASSERT_NE(rooms.p, nullptr);
    rooms.facePlayer(90);
    o_statetest_kind* e = rooms.kind(r.at);
    e->spawnFlags = r.spawnFlags;
    e->activateDist = r.activateDist;
    std::vector<o_baseenemy*> visible;
    if (r.seen) visible.push_back(e);
    int dormantAt = -1, wokeAt = -1;
    for (int i = 0; i < 300 && wokeAt < 0; ++i) {
      rooms.frames(1, visible);
      if (dormantAt < 0 && in(e, "deactivated")) dormantAt = rooms.frame();
      if (dormantAt >= 0 && !in(e, "deactivated")) wokeAt = rooms.frame();
    }
    ASSERT_GE(dormantAt, 0) << "landed and lay down " << std::hex << e->stateCrc << " flags " << e->flags << std::dec
                            << " at " << e->position.x << " " << e->position.y << " " << e->position.z << " model "
                            << std::hex << e->model;
    EXPECT_EQ(wokeAt >= 0, r.woke);
    if (r.woke) {
      EXPECT_TRUE(in(e, "standing"));
      EXPECT_NEAR((wokeAt - dormantAt) * 0.033f, 2.0f, 0.15f) << "the first look comes 2 s after lying down";
      EXPECT_EQ(e->perceptionFlags & 0x20, 0x20);
    }
    EXPECT_EQ(e->target.get() == rooms.p, r.targetsPlayer);
    if (!r.woke) {
      EXPECT_EQ(uint32_t(e->currentAnim), r.pose);
    }
  }
}

// Seen with flag 1, a dormant enemy plays, whenever its pose ended, its standing pose 8 times in 9 (the other
// standing pose when it lacks `stehen`), else the first looking-about sequence its figure has.
TEST(DormantEnemies, TheIdlePosesFallBackToWhatTheFigureHas) {
  const struct {
    const char* what;
    uint32_t figure;
    int draw;  // every draw of the look's pass (the draw of 9 decides)
    uint32_t pose;
  } rows[] = {
      {"standing", kFull, 4, GLcrc32("stehen")},
      {"looking about", kFull, 9, GLcrc32("rumgucken")},
      {"the other standing pose", kOldStand, 4, kOtherStand},
      {"the second looking-about sequence", kOldStand, 9, GLcrc32("herumgucken")},
      {"the last looking-about sequence", kLookOnly, 9, kLastLook},
      {"no standing pose: nothing", kLookOnly, 4, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Rooms rooms;
    ASSERT_NE(rooms.p, nullptr);
    rooms.facePlayer(90);
    o_statetest_kind* e = rooms.kind({26, kFloor, 26}, 270, r.figure);
    e->spawnFlags = 1;
    e->activateDist = 12;
    for (int i = 0; i < 120 && !in(e, "deactivated"); ++i) rooms.frames(1, {e});
    ASSERT_TRUE(in(e, "deactivated"));
    // Up to the pass before its first look (16 away: the 1 in 3 that puts a far look off does not count).
    for (int i = 0; i < 200 && e->stateTime + 0.033f <= 4; ++i) rooms.frames(1, {e});
    e->flags |= kBaseSequenceEnded;
    playBackAll(r.draw);
    rooms.frames(1, {e});
    EXPECT_TRUE(in(e, "deactivated"));
    EXPECT_EQ(uint32_t(e->currentAnim), r.pose);
    EXPECT_EQ(e->target.get(), nullptr) << "flag 1 takes no target";
  }
}

// A dormant enemy the player sees from 30 units or more looks again after a pause 2 times in 3 instead of waking;
// from nearer the draw does not hold it.
TEST(DormantEnemies, FromThirtyUnitsAwayTwoLooksInThreeArePutOff) {
  const struct {
    const char* what;
    float x;
    int draw;  // every draw of the look's pass: of 3, then the pause's
    bool woke;
  } rows[] = {
      {"32 away, put off", 42, 16384, false},
      {"32 away, the third draw", 42, 0, true},
      {"24 away, never put off", 34, 16384, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Rooms rooms;
    ASSERT_NE(rooms.p, nullptr);
    rooms.facePlayer(90);
    o_statetest_kind* e = rooms.kind({r.x, kFloor, 26});
    e->activateDist = 12;
    for (int i = 0; i < 120 && !in(e, "deactivated"); ++i) rooms.frames(1, {e});
    ASSERT_TRUE(in(e, "deactivated"));
    for (int i = 0; i < 200 && e->stateTime + 0.033f <= 4; ++i) rooms.frames(1, {e});
    playBackAll(r.draw);
    rooms.frames(1, {e});
    EXPECT_EQ(!in(e, "deactivated"), r.woke);
    if (!r.woke) {
      EXPECT_NEAR(e->stateTime, 1.0f + 0.033f, 0.04f) << "it looks again 3 s later";
    }
  }
}

// Awake and standing with nothing to think about: the first idle 2 s after it stood up, the next 4 - 6r s later (r
// the draw), at once when that is negative. Told to wander it wanders 3 s, then walks. An attack animation ends in
// standing.
TEST(StandingEnemies, IdleRhythmWanderTimerAndTheAttackAnimationsEnd) {
  Rooms rooms;
  ASSERT_NE(rooms.p, nullptr);
  o_statetest_kind* e = rooms.kind({50, kFloor, 8});
  rooms.frames(45);
  ASSERT_TRUE(in(e, "deactivated"));
  e->nextThinkTime = 1e6f;
  SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
  ASSERT_TRUE(in(e, "standing"));
  const float stood = GLbaseenemyNow();
  asked().clear();
  // Up to the pass of the next idle, whose draw of the time in state is `draw`; the idle's time.
  const auto idleWith = [&](int draw) {
    const size_t before = asked().size();
    for (int i = 0; i < 300 && e->stateTime + 0.033f <= 4; ++i) rooms.frames(1);
    playBackAll(draw);
    rooms.frames(1);
    return asked().size() == before + 1 ? asked().back().at : -1.0f;
  };
  const float first = idleWith(16383);  // 0.5: 3 s in the state, the next idle 1 s later
  EXPECT_NEAR(first - stood, 2.0f, 0.05f);
  const float second = idleWith(32767);  // 6 s: beyond 4, the next idle on the next pass
  EXPECT_NEAR(second - first, 1.0f, 0.05f);
  const float third = idleWith(0);
  EXPECT_NEAR(third - second, 0.033f, 0.01f);
  EXPECT_TRUE(in(e, "standing"));

  SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 31);
  const float wandered = GLbaseenemyNow();
  ASSERT_TRUE(in(e, "wander"));
  for (int i = 0; i < 200 && in(e, "wander"); ++i) rooms.frames(1);
  EXPECT_NEAR(GLbaseenemyNow() - wandered, 3.0f, 0.05f) << "then it walks";

  // A hostile enemy beside the player kicks; the kick's animation (0.8 s) ends in standing.
  o_statetest_kind* k = rooms.kind({12, kFloor, 26}, 270);
  rooms.facePlayer(0);  // looking past it: no dodge out of his line of fire
  k->mood = -1;
  k->nearDist = 3;
  k->target = rooms.p;
  asked().clear();
  int kicked = -1, stoodAgain = -1;
  for (int i = 0; i < 200 && stoodAgain < 0; ++i) {
    rooms.frames(1);
    if (kicked < 0 && in(k, "playanim") && !asked().empty() && asked()[0].what == "kick") kicked = rooms.frame();
    if (kicked >= 0 && !in(k, "playanim")) stoodAgain = rooms.frame();
  }
  ASSERT_GE(kicked, 0) << "it kicked";
  ASSERT_GE(stoodAgain, 0);
  EXPECT_NEAR((stoodAgain - kicked) * 0.033f, 0.8f, 0.1f);
}

// The orders of trigger modes 21 to 36 to an awake enemy in the east room's corner, the player by the door facing it:
// the state each leaves, the attack mode and the time to the next think. Orders the enemy cannot follow change
// nothing.
TEST(EnemyOrders, TriggerModesTwentyOneToThirtySixTable) {
  const struct {
    int mode;
    const char* state;
    int attackMode;   // -1: left as it was (3)
    float nextThink;  // seconds from now; <0: left as it was
  } rows[] = {
      {21, "standing", -1, -1}, {22, "walking", 4, 2},  {23, "walking", 5, 4},    {24, "walking", 4, 2},
      {25, "standing", -1, -1}, {26, "walking", 4, 10}, {27, "standing", -1, -1}, {28, "walking", 4, 10},
      {29, "walking", 4, 5},    {30, "walking", 4, 8},  {31, "wander", -1, -1},   {32, "walking", 5, 3},
      {33, "standing", 0, 2},   {34, "walking", 4, 5},  {35, "standing", -1, -1}, {36, "walking", 4, 5},
  };
  Rooms rooms;
  ASSERT_NE(rooms.p, nullptr);
  // Goodies the searches may find: a health ball and ammunition near the enemy; no weapon.
  r_vector turn{0, 0, 0};
  r_vector ball{44, kFloor - 0.3f, 12}, ammo{52, kFloor - 0.3f, 14};
  SL_newByName<r_vector&, r_vector&>("a_plasma_ball_10", ball, turn);
  SL_newByName<r_vector&, r_vector&>("ammo_partikel_50", ammo, turn);
  rooms.frames(30);
  for (const auto& r : rows) {
    SCOPED_TRACE("mode " + std::to_string(r.mode));
    o_statetest_kind* e = rooms.kind({50, kFloor, 8});
    e->nextThinkTime = 1e6f;
    e->callDist = 5;
    e->farDist = 12;
    e->throwDist = 8;
    e->nearDist = 3;
    e->navTargetPoint[0] = GLnavFind(GLcrc32("west"));
    e->navTargetPoint[1] = -1;
    for (int i = 0; i < 60 && !in(e, "deactivated"); ++i) rooms.frames(1);
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
    ASSERT_TRUE(in(e, "standing"));
    e->attackMode = 3;
    e->nextThinkTime = 1e6f;
    // The player stands by the door for the order (his body would put him back at his place in a pass).
    const CXvec3 home = rooms.p->position;
    const float homeYaw = rooms.p->angles.y;
    rooms.p->position = {40, kFloor, 25};
    rooms.facePlayer(270);
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(rooms.p), r.mode);
    rooms.p->position = home;
    rooms.facePlayer(homeYaw);
    const float now = GLbaseenemyNow();
    EXPECT_TRUE(in(e, r.state)) << std::hex << "state 0x" << e->stateCrc;
    EXPECT_EQ(e->attackMode, r.attackMode < 0 ? 3 : r.attackMode);
    if (r.nextThink < 0)
      EXPECT_EQ(e->nextThinkTime, 1e6f);
    else
      EXPECT_NEAR(e->nextThinkTime - now, r.nextThink, 0.001f);
    if (r.mode == 21) {
      EXPECT_EQ(e->mood, -100);
    }
    if (r.mode == 21 || r.mode == 22 || r.mode == 23 || r.mode == 24) {
      EXPECT_EQ(e->target.get(), rooms.p);
    }
    if (r.mode == 31) {
      EXPECT_EQ(e->stateTimer, 3);
    }
    if (r.mode == 30) {
      ASSERT_FALSE(asked().empty());
      EXPECT_EQ(asked().back().what, "called") << "its help call reaches itself";
    }
    if (std::string(r.state) == "walking") {
      EXPECT_GT(e->path.size(), 0) << "with a path";
    }
    SL_die(e);
    asked().clear();
    rooms.frames(1);
  }
}

// A walker whose path runs into the wall stands still there: after half a second it turns a step and, unable to
// jump (no jump sequence), asks itself for the way behind the player (mode 28) and walks it, thinking again in 10 s;
// with a jump sequence it jumps and wanders instead.
TEST(WalkingEnemies, StuckAtAWallItTurnsThenTakesTheWayBehindThePlayerOrJumps) {
  for (const bool jumper : {false, true}) {
    SCOPED_TRACE(jumper ? "with a jump" : "without a jump");
    Rooms rooms;
    ASSERT_NE(rooms.p, nullptr);
    o_statetest_kind* e = rooms.kind({37, kFloor, 10}, 270, jumper ? kJumper : kFull);
    e->nextThinkTime = 1e6f;
    for (int i = 0; i < 60 && !in(e, "deactivated"); ++i) rooms.frames(1);
    SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(nullptr), 0);
    e->target = rooms.p;
    e->path.clear();
    e->path.push() = r_navPathNode{GLnavFind(GLcrc32("deadw")), 0};
    e->attackMode = 5;
    rooms.facePlayer(0);  // facing along the west room: the way to the point behind him does not cross his front
    SL_stateset(e, GLcrc32("walking"));
    const float walked = GLbaseenemyNow();
    const float yaw = e->angles.y;
    int escaped = -1, jumped = -1;
    for (int i = 0; i < 150 && escaped < 0 && jumped < 0; ++i) {
      rooms.frames(1);
      if (e->attackMode == 4) escaped = rooms.frame();
      if (e->flags & kBaseenemyNoGravity) jumped = rooms.frame();
    }
    EXPECT_GT(e->position.x, 33) << "still on its side of the wall";
    EXPECT_NE(e->angles.y, yaw) << "it turned";
    if (!jumper) {
      ASSERT_GE(escaped, 0);
      EXPECT_GT(GLbaseenemyNow() - walked, 0.5f);
      EXPECT_TRUE(in(e, "walking"));
      EXPECT_NEAR(e->nextThinkTime - GLbaseenemyNow(), 10, 0.04f);
      ASSERT_GT(e->path.size(), 0) << "a way behind the player";
      EXPECT_EQ(e->path[e->path.size() - 1].point, GLnavFind(GLcrc32("westfar")));
    } else {
      ASSERT_GE(jumped, 0);
      EXPECT_LT(escaped, 0);
    }
  }
}

}  // namespace enemy_states_test
