// A base enemy against the real player in a running level: a dormant test kind in the east room of two wakes when
// the walking player comes into its view through the door, follows the nav points to him and kicks him; his blaster
// kills it and its goodie lies on the floor. And the player's count of attackers: an enemy counts itself once
// however often it sees him, and once off when it drops him, dies, crumbles or goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_baseanim.h"
#include "player_world.h"
#include "tools/lib/model/spr3_text.h"

namespace enemy_player_test {

using playerworld::kFloor;

// The test kind's figure: a person-sized box that stands, walks (its root carrying it 3 units a second forward) and
// kicks with a shot mark at 0.4 s, a check sphere at its chest. A short spacer after the walk holds the walk's end
// pose: a looping walk takes its root at the sequence's end from the frame there, which would otherwise be the next
// sequence's first.
constexpr uint32_t kKindFigure = 0x00057F31;
constexpr const char* kKindText = R"(
mesh 0x00057F30 e2etest_box
  material hide colour=0.5,0.1,0.1
  lod inf
    box -0.45 -1.9 -0.45 0.45 0 0.45 material=hide format=32
  collide 1 0 -0.95 0 0.55
figure 0x00057F31 e2etest_kind
  rate 10
  uses e2etest_box
  root motion - t=0,0,0
  part body motion mesh=e2etest_box
  check hit body key=0 radius=0.6 t=0,-1.1,0
  sequence stehen length=1 flags=1
  sequence gehen length=1 flags=1
    key motion tz 0 0
    key motion tz 1 3
  sequence #00057F32 length=0.1
    key motion tz 0 3
  sequence treten length=0.8
    key body rx 0 0
    key body rx 0.4 10
    key body rx 0.8 0
    shot 0.4
)";
constexpr float kKickDamage = 10;

struct o_e2etest_kind : o_baseenemy {};

void fB_e2etest_kind_playNearAttackAnimation(o_e2etest_kind* self) {
  SL_call(self, slot_baseanim_setAnim, GLcrc32("treten"));
}
// The kick hurts the target it is aimed at.
void fB_e2etest_kind_createShotNear(o_e2etest_kind* self) {
  if (TXslObject* t = self->target.get())
    SL_call(t, slot_base_inflictDamage, static_cast<TXslObject*>(self), kKickDamage, 0);
}
// Killed, it falls at once (the figure has no falling sequence) and lies dead.
void fE_e2etest_kind_inflictDamage(o_e2etest_kind* self, TXslObject* attacker, float damage, int part) {
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || self->status != 1) return;
  for (const char* s : {"dying", "dead", "death"})
    if (self->stateCrc == GLcrc32(s)) return;
  self->flags |= kBaseHoldAtEnd | kBaseSequenceEnded;
  SL_stateset(self, GLcrc32("dying"));
}

void registerKind() {
  if (GLslcppClassFind(GLcrc32("e2etest_kind"))) return;
  SLclass<o_e2etest_kind, o_baseenemy>("e2etest_kind", 3)
      .init<&fD_baseenemy__666init>()
      .method<&fE_e2etest_kind_inflictDamage>(slot_base_inflictDamage)
      .method<&fB_e2etest_kind_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
      .method<&fB_e2etest_kind_createShotNear>(slot_baseenemy_createShotNear)
      .add();
}

// Two rooms of the hall (64 x 12 x 32): a stone wall across x 31..33 with a door at z 22..28. The player starts in
// the west room at (10, 26) facing east; nav points lead from the east room's south part through the door.
tools::Lev1Builder twoRooms() {
  tools::Lev1Builder b = playerworld::hall(1, 12);
  playerworld::addBlock(b, 31, 0.5f, 33, 22, 11);
  playerworld::addBlock(b, 31, 28, 33, 31.5f, 11);
  const struct {
    const char* name;
    CXvec3 at;
  } points[] = {{"east", {50, kFloor, 8}},   {"eastmid", {44, kFloor, 20}}, {"doore", {37, kFloor, 25}},
                {"doorw", {27, kFloor, 25}}, {"west", {18, kFloor, 25}},    {"westfar", {8, kFloor, 25}}};
  for (const auto& p : points) b.addNavPoint({.name = p.name, .pos = p.at});
  for (size_t i = 0; i + 1 < std::size(points); ++i) b.addNavLink(points[i].name, points[i + 1].name);
  b.addEntity(playerworld::playerStart({10, kFloor, 26}, 0));
  return b;
}

struct TwoRooms : playerworld::PlayerRun {
  TwoRooms() : PlayerRun(twoRooms()) {
    registerKind();
    GLrandomSeed(56);
    p = player();
    if (p && !p->waffe.get()) p->waffe = SL_newByName("quelmWeapon", static_cast<TXslObject*>(p));
    w = p ? static_cast<o_quelmWeapon*>(p->waffe.get()) : nullptr;
  }
  // A hostile test kind of health 20 standing (after its landing) at `at`, facing `yaw`.
  o_e2etest_kind* kind(CXvec3 at, float yaw) {
    r_vector r{at.x, at.y - 2.0f, at.z};
    auto* e = static_cast<o_e2etest_kind*>(SL_newByName<r_vector&, int>("e2etest_kind", r, int(kKindFigure)));
    e->angles.y = yaw;
    e->health = 20;
    e->mood = -1;
    e->nearDist = 3.5f;
    e->farDist = e->throwDist = -1;
    e->activateDist = 20;
    e->viewConeH = 0.5f;
    e->viewConeV = 0.7f;
    e->hearDist = 0;
    e->goodies.push() = 1;
    return e;
  }
  // As the view pass does for an object in a drawn room: the enemies of the one room are visible.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (int k = 0; TXslObject* o = GLslcppEnumObject(k); ++k)
        if (GLslcppObjectIsA(o, "baseenemy")) static_cast<o_base*>(o)->flags |= kBaseVisible;
      PlayerRun::frames(1);
    }
  }
  // His health and shield together.
  int pools() const { return p->a_plasma + p->p_plasma; }
  // The player turned so that his weapon's muzzle points at the middle of `e` (the figure's check sphere).
  void lookAt(const o_baseenemy* e) {
    r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
    for (int i = 0; i < 3; ++i) {  // the muzzle moves a little with the view
      SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
      const CXvec3 d = e->position + CXvec3{0, -1.1f, 0} - CXvec3{muzzle.x, muzzle.y, muzzle.z};
      p->angles.y += GLenemyWrap180(std::atan2(d.x, d.z) * 57.29578f - angles.y);
      p->blickwinkel = std::atan2(d.y, std::hypot(d.x, d.z)) * 57.29578f;
    }
  }
  // The weapon in hand with its cells.
  std::unique_ptr<tools::Spr3TestEntries> gunModels =
      levelscenario::contentModels({"items.txt", "weapons.txt", "../effects/blasts.txt", "../effects/guns.txt"});
  std::unique_ptr<tools::Spr3TestEntries> kindModel = [] {
    auto served = std::make_unique<tools::Spr3TestEntries>();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(kKindText))
      m.figure ? served->spr3(m.id, m.data) : served->obj3(m.id, m.data);
    return served;
  }();
  o_player_beine* p = nullptr;
  o_quelmWeapon* w = nullptr;
};

std::vector<TXslObject*> objectsOf(const char* className) {
  std::vector<TXslObject*> out;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) out.push_back(o);
  return out;
}

TEST(EnemyAgainstThePlayer, ADormantKindWakesFollowsThePathKicksAndDiesByTheBlasterLeavingItsGoodie) {
  TwoRooms r;
  ASSERT_NE(r.p, nullptr);
  ASSERT_NE(r.w, nullptr);
  o_e2etest_kind* e = r.kind({50, kFloor, 8}, -60);
  const uint32_t handle = SL_handle(e);
  r.frames(45);
  ASSERT_TRUE(e->stateCrc == GLcrc32("deactivated")) << "landed and dormant";
  r.frames(60);
  EXPECT_TRUE(e->stateCrc == GLcrc32("deactivated")) << "the wall hides the player";

  // The player walks east along the door's row until the kind wakes.
  const int health = r.pools();
  r.key(playerworld::kForward, true);
  int woke = 0;
  for (int i = 0; i < 300 && !woke; ++i) {
    r.frames(1);
    if (e->stateCrc != GLcrc32("deactivated")) woke = r.frame();
    if (r.p->position.x > 27) r.key(playerworld::kForward, false);
  }
  r.key(playerworld::kForward, false);
  ASSERT_GT(woke, 0) << "woke when the player came into its view";
  EXPECT_LT(r.p->position.x, 31) << "still on his side of the wall";
  EXPECT_EQ(e->target.get(), r.p);

  // It follows the nav points through the door and kicks him.
  float nearest = 1e9f;
  bool walked = false;
  for (int i = 0; i < 600 && r.pools() >= health; ++i) {
    r.frames(1);
    walked = walked || e->stateCrc == GLcrc32("walking");
    nearest = std::min(nearest, r.distanceFrom(e->position));
  }
  EXPECT_TRUE(walked);
  EXPECT_LT(e->position.x, 33) << "came through the door";
  EXPECT_LT(nearest, 3.5f);
  EXPECT_LE(r.pools(), health - int(kKickDamage)) << "the kick hurt him";

  // His blaster kills it; its goodie drops where it falls.
  r.p->waffe_vorhanden[kWeaponBlaster] = 1;
  r.p->ez = 100;
  r.w->aktuelle_waffe = kWeaponBlaster;
  r.w->angezeigte_waffe = -1;
  r.lookAt(e);
  r.frames(1);
  r.button(0, true);
  r.frames(1);
  SL_call(r.w, slot_quelmWeapon_start_animation);
  for (int i = 0; i < 150 && SL_resolve(handle) && e->health > 0; ++i) {
    r.lookAt(e);
    r.frames(1);
  }
  r.button(0, false);
  ASSERT_NE(SL_resolve(handle), nullptr);
  EXPECT_LE(e->health, 0) << "killed by the blaster";
  r.frames(60);
  EXPECT_TRUE(e->stateCrc == GLcrc32("dead"));
  const std::vector<TXslObject*> items = objectsOf("item");
  ASSERT_EQ(items.size(), 1u) << "its goodie";
  const CXvec3 at = static_cast<o_base*>(items[0])->position;
  EXPECT_LT(std::hypot(at.x - e->position.x, at.z - e->position.z), 4.0f) << "beside the body";
  EXPECT_NEAR(at.y, kFloor, 0.6f) << "lying on the floor";
}

// An enemy told to stay (spawn flag 4) never leaves its place, neither along a path nor straight at him, but turns to
// the player who walks up to it and kicks him.
TEST(EnemyAgainstThePlayer, AnEnemyToldToStayTurnsAndKicksButNeverLeavesItsPlace) {
  TwoRooms r;
  ASSERT_NE(r.p, nullptr);
  o_e2etest_kind* e = r.kind({25, kFloor, 24}, 180);  // beside his way east, facing away from it
  e->spawnFlags = 4;
  r.frames(45);
  const CXvec3 place = e->position;
  SL_call(e, slot_basetrigger_doTrigger, static_cast<TXslObject*>(r.p), 0);
  e->target = r.p;
  float furthest = 0;
  const auto watch = [&](int n) {
    for (int i = 0; i < n; ++i) {
      r.frames(1);
      furthest = std::max(furthest, std::hypot(e->position.x - place.x, e->position.z - place.z));
    }
  };
  watch(90);
  EXPECT_FALSE(e->stateCrc == GLcrc32("deactivated")) << "awake";
  const int health = r.pools();
  r.key(playerworld::kForward, true);
  for (int i = 0; i < 200 && r.p->position.x < 23; ++i) watch(1);
  r.key(playerworld::kForward, false);
  for (int i = 0; i < 300 && r.pools() >= health; ++i) watch(1);
  EXPECT_LE(r.pools(), health - int(kKickDamage)) << "it kicked him";
  EXPECT_LT(furthest, 0.3f) << "it stayed where it stood";
}

// The attacker count: seen ten times it counts once; dropping the player, dying, crumbling and going each count it
// off once, and only once.
TEST(EnemyAgainstThePlayer, AnEnemyCountsAmongThePlayersAttackersOnceAndLeavesTheCountOnce) {
  TwoRooms r;
  ASSERT_NE(r.p, nullptr);
  r.frames(30);
  const int before = r.p->angreifer;
  const auto seeTenTimes = [&](o_baseenemy* e) {
    for (int i = 0; i < 10; ++i) ASSERT_EQ(SL_call(e, slot_baseenemy_canSeePlayerOrDrone), r.p);
  };
  const struct {
    const char* how;
    void (*end)(o_baseenemy*, TwoRooms&);
  } cases[] = {
      {"drops him", [](o_baseenemy* e, TwoRooms&) { GLenemyCalm(e); }},
      {"dies", [](o_baseenemy* e, TwoRooms&) { SL_call(e, slot_base_inflictDamage, e->target.get(), 30.0f, 0); }},
      {"crumbles", [](o_baseenemy* e, TwoRooms&) { SL_call(e, slot_base_inflictDamage, e->target.get(), 500.0f, 0); }},
      {"goes", [](o_baseenemy* e, TwoRooms&) { SL_die(e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    o_e2etest_kind* e = r.kind({18, kFloor, 26}, -90);
    e->target = r.p;
    seeTenTimes(e);
    EXPECT_EQ(r.p->angreifer, before + 1) << "once however often it sees him";
    c.end(e, r);
    r.frames(5);
    EXPECT_EQ(r.p->angreifer, before);
    r.frames(30);
    EXPECT_EQ(r.p->angreifer, before) << "and only once";
    for (TXslObject* o : objectsOf("e2etest_kind")) SL_die(o);
    for (TXslObject* o : objectsOf("item")) SL_die(o);
    r.frames(1);
    EXPECT_EQ(r.p->angreifer, before);
  }
}

}  // namespace enemy_player_test
