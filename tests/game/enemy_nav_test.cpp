// The base enemy's way-finding and perception on a built level: free ways by offset (drops, water, walls, flight),
// nav points ahead, following a path, the distance-keeping search, hiding places, and what the enemy sees.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_goodies.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/world/sl_baseanim.h"
#include "level/xnav.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"

namespace enemy_nav_test {

constexpr uint32_t kNavEnemyModel = 0x00307E60;

// A stone hall 40 x 10 x 40 (floor y -0.5 inside 0.5 walls) with three plinths (5, 3 and 0.5 high) along its
// west side, a pillar in the middle and a pool room to the east (water, floor at the same height) through a
// portal.
tools::Lev1Builder navHall() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f, .sound = 1});
  b.addMedium({.name = "air"});
  b.addMedium({.name = "water", .content = 1});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -10, 0}, {40, 0, 40}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "air"});
  b.addRoom({.name = "pool",
             .planes = tools::lev1BoxPlanes({40, -10, 0}, {60, 0, 40}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "water"});
  b.addPortal({.roomA = "hall", .roomB = "pool", .width = 30, .height = 9});
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({2, -5.5f, 2}, {8, -0.5f, 8}), .material = "stone"});
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({2, -3.5f, 12}, {8, -0.5f, 18}), .material = "stone"});
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({2, -1.0f, 22}, {8, -0.5f, 28}), .material = "stone"});
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({20, -10, 18}, {21, -0.5f, 22}), .material = "stone"});
  return b;
}

struct o_navtest_player : o_person {};
o_navtest_player* navPlayerInit(o_navtest_player* self, r_vector& at) {
  fE_person__666init(self, int(kNavEnemyModel), at, 0);
  return self;
}

// A kind whose free ways to either side are scripted and whose dodges and help calls are recorded.
struct o_navtest_recorder : o_baseenemy {};
std::vector<std::string>& navCalls() {
  static std::vector<std::string> c;
  return c;
}
float gNavFreeRight = 0, gNavFreeLeft = 0;
// Facing +z, its right side is +x.
float navRecorderWalkBy(o_navtest_recorder*, r_vector& d) { return d.x > 0 ? gNavFreeRight : gNavFreeLeft; }
void navRecorderEscape(o_navtest_recorder*, int side) { navCalls().push_back("escape " + std::to_string(side)); }
void navRecorderCalled(o_navtest_recorder* self, TXslObject*) {
  navCalls().push_back("called rank " + std::to_string(self->helpRank));
}
void registerNavRecorder() {
  if (GLslcppClassFind(GLcrc32("navtest_recorder"))) return;
  SLclass<o_navtest_recorder, o_baseenemy>("navtest_recorder", 3)
      .init<&fD_baseenemy__666init>()
      .method<&navRecorderWalkBy>(slot_baseenemy_canWalkBy)
      .method<&navRecorderEscape>(slot_baseenemy_playEscapeAnimation)
      .method<&navRecorderCalled>(slot_baseenemy_calledBy)
      .add();
}

// The speech events the enemies sent to the world's speech object.
std::vector<int>& navSpeech() {
  static std::vector<int> s;
  return s;
}
void navRecordSpeech(int event, r_vector&, TXslObject*) { navSpeech().push_back(event); }

// The names of the objects a list of trigger records fired ("seenby" of "seenby:3 by ...").
std::vector<std::string> navFired() {
  std::vector<std::string> names;
  for (const std::string& d : trigtest::done()) names.push_back(d.substr(0, d.find(':')));
  trigtest::done().clear();
  return names;
}

class EnemyNav : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterBaseenemy();
    if (!GLslcppClassFind(GLcrc32("navtest_player")))
      SLclass<o_navtest_player, o_person>("navtest_player", 3).init<&navPlayerInit>().add();
    tools::Spr3Builder m;
    m.box({-0.4f, -1.8f, -0.4f}, {0.4f, 0, 0.4f});
    for (int i = 0; i < 10; ++i) m.frame({float(i) / 10.0f, {}});
    m.sequence(GLcrc32("stehen"), 0.0f, 0.4f, 1);
    m.sequence(GLcrc32("versinken"), 0.5f, 0.9f, 0);
    models_.spr3(kNavEnemyModel, m.build());
    loadLevel(navHall(), {});
    GLrandomSeed(3);
    registerNavRecorder();
    navCalls().clear();
    navSpeech().clear();
    SL_setfunction("enemySpeech", &navRecordSpeech);
  }
  void TearDown() override {
    SL_setfunction("enemySpeech", static_cast<TXenemySpeechFn*>(nullptr));
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  o_baseenemy* enemy(CXvec3 at, float yaw = 0) {
    r_vector p{at.x, at.y, at.z};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", p, int(kNavEnemyModel)));
    e->angles.y = yaw;
    e->nextThinkTime = 1e6f;
    SL_stateset(e, GLcrc32("nothing"));
    return e;
  }
  o_navtest_recorder* recorder(CXvec3 at, int helpRank) {
    r_vector p{at.x, at.y, at.z};
    auto* e =
        static_cast<o_navtest_recorder*>(SL_newByName<r_vector&, int>("navtest_recorder", p, int(kNavEnemyModel)));
    e->helpRank = helpRank;
    e->nextThinkTime = 1e6f;
    SL_stateset(e, GLcrc32("nothing"));
    return e;
  }
  static void fires(TXtrigList& list, const char* name) {
    r_trigStruct& t = list.push();
    t.target = trigtest::makeObject(name);
    t.mode = 3;
  }
  o_person* player(CXvec3 at, float yaw = 0) {
    r_vector p{at.x, at.y, at.z};
    auto* pl = static_cast<o_person*>(SL_newByName<r_vector&>("navtest_player", p));
    pl->angles.y = yaw;
    clock_->slots[0] = pl;
    return pl;
  }
  static float walkBy(o_baseenemy* e, CXvec3 d) {
    r_vector v{d.x, d.y, d.z};
    return SL_call(e, slot_baseenemy_canWalkBy, v);
  }
  static float jumpBy(o_baseenemy* e, CXvec3 d) {
    r_vector v{d.x, d.y, d.z};
    return SL_call(e, slot_baseenemy_canJumpBy, v);
  }
  static int point(CXvec3 at, unsigned flags = 0) { return GLnavAdd(at, 0, 4, flags); }
  static void link(int a, int b) {
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      const TXnavPoint& p = GLnavPoint[from];
      for (int e = p.firstEdge; e < p.firstEdge + p.edgeCount; ++e)
        if (GLnavEdge[e].target == -1) {
          GLnavEdge[e] = {to, 1, 0};
          break;
        }
    }
  }
  tools::Spr3TestEntries models_;
};

TEST_F(EnemyNav, FreeWaysByOffsetTable) {
  const struct {
    const char* what;
    CXvec3 at, offset;
    int32_t contentMask;
    bool flying;
    float walk, jump;
  } rows[] = {
      {"a drop of 5 off the high plinth", {7.5f, -5.5f, 5}, {2, 0, 0}, 1, false, 0, 0},
      {"a drop of 3: a jump only", {7.5f, -3.5f, 15}, {2, 0, 0}, 1, false, 0, 1},
      {"a step of 0.5 down", {7.5f, -1.0f, 25}, {2, 0, 0}, 1, false, 1, 1},
      {"level floor", {15, -0.5f, 10}, {2, 0, 0}, 1, false, 1, 1},
      {"into the pool: a dry walker may not", {38, -0.5f, 20}, {4, 0, 0}, 1, false, 0, 0},
      {"into the pool: a swimmer may", {38, -0.5f, 20}, {4, 0, 0}, 4, false, 1, 1},
      {"a flyer over the high plinth's edge", {7.5f, -5.5f, 5}, {2, 0, 0}, 1, true, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_baseenemy* e = enemy(r.at);
    e->contentMask = r.contentMask;
    if (r.flying) e->flags |= kBaseFlying;
    EXPECT_FLOAT_EQ(walkBy(e, r.offset), r.walk);
    EXPECT_FLOAT_EQ(jumpBy(e, r.offset), r.jump);
    SL_die(e);
  }
  // A wall: the free share of the line up to the pillar's face (x 20 from x 18, 4 ahead).
  o_baseenemy* e = enemy({18, -0.5f, 20});
  EXPECT_NEAR(walkBy(e, {4, 0, 0}), 0.5f, 0.02f);
}

TEST_F(EnemyNav, ThePointAheadWinsOverANearerOneBehindMaskedAndWalledPointsAreSkipped) {
  const int behind = point({12, -1, 10});
  const int ahead = point({10, -1, 14.5f});
  const int masked = point({10, -1, 12}, 0x04);  // needs water: a dry walker's search mask refuses it
  const int walled = point({22, -1, 20});        // behind the pillar
  o_baseenemy* e = enemy({10, -0.5f, 10}, 0);    // facing +z
  r_vector at{10, -0.5f, 10};
  EXPECT_EQ(SL_call(e, slot_baseenemy_findNavPointInDirection, at, 20.0f), ahead);
  EXPECT_EQ(SL_call(e, slot_baseenemy_findNavPoint, at, 20.0f), behind) << "the nearest free point";
  e->angles.y = 180;
  EXPECT_EQ(SL_call(e, slot_baseenemy_findNavPointInDirection, at, 20.0f), behind);
  e->contentMask = 4;  // a swimmer may use the wet point
  EXPECT_EQ(SL_call(e, slot_baseenemy_findNavPoint, at, 20.0f), masked);
  o_baseenemy* shadowed = enemy({18, -0.5f, 20}, 90);
  r_vector there{18, -0.5f, 20};
  EXPECT_NE(SL_call(shadowed, slot_baseenemy_findNavPointInDirection, there, 20.0f), walled);
}

TEST_F(EnemyNav, AWalkOverFourPointsReachesThemInOrderAndFiresTheNavTargetOnce) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = point({10.0f + 4 * float(i), -1, 30});
  for (int i = 0; i < 3; ++i) link(p[i], p[i + 1]);
  o_baseenemy* e = enemy({10, -0.5f, 30}, 90);
  TXslObject* counter = trigtest::makeObject("navmark");
  trigtest::done().clear();
  r_trigStruct& t = e->navTargetTargets[0].push();
  t.target = counter;
  t.mode = 3;
  e->navTargetPoint[0] = p[2];
  ASSERT_TRUE(SL_call(e, slot_baseenemy_navFindPathDestId, p[3], 0));
  ASSERT_EQ(e->path.size(), 3) << "it starts at the point ahead, not at the one under its feet";
  std::vector<int> reached;
  for (int guard = 0; guard < 20 && e->path.size() > 0; ++guard) {
    const int next = e->path[0].point;
    // The motion pass is not part of this fixture: the enemy is carried onto the point it walks to.
    e->position = GLnavPoint[next].pos + CXvec3{0, 0.5f, 0};
    ASSERT_EQ(SL_call(e, slot_baseenemy_navWalk), 1);
    if (e->path.size() == 0 || e->path[0].point != next) reached.push_back(next);
  }
  EXPECT_EQ(reached, (std::vector<int>{p[1], p[2], p[3]}));
  EXPECT_EQ(trigtest::done(), std::vector<std::string>{"navmark:3 by <unkn>"}) << "navTargetTargets[0] fired once";
  EXPECT_TRUE(e->perceptionFlags & 8);
  EXPECT_EQ(SL_call(e, slot_baseenemy_navWalk), 0) << "no path left";
  e->spawnFlags = 4;
  ASSERT_TRUE(SL_call(e, slot_baseenemy_navFindPathDestId, p[0], 0));
  EXPECT_EQ(SL_call(e, slot_baseenemy_navWalk), 0) << "told to stay in place";
}

// On a path, a flyer that sees its target turns to the target and keeps the path for later; one that does not see
// it, or any walker, turns to the path's next point and drops the point on reaching it.
TEST_F(EnemyNav, AFlyerOnAPathHeadsForATargetItSeesElseAlongThePathTable) {
  constexpr int32_t kWalker = 1, kFlyer = 2;
  const int next = point({10, -1, 30});  // straight ahead of the enemy (heading 0)
  const struct {
    const char* what;
    int32_t contentMask;
    float activateDist;
    float heading;  // where it turns: 90 the target, 0 the path's point
  } rows[] = {
      {"a flyer that sees its target", kFlyer, 30, 90},
      {"a flyer whose target is beyond its sight", kFlyer, 5, 0},
      {"a walker that sees its target keeps to the path", kWalker, 30, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_person* p = player({25, -0.5f, 10});  // due east of the enemy, in its sight from the point too
    o_baseenemy* e = enemy({10, -0.5f, 10}, 45);
    e->contentMask = r.contentMask;
    e->viewConeH = e->viewConeV = -1;
    e->activateDist = r.activateDist;
    e->target = p;
    e->path.grow(1);
    e->path[0] = {next, -1};
    SL_curdeltatime = 0.1f;
    for (int frame = 0; frame < 10; ++frame) ASSERT_EQ(SL_call(e, slot_baseenemy_navWalk), 1);
    EXPECT_NEAR(GLenemyWrap180(e->angles.y - r.heading), 0, 0.01f);
    ASSERT_EQ(e->path.size(), 1) << "not there yet";
    // Carried onto the point: the walker and the flyer that does not see its target are there; the flyer that
    // sees it is on its way to the target, not to the point.
    e->position = {10, -0.5f, 30};
    SL_call(e, slot_baseenemy_navWalk);
    EXPECT_EQ(e->path.size(), r.heading == 90 ? 1 : 0);
    SL_die(e);
    SL_die(p);
  }
}

// A walk to a goal the graph cannot reach ends at the reachable point nearest the goal for the think step, the
// orders and a help call; a search for items takes only a goal it can reach and leaves the path as it was.
TEST_F(EnemyNav, AnUnreachableGoalGivesTheNearestPointExceptToAnItemSearchTable) {
  SLregisterItemClasses();
  const int a0 = point({10, -1, 30}), a1 = point({14, -1, 30}), a2 = point({18, -1, 30});
  const int island = point({26, -1, 30});  // linked to nothing
  link(a0, a1);
  link(a1, a2);
  using Setup = std::function<int(o_baseenemy*, o_person*)>;  // the call's result
  const auto order = [](int mode) {
    return [mode](o_baseenemy* e, o_person* p) {
      SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(p), mode);
      return int(e->stateCrc == GLcrc32("walking"));
    };
  };
  const struct {
    const char* what;
    Setup call;
    int found, goal;
  } rows[] = {
      {"think, hostile",
       [](o_baseenemy* e, o_person* p) {
         e->mood = -1;
         e->target = p;
         e->path.clear();
         SL_stateset(e, GLcrc32("walking"));  // on its way: no turn first
         SL_call(e, slot_baseenemy_think);
         return int(e->attackMode == 5);
       },
       1, a2},
      {"think, with a way to somewhere else",
       [](o_baseenemy* e, o_person* p) {
         e->target = p;
         SL_call(e, slot_baseenemy_think);
         return int(e->attackMode == 5);
       },
       1, a2},
      {"order 23: to the target", order(23), 1, a2},
      {"order 26: to its first nav target", order(26), 1, a2},
      {"called by an enemy at the goal",
       [this](o_baseenemy* e, o_person* p) {
         o_baseenemy* caller = enemy({26, -0.5f, 30});
         caller->target = p;
         SL_call(e, slot_baseenemy_calledBy, static_cast<TXslObject*>(caller));
         return int(e->stateCrc == GLcrc32("walking"));
       },
       1, a2},
      {"a goodie search",
       [](o_baseenemy* e, o_person*) {
         r_vector at{26, -0.5f, 30.5f};
         TXslObject* ball = nullptr;
         int type = 1;
         while (type <= 47 && !(GLgoodieType(type) && std::string(GLgoodieType(type)->className) == "a_plasma_ball_10"))
           ++type;
         fD_createItem_goodie(at, type, ball);
         return SL_call(e, slot_baseenemy_navFindPathGoodie, 0);
       },
       0, a0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_person* p = player({28, -0.5f, 30}, 90);     // beyond a direct walk, looking away
    o_baseenemy* e = enemy({17, -0.5f, 30}, 270);  // facing the way's start (14), its back to the island
    e->farDist = e->throwDist = -1;
    e->nearDist = 2;
    e->navTargetPoint[0] = island;
    e->path.grow(1);
    e->path[0] = {a0, -1};  // an older way, kept when no new one is found
    EXPECT_EQ(r.call(e, p), r.found);
    EXPECT_EQ(e->path.size() > 0 ? e->path[e->path.size() - 1].point : -1, r.goal);
    for (const char* made : {"baseenemy", "navtest_player", "item"})
      for (TXslObject* o : objectsOf(made)) SL_die(o);
  }
}

TEST_F(EnemyNav, KeepingDistanceFindsThePointAtTheAskedDistanceNotItsSquareRoot) {
  const struct { float value, expectedX; } rows[] = {{6, 16}, {2, 12}, {8, 18}};
  int points[5];
  for (int i = 0; i < 5; ++i) points[i] = point({10.0f + 2 * float(i + 1), -1, 10});
  for (int i = 0; i < 4; ++i) link(points[i], points[i + 1]);
  o_person* target = player({10, -0.5f, 10});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    o_baseenemy* e = enemy({14, -0.5f, 10}, 90);
    e->target = target;
    ASSERT_TRUE(SL_call(e, slot_baseenemy_navFindPathMinDist, r.value));
    EXPECT_FLOAT_EQ(GLnavPoint[e->path[e->path.size() - 1].point].pos.x, r.expectedX);
    SL_die(e);
  }
}

// A hiding place is the nearest hiding point the player cannot see; when he sees them all, one drawn at random;
// none within 10: no way.
TEST_F(EnemyNav, AHidingPlaceIsTheNearestOneThePlayerCannotSeeElseADrawnOneTable) {
  const int open = point({14, -1, 20}, 0x40);    // nearer the enemy
  const int hidden = point({23, -1, 20}, 0x40);  // behind the pillar from the player at (12, 20)
  const int plain = point({16, -1, 22});
  const int far = point({16, -1, 34});
  link(open, plain);
  link(plain, hidden);
  link(plain, far);
  const struct {
    const char* what;
    CXvec3 player, enemy;
    int draw;  // -1: nothing drawn
    int found, goal;
  } rows[] = {
      {"the nearest one he cannot see", {12, -0.5f, 20}, {16, -0.5f, 21}, -1, 1, hidden},
      {"he sees both: the first drawn", {24, -0.5f, 25}, {16, -0.5f, 21}, 0, 1, open},
      {"he sees both: the second drawn", {24, -0.5f, 25}, {16, -0.5f, 21}, 1, 1, hidden},
      {"no hiding point within 10", {12, -0.5f, 20}, {16, -0.5f, 34}, -1, 0, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_person* p = player(r.player, 90);
    o_baseenemy* e = enemy(r.enemy, 90);
    const int draw[] = {r.draw};
    if (r.draw >= 0) GLrandomPlayBack(draw);
    EXPECT_EQ(SL_call(e, slot_baseenemy_navFindPathHide), r.found);
    EXPECT_EQ(e->path.size() > 0 ? e->path[e->path.size() - 1].point : -1, r.goal);
    SL_die(e);
    SL_die(p);
  }
}

// The way behind the player: the nearest point within 8 on his back side is the goal, and edges crossing his front
// near him are closed for the search (the way goes round); none behind him within 8: no way.
TEST_F(EnemyNav, TheWayBehindThePlayerEndsAtTheNearestPointAtHisBackAndGoesRoundHisFront) {
  const int a = point({32, -1, 34}), b = point({32, -1, 25}), c = point({32, -1, 15}), d = point({37, -1, 15}),
            side = point({37, -1, 30});
  link(a, b);
  link(b, c);  // passes the player's front
  link(a, side);
  link(side, d);
  link(d, c);
  const struct {
    const char* what;
    CXvec3 player;
    float yaw;
    int found, goal;
    std::vector<int> way;
  } rows[] = {
      {"facing the enemy: the point at his back, round his front", {32, -0.5f, 20}, 0, 1, c, {side, d, c}},
      {"turned away: the point ahead of him is at his back", {32, -0.5f, 20}, 180, 1, b, {b}},
      {"nothing at his back within 8", {32, -0.5f, 5}, 0, 0, -1, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_person* p = player(r.player, r.yaw);
    o_baseenemy* e = enemy({32, -0.5f, 34}, 180);
    EXPECT_EQ(SL_call(e, slot_baseenemy_navFindPathBack), r.found);
    std::vector<int> way;
    for (int i = 0; i < e->path.size(); ++i) way.push_back(e->path[i].point);
    if (!way.empty() && way.front() == a) way.erase(way.begin());
    EXPECT_EQ(way, r.way);
    SL_die(e);
    SL_die(p);
  }
}

// A search for goodies takes the nearest item of the kind's class (health balls, weapons, ammunition) within 10 and
// walks to the nav point by it; none of that class near: no way.
TEST_F(EnemyNav, AGoodieSearchWalksToTheNearestItemOfItsKind) {
  SLregisterItemClasses();
  const int home = point({30, -1, 30}), byBall = point({30, -1, 36}), byFarBall = point({36, -1, 30}),
            byAmmo = point({24, -1, 30});
  link(home, byBall);
  link(home, byFarBall);
  link(home, byAmmo);
  const auto item = [](const char* className, CXvec3 at) {
    int type = 1;
    while (type <= 47 && !(GLgoodieType(type) && std::string(GLgoodieType(type)->className) == className)) ++type;
    r_vector p{at.x, at.y, at.z};
    TXslObject* made = nullptr;
    fD_createItem_goodie(p, type, made);
    return made;
  };
  ASSERT_NE(item("a_plasma_ball_10", {30, -0.5f, 37}), nullptr);
  ASSERT_NE(item("a_plasma_ball_20", {37, -0.5f, 30}), nullptr);
  ASSERT_NE(item("ammo_partikel_50", {23, -0.5f, 30}), nullptr);
  const struct {
    int kind;
    int found, goal;
    CXvec3 goalItem;
  } rows[] = {
      {0, 1, byBall, {30, -0.5f, 37}},
      {2, 1, byAmmo, {23, -0.5f, 30}},
      {1, 0, -1, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    o_baseenemy* e = enemy({30, -0.5f, 31}, 0);
    EXPECT_EQ(SL_call(e, slot_baseenemy_navFindPathGoodie, r.kind), r.found);
    if (r.found) {
      ASSERT_GT(e->path.size(), 0);
      EXPECT_EQ(e->path[e->path.size() - 1].point, r.goal);
      EXPECT_NEAR(e->goodieGoal.x, r.goalItem.x, 0.01f);
      EXPECT_NEAR(e->goodieGoal.z, r.goalItem.z, 0.01f);
    }
    SL_die(e);
  }
}

TEST_F(EnemyNav, WhatTheEnemySeesUnderThreeConeSettings) {
  const struct {
    const char* what;
    float coneH, coneV;
    CXvec3 other;
    bool seen;
  } rows[] = {
      {"ahead, narrow cone", 0.5f, 0.5f, {10, -0.5f, 20}, true},
      {"to the side, narrow cone", 0.5f, 0.5f, {20, -0.5f, 10}, false},
      {"to the side, wide cone", -0.1f, 0.5f, {20, -0.5f, 10}, true},
      {"behind, wide cone", -0.1f, 0.5f, {10, -0.5f, 2}, false},
      {"behind, 90 degrees up and down: all round", 0.5f, 0.0f, {10, -0.5f, 2}, true},
      {"above, narrow cone", 0.5f, 0.5f, {10, -8.0f, 10.5f}, false},
      {"behind the pillar", -1, -1, {23, -0.5f, 20}, false},
      {"beyond activateDist", -1, -1, {38, -0.5f, 38}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    o_baseenemy* e = enemy({10, -0.5f, 10}, 0);
    if (std::string(r.what) == "behind the pillar") e->position = {17, -0.5f, 20};
    e->viewConeH = r.coneH;
    e->viewConeV = r.coneV;
    e->activateDist = 20;
    o_person* other = player(r.other);
    EXPECT_EQ(SL_call(e, slot_baseenemy_canSeeBase, static_cast<TXslObject*>(other)), int(r.seen));
    SL_die(e);
    SL_die(other);
  }
}

TEST_F(EnemyNav, SeenByThePlayerNeedsTheVisibleBitHisViewAndAFreeLine) {
  o_baseenemy* e = enemy({10, -0.5f, 20}, 0);
  o_person* p = player({10, -0.5f, 10}, 0);  // looking +z at the enemy
  EXPECT_EQ(SL_call(e, slot_baseenemy_canBeSeenByPlayer), 0) << "not drawn";
  e->flags |= kBaseVisible;
  p->angles.y = 90;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canBeSeenByPlayer), 0) << "outside 60 degrees of his view";
  p->angles.y = 20;
  e->spawnFlags = 1;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canBeSeenByPlayer), 1);
  EXPECT_EQ(e->target.get(), nullptr) << "spawnflag 1 takes no target";
  e->spawnFlags = 0;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canBeSeenByPlayer), 1);
  EXPECT_EQ(e->target.get(), p);
  e->position = {25, -0.5f, 20};
  p->position = {16, -0.5f, 20};
  p->angles.y = 90;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canBeSeenByPlayer), 0) << "the pillar between them";
}

TEST_F(EnemyNav, HearingNeedsADistanceAndNoTarget) {
  o_person* p = player({14, -0.5f, 10});
  o_baseenemy* e = enemy({10, -0.5f, 10});
  EXPECT_EQ(SL_call(e, slot_baseenemy_canHearPlayerOrDrone), nullptr) << "deaf";
  e->hearDist = 5;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canHearPlayerOrDrone), p);
  e->target = p;
  EXPECT_EQ(SL_call(e, slot_baseenemy_canHearPlayerOrDrone), nullptr) << "has a target";
}

// What the enemy notices first: being seen by the player, then seeing him, then hearing him, each once; a queued
// primary target wins over the player seen.
TEST_F(EnemyNav, TheNextTargetIsSeenByBeforeSawBeforeHeardEachOnceAndAQueuedTargetWins) {
  o_person* p = player({10, -0.5f, 10}, 0);  // looking +z at the enemies
  p->name_id = int32_t(GLslIdGetCRC32(GLslIdAdd("zeuge")));
  const auto facingHim = [&] {
    o_baseenemy* e = enemy({10, -0.5f, 20}, 180);
    e->viewConeH = e->viewConeV = 0.5f;
    e->activateDist = 20;
    e->hearDist = 15;
    fires(e->seenByPlayerTargets, "seenby");
    fires(e->sawPlayerTargets, "saw");
    fires(e->heardTargets, "heard");
    trigtest::done().clear();
    return e;
  };
  o_baseenemy* seenBy = facingHim();
  seenBy->flags |= kBaseVisible;
  SL_call(seenBy, slot_baseenemy_checkNextTarget);
  ASSERT_EQ(trigtest::done().size(), 1u);
  ASSERT_NE(GLtrigName(p), GLtrigName(seenBy));
  EXPECT_EQ(trigtest::done()[0], "seenby:3 by " + GLtrigName(p)) << "the player is the activator";
  EXPECT_EQ(navFired(), std::vector<std::string>{"seenby"});
  EXPECT_EQ(seenBy->target.get(), p);
  EXPECT_EQ(seenBy->perceptionFlags & 7, 2);
  SL_call(seenBy, slot_baseenemy_checkNextTarget);
  EXPECT_TRUE(navFired().empty()) << "once seen by him it looks no further";
  SL_die(seenBy);

  o_baseenemy* sees = facingHim();  // not drawn: he cannot see it
  navSpeech().clear();
  SL_call(sees, slot_baseenemy_checkNextTarget);
  EXPECT_EQ(navFired(), std::vector<std::string>{"saw"});
  EXPECT_EQ(sees->target.get(), nullptr) << "seeing him sets no target";
  SL_call(sees, slot_baseenemy_checkNextTarget);
  EXPECT_EQ(navFired(), std::vector<std::string>{"heard"}) << "seen already: heard next";
  SL_call(sees, slot_baseenemy_checkNextTarget);
  EXPECT_TRUE(navFired().empty());
  EXPECT_EQ(sees->perceptionFlags & 7, 1 | 4);
  EXPECT_EQ(navSpeech(), (std::vector<int>{1, 10})) << "seen, then heard";
  SL_die(sees);

  o_baseenemy* queued = facingHim();
  queued->flags |= kBaseVisible;
  o_baseenemy* other = enemy({30, -0.5f, 30});  // queued by the level
  queued->primaryTargets.push() = other;
  SL_call(queued, slot_baseenemy_checkNextTarget);
  EXPECT_EQ(queued->target.get(), other);
  EXPECT_EQ(queued->primaryTargets.size(), 0);
  EXPECT_TRUE(navFired().empty());
  EXPECT_EQ(queued->perceptionFlags & 7, 0);
}

// A help call reaches every enemy around within callDist, the caller too, whose rank is not above the caller's.
TEST_F(EnemyNav, AHelpCallReachesTheCallerAndThoseRankedNotAboveIt) {
  o_navtest_recorder* caller = recorder({10, -0.5f, 10}, 2);
  caller->callDist = 8;
  recorder({14, -0.5f, 10}, 1);
  recorder({10, -0.5f, 16}, 2);
  recorder({16, -0.5f, 12}, 3);  // ranked above
  recorder({30, -0.5f, 10}, 1);  // beyond the call
  SL_call(caller, slot_baseenemy_callHelp);
  std::vector<std::string> calls = navCalls();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"called rank 1", "called rank 2", "called rank 2"}));
}

// A called enemy without a living player target takes the caller's target and walks to the caller.
TEST_F(EnemyNav, ACalledEnemyTakesTheCallersTargetAndWalksToIt) {
  int p[3];
  for (int i = 0; i < 3; ++i) p[i] = point({10.0f + 5 * float(i), -1, 30});
  for (int i = 0; i < 2; ++i) link(p[i], p[i + 1]);
  o_person* target = player({30, -0.5f, 36});
  o_baseenemy* caller = enemy({20, -0.5f, 30}, 0);
  caller->target = target;
  o_baseenemy* e = enemy({10, -0.5f, 30}, 90);
  fires(e->activateTargets, "activated");
  fires(e->calledTargets, "called");
  trigtest::done().clear();
  e->flags |= 0x40;
  SL_call(e, slot_baseenemy_calledBy, static_cast<TXslObject*>(caller));
  EXPECT_EQ(e->target.get(), target);
  EXPECT_EQ(navFired(), (std::vector<std::string>{"activated", "called"}));
  EXPECT_TRUE(e->stateCrc == GLcrc32("walking"));
  EXPECT_EQ(e->attackMode, 4);
  EXPECT_FALSE(e->flags & 0x40);
  EXPECT_FLOAT_EQ(e->nextThinkTime, GLbaseenemyNow() + 8);
  ASSERT_GT(e->path.size(), 0);
  EXPECT_EQ(e->path[e->path.size() - 1].point, p[2]) << "the point nearest the caller";
}

// The dodge out of the player's line of fire: to the side with more room, between equal sides by the draw; none
// without room or out of his line.
TEST_F(EnemyNav, ADodgeGoesToTheSideWithMoreRoomOrByTheDraw) {
  o_person* p = player({10, -0.5f, 10}, 0);
  const struct {
    float right, left;
    int draw;  // the random number the tie takes
    const char* expected;
  } rows[] = {
      {0, 0, 0, ""},
      {0, 1, 0, "escape 0"},
      {1, 0, 0, "escape 1"},
      {1, 0.5f, 0, "escape 1"},
      {0.5f, 1, 0, "escape 0"},
      {0.5f, 0.5f, 0, "escape 1"},      // l >= r + 0.1: no
      {0.5f, 0.5f, 32767, "escape 0"},  // l >= r - 0.1: yes
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.right) + " " + std::to_string(r.left) + " " + std::to_string(r.draw));
    o_navtest_recorder* e = recorder({10, -0.5f, 15}, 1);  // 5 ahead of him, facing +z
    gNavFreeRight = r.right;
    gNavFreeLeft = r.left;
    navCalls().clear();
    const int draw[] = {r.draw};
    if (r.right != 0 && r.left != 0) GLrandomPlayBack(draw);  // only a tie between two free sides draws
    EXPECT_EQ(SL_call(e, slot_baseenemy_getOutOfShotLine), int(*r.expected != 0));
    EXPECT_EQ(navCalls(), *r.expected ? std::vector<std::string>{r.expected} : std::vector<std::string>{});
    SL_die(e);
  }
  o_navtest_recorder* aside = recorder({10, -0.5f, 15}, 1);
  gNavFreeRight = gNavFreeLeft = 1;
  p->angles.y = 30;
  EXPECT_EQ(SL_call(aside, slot_baseenemy_getOutOfShotLine), 0) << "out of his line of fire";
  p->angles.y = 0;
  p->position = {10, -0.5f, 4};
  EXPECT_EQ(SL_call(aside, slot_baseenemy_getOutOfShotLine), 0) << "more than 10 away";
}

// Sinking repeats its sequence while the enemy is in a sinking medium, then it falls.
TEST_F(EnemyNav, SinkingRepeatsWhileInTheMediumThenFalls) {
  o_baseenemy* e = enemy({10, -0.5f, 10});
  SL_stateset(e, GLcrc32("versinken"));
  for (int i = 0; i < 3; ++i) {
    e->flags |= 0x40000u | kBaseSequenceEnded;
    step();
    EXPECT_TRUE(e->stateCrc == GLcrc32("versinken"));
    EXPECT_EQ(uint32_t(e->currentAnim), GLcrc32("versinken"));
  }
  e->flags &= ~0x40000u;
  e->flags |= kBaseSequenceEnded;
  step();
  EXPECT_TRUE(e->stateCrc == GLcrc32("dying")) << "out of the medium";
}

}  // namespace enemy_nav_test
