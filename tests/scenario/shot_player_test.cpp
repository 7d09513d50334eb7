// The player's gun shots and the lightning bolt in a running level with the real player as their owner: the
// blaster's trail, impact, decal and glass; the photon laser reflecting along a corridor; the scatterer's beam,
// casing, muzzle light, smoke and impacts; the accelerator's impact; the bolt's life, glow, strikes and end;
// the level statistics each shot raises.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/host/Display_view.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_moerser_base.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_shots_blitz.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_format.h"
#include "model/xlight.h"
#include "player_world.h"

namespace shot_player_test {

// Fires the player's weapons in a running level and checks what they leave behind: objects by
// class name, decals by texture, sounds by id and the counters of the level. Range sets up the
// hall, the player, the weapon and the counter object, and Bolt adds what the lightning needs to
// stay on. A test fires through a constructor or one of the builder functions, runs frames of 33
// ms and then looks again. Objects can end during a frame, so tests keep handles and resolve them
// before touching a pointer again. The last part fires at a wide pane in a level of its own.
static_assert(kBlitzStretchedFlag == kShotStretched, "the bolt is drawn stretched");

using playerworld::kFloor;

// The hall with a corridor 10 wide (x 20..30, walls of stone 1 thick) along z and a pane across the hall's east
// part at z 20 (x 40..48).
tools::Lev1Builder range() {
  // The blocks and the pane stand in different parts of the hall, so laser tests in the corridor
  // and glass tests at x 44 do not meet each other's solids.
  tools::Lev1Builder b = playerworld::hall(1, 12);
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  playerworld::addBlock(b, 19, 2, 20, 30, 10);
  playerworld::addBlock(b, 30, 2, 31, 30, 10);
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({40, -6, 19.9f}, {48, -1, 20.1f}), .material = "pane"});
  b.addEntity(playerworld::playerStart({4, kFloor, 4}));
  return b;
}

// Counts by kind, not by exact class: the light of a bolt, shot_light_blitz, is counted under
// "shot_light" as well. The enumeration ends at the first null.
int alive(const char* className) {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) ++n;
  return n;
}
// The cast is unchecked, so T has to fit the class name given. The pointers are only good until an
// object ends; take handles before running frames.
template <class T>
std::vector<T*> all(const char* className) {
  std::vector<T*> out;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) out.push_back(static_cast<T*>(o));
  return out;
}
// The range is half open: first 0x100A0307 with count 3 takes 0x100A0307 to 0x100A0309. The
// pointers lead into the level's own decal list, so read them before it changes.
std::vector<const TXlev1Decal*> decals(uint32_t first, int count) {
  std::vector<const TXlev1Decal*> out;
  for (const TXlev1Decal& d : GLlev1Decal)
    if (d.texture >= first && d.texture < first + uint32_t(count)) out.push_back(&d);
  return out;
}
// Half the length of the decal's edge: the size it was given.
float decalSize(const TXlev1Decal& d) {
  // The product of a vector with itself is its squared length, so an edge 0.8 long gives a size of
  // 0.4.
  const CXvec3 e = d.corner[1] - d.corner[0];
  return std::sqrt(e * e) * 0.5f;
}
// Returns how many breakable solids the level finds within 6 units, with room for 100. The pane of
// range() has its middle at (44, -3.5, 20), half a unit from the point the tests ask for.
int breakableNear(const CXvec3& p) {
  std::vector<r_splitter> found(100);
  r_vector at{p.x, p.y, p.z};
  return fE_lev1findsplitter(at, 6.0f, std::span<r_splitter>(found), 100);
}
float speedOf(const CXvec3& v) { return std::sqrt(v * v); }

// gunModels has a member initializer, so the models are served after the level runs but before the
// constructor body creates a weapon that may need them. The body resets the random seed and the
// decal list because both are global to the process. p and w stay null when the player or the
// weapon is not there, which is why tests assert one of them before firing.
struct Range : playerworld::PlayerRun {
  Range() : PlayerRun(range()) {
    GLrandomSeed(57);
    fA_lev1decalclear();
    p = player();
    if (p && !p->waffe.get()) p->waffe = SL_newByName("quelmWeapon", static_cast<TXslObject*>(p));
    w = p ? static_cast<o_quelmWeapon*>(p->waffe.get()) : nullptr;
    if (world()) SL_call(world(), slot_world_create_count_object);
  }
  static o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  o_quelm_counter* counters() {
    TXslObject* c = world() ? world()->counterObject.get() : nullptr;
    return c ? static_cast<o_quelm_counter*>(c) : nullptr;
  }
  // This constructor takes the direction before the angles, while the photon laser takes the
  // angles before the direction. All are r_vector references, so a swap would still compile.
  o_blaster_shot* blaster(CXvec3 at, CXvec3 direction, float speed, float lifetime) {
    r_vector a{at.x, at.y, at.z}, d{direction.x, direction.y, direction.z}, angles{0, 0, 0};
    return SL_new<o_blaster_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
        a, d, angles, static_cast<TXslObject*>(p), 7.0f, speed, lifetime);
  }
  // Counts sounds with ids from first up to but not including first + count, heard since the given
  // frame. Tests note r.frame() before they fire, so earlier sounds do not count.
  int heardOf(uint32_t first, int count, int since = 0) const {
    int n = 0;
    for (const playerworld::Heard& h : heardSince(since))
      n += uint32_t(h.sound) >= first && uint32_t(h.sound) < first + uint32_t(count);
    return n;
  }
  // The weapons, the shots and the effects they make.
  std::unique_ptr<tools::Spr3TestEntries> gunModels =
      levelscenario::contentModels({"weapons.txt", "../effects/blasts.txt", "../effects/guns.txt"});
  o_player_beine* p = nullptr;
  o_quelmWeapon* w = nullptr;
};

// ---------------------------------------------------------------- the classes

TEST(ShotPlayerClasses, SizesAndStatesAsTheShotsAndTheirTargetsExpect) {
  Range r;
  const struct {
    const char* name;
    uint32_t words;
    std::vector<std::pair<const char*, int>> states;
  } cases[] = {
      {"blaster_shot", 37, {{"start", 0}, {"death", 15}}},
      {"pLaser_shot", 41, {{"start", 0}, {"death", 15}, {"reflect_s", 16}}},
      {"partikel_shot1", 47, {{"start", 0}, {"death", 15}}},
      {"huelse_partikelstreuer",
       43,
       {{"start", 0}, {"slow_death", 21}, {"death", 15}, {"slow_remove", 20}, {"fly", 17}}},
      {"decreasing_shot_light", 36, {{"start", 0}}},
      {"particle_pstreuer_rauch", 44, {{"start", 0}}},
      {"blitz_shot", 51, {{"start", 0}, {"smaller", 16}, {"death", 15}}},
      {"shot_light_blitz", 36, {{"start", 0}}},
      {"particle_blitzfunken", 30, {{"start", 0}}},
      {"particle_schweissfunken", 31, {{"start", 0}}},
      {"particle_schweissfunken2", 31, {{"start", 0}}},
      {"particle_blitz_rauch", 44, {{"start", 0}}},
      {"bouncer_blitz", 41, {{"start", 0}, {"death", 15}, {"fly", 17}}},
  };
  // A size is counted in words and a state is looked up by the CRC of its name, so a new field or
  // a shifted state slot shows up here under the class's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TXslClass* cls = GLslcppClass(GLslcppClassFind(GLcrc32(c.name)));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->size, c.words);
    for (const auto& [state, slot] : c.states) EXPECT_EQ(cls->statefind(GLcrc32(state)), slot) << state;
  }
  // These constants are written as numbers elsewhere; each has to stay the CRC of the name it
  // stands for, or comparisons with it would stop matching.
  EXPECT_EQ(GLcrc32("reflect_s"), kPLaserReflectCrc);
  EXPECT_EQ(GLcrc32("animation"), kWeaponAnimationCrc);
  EXPECT_EQ(GLcrc32("decreasing_shot_light"), kDecreasingShotLightClassId);
  // The names and signatures the held weapon calls them by.
  using Builder = void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int, int);
  EXPECT_EQ(SL_getfunction<Builder>("erzeugePartikelstreuer"), &fH_erzeugePartikelstreuer);
  EXPECT_EQ(SL_getfunction<Builder>("erzeugePartikelBeschleuniger"), &fH_erzeugePartikelBeschleuniger);
  EXPECT_EQ((SL_getfunction<void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int)>("erzeugeBlitz")),
            &fG_erzeugeBlitz);
  EXPECT_EQ(SL_getfunction<void(TXslObject*, r_vector&)>("erzeugerRauchNachSchiessenBeimPartikelstreuer"),
            &fC_erzeugerRauchNachSchiessenBeimPartikelstreuer);
}

// ---------------------------------------------------------------- blaster

TEST(ShotPlayerBlaster, ATrailParticleEachStepAndALifetimeOfZeroEndsAtTheFirstStep) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  // With speed and lifetime both 0 the shot ends in its first step, yet the step still emits its
  // trail, so exactly one particle is added.
  const uint32_t quick = SL_handle(r.blaster({10, -3, 10}, {0, 0, 1}, 0, 0));
  const int before = alive("particle_gelb_klein");
  r.frames(1);
  EXPECT_EQ(SL_resolve(quick), nullptr) << "gone at its first step";
  EXPECT_EQ(alive("particle_gelb_klein"), before + 1) << "after one trail burst";

  // Fresh particles are told by handles not seen before. A plain count would be wrong as soon as
  // an older particle ended in the same frame as a new one was made.
  std::set<uint32_t> seen;
  for (auto* t : all<TXslObject>("particle_gelb_klein")) seen.insert(SL_handle(t));
  const uint32_t flying = SL_handle(r.blaster({10, -3, 4}, {0, 0, 1}, 5, 10));
  for (int i = 0; i < 5; ++i) {
    r.frames(1);
    int fresh = 0;
    for (auto* t : all<TXslObject>("particle_gelb_klein")) fresh += seen.insert(SL_handle(t)).second;
    EXPECT_EQ(fresh, 1) << "step " << i;
  }
  EXPECT_NE(SL_resolve(flying), nullptr);
}

TEST(ShotPlayerBlaster, AWallGetsADecalAndTheImpactGlassBreaksWithoutIt) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  // At speed 30 the shot covers 0.99 units a frame, so ten frames carry it up to 9.9 units, far
  // enough for the wall; its lifetime of 5 s cannot end it first.
  const uint32_t wall = SL_handle(r.blaster({10, -3, 28}, {0, 0, 1}, 30, 5));
  r.frames(10);
  EXPECT_EQ(SL_resolve(wall), nullptr);
  const auto marks = decals(0x100A0300, 1);
  ASSERT_EQ(marks.size(), 1u);
  // The top byte is masked off, so only the grey of the mark is compared.
  EXPECT_EQ(marks[0]->colour & 0xFFFFFF, 0x1F1F1Fu);
  EXPECT_GE(decalSize(*marks[0]), 0.4f - 1e-4f);
  EXPECT_LE(decalSize(*marks[0]), 0.9f + 1e-4f);
  EXPECT_EQ(alive("particle_gelb"), 1) << "the impact";

  r.frames(60);  // the impact's particles are gone
  const int gelb = alive("particle_gelb");
  ASSERT_GT(breakableNear({44, -3, 20}), 0);
  // The pane's near face is 3.9 units away, about four frames at 0.99 units each; eight frames
  // leave time to spare. The decal count must still be the one from the wall shot.
  r.blaster({44, -3, 16}, {0, 0, 1}, 30, 5);
  r.frames(8);
  EXPECT_EQ(breakableNear({44, -3, 20}), 0) << "the pane broke";
  EXPECT_EQ(decals(0x100A0300, 1).size(), 1u) << "no mark on glass";
  EXPECT_EQ(alive("particle_gelb"), gelb) << "no impact on glass";
}

TEST(ShotPlayerBlaster, OneMuzzleLightWhileOneLivesOrABoltBurns) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r.blaster({10, -3, 4}, {0, 0, 1}, 5, 10);
  // Both shots are alive, but the second finds the light of the first and makes none of its own.
  r.blaster({12, -3, 4}, {0, 0, 1}, 5, 10);
  EXPECT_EQ(alive("shot_light"), 1);
  r.frames(20);  // the light's 0.4 s are over
  EXPECT_EQ(alive("shot_light"), 0);
  r_vector boltAt{10, -3, 4};
  // No frame runs after the bolt is made, so its light is still there when the next blaster shot
  // looks for one.
  SL_new<o_blitz_shot, r_vector&, TXslObject*>(boltAt, nullptr);
  EXPECT_EQ(alive("shot_light"), 1) << "the bolt's own light";
  r.blaster({10, -3, 4}, {0, 0, 1}, 5, 10);
  EXPECT_EQ(alive("shot_light"), 1) << "the blaster made none";
}

// ---------------------------------------------------------------- photon laser

TEST(ShotPlayerLaser, ReflectsAlongTheCorridorAtFullSpeedTurnsItsModelAndFadesAfterItsLifetime) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  CXvec3 d{1, 0, 0.2f};
  // Scaled to length 1, the direction gives about 19.6 units a second across the corridor and 3.9
  // along it. Starting at z 5, the shot stays between the walls, which reach from z 2 to 30, for
  // the whole test.
  d = d * (1.0f / speedOf(d));
  r_vector at{25, -3, 5}, dir{d.x, d.y, d.z}, angles{0, 0, 0};
  auto* laser = SL_new<o_pLaser_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      at, angles, dir, static_cast<TXslObject*>(r.p), 9.0f, 20.0f, 2.0f);
  const uint32_t h = SL_handle(laser);
  EXPECT_EQ(laser->flags, 1u) << "bounces, nothing else";
  int reflections = 0, flashes = 0;
  std::set<uint32_t> flashSeen;
  float lastX = laser->velocity.x;
  int frame = 0;
  // The limit of 200 frames, 6.6 s, ends the loop if the shot never reaches its death state.
  while (SL_resolve(h) && laser->stateCrc != GLcrc32("death") && frame < 200) {
    r.frames(1);
    ++frame;
    if (!SL_resolve(h)) break;
    if (laser->stateCrc == GLcrc32("death")) break;
    EXPECT_NEAR(speedOf(laser->velocity), 20.0f, 1e-3f) << "frame " << frame;
    // A wall hit shows as a change of sign in velocity.x. It counts only if the state reads start
    // in that same frame, because lastX moves on at the end of each pass.
    if ((laser->velocity.x > 0) != (lastX > 0) && laser->stateCrc == GLcrc32("start")) {
      ++reflections;
      const CXvec3 want = GLshotAnglesAlong(laser->velocity);
      EXPECT_NEAR(laser->angles.x, want.x, 0.01f);
      EXPECT_NEAR(laser->angles.y, want.y, 0.01f);
    }
    lastX = laser->velocity.x;
    // Only sprites with the laser's own model are flashes, and each handle counts once although
    // the sprite stays for several frames.
    for (auto* s : all<o_fx_sprite_mult>("fx_sprite_mult"))
      if (s->model == kPLaserShotModel && flashSeen.insert(SL_handle(s)).second) ++flashes;
  }
  ASSERT_NE(SL_resolve(h), nullptr);
  EXPECT_EQ(laser->stateCrc, GLcrc32("death"));
  // The tolerance lets through 90 to 92 frames, that is 2.97 to 3.04 s.
  EXPECT_NEAR(float(frame) * 0.033f, 3.0f, 0.05f) << "lifetime + 1 s";
  EXPECT_GE(reflections, 4);
  EXPECT_EQ(flashes, reflections) << "one flash a wall hit";
  EXPECT_EQ(int(decals(0x100A0300, 1).size()), reflections) << "one mark a wall hit";
  // Dying: a wall hit starts no reflection; it stops at 3.67 and is gone at 4.33.
  SL_call(laser, slot_baseshot_touchedLevel);
  EXPECT_EQ(laser->stateCrc, GLcrc32("death"));
  bool stopped = false;
  while (SL_resolve(h)) {
    // The time is read before the frame because the shot may be gone after it. The last time seen
    // plus 0.066 has to pass 4.3333, so an end after a reading of 4.26 fails.
    const float t = laser->animTime;
    r.frames(1);
    if (!SL_resolve(h)) {
      EXPECT_GT(t + 0.066f + 1e-4f, 4.3333f) << "gone past 4.33";
      break;
    }
    if (laser->animTime > 3.6667f) {
      stopped = true;
      EXPECT_EQ(speedOf(laser->velocity), 0.0f);
    } else {
      EXPECT_GT(speedOf(laser->velocity), 0.0f);
    }
  }
  // Without this the loop would also pass if the shot ended before any frame showed it standing
  // still.
  EXPECT_TRUE(stopped);
}

TEST(ShotPlayerLaser, AnglesAlongAVelocity) {
  const struct {
    CXvec3 v;
    float pitch, yaw;
  } cases[] = {{{0, 0, 1}, 180, 0}, {{1, 0, 0}, 180, 90}, {{0, 0, -1}, 180, 180}, {{0, -1, 1}, 225, 0}};
  // A level flight has a pitch of 180. The last case climbs at 45 degrees, since y grows
  // downwards, and gives 225. The yaw is compared without its sign because 180 and -180 are the
  // same turn.
  for (const auto& c : cases) {
    const CXvec3 a = GLshotAnglesAlong(c.v);
    EXPECT_NEAR(a.x, c.pitch, 0.01f) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_NEAR(std::fabs(a.y), c.yaw, 0.01f);
  }
}

// ---------------------------------------------------------------- scatterer and accelerator

TEST(ShotPlayerScatterer, TheBeamGrowsFromTwoUnitsAndIsGoneWithinATenthOfASecond) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r_vector muzzle{10, -3, 5}, hit{10, -3, 25}, angles{0, 0, 0}, dir{0, 0, 1};
  // The last two arguments are whether an object was hit and whether the shot is another player's.
  // Here an object is hit by the local player.
  fH_erzeugePartikelstreuer(r.p, muzzle, hit, angles, dir, 1, 0);
  const auto beams = all<o_partikel_shot1>("partikel_shot1");
  ASSERT_EQ(beams.size(), 1u);
  // The full length is the distance from muzzle to hit, 25 - 5 = 20. A length of 2 goes with a
  // scale of 1, so the scale is half the length.
  EXPECT_FLOAT_EQ(beams[0]->fullLength, 20.0f);
  EXPECT_FLOAT_EQ(beams[0]->length, 2.0f);
  EXPECT_FLOAT_EQ(beams[0]->scale.z, 1.0f);
  EXPECT_EQ(alive("huelse_partikelstreuer"), 1) << "the casing";
  // 200 units a second from 2 toward 20: gone at the third step that grows it (the first runs at creation time).
  const uint32_t h = SL_handle(beams[0]);
  int steps = 0;
  // The length goes 2, 8.6, 15.2, and the next 6.6 would make 21.8, past the full 20. A frame
  // without growth is allowed. The break skips the increment, so steps counts only the frames the
  // beam outlived.
  for (float last = beams[0]->length; SL_resolve(h) && steps < 10; ++steps) {
    r.frames(1);
    if (!SL_resolve(h)) break;
    if (beams[0]->length > last) {
      EXPECT_NEAR(beams[0]->length - last, 6.6f, 1e-3f);
    }
    last = beams[0]->length;
  }
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_LE(steps, 3) << "gone within 0.1 s";
}

// The beam starts at the muzzle and lies along its own direction, whatever the view's angles: a trace that spread
// off the view's axis (here 11.3 degrees to the side and 5.7 down) still draws the beam from the muzzle to the hit.
TEST(ShotPlayerScatterer, TheBeamStartsAtTheMuzzleAndLiesAlongItsDirection) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r_vector muzzle{10, -3, 5}, hit{14, -1, 25}, angles{0, 0, 7};
  // The offset from muzzle to hit is (4, 2, 20), whose length is the root of 420, about 20.49;
  // dividing by it gives the unit direction the beam needs.
  const float n = std::sqrt(4.0f * 4.0f + 2.0f * 2.0f + 20.0f * 20.0f);
  r_vector dir{4 / n, 2 / n, 20 / n};
  fH_erzeugePartikelstreuer(r.p, muzzle, hit, angles, dir, 1, 0);
  const auto beams = all<o_partikel_shot1>("partikel_shot1");
  ASSERT_EQ(beams.size(), 1u);
  const o_partikel_shot1* b = beams[0];
  EXPECT_FLOAT_EQ(b->beamStart.x, 10.0f);
  EXPECT_FLOAT_EQ(b->beamStart.y, -3.0f);
  EXPECT_FLOAT_EQ(b->beamStart.z, 5.0f);
  // The expected yaw is about 11.31 degrees and the pitch about -5.60, both worked out from the
  // offset alone, although the angles passed in were 0.
  EXPECT_NEAR(b->angles.y, std::atan2(4.0f, 20.0f) * 180.0f / 3.14159265f, 0.01f) << "turned toward the hit";
  EXPECT_NEAR(b->angles.x, -std::atan2(2.0f, std::sqrt(4.0f * 4.0f + 20.0f * 20.0f)) * 180.0f / 3.14159265f, 0.01f)
      << "pitched down toward the hit (y grows downwards)";
  EXPECT_FLOAT_EQ(b->angles.z, 7.0f) << "the roll stays";
  // Its middle lies on the line from the muzzle, half its length along.
  EXPECT_NEAR(b->position.x, 10.0f + dir.x * b->length * 0.5f, 1e-4f);
  EXPECT_NEAR(b->position.z, 5.0f + dir.z * b->length * 0.5f, 1e-4f);
}

TEST(ShotPlayerScatterer, AnObjectHitGivesTheHitSoundOnlyALevelHitTheMarkAndTwoShotsOneLight) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r_vector muzzle{10, -3, 20}, hit{10, -3, 31.5f}, angles{0, 0, 0}, dir{0, 0, 1};
  const int frame = r.frame();
  // The first shot reports an object hit, so the hit sound is expected but neither a mark nor the
  // hit sprite. The second shot below reports a level hit at the same point.
  fH_erzeugePartikelstreuer(r.p, muzzle, hit, angles, dir, 1, 0);
  r.frames(1);
  EXPECT_EQ(decals(0x100A0307, 3).size(), 0u);
  EXPECT_EQ(r.heardOf(0x20001007, 4, frame), 1) << "the hit sound";
  std::vector<o_fx_sprite*> hits;
  for (auto* s : all<o_fx_sprite>("fx_sprite"))
    if (uint32_t(s->model) == 0xA000FE45) hits.push_back(s);
  EXPECT_TRUE(hits.empty());
  ASSERT_EQ(alive("decreasing_shot_light"), 1);
  r.frames(3);  // the light fades
  auto* light = all<o_light>("decreasing_shot_light")[0];
  // The light source is read in place, 14 words of 4 bytes into the object, so this depends on the
  // field layout of the class. The reference follows the live light and must not be read once the
  // light has ended.
  const TXlightSource& source = *reinterpret_cast<const TXlightSource*>(reinterpret_cast<const int32_t*>(light) + 14);
  EXPECT_LT(source.diffuse.r, 0.6f);
  // Only about 0.1 s have passed, so the first light is still alive and fading when the second
  // shot finds it and sets its colours back.
  fH_erzeugePartikelstreuer(r.p, muzzle, hit, angles, dir, 0, 0);
  EXPECT_EQ(alive("decreasing_shot_light"), 1) << "the second refreshes the first";
  EXPECT_FLOAT_EQ(source.diffuse.r, 0.6f) << "its colour reset";
  EXPECT_FLOAT_EQ(source.ambient.g, 0.1f);
  const auto marks = decals(0x100A0307, 3);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GE(decalSize(*marks[0]), 0.05f - 1e-4f);
  EXPECT_LE(decalSize(*marks[0]), 0.3f + 1e-4f);
  // 15 frames are 0.495 s, just past the light's life counted from the second shot.
  r.frames(15);
  EXPECT_EQ(alive("decreasing_shot_light"), 0) << "0.4 s";
}

TEST(ShotPlayerScatterer, TheCasingClinksAtMostFiveTimesLandsAndLiesFiveSeconds) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r_vector at{10, -4, 10}, up{0, 10, 0}, angles{0, 0, 270};
  const int frame = r.frame();
  auto* c = SL_new<o_huelse_partikelstreuer, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int>(
      at, up, angles, nullptr, nullptr, kPartikelCasingModel);
  const uint32_t h = SL_handle(c);
  int landedAt = 0;
  // 400 frames are 13.2 s, a limit for a casing that never ends. The handle is resolved before
  // each use of c, which may be gone after a frame.
  for (int i = 1; i <= 400 && SL_resolve(h); ++i) {
    r.frames(1);
    if (!landedAt && SL_resolve(h) && c->landed) {
      landedAt = i;
      EXPECT_LT(speedOf(c->velocity), 1.4f);
      EXPECT_EQ(c->stateCrc, 0xEE0C92D1u) << "slow_remove";
    }
  }
  ASSERT_GT(landedAt, 0);
  EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_LE(r.heardOf(0x2000100E, 1, frame), 5);
  EXPECT_GE(r.heardOf(0x2000100E, 1, frame), 1);
  // The frames run in all less those up to the landing are the time it lay there; 149 to 154
  // frames pass.
  EXPECT_NEAR(float(r.frame() - frame - landedAt) * 0.033f, 5.0f, 0.1f);

  auto* touched = SL_new<o_huelse_partikelstreuer, r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int>(
      at, up, angles, nullptr, nullptr, kPartikelCasingModel);
  // A casing that touches an object goes to its slow death at once; no frame is needed between the
  // call and the check.
  SL_call(touched, slot_baseshot_touchedEntity, static_cast<TXslObject*>(nullptr));
  EXPECT_EQ(touched->stateCrc, 0xB81AE0FEu) << "slow_death";
}

TEST(ShotPlayerScatterer, SmokeTurnsBlackAndEndsASecondAfterItsLastPuffClearingTheWeapon) {
  Range r;
  ASSERT_NE(r.w, nullptr);
  r_vector at{10, -3, 10};
  for (int i = 0; i < 3; ++i) {
    // Three puffs go into the one smoke object the weapon refers to, so there is one object with
    // three particles and not three objects.
    fC_erzeugerRauchNachSchiessenBeimPartikelstreuer(r.w, at);
    r.frames(1);
  }
  auto* smoke = static_cast<o_particle_pstreuer_rauch*>(r.w->pstreuer_rauch.get());
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(alive("particle_pstreuer_rauch"), 1);
  ASSERT_EQ(smoke->particles.size(), 3);
  // The low byte stands for the grey of the newest puff. It is copied now because the smoke no
  // longer exists when it is compared below.
  const uint32_t grey = smoke->particles[2].colour & 0xFF;
  EXPECT_EQ(smoke->particles[2].colour & 0xFF000000u, 0xFF000000u);
  const uint32_t h = SL_handle(smoke);
  int frames = 0;
  while (SL_resolve(h) && frames < 60) r.frames(1), ++frames;
  EXPECT_GT(grey, 40u);
  // Between 29 and 32 frames pass. One more frame already ran after the last puff and is not
  // counted here.
  EXPECT_NEAR(float(frames) * 0.033f, 1.0f, 0.07f);
  EXPECT_EQ(r.w->pstreuer_rauch.get(), nullptr);
}

TEST(ShotPlayerAccelerator, ALevelHitMarksFlashesAndSoundsAnObjectHitOnlySounds) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  r_vector muzzle{10, -3, 20}, hit{10, -3, 31.5f}, angles{0, 0, 0}, dir{0, 0, 1};
  int frame = r.frame();
  // The sixth argument is 0 this time, a level hit, which gives the mark and the flash within the
  // call itself; the sounds are only looked for after a frame.
  fH_erzeugePartikelBeschleuniger(r.p, muzzle, hit, angles, dir, 0, 0);
  EXPECT_EQ(decals(0x100A0307, 3).size(), 1u);
  const auto flashes = all<o_fx_sprite_mult>("fx_sprite_mult");
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(uint32_t(flashes[0]->model), 0xA000FE4Bu);
  EXPECT_EQ(flashes[0]->startTime, 3.0f);
  EXPECT_EQ(flashes[0]->endTime, 4.0f);
  r.frames(1);
  EXPECT_EQ(r.heardOf(0x20001007, 4, frame), 1);
  EXPECT_EQ(r.heardOf(0x2000053F, 1, frame), 1) << "the firing sound";
  frame = r.frame();
  // The same shot as an object hit must leave the number of marks at one and add only a sound.
  fH_erzeugePartikelBeschleuniger(r.p, muzzle, hit, angles, dir, 1, 0);
  ++frame;  // the sounds of the pass that ran last are heard by its number
  r.frames(1);
  EXPECT_EQ(decals(0x100A0307, 3).size(), 1u);
  EXPECT_EQ(r.heardOf(0x20001007, 4, frame), 1);

  r_vector glassMuzzle{44, -3, 16}, glass{44, -3, 19.9f};
  fH_erzeugePartikelBeschleuniger(r.p, glassMuzzle, glass, angles, dir, 0, 0);
  // No frame runs before this check: the pane is broken inside the call. The mark count stays at
  // one because glass takes none.
  EXPECT_EQ(breakableNear({44, -3, 20}), 0) << "the pane broke";
  EXPECT_EQ(decals(0x100A0307, 3).size(), 1u);
}

// ---------------------------------------------------------------- the level statistics

TEST(ShotPlayerCounters, BlasterAndBoltRaiseEZLaserTrilliumBeamPartikelAcceleratorNone) {
  Range r;
  ASSERT_NE(r.counters(), nullptr);
  o_quelm_counter& c = *r.counters();
  // before is a copy, while c refers to the live counters, so the differences below count only
  // what this test fires.
  const o_quelm_counter before = c;
  r.blaster({10, -3, 4}, {0, 0, 1}, 5, 10);
  r_vector at{25, -3, 5}, dir{1, 0, 0}, angles{0, 0, 0}, far{10, -3, 25};
  SL_new<o_pLaser_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      at, angles, dir, static_cast<TXslObject*>(r.p), 9.0f, 20.0f, 2.0f);
  fH_erzeugePartikelstreuer(r.p, at, far, angles, dir, 0, 0);
  fH_erzeugePartikelBeschleuniger(r.p, at, far, angles, dir, 0, 0);
  // One EZ shot is the blaster's. The accelerator has fired as well by now, so the three
  // differences of 1 also show that it raised none of these counters.
  EXPECT_EQ(c.firedEZ - before.firedEZ, 1);
  EXPECT_EQ(c.firedTrillium - before.firedTrillium, 1);
  EXPECT_EQ(c.firedPartikel - before.firedPartikel, 1);
  r.w->aktuelle_waffe = kWeaponLightning;
  r.p->blitz_behalten = 1;
  fG_erzeugeBlitz(r.p, at, far, angles, dir, 0);
  // Blaster 1, the call 1 and the bolt it creates 1 make 3. The second call finds the bolt already
  // there and adds only its own, which makes 4.
  EXPECT_EQ(c.firedEZ - before.firedEZ, 3) << "the call and the new bolt";
  fG_erzeugeBlitz(r.p, at, far, angles, dir, 0);
  EXPECT_EQ(c.firedEZ - before.firedEZ, 4) << "each rebuild";
}

// ---------------------------------------------------------------- the bolt

struct Bolt : Range {
  // The weapon has to be set to lightning and the bolt marked as kept, or the bolt would end at
  // its next step. When w is set p is too, since Range takes w from p.
  Bolt() {
    if (!w) return;
    w->aktuelle_waffe = kWeaponLightning;
    p->blitz_behalten = 1;
  }
  // Looks the bolt up through the weapon each time, so a test sees null once the weapon refers to
  // none. The caller does not own the result.
  o_blitz_shot* bolt() {
    TXslObject* b = w->blitz.get();
    return b ? static_cast<o_blitz_shot*>(b) : nullptr;
  }
  // The direction passed is the plain offset to - from and not a unit vector; for equal points it
  // is zero. hitObject tells the builder that the end lies on an object.
  void build(CXvec3 from, CXvec3 to, int hitObject = 0) {
    r_vector f{from.x, from.y, from.z}, t{to.x, to.y, to.z}, angles{0, 0, 0};
    const CXvec3 d = to - from;
    r_vector dir{d.x, d.y, d.z};
    fG_erzeugeBlitz(p, f, t, angles, dir, hitObject);
  }
};

TEST(ShotPlayerBolt, OneBoltMovedAndStretchedNoneFromAPointToItselfAGlowOnlyUnderFifty) {
  Bolt b;
  ASSERT_NE(b.w, nullptr);
  b.build({10, -3, 5}, {10, -3, 5});
  EXPECT_EQ(alive("blitz_shot"), 0) << "from = to makes none";
  b.build({10, -3, 5}, {10, -3, 25});
  ASSERT_NE(b.bolt(), nullptr);
  const uint32_t h = SL_handle(b.bolt());
  // The bolt is 20 long, so the scale is 20 * 0.06666 = 1.3332.
  EXPECT_NEAR(b.bolt()->scale.z, 20 * 0.06666f, 1e-5f);
  EXPECT_EQ(b.bolt()->flags & kBlitzStretchedFlag, kBlitzStretchedFlag);
  EXPECT_EQ(alive("fx_sprite_blitz"), 1) << "a glow under 50";
  for (int i = 0; i < 10; ++i) {
    b.frames(1);
    // The far end is 50 units to the side, which makes the bolt about 53.5 to 53.9 long and takes
    // the glow away. The last pass has i = 9 and so starts at z 5.9.
    b.build({10, -3, 5 + 0.1f * float(i)}, {60, -3, 25});
  }
  EXPECT_EQ(alive("blitz_shot"), 1);
  EXPECT_EQ(SL_handle(b.bolt()), h) << "the same bolt the whole time";
  EXPECT_FLOAT_EQ(b.bolt()->position.z, 5.9f);
  EXPECT_EQ(alive("fx_sprite_blitz"), 0) << "none at 50 or more";
  b.build({10, -3, 5}, {12, -3, 25});
  EXPECT_EQ(alive("fx_sprite_blitz"), 1) << "made again when shorter";
  // Ten frames are 0.33 s, and 0.33 / 0.075 is 4.4, which leaves room for three to five blobs.
  const int blobs = alive("bouncer_blitz");
  EXPECT_GE(blobs, 3);
  EXPECT_LE(blobs, 5) << "at most one each 0.075 s";
}

TEST(ShotPlayerBolt, SweptAcrossAWallItScorchesHeldOnAnObjectItDoesNotGlassBreaksAtOnce) {
  Bolt b;
  ASSERT_NE(b.w, nullptr);
  std::set<uint32_t> made;  // every scorch sprite seen (each ends itself after a second, leaving its mark)
  // Adds the scorch sprites alive now to all seen so far, so the total never falls when one ends.
  // It has to be called often enough to see each sprite while it lives.
  const auto scorches = [&made] {
    for (auto* s : all<TXslObject>("fx_sprite_blitz_gluehen")) made.insert(SL_handle(s));
    return int(made.size());
  };
  b.build({10, -3, 20}, {10, -3, 31.5f});
  EXPECT_EQ(scorches(), 0) << "the first end point is its own last strike";
  for (int i = 1; i <= 4; ++i) {
    // Each end point lies 0.4 from the one before, over the limit of 0.35. No frame runs in this
    // loop, so the strikes come from the distance and not from the time.
    b.build({10, -3, 20}, {10 + 0.4f * float(i), -3, 31.5f});
  }
  EXPECT_EQ(scorches(), 4) << "each move over 0.35";
  // The last strike was at x 11.6, so this is a move of only 0.2.
  b.build({10, -3, 20}, {11.8f, -3, 31.5f});
  EXPECT_EQ(scorches(), 4) << "0.2 is not enough before 0.25 s";
  // 30 frames are almost 1 s, well past the 0.25 s after which time alone would allow a strike;
  // the object flag must hold it back.
  for (int i = 0; i < 30; ++i) {
    b.frames(1);
    b.build({10, -3, 20}, {11.8f, -3, 31.5f}, 1);
  }
  EXPECT_EQ(scorches(), 4) << "held on an object";
  ASSERT_GT(breakableNear({44, -3, 20}), 0);
  // The pane is met twice with one frame of 0.033 s between, so it has to break without waiting
  // for the strike interval.
  b.build({44, -3, 16}, {44, -3, 19.9f});
  b.frames(1);
  b.build({44, -3, 16}, {44, -3, 19.9f});
  EXPECT_EQ(breakableNear({44, -3, 20}), 0) << "within 0.25 s";
}

TEST(ShotPlayerBolt, OffByTheMarkerByTheReleaseAndWithoutAHeldWeaponItsSparksAndSmokeFadeOut) {
  Bolt b;
  ASSERT_NE(b.w, nullptr);
  for (int i = 0; i < 5; ++i) {
    b.build({10, -3, 5}, {10, -3, 25});
    b.frames(1);
  }
  ASSERT_NE(b.bolt(), nullptr);
  r_vector off{-1.0f, 0, 0}, to{10, -3, 25}, angles{0, 0, 0}, dir{0, 0, 1};
  // The marker takes effect inside the call: the bolt, its light and its glow are gone before any
  // frame runs.
  fG_erzeugeBlitz(b.p, off, to, angles, dir, 0);
  EXPECT_EQ(alive("blitz_shot"), 0) << "from.x = -1 switches it off";
  EXPECT_EQ(alive("shot_light_blitz"), 0);
  EXPECT_EQ(alive("fx_sprite_blitz"), 0);

  b.build({10, -3, 5}, {10, -3, 25});
  b.p->blitz_behalten = 0;  // not kept, and the weapon is not in its attack
  b.frames(1);
  EXPECT_EQ(alive("blitz_shot"), 0) << "released: gone at the next step";
  int frames = 0;
  while ((alive("particle_blitzfunken") || alive("particle_blitz_rauch")) && frames < 200) b.frames(1), ++frames;
  EXPECT_EQ(alive("particle_blitzfunken"), 0) << "the sparks and the smoke fade and end";
  EXPECT_EQ(alive("particle_blitz_rauch"), 0);

  b.p->blitz_behalten = 1;
  b.build({10, -3, 5}, {10, -3, 25});
  ASSERT_EQ(alive("blitz_shot"), 1);
  TXslObject* held = b.p->waffe.get();
  // The bolt looks at its owner's weapon in each step, so this takes that weapon away while the
  // bolt still burns. The object itself is kept in held and put back after the check.
  b.p->waffe = nullptr;  // an owner without a held weapon
  b.frames(1);
  EXPECT_EQ(alive("blitz_shot"), 0) << "the bolt ends instead of the game";
  b.p->waffe = held;
}

}  // namespace shot_player_test

namespace shot_player_test {

// The list lives in a function because queue below is handed over as a plain function address and
// can carry no state of its own.
std::vector<r_pendingSound>& queued() {
  static std::vector<r_pendingSound> q;
  return q;
}
void queue(const r_pendingSound& s) { queued().push_back(s); }

// The scatterer's and the accelerator's firing sounds: 2D (mode 1) for the local player's own shot, 3D (mode 0) at
// the muzzle when the shot is another player's repeated.
TEST(ShotPlayerSounds, TheFiringSoundIs2DForTheLocalPlayerAnd3DWhenRemote) {
  Range r;
  ASSERT_NE(r.p, nullptr);
  // The sink is global to the process. The old one is put back at the end so that later tests do
  // not write into this list.
  const TXlevelSoundSink before = GLlevelSoundSink();
  GLlevelSoundSink() = &queue;
  r_vector muzzle{10, -3, 20}, hit{10, -3, 31.5f}, angles{0, 0, 0}, dir{0, 0, 1};
  const auto firing = [](uint32_t first, int count) {
    std::vector<int> modes;
    // One entry for each matching sound, so comparing with a vector of one element checks both the
    // mode and that the sound was queued exactly once.
    for (const r_pendingSound& s : queued())
      if (uint32_t(s.sound) >= first && uint32_t(s.sound) < first + uint32_t(count)) modes.push_back(s.mode);
    return modes;
  };
  for (const int remote : {0, 1}) {
    SCOPED_TRACE(remote);
    queued().clear();
    // The scatterer has four firing sounds, 0x20001000 to 0x20001003, so the test accepts
    // whichever was picked. The hit sounds start at 0x20001007 and stay out of the count.
    fH_erzeugePartikelstreuer(r.p, muzzle, hit, angles, dir, 1, remote);
    fH_erzeugePartikelBeschleuniger(r.p, muzzle, hit, angles, dir, 1, remote);
    r.frames(1);
    EXPECT_EQ(firing(0x20001000, 4), std::vector<int>{remote ? 0 : 1});
    EXPECT_EQ(firing(0x2000053F, 1), std::vector<int>{remote ? 0 : 1});
    // Lets the sounds of this pass run out before the next one fires the same weapons.
    r.frames(15);  // the tones end
  }
  GLlevelSoundSink() = before;
}

}  // namespace shot_player_test

namespace shot_player_test {

// The hall with one pane 30 units wide across it at z 20 (x 33..63, its middle at x 48, from y -6 to -1).
tools::Lev1Builder widePane() {
  tools::Lev1Builder b = playerworld::hall(1, 12);
  b.addMaterial({.name = "pane", .texture = 0x00010005, .flags = kLev1MatBreakable});
  b.addSolid({.room = "hall", .planes = tools::lev1BoxPlanes({33, -6, 19.9f}, {63, -1, 20.1f}), .material = "pane"});
  b.addEntity(playerworld::playerStart({4, kFloor, 4}));
  return b;
}
// Whether the pane still stands: the level's search for breakable solids at its middle.
bool wideStands() {
  // The search reaches only 1 unit around the pane's middle and must find exactly one solid; a
  // broken pane gives 0.
  std::vector<r_splitter> found(4);
  r_vector middle{48, -3.5f, 20};
  return fE_lev1findsplitter(middle, 1.0f, std::span<r_splitter>(found), 4) == 1;
}

// Breakable glass is the solid a hit meets, not the one whose middle lies near the hit: a shot, a launcher rocket, a
// hunter's laser or a blast that meets a wide pane near its end (13 to 14 units from its middle, beyond every search
// radius of the shots) breaks it.
TEST(ShotGlass, AWidePaneBreaksWhereverAShotRocketLaserOrBlastMeetsIt) {
  const struct {
    const char* what;
    std::function<void(playerworld::PlayerRun&, TXslObject*)> hit;
  } cases[] = {
      {"a blaster shot",
       [](playerworld::PlayerRun&, TXslObject* p) {
         // x 35 is 13 units from the middle at 48. At speed 30 the 3.9 units to the glass take
         // about four frames, well within the twelve that are run.
         r_vector a{35, -3, 16}, d{0, 0, 1}, angles{0, 0, 0};
         SL_new<o_blaster_shot, r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(a, d, angles, p,
                                                                                                   7.0f, 30.0f, 5.0f);
       }},
      {"a launcher rocket",
       [](playerworld::PlayerRun&, TXslObject* p) {
         // The rocket comes in at the other end, x 61, again 13 units from the middle.
         r_vector a{61, -3, 16}, angles{0, 0, 0}, d{0, 0, 1};
         SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, float, float, float>(
             "moerser_rakete", a, angles, d, p, nullptr, int(kRocketModel), 10.0f, 10.0f, 20.0f, 5.0f);
       }},
      {"a hunter's laser",
       [](playerworld::PlayerRun&, TXslObject*) {
         r_vector a{35, -3, 16}, angles{0, 0, 0};
         SL_newByName<r_vector&, r_vector&, TXslObject*, float, float>("shot_hunter_laser", a, angles, nullptr, 30.0f,
                                                                       2.0f);
       }},
      {"a blast beside it",
       [](playerworld::PlayerRun&, TXslObject* p) {
         // The centre is 0.4 in front of the glass and 14 units to the side of its middle.
         GLnewExplosion({62, -3, 19.5f}, kMoerserBlastSprite, kMoerserBlastSound, 10.0f, 1.0f, p);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a level of its own, so each starts with a whole pane and no shots left from
    // the case before.
    playerworld::PlayerRun run(widePane());
    // The shots' and blasts' figures, served beside the player's.
    const auto models =
        levelscenario::contentModels({"weapons.txt", "items.txt", "../effects/blasts.txt", "../effects/guns.txt",
                                      "../effects/launcher.txt", "../effects/enemy_shots.txt"});
    o_player_beine* p = run.player();
    ASSERT_NE(p, nullptr);
    // Shows that the search finds the pane before the hit; otherwise a pane that was never there
    // would pass as broken.
    ASSERT_TRUE(wideStands());
    c.hit(run, p);
    run.frames(12);
    EXPECT_FALSE(wideStands()) << "the pane broke";
  }
}

}  // namespace shot_player_test
