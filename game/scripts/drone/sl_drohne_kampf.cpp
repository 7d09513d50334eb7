// The drone's body in a fight: closing in on the chosen enemy, aiming, choosing and firing its lightning, photon
// gun and second laser, the bite when an enemy touches an unarmed drone, the cheers and the contact calls.
#include <algorithm>
#include <cmath>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/scripts/shots/sl_shots_drohne.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_tl_debug.h"

using namespace droneintern;

namespace {

// Distances in world units; kAttackRatio is the least distance per unit of height difference at
// which the drone still attacks.
constexpr float kAttackRange = 30, kAttackRatio = 2.1f, kLookRange = 15;
// Degrees to either side of the goal's direction.
constexpr float kAimTolerance = 10;
constexpr float kBiteDamagePerSecond = 20;
// The lightning's damage is tuned as dealt on every update at 30 frames a second.
constexpr float kBoltReferenceRate = 30;
// The part of the way from muzzle to target that the trace must cover before lightning appears.
constexpr float kBoltReach = 0.8f;
constexpr int kBoltKey = 0x424C545A;
constexpr uint32_t kBoltStartSound = 0x2000058B, kBoltHumSound = 0x2000058A, kLaserSound = 0x2000058C;
constexpr float kGuardedPart = 0.7f;
constexpr int kMuzzleOox = kPointHead, kMuzzleXoo = kPointPhoton, kMuzzleBolt = kPointBolt;

// The values also index has[] and kAnimSlot in starte_schussanimation, so those must keep the same
// order.
enum Gun { kOox, kXoo, kOxo };  // the record's gun tables: laser_oox, photonen_xoo, blitz_oxo

// What one attack needs: the ammunition bits for subCurrentAmmo, the sequence, the animation time
// of the shot and the state to enter. shotFrame is an absolute animation time, not an offset, and
// has to lie inside the sequence: 28.0667 is 0.0667 after the start of 28.0 to 28.2.
struct ShotAnim {
  int ammo;
  TXdroneSequence sequence;
  float shotFrame;
  float speed;  // 0: unchanged
  const char* state;
};
constexpr ShotAnim kOoxAnim{0x4, {28.0f, 28.2f}, 28.0667f, 0, "ai_attack_oox"};
constexpr ShotAnim kXooAnim{0x2, {27.6667f, 27.8667f}, 27.7333f, 0, "ai_attack_xoo"};
constexpr ShotAnim kOxoAnim{0x1, {28.3333f, 28.5333f}, 28.4f, 0.3f, "ai_attack_oxo"};
// Bits 0x1, 0x2 and 0x4 together: the volley costs three cells where a single gun costs one.
constexpr ShotAnim kXxxAnim{0x7, {26.3333f, 26.6f}, 26.4f, 0, "ai_attack_xxx"};

// A writable view of the field. endAttack and the exits of ai_angry set it back to 1, otherwise
// the next animation would run at the speed chosen here.
float& animSpeed(D* d) { return d->w41; }

// Null counts as not alive, so callers can pass an unresolved reference. The cast is needed
// because fB_isDEAD takes a non-const pointer.
bool alive(const TXslObject* o) { return o && !fB_isDEAD(const_cast<TXslObject*>(o)); }
bool isEnemy(const TXslObject* o) { return o && (GLslcppObjectIsA(o, "enemy") || GLslcppObjectIsA(o, "baseenemy")); }

// An enemy's health, whichever record it has.
float healthOf(const TXslObject* o) {
  if (o && GLslcppObjectIsA(o, "baseenemy")) return static_cast<const o_baseenemy*>(o)->health;
  if (o && GLslcppObjectIsA(o, "enemy")) return float(static_cast<const o_enemy*>(o)->treffer);
  // Null and objects of neither class count as 0.
  return 0;
}

// Leaves a single shot frame at animation time `at`. The old list is cleared first so that no
// frame of an earlier attack remains, and the done mark is reset so that the new one can fire. The
// shot itself is made by createCurrentShot.
void setShotFrame(D* d, float at) {
  SL_call(d, slot_baseanim_clear_shtFrames);
  d->lastShotFrame = 0;
  d->shotFrameTime[0] = at;
  d->shotFrameDone[0] = 0;
}

// Turns the drone by one step toward its goal, at a rate scaled by drehfaktor. Without a goal it
// keeps its angles.
void turnToGoal(D* self) {
  if (const o_base* g = baseOf(self->ziel.get())) {
    r_vector at = rv(g->position);
    SL_call(self, slot_base_movetopoint, at, self->drehfaktor * 0.05f);
  }
}

// These helpers go through the method slots instead of calling the functions directly, so a
// derived class that fills a slot with its own method is respected here too.
void removeBolt(D* self) { SL_call(self, SLslot<void()>{kDrBlitzEntfernen}); }
int canSeeGoal(D* self) { return SL_call(self, SLslot<int()>{kDrKannDrohneTargBaseSehen}); }
int attackable(D* self) { return SL_call(self, SLslot<int()>{kDrIstTragBaseAnzugreifen}); }
void endAttack(D* self) { SL_call(self, SLslot<void()>{kDrEndAttack}); }
void selectSpeed(D* self) {
  SL_call(self, SLslot<void(float)>{kDrSelectAnimSpeedByDist}, SL_call(self, slot_drohne_distanzZurGoalPos));
}
// Takes 0.8 off the goal's y, which is upward. It has to be repeated while the goal moves; without
// a goal the last position stays.
void goalPosFollows(D* self) {
  if (const o_base* g = baseOf(self->ziel.get())) self->ziel_pos = g->position - CXvec3{0, 0.8f, 0};
}

// ---------------------------------------------------------------- closing in and deciding

void fB_drohne_defs_start_ai_angry(D* self) {
  TXslObject* goal = self->ziel.get();
  // Without a living goal the caller simply gets control back in its old state. With one, both
  // paths below end in enter(), so the call does not return.
  if (!alive(goal)) return;
  play(self, kDroneWalk);
  // A goal already in sight needs no walk; otherwise a route over the navigation points is started
  // first.
  if (canSeeGoal(self)) enter(self, "ai_attack");
  r_vector at = rv(baseOf(goal)->position);
  SL_call(self, SLslot<void(r_vector&)>{kDrStarteLaufenUeberNavigationspunkte}, at);
  // The goal position has to be set before the speed, because the speed is chosen from the
  // distance to it.
  goalPosFollows(self);
  selectSpeed(self);
  enter(self, "ai_angry");
}

void s1_drohne_defs_ai_angry(D* self) {
  if (!alive(self->ziel.get())) {
    animSpeed(self) = 1;
    hold(self);
    enter(self, "ai_wait");
  }
  // Sight is tested at the end of a sequence and not on each step, so the drone may finish its
  // current walk cycle before it attacks a goal that has come into view.
  if (ended(self) && canSeeGoal(self)) {
    animSpeed(self) = 1;
    enter(self, "ai_attack");
  }
  // Position first, then speed, walking and the stuck test, which all work from ziel_pos.
  goalPosFollows(self);
  selectSpeed(self);
  moves(self);
  stuckCheck(self, self->ziel_pos);
}

// Tells whether the goal is alive, near enough and not too steeply above or below. A goal 10 away
// on the ground and 4 higher is at distance 10.77, and 10.77 / 4.1 = 2.63 passes the ratio of 2.1;
// at 5 away it is 6.40 / 4.1 = 1.56, which fails.
int fB_drohne_defs_istTragBaseAnzugreifen(D* self) {
  const TXslObject* goal = self->ziel.get();
  const o_base* g = baseOf(goal);
  if (!g || !alive(goal)) return 0;
  // Whole units are compared, so 30.9 still counts as in range and 31 does not.
  if (int(flatDistance(self->position, g->position)) > int(kAttackRange)) return 0;
  // The height is cut to whole units, and the added 0.1 keeps the divisor above zero when both
  // stand level.
  const float height = float(int(std::fabs(self->position.y - g->position.y))) + 0.1f;
  return distance(self->position, g->position) / height > kAttackRatio ? 1 : 0;
}

// Decides once, on entry, and leaves the state on each path: an unattackable goal is dropped, one
// at 15 or more sends the drone to ai_look, and a nearer one is aimed at. The lightning is removed
// before each enter() written here, because nothing after enter() runs.
void s_drohne_defs_ai_attack(D* self) {
  if (!attackable(self)) {
    self->ziel = nullptr;
    hold(self);
    removeBolt(self);
    enter(self, "ai_wait");
  }
  if (distance(self->position, baseOf(self->ziel.get())->position) >= kLookRange) {
    removeBolt(self);
    enter(self, "ai_look");
  }
  // Does not return when a gun can fire, as it then enters ai_schussanvisieren itself. The lines
  // below are for a drone without usable ammunition.
  SL_call(self, SLslot<int()>{kDrStarteSchussanvisieren});
  removeBolt(self);
  enter(self, "ai_wait");
}
// The step of ai_attack has nothing to do, since the entry function has already chosen another
// state.
void s1_drohne_defs_nothing(D*) {}

// ---------------------------------------------------------------- aiming and choosing a gun

void fE_drohne_defs_waffeUndMunitionDa(D* self, int& oox, int& xoo, int& oxo) {
  // Both body laser positions follow the photon gun's mount: a second laser alone never fires.
  oox = xoo = (self->waffenbestueckung & 0x2) && self->ez > 0 ? 1 : 0;
  // Lightning needs at least 11 cells, while the two lasers are content with one. When none of the
  // three can fire, the drone may ask for ammunition.
  oxo = self->ez > 10 ? 1 : 0;
  if (!oox && !xoo && !oxo) SL_call(self, slot_drohne_bettelmeldung_munition_evtl_starten);
}

// Returns 0 when no gun can fire; otherwise it switches to aiming and does not return to its
// caller.
int fB_drohne_defs_starte_schussanvisieren(D* self) {
  int oox = 0, xoo = 0, oxo = 0;
  SL_call(self, SLslot<void(int&, int&, int&)>{kDrWaffeUndMunitionDa}, oox, xoo, oxo);
  if (!oox && !xoo && !oxo) return 0;
  enter(self, "ai_schussanvisieren");
}

void s_drohne_defs_ai_schussanvisieren(D* self) {
  play(self, kDroneIdle);
  // A new delay of 0.5 to 2 seconds for each aiming; a draw of 0.5 gives 1.25 seconds.
  self->zielverzoegerung = 0.5f + 1.5f * random01();
}
void s1_drohne_defs_ai_schussanvisieren(D* self) {
  if (!alive(self->ziel.get())) enter(self, "ai_wait");
  SL_call(self, SLslot<void()>{kDrRichteInRichtingZielAus});
  // The order of the tests matters: starting the shot animation spends ammunition, so it comes
  // last, once the drone faces the goal and the delay is over. On success it has already set the
  // attack state; a result of 0 sends the drone back to waiting.
  if (SL_call(self, SLslot<int(float)>{kDrIstSchonAusgerichtet}, kAimTolerance) &&
      self->stateTime > self->zielverzoegerung && !SL_call(self, SLslot<int()>{kDrStarteSchussanimation}))
    enter(self, "ai_wait");
}

void fB_drohne_defs_richteInRichtingZielAus(D* self) { turnToGoal(self); }

// The difference is folded, so angles on both sides of north compare correctly: a drone at 355
// degrees and a goal at 3 are 8 apart, within a tolerance of 10. Without a goal the answer is 0,
// which keeps callers from attacking.
int fC_drohne_defs_istSchonAusgerichtet(D* self, float tolerance) {
  const o_base* g = baseOf(self->ziel.get());
  if (!g) return 0;
  const float yaw = fC_vecangle(g->position.z - self->position.z, g->position.x - self->position.x);
  return std::fabs(angleDifference(self->angles.y, yaw)) <= tolerance ? 1 : 0;
}

// The ammunition is paid when the animation starts, not at the shot frame, so an attack that
// breaks off early has still cost its cells. The state is set without ending the step, because
// starte_schussanimation has to go on and return 1.
void startShotAnim(D* self, const ShotAnim& a) {
  SL_call(self, SLslot<void(int)>{kDrSubCurrentAmmo}, a.ammo);
  play(self, a.sequence);
  setShotFrame(self, a.shotFrame);
  if (a.speed > 0) animSpeed(self) = a.speed;
  set(self, a.state);
}
void fB_drohne_defs_startShotAnimOOX(D* self) { startShotAnim(self, kOoxAnim); }
void fB_drohne_defs_startShotAnimXOO(D* self) { startShotAnim(self, kXooAnim); }
void fB_drohne_defs_startShotAnimOXO(D* self) { startShotAnim(self, kOxoAnim); }
void fB_drohne_defs_startShotAnimXXX(D* self) { startShotAnim(self, kXxxAnim); }

int fB_drohne_defs_starte_schussanimation(D* self) {
  const TXslObject* goal = self->ziel.get();
  // Refuses before any ammunition is spent when the goal is no enemy or has died during aiming.
  if (!isEnemy(goal) || !alive(goal)) return 0;
  const float health = healthOf(goal);
  int has[3] = {0, 0, 0};
  SL_call(self, SLslot<void(int&, int&, int&)>{kDrWaffeUndMunitionDa}, has[kOox], has[kXoo], has[kOxo]);
  // The volley of all guns is kept for strong enemies: health above 120, all three guns ready,
  // more than half of the cells left, and then one chance in two. With ez_max at 100 that means at
  // least 51 cells.
  if (has[kOox] && has[kXoo] && has[kOxo] && health > 120 && fB_random(2) == 0 && self->ez > self->ez_max / 2) {
    SL_call(self, SLslot<void()>{kDrStartShotAnimXXX});
  } else {
    if (!has[kOox] && !has[kXoo] && !has[kOxo]) return 0;
    static constexpr int kAnimSlot[3] = {kDrStartShotAnimOOX, kDrStartShotAnimXOO, kDrStartShotAnimOXO};
    // Starts at a random gun and moves on to the next one that is ready. If only laser_oox is
    // ready and the draw is 1, the index goes 1, 2, 0. The test above guarantees that one is
    // ready, without which this loop would not end.
    int gun = fB_random(3);
    while (!has[gun]) gun = (gun + 1) % 3;
    SL_call(self, SLslot<void()>{kAnimSlot[gun]});
  }
  self->flags &= ~kBaseSequenceEnded;
  return 1;
}

// ---------------------------------------------------------------- ammunition

void fC_drohne_defs_vonDenEingestelltenProjektilenNVerschiessen(D* self, int n) {
  // The head decides which stock shrinks: kind 1 takes raketen, kind 2 lenkraketen. Other kinds,
  // or a drone without a head, cost nothing here. Neither stock falls below zero.
  const o_drohnenkopf_defs* head = GLdroneHeadOf(self);
  const int kind = head ? head->projektilart : 0;
  if (kind == 1) self->raketen = std::max(0, self->raketen - n);
  if (kind == 2) self->lenkraketen = std::max(0, self->lenkraketen - n);
}

// Each of the four cell bits that is set costs one cell: bits 0x7 take ez from 20 to 17, and from
// 2 to 0, not below. Bit 0x8 takes one projectile of the head's kind.
void fC_drohne_defs_subCurrentAmmo(D* self, int bits) {
  for (const int cell : {0x1, 0x2, 0x4, 0x10})
    if (bits & cell) self->ez = std::max(0, self->ez - 1);
  if (bits & 0x8) SL_call(self, SLslot<void(int)>{kDrVonDenEingestelltenProjektilenNVerschiessen}, 1);
  // Particles and trillium are not spent here, merely kept from being negative.
  self->partikel = std::max(0, self->partikel);
  self->trillium = std::max(0.0f, self->trillium);
}

// ---------------------------------------------------------------- attack states

void s1_drohne_defs_ai_attack_laser(D* self) {
  // Step of both single laser attacks. The shot comes from the shot frame; this just keeps the
  // drone turned to the goal until endAttack finds the sequence finished.
  if (!self->ziel.get()) enter(self, "ai_look");
  turnToGoal(self);
  endAttack(self);
}

void s_drohne_defs_ai_attack_oxo(D* self) {
  worldSound(kBoltStartSound, 0, self->position);
  turnToGoal(self);
  // Update 0 shows the lightning without hurting anyone; damage begins with the first step.
  SL_call(self, SLslot<void(int)>{kDrStartBlitz}, 0);
}
void s1_drohne_defs_ai_attack_oxo(D* self) {
  turnToGoal(self);
  // Runs on each step, so the lightning follows drone and goal and deals its running damage.
  SL_call(self, SLslot<void()>{kDrBlitzPosAktualisieren});
  const float length = seqEnd(self) - seqStart(self);
  // The bolt grows during the first 70 percent of the sequence and shrinks afterwards. For 28.3333
  // to 28.5333 that is 0.14 of 0.2 seconds, so the change comes at about 28.4733, after the shot
  // frame at 28.4.
  if (animTime(self) - seqStart(self) <= kGuardedPart * length) {
    SL_call(self, SLslot<void(float)>{kDrBlitzLangmachen}, 0.15f);
  } else {
    // Asked on each step of the shrinking part, so the hum is started only when it is not already
    // playing.
    if (!fB_soundisplaying(kBoltHumSound)) worldSound(kBoltHumSound, 0, self->position);
    SL_call(self, SLslot<void(float)>{kDrBlitzVerkuerzen}, 0.3f);
  }
  endAttack(self);
}

void s_drohne_defs_ai_attack_xxx(D* self) {
  if (self->ziel.get()) SL_call(self, SLslot<void(int)>{kDrStartBlitz}, 0);
}
void s1_drohne_defs_ai_attack_xxx(D* self) {
  // This exit bypasses endAttack, so it has to put the animation speed back itself.
  if (!self->ziel.get()) {
    animSpeed(self) = 1;
    enter(self, "ai_look");
  }
  SL_call(self, SLslot<void()>{kDrBlitzPosAktualisieren});
  endAttack(self);
}

void fB_drohne_defs_endAttack(D* self) {
  // Called on each step of an attack; it does nothing until the sequence is over.
  if (!ended(self)) return;
  // All cleaning up happens before the choice below, because each path there leaves through
  // enter() and would skip it.
  animSpeed(self) = 1;
  self->flags &= ~kBaseSequenceEnded;
  SL_call(self, slot_baseanim_clear_shtFrames);
  removeBolt(self);
  if (attackable(self)) {
    // With a search field older than 4 seconds the drone looks around again before it goes on.
    // Otherwise it takes up waiting commands and aims at the same goal once more; that call
    // returns only when no gun can fire, and then the drone waits.
    if (now() - self->suchfeld_zeit > 4) {
      SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
    } else {
      reactToCommands(self);
      SL_call(self, SLslot<int()>{kDrStarteSchussanvisieren});
    }
    enter(self, "ai_wait");
  }
  // The goal is dead, gone, too far or too steep, so it is given up.
  self->ziel = nullptr;
  hold(self);
  enter(self, "ai_wait");
}

// ---------------------------------------------------------------- shots

void fE_drohne_defs_getShotPositionAndAngle(D* self, r_vector& position, r_vector& angles, r_vector& direction,
                                            int part) {
  // The eye serves as the muzzle when the model lacks that attachment point.
  const CXvec3 muzzle = attachmentPoint(self, part, eyeOf(self));
  position = rv(muzzle);
  const TXslObject* goal = self->ziel.get();
  CXvec3 dir;
  // Without a goal the shot follows the drone's own pitch and yaw; both at 0 give the direction
  // (0, 0, 1).
  if (!baseOf(goal)) {
    angles = rv(self->angles);
    const float pitch = self->angles.x * kSlDegToRad, yaw = self->angles.y * kSlDegToRad;
    dir = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
  } else {
    // The direction runs from the muzzle, not from the drone's centre, so that the shot meets the
    // aim point although the gun sits off to one side.
    dir = aimPoint(goal) - muzzle;
    const float length = dir.length();
    // A muzzle exactly on the aim point has no direction; a fixed one avoids the division by zero.
    dir = length > 0 ? dir * (1 / length) : CXvec3{0, 0, 1};
    const float yaw = fC_vecangle(dir.z, dir.x);
    angles = {fC_vecangle(std::hypot(dir.x, dir.z), dir.y), yaw, 0};
  }
  direction = rv(dir);
}

// One flash light exists at a time. In a volley the photon gun and the laser fire in the same
// step, and the second finds the first one's light and adds none.
void gunLight(D* self, r_vector& at) {
  if (!fB_getfirstobject(GLcrc32("drohne_shot_light")))
    SL_newByName<r_vector&, TXslObject*>("drohne_shot_light", at, static_cast<TXslObject*>(self));
}

// Damage, speed and range come from the gun's own place in the tuning tables, so `gun` has to
// match the shot class and the muzzle.
void fireLaser(D* self, const char* shotClass, int part, Gun gun) {
  r_vector position{}, angles{}, direction{};
  SL_call(self, slot_drohne_getShotPositionAndAngle, position, angles, direction, part);
  SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      shotClass, position, angles, direction, self, self->dmg[gun], self->speed[gun], self->rweite[gun]);
  worldSound(kLaserSound, 0, cv(position));
  gunLight(self, position);
}
void fB_drohne_defs_start_oox(D* self) { fireLaser(self, "drohne_shot_ul_laser", kMuzzleOox, kOox); }
void fB_drohne_defs_start_xoo(D* self) { fireLaser(self, "drohne_shot_ur_photonen", kMuzzleXoo, kXoo); }

int boltDamage(D* self, float scale) { return int(self->dmg[kOxo] * scale); }

// The trace can report an object, a level entity or both, and each is hurt on its own. The hit
// tally counts objects only. A target that has gone since the trace no longer resolves and is
// passed over.
void hurtBoltTargets(D* self, int damage) {
  if (TXslObject* o = self->blitz_ziel.get()) {
    SL_call(self, SLslot<void(TXslObject*, int)>{kDrHitpointsDirektAbziehenVomTargBase}, o, damage);
    GLshotTallyHit(self, o);
  }
  if (TXslObject* e = self->blitz_ziel_entity.get())
    SL_call(self, slot_person_hitpointsDirektAbziehenVomTargEntity, e, damage);
}

// The single strike at the shot frame: the full damage to the targets recorded by start_blitz, in
// addition to the running damage of its updates.
void fB_drohne_defs_start_oxo(D* self) {
  hurtBoltTargets(self, boltDamage(self, 1));
  r_vector at = rv(self->blitz_einschlag);
  SL_newByName<r_vector&>("particle_weissBlau", at);
}

// Aims the lightning, traces its way and creates the effect if there is none yet. Damage is dealt
// when update is 1; the entry of an attack passes 0.
void fC_drohne_defs_start_blitz(D* self, int update) {
  r_vector muzzle{}, angles{}, direction{};
  SL_call(self, slot_drohne_getShotPositionAndAngle, muzzle, angles, direction, kMuzzleBolt);
  // When the goal is lost, the lightning keeps pointing at the last place it aimed at.
  if (baseOf(self->ziel.get())) self->blitz_ende = aimPoint(self->ziel.get());
  self->blitz_anfang = cv(muzzle);
  r_vector target = rv(self->blitz_ende);
  r_vector delta{target.x - muzzle.x, target.y - muzzle.y, target.z - muzzle.z};
  uint32_t object = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(muzzle, delta, SL_handle(self), object, part, entity);
  GLsightRayShow(muzzle, target, kBoltKey);
  // An obstacle early on the way stops everything: with a target 10 away, a hit after 7 gives 0.7
  // and neither bolt nor damage, while a hit after 9 lets the bolt through.
  if (fraction < kBoltReach) return;
  using MakeBolt = TXslObject*(TXslObject*, r_vector&, r_vector&);
  if (auto* make = SL_getfunction<MakeBolt>("erzeugeDrohnenBlitz")) {
    // This runs on each update of an attack, so the existing bolt is kept and no second one is
    // made.
    if (!self->blitz.get()) self->blitz = make(self, muzzle, target);
  }
  if (update != 1 || (!object && !entity)) return;
  self->blitz_ziel = SL_resolve(object);
  self->blitz_ziel_entity = SL_resolve(entity);
  // The point of impact is remembered because the strike at the shot frame places its particles
  // there.
  self->blitz_einschlag = cv(muzzle) + cv(delta) * fraction;
  // Tuned as the full damage on every update at 30 frames a second: scaled by the frame time so that a second of
  // lightning does the same at any frame rate; the remainder carries to the next update.
  self->blitz_rest += self->dmg[kOxo] * dt() * kBoltReferenceRate;
  // Whole points are dealt and the fraction is kept. A tuned damage of 1 at 60 frames a second
  // adds 0.5 per update, so one point goes out on every second update: 30 a second, as at 30
  // frames.
  const int damage = int(self->blitz_rest);
  self->blitz_rest -= float(damage);
  if (damage > 0) hurtBoltTargets(self, damage);
}

void fB_drohne_defs_blitzPosAktualisieren(D* self) { SL_call(self, SLslot<void(int)>{kDrStartBlitz}, 1); }
void fC_drohne_defs_blitzLangmachen(D* self, float time) { GLdroneBoltLengthen(self->blitz.get(), time, dt()); }
void fC_drohne_defs_blitzVerkuerzen(D* self, float time) { GLdroneBoltShorten(self->blitz.get(), time, dt()); }

// Finds where a ray of 100 units along the drone's view ends and writes it to `end`, the first
// parameter. The pitch is applied before the yaw; the other way round, the tilt would no longer
// follow the drone's heading.
void fE_drohne_defs_partikel_traceline(D* self, r_vector& end, r_vector& start) {
  r_vector v{0, 0, 100};
  fC_vecrotx(v, self->angles.x);
  fC_vecroty(v, self->angles.y);
  uint32_t object = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(start, v, SL_handle(self), object, part, entity);
  end = {start.x + v.x * fraction, start.y + v.y * fraction, start.z + v.z * fraction};
}

// Called through baseanim's slot for a shot frame; the state tells which guns fire. startShotAnim
// sets frame and state together, so they belong to the same attack. In other states nothing is
// fired.
void fB_drohne_defs_createCurrentShot(D* self) {
  const SLslot<void()> oox{kDrStartOox}, xoo{kDrStartXoo}, oxo{kDrStartOxo};
  if (inState(self, "ai_attack_xxx")) {
    SL_call(self, xoo);
    SL_call(self, oox);
    SL_call(self, oxo);
  } else if (inState(self, "ai_attack_oox")) {
    SL_call(self, oox);
  } else if (inState(self, "ai_attack_xoo")) {
    SL_call(self, xoo);
  } else if (inState(self, "ai_attack_oxo")) {
    SL_call(self, oxo);
  }
}

// ---------------------------------------------------------------- direct damage, cheers and calls

void fD_drohne_defs_jubelnGGFStarten(D* self, int status);

void fD_drohne_defs_hitpointsDirektAbziehenVomTargBase(D* self, TXslObject* target, int damage) {
  if (!target || !GLslcppObjectIsA(target, "person")) return;
  SL_call(target, slot_base_inflictDamage, static_cast<TXslObject*>(self), float(damage), 0);
  // The status is read after the damage, so that a kill by this very hit can be cheered.
  SL_call(self, SLslot<void(int)>{kDrJubelnGGFStarten}, SL_call(target, slot_person_get_status));
}

void fD_drohne_defs_jubelnGGFStarten(D* self, int status) {
  if (status != 1) return;
  static constexpr uint32_t kLastCheers[5] = {0x20001411, 0x20001425, 0x20001401, 0x20001412, 0x20001429};
  // Four draws with two samples: half of the kills pass in silence.
  const int draw = fB_random(4);
  uint32_t sample = draw == 0 ? 0x20001409u : draw == 1 ? 0x20001408u : 0;
  // The list dates from the last search, so the enemy just killed may still be its single entry.
  // In both cases the fight is over, and the drone is sure to cheer with one of the final calls.
  const bool noneLeft = self->anzahl_gegner == 0 || (self->anzahl_gegner == 1 && !alive(self->gegner[0].objekt.get()));
  if (noneLeft) sample = kLastCheers[fB_random(5)];
  if (sample) speech(sample, 5, 1.5f);
}

// Counts from the last search: the distances are those measured then, not the present ones. The
// bound keeps the index inside the table whatever the counter says.
int livingEnemiesWithin(D* self, float radius) {
  int n = 0;
  for (int i = 0; i < std::min(self->anzahl_gegner, kDroneSearchEntries); ++i)
    if (alive(self->gegner[i].objekt.get()) && self->gegner[i].entfernung < radius) ++n;
  return n;
}

void fB_drohne_defs_hilfe_bei_zu_vielen_gegnern_rufen(D* self) {
  const float t = now();
  // Needs two listed enemies, and two that are alive and nearer than 22.
  if (t < self->naechster_hilferuf || self->anzahl_gegner < 2 || livingEnemiesWithin(self, 22) < 2) return;
  const int draw = fB_random(4);
  if (draw == 0) speech(0x20001416, 3, 2.0f);
  if (draw == 1) speech(0x20001410, 3, 2.0f);
  // The pause of 30 to 39 seconds starts even when the draw chose silence, otherwise the next
  // checks would soon draw again until a call came.
  self->naechster_hilferuf = t + 30 + float(fB_random(10));
}

// The contact calls: a first sight of enemies (hostages) is reported at most every 30 (20) to 40 (30) s.
void contactCall(float& next, int32_t& active, bool present, std::initializer_list<uint32_t> samples, float volume,
                 float pause, float wait) {
  const float t = now();
  // While a reported contact lasts, nothing is said and the earliest next call keeps moving 10 to
  // 19 seconds ahead.
  if (active && present) {
    next = t + 10 + float(fB_random(10));
    return;
  }
  if (t < next || !present) return;
  // Two samples are drawn out of four, so half of the contacts stay silent; three samples are
  // drawn out of three, so one is always spoken.
  const int draw = fB_random(int(samples.size()) == 2 ? 4 : 3);
  if (draw < int(samples.size())) speech(samples.begin()[draw], int(volume), wait);
  // The contact counts as reported even when the draw was silent.
  active = 1;
  next = t + pause + float(fB_random(10));
}

void fB_drohne_defs_feindkontakt_sound_ausgeben(D* self) {
  contactCall(self->feindkontakt_zeit, self->feindkontakt_aktiv, self->anzahl_gegner > 0, {0x2000141F, 0x2000140F}, 5,
              30, 2.0f);
}
void fB_drohne_defs_geiselkontakt_sound_ausgeben(D* self) {
  contactCall(self->geiselkontakt_zeit, self->geiselkontakt_aktiv, self->anzahl_geiseln > 0,
              {0x2000140B, 0x2000141B, 0x20001423}, 5, 20, 1.0f);
}

// ---------------------------------------------------------------- the bite

void fB_drohne_defs_enemyTouchedDrohneAW(D* self) {
  TXslObject* enemy = self->beruehrender_gegner.get();
  if (!enemy || !alive(enemy)) return;
  // A repeated touch by the enemy already being bitten must stop here. It would store the bite
  // itself as the state to return to, and the interrupted one would be lost.
  if (enemy == self->ziel.get() && inState(self, "ai_biss_attacke")) return;
  int oox = 0, xoo = 0, oxo = 0;
  SL_call(self, SLslot<void(int&, int&, int&)>{kDrWaffeUndMunitionDa}, oox, xoo, oxo);
  int laser = 0, mortar = 0;
  if (TXslObject* head = self->kopf.get()) SL_call(head, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  // A loaded head deals with the enemy by itself, and the body carries on with what it was doing.
  if (laser || mortar) {
    SL_call(self->kopf.get(), slot_drohnenkopf_zielGegnerSetzenUndVernichten, enemy);
    self->beruehrender_gegner = nullptr;
    return;
  }
  self->ziel = enemy;
  // The three values belong together and must be saved before the new state is set. The bite
  // writes them back once the enemy is dead.
  self->gespeicherter_zustand = self->state;
  self->gespeicherte_zustandszeit = self->stateTime;
  self->gespeicherte_zustands_id = self->stateCrc;
  self->biss_rest = 0;
  set(self, "ai_biss_attacke");
}

void s1_drohne_defs_ai_biss_attacke(D* self) {
  TXslObject* goal = self->ziel.get();
  if (!alive(goal)) {
    self->ziel = nullptr;
    // Written straight into the fields, so that the interrupted state goes on with the time it had
    // already spent. SL_exit ends the bite's step at once.
    self->state = self->gespeicherter_zustand;
    self->stateTime = self->gespeicherte_zustandszeit;
    self->stateCrc = self->gespeicherte_zustands_id;
    SL_exit();
  }
  turnToGoal(self);
  // Until the drone faces the enemy within the tolerance it just turns and does no damage.
  if (!SL_call(self, SLslot<int(float)>{kDrIstSchonAusgerichtet}, kAimTolerance)) return;
  reactToCommands(self);
  // 20 a second at any frame rate: the whole points go now, the fraction waits for the next frame.
  self->biss_rest += kBiteDamagePerSecond * dt();
  // At 50 frames a second each frame adds 0.4, so the points go out as 0, 0, 1, 0, 1: about two in
  // five frames, 20 a second.
  const int damage = int(self->biss_rest);
  self->biss_rest -= float(damage);
  if (damage > 0) SL_call(self, SLslot<void(TXslObject*, int)>{kDrHitpointsDirektAbziehenVomTargBase}, goal, damage);
}

}  // namespace

// Methods are found by slot number, so a signature given here has to match the one used in the
// SL_call for that slot.
void GLdroneRegisterCombat(SLclass<o_drohne_defs, o_person>& c) {
  c.method<&fB_drohne_defs_start_ai_angry>(SLslot<void()>{kDrStartAiAngry})
      .method<&fB_drohne_defs_startShotAnimOOX>(SLslot<void()>{kDrStartShotAnimOOX})
      .method<&fB_drohne_defs_startShotAnimXOO>(SLslot<void()>{kDrStartShotAnimXOO})
      .method<&fB_drohne_defs_startShotAnimOXO>(SLslot<void()>{kDrStartShotAnimOXO})
      .method<&fB_drohne_defs_startShotAnimXXX>(SLslot<void()>{kDrStartShotAnimXXX})
      .method<&fB_drohne_defs_starte_schussanvisieren>(SLslot<int()>{kDrStarteSchussanvisieren})
      .method<&fE_drohne_defs_waffeUndMunitionDa>(SLslot<void(int&, int&, int&)>{kDrWaffeUndMunitionDa})
      .method<&fB_drohne_defs_starte_schussanimation>(SLslot<int()>{kDrStarteSchussanimation})
      .method<&fB_drohne_defs_istTragBaseAnzugreifen>(SLslot<int()>{kDrIstTragBaseAnzugreifen})
      .method<&fB_drohne_defs_richteInRichtingZielAus>(SLslot<void()>{kDrRichteInRichtingZielAus})
      .method<&fC_drohne_defs_istSchonAusgerichtet>(SLslot<int(float)>{kDrIstSchonAusgerichtet})
      .method<&fB_drohne_defs_endAttack>(SLslot<void()>{kDrEndAttack})
      .method<&fB_drohne_defs_enemyTouchedDrohneAW>(SLslot<void()>{kDrEnemyTouchedDrohneAW})
      .method<&fB_drohne_defs_hilfe_bei_zu_vielen_gegnern_rufen>(SLslot<void()>{kDrHilfeBeiZuVielenGegnernRufen})
      .method<&fB_drohne_defs_feindkontakt_sound_ausgeben>(SLslot<void()>{kDrFeindkontaktSoundAusgeben})
      .method<&fB_drohne_defs_geiselkontakt_sound_ausgeben>(SLslot<void()>{kDrGeiselkontaktSoundAusgeben})
      .method<&fB_drohne_defs_start_oox>(SLslot<void()>{kDrStartOox})
      .method<&fB_drohne_defs_start_xoo>(SLslot<void()>{kDrStartXoo})
      .method<&fB_drohne_defs_start_oxo>(SLslot<void()>{kDrStartOxo})
      .method<&fB_drohne_defs_blitzPosAktualisieren>(SLslot<void()>{kDrBlitzPosAktualisieren})
      .method<&fC_drohne_defs_start_blitz>(SLslot<void(int)>{kDrStartBlitz})
      .method<&fC_drohne_defs_blitzLangmachen>(SLslot<void(float)>{kDrBlitzLangmachen})
      .method<&fC_drohne_defs_blitzVerkuerzen>(SLslot<void(float)>{kDrBlitzVerkuerzen})
      .method<&fE_drohne_defs_getShotPositionAndAngle>(slot_drohne_getShotPositionAndAngle)
      .method<&fE_drohne_defs_partikel_traceline>(SLslot<void(r_vector&, r_vector&)>{kDrPartikelTraceline})
      .method<&fD_drohne_defs_hitpointsDirektAbziehenVomTargBase>(
          SLslot<void(TXslObject*, int)>{kDrHitpointsDirektAbziehenVomTargBase})
      .method<&fD_drohne_defs_jubelnGGFStarten>(SLslot<void(int)>{kDrJubelnGGFStarten})
      .method<&fC_drohne_defs_subCurrentAmmo>(SLslot<void(int)>{kDrSubCurrentAmmo})
      .method<&fC_drohne_defs_vonDenEingestelltenProjektilenNVerschiessen>(
          SLslot<void(int)>{kDrVonDenEingestelltenProjektilenNVerschiessen})
      .method<&fB_drohne_defs_createCurrentShot>(slot_baseanim_createCurrentShot);
  // The first function of a state runs on entry, the second on each step. States are found by the
  // CRC of their name, so renaming one means changing the strings passed to enter, set and inState
  // as well.
  c.state<nullptr, &s1_drohne_defs_ai_angry>("ai_angry")
      .state<&s_drohne_defs_ai_attack, &s1_drohne_defs_nothing>("ai_attack")
      .state<&s_drohne_defs_ai_schussanvisieren, &s1_drohne_defs_ai_schussanvisieren>("ai_schussanvisieren")
      .state<nullptr, &s1_drohne_defs_ai_biss_attacke>("ai_biss_attacke")
      .state<&s_drohne_defs_ai_attack_xxx, &s1_drohne_defs_ai_attack_xxx>("ai_attack_xxx")
      .state<nullptr, &s1_drohne_defs_ai_attack_laser>("ai_attack_oox")
      .state<nullptr, &s1_drohne_defs_ai_attack_laser>("ai_attack_xoo")
      .state<&s_drohne_defs_ai_attack_oxo, &s1_drohne_defs_ai_attack_oxo>("ai_attack_oxo");
}
