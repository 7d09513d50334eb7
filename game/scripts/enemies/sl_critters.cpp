// The ambient creatures: the `enemy` base (waking, targets, frame-range animations, blood, reprogramming pause) and
// the cockroach that runs about and is squashed, the hare's sequence machine, the jellyfish drifting up through
// water, the fish and the gull that move only while seen. Damage always applies; the reduced-gore switch only
// withholds blood, the hare's headless run and its bursts.
#include "game/scripts/enemies/sl_critters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/natives/sl_func.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "natives/xsl_natives.h"

namespace sl_critters {
namespace {

using E = o_enemy;

constexpr uint32_t kCritterFlags = 0x100050;
constexpr uint32_t kFalling = 0x40000;
// This bit is part of kCritterFlags (0x100050 = 0x100000 + 0x40 + 0x10), so a creature starts with
// it set and `start_falling` clears it after landing.
constexpr uint32_t kGroundCheck = 0x10;
constexpr int kTargetKindCreature = 1;
constexpr float kSight = 80;
// Least ratio of horizontal distance to height difference at which an attacker stays the target;
// GLenemyKeepsAttacker applies it.
constexpr float kKeepAttacker = 2.1f;
constexpr float kReprogSeconds = 10;
constexpr uint32_t kBloodDecal = 0x100A0312u;
constexpr int kPlayerSlots = 8;

// States are set and compared by the CRC-32 of their name, so a misspelt name still compiles and
// just matches no state registered at the end of the file.
void go(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool in(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }
// Both ends are included: a draw of 32767 gives exactly 1, which callers have to allow for.
float rand01() { return float(GLrandom() % 32768) / 32767.0f; }
// Leaves the flag set. A caller that counts sequence ends has to clear it, as takeEnd does, or it
// sees the same end again on the next step.
bool ended(const E* self) { return self->flags & kBaseSequenceEnded; }
// The three animation rates (words 18 to 20) the kinds set per state.
void rates(E* self, float a, float b, float c) {
  // startSeq uses the same words as current position, first and last time in seconds at 30 frames
  // a second. So 1/3, 1/3, 1 stands for frames 10 to 30, starting at frame 10.
  GLwordFloat(self, 18) = a;
  GLwordFloat(self, 19) = b;
  GLwordFloat(self, 20) = c;
}
void turnToward(E* self, float goal, float degreesPerSecond) {
  // The allowed step grows with the frame time: 180 degrees a second over a 0.05 s frame gives 9
  // degrees.
  self->angles.y = GLenemyTurnTowards(self->angles.y, goal, SL_curdeltatime * degreesPerSecond);
}

// ---------------------------------------------------------------- the base

E* fF_enemy__666init(E* self, int model, r_vector& origin, r_vector& angles) {
  // The person part is set up first because the lines after it add to its flags. The kinds call
  // this constructor first in the same way and then overwrite hit points and flags with their own.
  fE_person__666init(self, model, origin, 0);
  self->angles = {angles.x, angles.y, angles.z};
  self->flags |= kCritterFlags;
  self->treffer = kEnemyStartTreffer;
  self->weckVerzoegerung = 2 * rand01();
  // rand01 can return exactly 1, so the delay is pulled back to stay below 2 seconds.
  if (self->weckVerzoegerung >= 2) self->weckVerzoegerung = 1.999f;
  self->sichtweite = kSight;
  self->blutGroesse = 0.6f;
  return self;
}

// Only notes who attacked. Hit points are taken by the overrides of the kinds, so a kind without
// one, such as the cockroach, loses none through this method.
void fE_enemy_inflictDamage(E* self, TXslObject* source, float, int) { self->angreifer = source; }

// The shot's owner, not the shot, becomes the attacker; a shot that is no `baseshot` has no owner
// here and clears the attacker. Only a `quelm_shot` is asked for its damage. Others pass on 0,
// which the kinds' damage methods ignore apart from noting the source.
void fC_enemy_touchedShot(E* self, TXslObject* shot) {
  TXslObject* owner =
      shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
  self->angreifer = owner;
  const float damage = shot && GLslcppObjectIsA(shot, "quelm_shot")
                           ? float(SL_call(shot, slot_quelm_shot_get_damage, kTargetKindCreature))
                           : 0.0f;
  // Goes through the slot so that the override of the kind runs, not the base method above.
  SL_call(self, slot_base_inflictDamage, owner, damage, -1);
  self->flags &= ~kEnemyAsleep;
}

// Fills three slots of the base class, so a kind that does not override them can still be called
// through them and nothing happens.
void fB_enemy_nothing(E*) {}

void fB_enemy_target_killed(E* self) {
  TXslObject* z = self->ziel.get();
  // The target is let go only if it is really dead, and the attacker is cleared with it when both
  // are the same object, so the next search does not start from a corpse. The kill is counted in
  // either case.
  if (z && fB_isDEAD(z)) {
    if (self->angreifer.get() == z) self->angreifer = nullptr;
    self->ziel = nullptr;
  }
  ++self->kills;
}

// A living attacker comes first, without a sight test, as long as it is far enough away for its
// height difference. Otherwise the nearest drone and the nearest player are taken if the eye can
// see them. `out` becomes null when neither is left.
void fC_enemy_ki_searchEnemy(E* self, TXslObject*& out) {
  // The y axis points down, so adding 1.5 gives a point below the eyes; the attacker's height is
  // measured from there.
  const CXvec3 low = self->position + self->augen + CXvec3{0, 1.5f, 0};
  if (TXslObject* a = self->angreifer.get(); a && !fB_isDEAD(a)) {
    const CXvec3 p = GLenemyPos(a);
    const float dx = p.x - low.x, dz = p.z - low.z;
    if (GLenemyKeepsAttacker(std::sqrt(dx * dx + dz * dz), p.y - low.y)) {
      out = a;
      return;
    }
  }
  r_vector at = GLenemyR(self->position), eye = GLenemyR(self->position + self->augen);
  TXslObject *drone = nullptr, *player = nullptr;
  float droneDist = fD_findNearestDrohne(at, GLrunningLevel(), drone);
  float playerDist = fD_findNearestPlayer(at, GLrunningLevel(), player);
  // Only the nearest of each sort is tested. If a wall hides it, a second one further away is not
  // tried in this call.
  if (drone && !fD_isNearestObjectVisibleByTraceline(eye, self, drone)) drone = nullptr;
  if (player && !fD_isNearestObjectVisibleByTraceline(eye, self, player)) player = nullptr;
  // At equal distance the player wins. The distances are compared only when both were found and
  // seen.
  out = player && (!drone || playerDist <= droneDist) ? player : drone;
}

void fD_enemy_getShotPositionAndAngle(E* self, r_vector& position, r_vector& angles) {
  position = GLenemyR(self->position + self->augen);
  angles = GLenemyR(self->angles);
}

void fC_enemy_make_melee_damage(E* self, float amount) {
  TXslObject* z = self->ziel.get();
  // The class test also covers targets that are no person: they take no damage from a melee hit.
  // The enemy passes itself as the source, so the victim can tell who struck.
  if (z && GLslcppObjectIsA(z, "person"))
    SL_call(z, slot_base_inflictDamage, static_cast<TXslObject*>(self), amount, 0);
}

void particleAt(uint32_t kind, const CXvec3& at) {
  TXslObject* p = fB_createParticle(int(kind));
  // The position is written after creation, and only once the class test has shown that the object
  // really is a particle.
  if (p && GLslcppObjectIsA(p, "particle")) static_cast<o_particle*>(p)->position = at;
}

// A burst of blood drops (`particle_blut_klein` or `particle_blut_gross`) at a point.
void bloodBurstAt(const char* kind, const CXvec3& at) {
  // The class takes its position by reference, hence the local copy. The gore switch is not looked
  // at here; the callers check it first.
  r_vector p = GLenemyR(at);
  SL_newByName<r_vector&>(kind, p);
}

// The break-up effect gets copies of position and angles and a zero velocity. It is shown whatever
// the gore setting, and only the two bursts depend on the switch. The body itself is removed by
// the step of `death`.
void fB_enemy_zerbroeseleGegner(E* self) {
  r_vector at = GLenemyR(self->position), still{0, 0, 0}, turn = GLenemyR(self->angles);
  fE_dematerializeEnemy(self->model, at, still, turn);
  if (!GLenemyReducedGore()) {
    bloodBurstAt("particle_blut_klein", self->position);
    bloodBurstAt("particle_blut_gross", self->position);
  }
  go(self, "death");
}

void fC_enemy_spieleAnimation(E* self, int slot) {
  // Two lookups, both checked: the slot (0 or 1) picks an entry of animTabelle, and that entry
  // picks a frame range. A bad index is logged and the running animation stays as it is.
  if (slot < 0 || slot > 1) return;
  const int i = self->animTabelle[slot];
  if (i < 0 || i >= kEnemyAnimRanges) {
    const std::string line = "enemy: Animationsindex " + std::to_string(i) + " abgelehnt";
    GLenemyDebug(0, line.c_str());
    return;
  }
  GLwordFloat(self, 19) = self->animStart[i] / 30;
  GLwordFloat(self, 20) = self->animEnd[i] / 30;
  GLwordFloat(self, 18) = GLwordFloat(self, 19);
  // Without this the end of the previous sequence would count as the end of the new one, and
  // `anim1` and `anim2` would swap on every step.
  self->flags &= ~kBaseSequenceEnded;
}

// What the news does depends on the state. A sleeper takes the target and skips both the wake
// delay and the distance test, but still has to land first. A waiting enemy changes to the new
// target and starts its run. In other states the target is taken only if there is none yet.
void fC_enemy_informNear(E* self, TXslObject* who) {
  if (in(self, "start")) {
    self->ziel = who;
    self->flags &= ~kEnemyAsleep;
    go(self, "start_falling");
  } else if (in(self, "z_wait")) {
    self->ziel = who;
    SL_call(self, slot_enemy_searchEnemyAndStartRun);
  } else if (!self->ziel.get()) {
    self->ziel = who;
  }
}

void fB_enemy_makeDeathBlood(E* self) {
  if (GLenemyReducedGore()) return;
  // The spot lies up to 0.1 to either side of the body in x and z, so repeated calls do not stack
  // their decals exactly.
  r_vector at{self->position.x + 0.2f * rand01() - 0.1f, self->position.y, self->position.z + 0.2f * rand01() - 0.1f};
  fH_lev1decaladd(at, kBloodDecal, 0xFFFFFFFFu, self->blutGroesse * 0.5f * rand01() + 0.05f, float(GLrandom() % 360),
                  40000, 0);
  // The next stain may be larger: the size grows by 0.1 a call and falls back to 0.6 once past 1.
  // At 0.6 the decal measures between 0.05 and 0.35.
  self->blutGroesse += 0.1f;
  if (self->blutGroesse > 1) self->blutGroesse = 0.6f;
}

void fB_enemy_startReprogSelf(E* self) {
  // A dead enemy must not be pulled out of its dying state, hence the test. While `reprog` runs,
  // its step does nothing but wait.
  if (self->treffer > 0) go(self, "reprog");
}

// Asleep until its delay has passed and every player present is within 25.
void s1_enemy_start(E* self) {
  if (self->stateTime <= self->weckVerzoegerung) return;
  auto* level = static_cast<o_levelNetwork*>(GLrunningLevel());
  // The level is used as a `levelNetwork` only after this test; in another kind of level the enemy
  // stays asleep.
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return;
  int present = 0;
  for (int i = 0; i < kPlayerSlots; ++i) {
    TXslObject* p = level->slots[i].get();
    if (!p) continue;
    ++present;
    const CXvec3 d = GLenemyPos(p) - self->position;
    // Squared distances are compared, which saves the root. One player too far away is enough to
    // keep the enemy asleep.
    if (d * d > kEnemyWakeDistance * kEnemyWakeDistance) return;
  }
  // With no player in any slot the loop rejects nothing, so without this test the enemy would wake
  // in an empty level.
  if (!present) return;
  self->flags &= ~kEnemyAsleep;
  go(self, "start_falling");
}

// Waits as long as the falling bit is set, then gives up the ground check and starts waiting. A
// kind that replaces this state, as the jellyfish does, keeps its ground check bit.
void s1_enemy_start_falling(E* self) {
  if (self->flags & kFalling) return;
  self->flags &= ~kGroundCheck;
  go(self, "z_wait");
}
// Does nothing by itself: an enemy in this state is moved on by fC_enemy_informNear or by a
// `z_wait` of its own kind.
void s1_enemy_z_wait(E*) {}
void s1_enemy_z_look(E* self) {
  if (ended(self)) go(self, "z_wait");
}
// Removal happens here in the step; the damage methods only switch to this state.
void s1_enemy_death(E* self) { SL_die(self); }
// `anim1` and `anim2` hand over to each other at each sequence end, so the two table entries
// alternate without end.
void s_enemy_anim1(E* self) { SL_call(self, slot_enemy_spieleAnimation, 0); }
void s1_enemy_anim1(E* self) {
  if (ended(self)) go(self, "anim2");
}
void s_enemy_anim2(E* self) { SL_call(self, slot_enemy_spieleAnimation, 1); }
void s1_enemy_anim2(E* self) {
  if (ended(self)) go(self, "anim1");
}
void s1_enemy_reprog(E* self) {
  if (self->stateTime > kReprogSeconds) go(self, "z_look");
}

// Registered below as the death test for `enemy` and the classes derived from it, so treffer has
// to stay above 0 for as long as a creature should count as alive.
bool enemyDead(const TXslObject* o) { return static_cast<const o_enemy*>(o)->treffer <= 0; }

// ---------------------------------------------------------------- cockroach

struct o_critter_schabe : E {};

o_critter_schabe* fF_schabe_init(o_critter_schabe* self, int model, r_vector& origin, r_vector& angles) {
  fF_enemy__666init(self, model, origin, angles);
  self->treffer = 1;
  self->flags |= 8;
  return self;
}

// Frames 10 to 30 as a pause. At each end a coin toss decides between running and another pause;
// clearing the flag makes it one toss per end rather than one per step.
void s_schabe_z_wait(E* self) { rates(self, 1.0f / 3, 1.0f / 3, 1.0f); }
void s1_schabe_z_wait(E* self) {
  if (ended(self)) {
    self->flags &= ~kBaseSequenceEnded;
    if (GLrandom() % 2 == 0) go(self, "z_run");
  }
}
void s_schabe_z_run(E* self) {
  // The modulo gives 0 to 179, so the new goal lies between 89 degrees to one side and 90 to the
  // other. From a yaw of 100 that is 11 to 190.
  self->zielWinkel = self->angles.y + 90 - float(GLrandom() % 180);
  rates(self, 1.333f, 1.333f, 1.533f);
}
// Turns towards the goal drawn at the start of the run and stops with a chance of one in three at
// each sequence end. No velocity is set here.
void s1_schabe_z_run(E* self) {
  turnToward(self, self->zielWinkel, 180);
  if (ended(self)) {
    self->flags &= ~kBaseSequenceEnded;
    if (GLrandom() % 3 == 0) go(self, "z_wait");
  }
}
void s1_schabe_z_zerdruecken(E* self) { SL_die(self); }

// Only sideways movement counts: a player who stands still or moves just up or down squashes
// nothing.
bool movingPlayer(const TXslObject* o) {
  if (!o || !GLslcppObjectIsA(o, "player_beine")) return false;
  const CXvec3 m = static_cast<const o_player_beine*>(o)->letzte_bewegung;
  return m.x != 0 || m.z != 0;
}
// A drone squashes the cockroach by mere contact, while a player has to be moving. This works in
// whatever state the cockroach is.
void fC_schabe_touchedObject(E* self, TXslObject* other) {
  if (movingPlayer(other) || (other && GLslcppObjectIsA(other, "drohne_defs"))) go(self, "z_zerdruecken");
}

// ---------------------------------------------------------------- hare

// Plays the model's frames first..last (30 a second) from the first.
void startSeq(E* self, int first, int last) {
  // Frames become seconds: startSeq(self, 11, 19) runs from 0.367 to 0.633. The hold flag is
  // cleared as well, so a state that wants to stop on the last frame has to set it after this
  // call.
  GLwordFloat(self, 19) = float(first) / 30;
  GLwordFloat(self, 20) = float(last) / 30;
  GLwordFloat(self, 18) = GLwordFloat(self, 19);
  self->flags &= ~(kBaseSequenceEnded | kBaseHoldAtEnd);
}
// Reads and clears the sequence-ended flag, so a loop counts each of its ends once.
bool takeEnd(E* self) {
  if (!ended(self)) return false;
  self->flags &= ~kBaseSequenceEnded;
  return true;
}

struct o_critter_hase : E {
  int32_t huepfer;    // hops since it last stood in `idle`
  float huepfGrenze;  // more hops than this and a headless hare bursts
  int32_t ohneKopf;   // 1 once its head is off: it bleeds and hops on
  int32_t phase;      // the three-part sequences: 0 start, 1 loop, 2 end
  float blutZeit;     // state time of its last drop of blood
};
using H = o_critter_hase;

constexpr int kHareHitPoints = 5;
constexpr float kHareBleedEvery = 0.2f;

// The long sequences in three parts: a start, a loop left at a sequence end with one chance in `leave`, and an end
// (none for the look round), then the next state.
struct TXhareTriple {
  const char* state;
  int start0, start1, loop0, loop1, end0, end1;
  int leave;
  const char* next;
};
// Example `muemmeln`: frames 230 to 236 once, then 237 to 260 repeated and left at each end with
// one chance in two, then 261 to 266 and on to `idle_geduckt`. Each name here also needs its
// registration with the s_hase_triple pair below.
constexpr TXhareTriple kHareTriples[] = {
    {"rumgucken", 50, 54, 50, 54, -1, -1, 3, "idle"},
    {"muemmeln", 230, 236, 237, 260, 261, 266, 2, "idle_geduckt"},
    {"watscheln", 193, 198, 200, 219, 220, 224, 2, "idle"},
    {"bambi", 120, 124, 125, 188, 189, 192, 2, "idle"},
};
// Finds the row by the current state, which lets one pair of functions serve all four sequences.
// It relies on the state word being set already when the entry function runs.
const TXhareTriple* tripleOf(const E* self) {
  for (const TXhareTriple& t : kHareTriples)
    if (in(self, t.state)) return &t;
  return nullptr;
}

// The idle states choose only in a frame where the animation position passes a random whole second 0..3.
bool hareChooses(E* self) { return GLwordFloat(self, 18) > float(GLrandom() % 4); }

o_critter_hase* fF_hase__666init(H* self, int model, r_vector& origin, r_vector& angles) {
  fF_enemy__666init(self, model, origin, angles);
  self->treffer = kHareHitPoints;
  self->blutGroesse = 0.3f;
  self->huepfGrenze = 5;
  return self;
}

// The landing path of the base ends in `z_wait`; from there the hare enters its own machine at
// once.
void s1_hase_z_wait(H* self) { go(self, "idle"); }

void s_hase_idle(H* self) {
  startSeq(self, 10, 10);
  // Sitting down resets the hop count and draws a new limit from 5 to 8. With a limit of 6.2 the
  // sixth hop still passes and the seventh ends the run.
  self->huepfer = 0;
  self->huepfGrenze = 5 + 3 * rand01();
}
void s1_hase_idle(H* self) {
  if (!hareChooses(self)) return;
  switch (GLrandom() % 5) {
    case 0:
      go(self, "ducken");
      break;
    case 1:
      go(self, "huepf");
      break;
    case 2:
      go(self, "rumgucken");
      break;
    case 3:
      go(self, "watscheln");
      break;
    default:
      // `bambi` comes up in one choice in ten. In another one in ten no state is set and the hare
      // goes on sitting.
      if (GLrandom() % 2 == 0) go(self, "bambi");
  }
}
void s_hase_ducken(H* self) { startSeq(self, 11, 19); }
void s1_hase_ducken(H* self) {
  if (takeEnd(self)) go(self, "idle_geduckt");
}
void s_hase_idle_geduckt(H* self) { startSeq(self, 20, 20); }
void s1_hase_idle_geduckt(H* self) {
  if (!hareChooses(self)) return;
  static constexpr const char* kNext[3] = {"aufstehen", "muemmeln", "rumgucken_geduckt"};
  go(self, kNext[GLrandom() % 3]);
}
void s_hase_aufstehen(H* self) { startSeq(self, 34, 40); }
void s1_hase_aufstehen(H* self) {
  if (takeEnd(self)) go(self, "idle");
}
void s_hase_rumgucken_geduckt(H* self) { startSeq(self, 270, 335); }
void s1_hase_rumgucken_geduckt(H* self) {
  if (takeEnd(self)) go(self, "idle_geduckt");
}

void s_hase_triple(H* self) {
  const TXhareTriple* t = tripleOf(self);
  if (!t) return;
  self->phase = 0;
  startSeq(self, t->start0, t->start1);
}
// Moves on only at a sequence end: from the start to the loop, from the loop to the end part, from
// the end part to the next state.
void s1_hase_triple(H* self) {
  const TXhareTriple* t = tripleOf(self);
  if (!t || !takeEnd(self)) return;
  if (self->phase == 0) {
    self->phase = 1;
    startSeq(self, t->loop0, t->loop1);
  } else if (self->phase == 1) {
    if (GLrandom() % t->leave != 0) return;  // the loop plays on
    // A row without an end part (end0 below 0) goes from the loop straight to its next state.
    if (t->end0 < 0) {
      go(self, t->next);
      return;
    }
    self->phase = 2;
    startSeq(self, t->end0, t->end1);
  } else {
    go(self, t->next);
  }
}

void hareBleeds(H* self) {
  // The time of the last drop is kept in state time, so it has to be reset when `huepf` is
  // entered. The entry sets it to -0.2, which lets the first drop fall at state time 0.
  if (GLenemyReducedGore() || self->stateTime - self->blutZeit < kHareBleedEvery) return;
  self->blutZeit = self->stateTime;
  particleAt(GLcrc32("blut_wunde"), self->position);
  r_vector at = GLenemyR(self->position);
  fH_lev1decaladd(at, kBloodDecal, 0xFFFFFFFFu, 0.15f + 0.2f * rand01(), float(GLrandom() % 360),
                  15000 + int(GLrandom() % 5000), 0);
}

// A hop towards a yaw within 90 degrees either side; each further hop within 45.
void s_hase_huepf(H* self) {
  startSeq(self, 20, 33);
  self->zielWinkel = self->angles.y + 90 - float(GLrandom() % 180);
  self->blutZeit = -kHareBleedEvery;
}
void s1_hase_huepf(H* self) {
  turnToward(self, self->zielWinkel, 180);
  // Bleeding comes before the sequence test, so it goes on during a hop and not just between two
  // hops.
  if (self->ohneKopf) hareBleeds(self);
  if (!takeEnd(self)) return;
  ++self->huepfer;
  // A hare that loses its head keeps the hops it has made. Hit after 3 hops with a limit of 6, it
  // bursts at the end of the seventh hop overall.
  if (float(self->huepfer) > self->huepfGrenze) {
    // A headless hare runs until it bursts; a whole one has hopped enough and sits again.
    go(self, self->ohneKopf ? "fleischfontaene" : "idle");
    return;
  }
  // A whole hare stops after each hop with a chance of one in two, so it rarely reaches the limit.
  // A headless one skips this test and runs on.
  if (!self->ohneKopf && GLrandom() % 2 == 0) {
    go(self, "idle");
    return;
  }
  self->zielWinkel = self->angles.y + 45 - float(GLrandom() % 90);
  startSeq(self, 20, 33);
}

void s_hase_ohne_kopf(H* self) { self->ohneKopf = 1; }
void s1_hase_ohne_kopf(H* self) { go(self, "huepf"); }
// The particles appear on entry, and the step then goes on to `death`, so the burst is shown once.
void s_hase_fleischfontaene(H* self) {
  particleAt(GLcrc32("blut_wunde"), self->position);
  particleAt(GLcrc32("kopf_ab"), self->position);
}
void s1_hase_fleischfontaene(H* self) { go(self, "death"); }

// Killed with gore allowed it loses its head nine times in ten and hops on with a hit point left, else it
// bursts; a headless hare hit again bursts. With reduced gore it simply dies.
void fE_hase_inflictDamage(H* self, TXslObject* source, float amount, int) {
  self->angreifer = source;
  // Written as a negation so that a NaN amount is turned away too. A creature already at 0 is not
  // killed a second time.
  if (!(amount > 0) || self->treffer <= 0) return;
  // Damage is rounded up to whole points: a hit of 0.3 costs 1 and one of 2.1 costs 3, so two hits
  // of 2.1 use up the hare's 5.
  self->treffer -= int32_t(std::ceil(amount));
  if (self->treffer > 0) return;
  self->treffer = 0;
  if (GLenemyReducedGore()) {
    go(self, "death");
  } else if (!self->ohneKopf && GLrandom() % 10 < 9) {
    // With one point the headless hare still counts as alive for enemyDead, and the next hit
    // brings it back to 0.
    self->treffer = 1;
    go(self, "ohne_kopf");
  } else {
    go(self, "fleischfontaene");
  }
}

// ---------------------------------------------------------------- jellyfish

struct o_critter_qualle : E {
  float driftX, driftZ;  // units a second while it rises
};
using Q = o_critter_qualle;

constexpr float kJellyDriftRange = 0.5f;
// Braking starts at frame 41 of the rise (1.3667 s times 30). The greatest drift of 0.25 is used
// up after 0.2 s at this rate.
constexpr float kJellyBrake = 1.25f;
constexpr float kJellyBrakeFrom = 1.3667f;
constexpr int kJellyRiseFirst = 0, kJellyRiseLast = 60, kJellyWaitFirst = 61, kJellyWaitLast = 90;

// Three answers: `outside` when no level is loaded or no block holds the point, `water` when the
// block's medium has any content, and `dry` otherwise, which includes a block without a valid
// medium.
TXjellyProbe jellyProbeAt(const CXvec3& p) {
  if (!pLoaded || !pLoaded->level.valid()) return TXjellyProbe::outside;
  const int block = GLlev1FindBlock(*pLoaded, p);
  if (block < 0) return TXjellyProbe::outside;
  const auto blocks = pLoaded->level.blocks();
  const auto media = pLoaded->level.media();
  const int medium = blocks[block].medium;
  return media.has(medium) && media[medium].content != 0 ? TXjellyProbe::water : TXjellyProbe::dry;
}

o_critter_qualle* fF_qualle__666init(Q* self, int model, r_vector& origin, r_vector& angles) {
  fF_enemy__666init(self, model, origin, angles);
  self->treffer = 1;
  self->blutGroesse = 0.6f;
  self->flags |= kBaseFlying;  // it floats: only its sequence's root motion lifts it
  return self;
}
// It floats, so there is no landing to wait for as in the base state.
void s1_qualle_start_falling(Q* self) { go(self, "z_wait"); }
void s_qualle_z_wait(Q* self) { startSeq(self, kJellyWaitFirst, kJellyWaitLast); }
void s1_qualle_z_wait(Q* self) {
  const float surface = fA_lev1globalwaterget();
  const float depth = GLjellyfishWaterBelow(self->position, surface, &jellyProbeAt);
  // A negative depth means that it sits in a dry spot below the water level, where it dies.
  if (depth < 0) {
    go(self, "death");
    return;
  }
  // With half a unit of water or less below it stays where it is and probes again on the next
  // step. Otherwise it draws a drift between -0.25 and 0.25 for each axis and rises.
  if (depth <= 0.5f) return;
  self->driftX = kJellyDriftRange / 2 - kJellyDriftRange * rand01();
  self->driftZ = kJellyDriftRange / 2 - kJellyDriftRange * rand01();
  go(self, "z_up");
}
void s_qualle_z_up(Q* self) {
  startSeq(self, kJellyRiseFirst, kJellyRiseLast);
  // Has to follow startSeq, which clears this flag.
  self->flags |= kBaseHoldAtEnd;
  if (GLrandom() % 7 == 0) particleAt(0x860A8938u, self->position);
}
// Brings the drift towards zero without crossing it. In steps of 0.05 s a drift of 0.25 loses
// 0.0625 each time and is 0 after four steps.
float brake(float drift, float by) { return drift > 0 ? std::max(0.0f, drift - by) : std::min(0.0f, drift + by); }
// Moves the body with its grid box (the physics' pass carries both; the drift comes on top of it).
void shiftBody(E* self, const CXvec3& by) {
  const bool linked = GLobjlist.active() && GLobjlist.contains(&self->entry);
  // Read before the removal, because the entry has to go back into the grid in the same way it was
  // held.
  const bool single = linked && GLobjlist.isSingle(&self->entry);
  // The entry is taken out before its box changes and put back afterwards, so the grid never holds
  // it under an outdated box. A body that is not in the grid is simply moved.
  if (linked) GLobjlist.remove(&self->entry);
  self->position += by;
  self->entry.min += by;
  self->entry.max += by;
  if (linked) GLobjlist.insert(&self->entry, single);
}
void s1_qualle_z_up(Q* self) {
  const float dt = SL_curdeltatime;
  shiftBody(self, {self->driftX * dt, 0, self->driftZ * dt});
  if (GLwordFloat(self, 18) >= kJellyBrakeFrom) {
    self->driftX = brake(self->driftX, kJellyBrake * dt);
    self->driftZ = brake(self->driftZ, kJellyBrake * dt);
  }
  // Risen out of the water it stops at the surface (the probe below would send it up again for ever).
  const bool outOfWater =
      jellyProbeAt(self->position) != TXjellyProbe::water && self->position.y < fA_lev1globalwaterget();
  // `z_wait` measures the water again and decides whether another rise follows. Leaving the water
  // counts only above the global surface (smaller y).
  if (takeEnd(self) || outOfWater) go(self, "z_wait");
}
void fE_qualle_inflictDamage(Q* self, TXslObject* source, float amount, int) {
  self->angreifer = source;
  // Any positive amount kills, without counting hit points.
  if (amount > 0) go(self, "death");
}

// ---------------------------------------------------------------- fish and gull

struct o_critter_fisch : E {};
struct o_critter_moewe : E {};

bool seen(const E* self) { return self->flags & kBaseVisible; }

// Damage applies whatever the gore setting; the blood is the switch's.
void hurtCreature(E* self, TXslObject* source, float amount, bool blood) {
  self->angreifer = source;
  if (!(amount > 0) || self->treffer <= 0) return;
  self->treffer -= int32_t(std::ceil(amount));
  if (self->treffer >= 1) return;
  self->treffer = 0;
  if (blood && !GLenemyReducedGore()) bloodBurstAt("particle_blut_klein", self->position);
  go(self, "do_death");
}

void fF_fisch_init(o_critter_fisch* self, int model, r_vector& origin, r_vector& angles) {
  fF_enemy__666init(self, model, origin, angles);
  self->treffer = 1;
  // The fish goes from `start` straight to swimming and skips `start_falling`, which would clear
  // the ground check bit, so the bit is cleared here, after the base constructor has set it.
  self->flags &= ~0x10u;
  self->flags |= 2;
}
o_critter_fisch* fF_fisch__666init(o_critter_fisch* self, int model, r_vector& origin, r_vector& angles) {
  fF_fisch_init(self, model, origin, angles);
  return self;
}
void fE_fisch_inflictDamage(E* self, TXslObject* source, float amount, int) {
  hurtCreature(self, source, amount, false);
}

// Replaces the base's wake test: neither delay nor player distance counts, only being visible.
// Each movement comes back to this state, so a fish out of view stops between two movements.
void s1_fisch_start(E* self) {
  if (seen(self)) go(self, "m_schwimm");
}
void s1_fisch_m_schwimm(E* self) {
  if (!seen(self)) return;
  // A modus of 0 means a free choice; 1 to 3 names the next movement. A fish that drew 1 swims,
  // sets 3 and therefore glides next, and gliding puts it back to 0. Other values would read past
  // the table.
  if (!self->modus) self->modus = 1 + int32_t(GLrandom() % 3);
  static constexpr const char* kModes[3] = {"schwimmen", "schnell", "ausgleiten"};
  go(self, kModes[self->modus - 1]);
}
void s_fisch_schwimmen(E* self) {
  rates(self, 0.333f, 0.333f, 1.667f);
  self->zielWinkel = self->angles.y + float(GLrandom() % 180);
}
void s1_fisch_schwimmen(E* self) {
  if (GLrandom() % 6 == 0) particleAt(0x860A8938u, self->position);
  // Turning in about half of the steps makes the mean rate some 90 degrees a second, with a
  // slightly uneven motion.
  if (GLrandom() % 2 == 0) turnToward(self, self->zielWinkel, 180);
  if (!ended(self)) return;
  rates(self, 2.8f, 2.8f, 4.5f);
  self->modus = 3;
  go(self, "start");
}
void s_fisch_schnell(E* self) {
  GLwordFloat(self, 18) = 2.6f;
  GLwordFloat(self, 19) = 2.8f;
  self->zielWinkel = self->angles.y + float(GLrandom() % 180);
}
void s1_fisch_schnell(E* self) {
  if (GLrandom() % 2 == 0) turnToward(self, self->zielWinkel, 270);
  if (!ended(self)) return;
  rates(self, 2.8f, 2.8f, 4.5f);
  self->modus = 3;
  go(self, "start");
}
void s_fisch_ausgleiten(E* self) {
  GLwordFloat(self, 18) = 0.333f;
  // The goal lies 160 to 340 degrees further on, so the fish mostly turns back the way it came.
  self->zielWinkel = self->angles.y + 160 + float(GLrandom() % 181);
}
void s1_fisch_ausgleiten(E* self) {
  turnToward(self, self->zielWinkel, 270);
  if (!ended(self)) return;
  self->modus = 0;
  go(self, "start");
}
// Used by both fish and gull; hurtCreature leads here.
void s1_critter_do_death(E* self) { SL_die(self); }

void fF_moewe_init(o_critter_moewe* self, int model, r_vector& origin, r_vector& angles) {
  fF_enemy__666init(self, model, origin, angles);
  self->treffer = 15;
  // Bit 0x40 is already part of kCritterFlags; bit 2 is the one the fish sets as well.
  self->flags |= 0x42;
}
o_critter_moewe* fF_moewe__666init(o_critter_moewe* self, int model, r_vector& origin, r_vector& angles) {
  fF_moewe_init(self, model, origin, angles);
  return self;
}
void fE_moewe_inflictDamage(E* self, TXslObject* source, float amount, int) {
  hurtCreature(self, source, amount, true);
}

void s1_moewe_start(E* self) {
  if (seen(self)) go(self, "m_flug");
}
// Same scheme as the fish, but each of the gull's movements ends with modus 0, so a new one is
// drawn every time.
void s1_moewe_m_flug(E* self) {
  if (!seen(self)) return;
  if (!self->modus) self->modus = 1 + int32_t(GLrandom() % 3);
  static constexpr const char* kModes[3] = {"segeln", "fluegel", "herumgucken"};
  go(self, kModes[self->modus - 1]);
}
void s_moewe_segeln(E* self) { rates(self, 1.667f, 1.667f, 1.667f); }
void s1_moewe_segeln(E* self) {
  // The goal below is always 90 degrees ahead, so the yaw would grow without limit if it were not
  // wrapped.
  self->angles.y = std::fmod(self->angles.y, 360.0f);
  turnToward(self, self->angles.y + 90, 90);
  // The range set on entry has the same start and end, so the state ends by time: 0.4 s at 90
  // degrees a second is a turn of about 36 degrees.
  if (self->stateTime <= 0.4f) return;
  self->modus = 0;
  go(self, "start");
}
void s_moewe_fluegel(E* self) {
  rates(self, 1.7f, 1.7f, 2.0f);
  self->zielWinkel = float(GLrandom() % 360);
}
void s1_moewe_fluegel(E* self) {
  if (GLrandom() % 2 == 0) turnToward(self, self->zielWinkel, 90);
  if (!ended(self)) return;
  // The wing beat runs over three states, and each sets the range for the next: frames 51 to 60,
  // then 60 to 100, then 100 to 110. `f_loop` and `f_ende` have no entry function and depend on
  // this.
  rates(self, 2.0f, 2.0f, 3.333f);
  go(self, "f_loop");
}
void s1_moewe_f_loop(E* self) {
  if (GLrandom() % 2 == 0) turnToward(self, self->angles.y + 90, 270);
  if (!ended(self)) return;
  rates(self, 3.333f, 3.333f, 3.667f);
  go(self, "f_ende");
}
void s1_moewe_f_ende(E* self) {
  if (!ended(self)) return;
  self->modus = 0;
  go(self, "start");
}
void s_moewe_herumgucken(E* self) {
  rates(self, 3.667f, 3.667f, 6.0f);
  // An absolute yaw, unlike the fish's goals, which are added to the current one.
  self->zielWinkel = float(GLrandom() % 360);
}
void s1_moewe_herumgucken(E* self) {
  if (GLrandom() % 2 == 0) turnToward(self, self->zielWinkel, 90);
  if (!ended(self)) return;
  self->modus = 0;
  go(self, "start");
}

}  // namespace
}  // namespace sl_critters

bool GLenemyKeepsAttacker(float horizontal, float heightDifference) {
  using namespace sl_critters;
  // Adding 0.1 avoids a division by zero at equal height. With a height difference of 2, an
  // attacker 10 away gives 4.76 and is kept, while one 4 away gives 1.9 and is dropped.
  return horizontal / (std::fabs(heightDifference) + 0.1f) > kKeepAttacker;
}

float GLjellyfishWaterBelow(const CXvec3& at, float surface, TXjellyProbe (*probe)(const CXvec3&)) {
  const bool belowSurface = at.y >= surface;
  // Dry at or below the surface height means a stranded jellyfish, which the caller lets die.
  // Above the surface, dry is normal and the scan goes on.
  if (belowSurface && probe(at) == TXjellyProbe::dry) return -1;
  float depth = 0;
  // Probes downwards (growing y) in fixed steps. The small addition keeps the last step from being
  // lost to rounding in the sum.
  for (float down = kJellyProbeStep; down <= kJellyProbeMax + 1e-4f; down += kJellyProbeStep) {
    const CXvec3 p{at.x, at.y + down, at.z};
    const TXjellyProbe here = probe(p);
    // The end of the level stops the scan, and so does a dry point above the surface. A dry point
    // below the surface height does not. The result is the last depth passed, or 0 if the first
    // probe fails.
    if (here == TXjellyProbe::outside || (here == TXjellyProbe::dry && p.y < surface)) break;
    depth = down;
  }
  return depth;
}

void SLregisterCritters() {
  using namespace sl_critters;
  // A second call finds the class and returns, so registering again changes nothing. `person` has
  // to exist before `enemy`, and `enemy` before the kinds derived from it.
  if (GLslcppClassFind(GLcrc32("enemy"))) return;
  SLregisterPerson();
  SLclass<E, o_person>("enemy", 3)
      .init<&fF_enemy__666init>()
      .method<&fE_enemy_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_enemy_touchedShot>(slot_base_touchedShot)
      .method<&fB_enemy_target_killed>(slot_enemy_target_killed)
      .method<&fB_enemy_nothing>(slot_enemy_searchEnemyAndStartRun)
      .method<&fC_enemy_ki_searchEnemy>(slot_enemy_ki_searchEnemy)
      .method<&fD_enemy_getShotPositionAndAngle>(slot_enemy_getShotPositionAndAngle)
      .method<&fC_enemy_make_melee_damage>(slot_enemy_make_melee_damage)
      .method<&fB_enemy_zerbroeseleGegner>(slot_enemy_zerbroeseleGegner)
      .method<&fB_enemy_nothing>(SLslot<void()>{kEnCreateCurrentShotFX})
      .method<&fC_enemy_spieleAnimation>(slot_enemy_spieleAnimation)
      .method<&fB_enemy_nothing>(SLslot<void()>{kEnDefiniereAnimationen})
      .method<&fC_enemy_informNear>(slot_enemy_informNearEnemysAboutThePlayerOrDrohne)
      .method<&fB_enemy_makeDeathBlood>(slot_enemy_makeDeathBlood)
      .method<&fB_enemy_startReprogSelf>(slot_enemy_startReprogSelf)
      .state<nullptr, &s1_enemy_start>("start")
      .state<nullptr, &s1_enemy_start_falling>("start_falling")
      .state<nullptr, &s1_enemy_z_look>("z_look")
      .state<nullptr, &s1_enemy_z_wait>("z_wait")
      .state<nullptr, &s1_enemy_death>("death")
      .state<&s_enemy_anim1, &s1_enemy_anim1>("anim1")
      .state<&s_enemy_anim2, &s1_enemy_anim2>("anim2")
      .state<nullptr, &s1_enemy_reprog>("reprog")
      .fields(&E::ziel, &E::angreifer)
      .add();
  GLisDeadAddRule("enemy", &enemyDead);

  // A state or method that a kind registers under a name or slot of the base takes its place; the
  // rest is inherited. The cockroach replaces `z_wait` but still wakes and lands through the
  // base's states.
  SLclass<o_critter_schabe, E>("kxx_schabe", 3)
      .init<&fF_schabe_init>()
      .method<&fC_schabe_touchedObject>(slot_base_touchedObject)
      .state<&s_schabe_z_wait, &s1_schabe_z_wait>("z_wait")
      .state<&s_schabe_z_run, &s1_schabe_z_run>("z_run")
      .state<nullptr, &s1_schabe_z_zerdruecken>("z_zerdruecken")
      .add();
  SLclass<o_critter_hase, E>("kxx_hase", 3)
      .init<&fF_hase__666init>()
      .method<&fE_hase_inflictDamage>(slot_base_inflictDamage)
      .state<nullptr, &s1_hase_z_wait>("z_wait")
      .state<&s_hase_idle, &s1_hase_idle>("idle")
      .state<&s_hase_ducken, &s1_hase_ducken>("ducken")
      .state<&s_hase_idle_geduckt, &s1_hase_idle_geduckt>("idle_geduckt")
      .state<&s_hase_aufstehen, &s1_hase_aufstehen>("aufstehen")
      .state<&s_hase_rumgucken_geduckt, &s1_hase_rumgucken_geduckt>("rumgucken_geduckt")
      .state<&s_hase_triple, &s1_hase_triple>("rumgucken")
      .state<&s_hase_triple, &s1_hase_triple>("muemmeln")
      .state<&s_hase_triple, &s1_hase_triple>("watscheln")
      .state<&s_hase_triple, &s1_hase_triple>("bambi")
      .state<&s_hase_huepf, &s1_hase_huepf>("huepf")
      .state<&s_hase_ohne_kopf, &s1_hase_ohne_kopf>("ohne_kopf")
      .state<&s_hase_fleischfontaene, &s1_hase_fleischfontaene>("fleischfontaene")
      .add();
  SLclass<o_critter_qualle, E>("kxx_qualle", 3)
      .init<&fF_qualle__666init>()
      .method<&fE_qualle_inflictDamage>(slot_base_inflictDamage)
      .state<nullptr, &s1_qualle_start_falling>("start_falling")
      .state<&s_qualle_z_wait, &s1_qualle_z_wait>("z_wait")
      .state<&s_qualle_z_up, &s1_qualle_z_up>("z_up")
      .add();
  // With its own `start` the fish leaves the base's path of waking and landing; the gull below
  // does the same.
  SLclass<o_critter_fisch, E>("kxx_fisch", 3)
      .init<&fF_fisch__666init>()
      .method<&fE_fisch_inflictDamage>(slot_base_inflictDamage)
      .state<nullptr, &s1_fisch_start>("start")
      .state<nullptr, &s1_fisch_m_schwimm>("m_schwimm")
      .state<&s_fisch_schwimmen, &s1_fisch_schwimmen>("schwimmen")
      .state<&s_fisch_schnell, &s1_fisch_schnell>("schnell")
      .state<&s_fisch_ausgleiten, &s1_fisch_ausgleiten>("ausgleiten")
      .state<nullptr, &s1_critter_do_death>("do_death")
      .add();
  SLclass<o_critter_moewe, E>("kxx_moewe", 3)
      .init<&fF_moewe__666init>()
      .method<&fE_moewe_inflictDamage>(slot_base_inflictDamage)
      .state<nullptr, &s1_moewe_start>("start")
      .state<nullptr, &s1_moewe_m_flug>("m_flug")
      .state<&s_moewe_segeln, &s1_moewe_segeln>("segeln")
      .state<&s_moewe_fluegel, &s1_moewe_fluegel>("fluegel")
      .state<nullptr, &s1_moewe_f_loop>("f_loop")
      .state<nullptr, &s1_moewe_f_ende>("f_ende")
      .state<&s_moewe_herumgucken, &s1_moewe_herumgucken>("herumgucken")
      .state<nullptr, &s1_critter_do_death>("do_death")
      .add();
}
