// The head turret: its record, construction and mounts; choosing targets from the drone's search field, aiming,
// firing its laser and mortar on its own or at enemies handed to it, looking around, and following the body's
// animation while the body is hit or dies.
#include "game/scripts/drone/sl_drohnenkopf.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_tl_debug.h"

namespace sl_drohnenkopf {
namespace {

using K = o_drohnenkopf_defs;

constexpr uint32_t kHeadFlag = 0x8;
constexpr int32_t kHeadPartsAll = 24;

// Fits any slot signature: arguments are ignored and a non-void result is value-initialised, so 0
// or null.
template <class R, class... A>
R fX_drohnenkopf_defs_nothing(K*, A...) {
  if constexpr (!std::is_void_v<R>) return R{};
}
// Splits a signature such as void() into result and arguments, so that placeholder can pass the
// matching function as a template argument.
template <class Sig>
struct NothingOf;
template <class R, class... A>
struct NothingOf<R(A...)> {
  static constexpr auto fn = &fX_drohnenkopf_defs_nothing<R, A...>;
};
template <class Sig>
void placeholder(SLclass<K, o_baseanim>& c, int slot) {
  c.method<NothingOf<Sig>::fn>(SLslot<Sig>{slot});
}

// The base init runs first, then the shot frames are cleared and the drone is stored. Much of the
// head's code goes through droneOf, so an owner that is not a drohne_defs leaves it without
// ammunition, targets and body angles.
K* fE_drohnenkopf_defs__666init(K* self, int model, r_vector origin, TXslObject* owner) {
  fE_baseanim__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->drohne = owner;
  self->flags |= kHeadFlag;
  return self;
}

// Starts from 24 (0x8 and 0x10) and ends at 24 without weapons, 16 with the laser alone, 8 with
// the mortar alone and 0 with both. The mortar test has to come second, as the laser sets the
// whole mask.
void fB_drohnenkopf_defs_stelle_drohnenwaffen_ein(K* self) {
  int32_t mask = kHeadPartsAll;
  if (self->kopfbestueckung & kHeadLaser) mask = 16;
  if (self->kopfbestueckung & kHeadMortar) mask &= ~0x10;
  self->w40 = mask;
}

// The body's animation, so the head moves with it while the body is hit or dies.
void followBody(K* self) {
  TXslObject* d = self->drohne.get();
  if (!d) return;
  // Copies the words by index as raw floats, so drone and head must have the same layout at words
  // 18 to 20.
  for (int w = 18; w <= 20; ++w) GLwordFloat(self, w) = GLwordFloat(d, w);
}

using droneintern::aimPoint;

// Null when the drone is gone or of another class, so callers have to test the result before using
// it.
o_drohne_defs* droneOf(const K* self) {
  TXslObject* d = self->drohne.get();
  return d && GLslcppObjectIsA(d, "drohne_defs") ? static_cast<o_drohne_defs*>(d) : nullptr;
}
bool alive(const TXslObject* o) { return o && !fB_isDEAD(const_cast<TXslObject*>(o)); }
bool attacking(const K* self) {
  return droneintern::inState(self, "ai_attack_xx") || droneintern::inState(self, "ai_attack_ox") ||
         droneintern::inState(self, "ai_attack_xo");
}
// baseenemy is asked before enemy because the two keep their health in different fields. Other
// targets count as 0, so the double shot, which needs more than 40, is not used on them.
float headHealth(const TXslObject* o) {
  if (o && GLslcppObjectIsA(o, "baseenemy")) return static_cast<const o_baseenemy*>(o)->health;
  if (o && GLslcppObjectIsA(o, "enemy")) return float(static_cast<const o_enemy*>(o)->treffer);
  return 0;
}

constexpr float kHeadAimTolerance = 10, kHeadLookPause = 9.5f, kHeadLookTurn = 352, kHeadLookEnd = 355;
constexpr float kHeadPitchRate = 35, kHeadYawRate = 180, kHeadShotSpeed = 0.5f;
constexpr uint32_t kHeadLaserSound = 0x2000058C;
constexpr int kHeadSightKey = 0x4B4F5046;

// One row per kind of shot. ammo is handed to the drone's count: 0x18 is 0x10 and 0x8 together,
// for the shot with both weapons. shotFrame has to lie inside the sequence, or the playback would
// not pass it.
struct HeadShotAnim {
  int ammo;
  TXdroneSequence sequence;
  float shotFrame;
  const char* state;
};
constexpr HeadShotAnim kOxAnim{0x10, {27.3333f, 27.5333f}, 27.4f, "ai_attack_ox"};
constexpr HeadShotAnim kXoAnim{0x8, {27.0f, 27.2f}, 27.0667f, "ai_attack_xo"};
constexpr HeadShotAnim kXxAnim{0x18, {26.6667f, 26.8667f}, 26.7333f, "ai_attack_xx"};

// ---------------------------------------------------------------- aiming

void fC_drohnenkopf_defs_vectoangle(K*, r_vector& direction, r_vector& angles) {
  const float yaw = fC_vecangle(direction.z, direction.x);
  r_vector back = direction;
  fC_vecroty(back, -yaw);
  angles = {-fC_vecangle(back.z, back.y), yaw, 0};
}

// The eye is the muzzle point; if the models lack it, the drone's position plus kopf_ansatz, and
// without a drone the head's own position. With no target, or one exactly at the eye, the
// direction is +z, which avoids dividing by zero. As aimPoint varies between calls, turning the
// head and testing its alignment may use slightly different targets.
void fE_drohnenkopf_defs_holeAugpunktZielpunktUndWinkel(K* self, r_vector& target, r_vector& eye, r_vector& angles) {
  const o_drohne_defs* d = droneOf(self);
  const CXvec3 at =
      d ? droneintern::headPoint(d, self, droneintern::kHeadPointMuzzle, d->position + d->kopf_ansatz) : self->position;
  eye = droneintern::rv(at);
  target = droneintern::rv(self->ziel.get() ? aimPoint(self->ziel.get()) : at + CXvec3{0, 0, 1});
  CXvec3 dir{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  const float length = dir.length();
  r_vector unit = droneintern::rv(length > 0 ? dir * (1 / length) : CXvec3{0, 0, 1});
  SL_call(self, SLslot<void(r_vector&, r_vector&)>{kDkVectoangle}, unit, angles);
}

// winkel_versatz holds the head's direction in the world, angles the part relative to the body: a
// yaw of 90 on a body turned by 30 gives 60. It has to follow a change of winkel_versatz, or the
// visible head lags behind.
void fB_drohnenkopf_defs_normalisiereAusrichtung(K* self) {
  const o_drohne_defs* d = droneOf(self);
  const CXvec3 body = d ? d->angles : CXvec3{};
  self->angles = self->winkel_versatz - body;
}

float turned(float angle, float target, float degreesPerSecond) {
  fD_vecangleadjust(angle, target, degreesPerSecond * droneintern::dt());
  return angle;
}

// Brings both sets of angles back to 0 at the same rate, without the body's angles being
// subtracted.
void fB_drohnenkopf_defs_richteInNormalRichtingAus(K* self) {
  for (float* a : {&self->winkel_versatz.x, &self->winkel_versatz.y, &self->winkel_versatz.z, &self->angles.x,
                   &self->angles.y, &self->angles.z})
    *a = turned(*a, 0, kHeadYawRate);
}

// The yaw turns by up to 180 degrees a second, the pitch by 35, so a target high above or below
// takes longest to reach.
void fB_drohnenkopf_defs_richteInRichtingZielAus(K* self) {
  r_vector target{}, eye{}, angles{};
  SL_call(self, slot_drohnenkopf_holeAugpunktZielpunktUndWinkel, target, eye, angles);
  self->winkel_versatz.x = turned(self->winkel_versatz.x, angles.x, kHeadPitchRate);
  self->winkel_versatz.y = turned(self->winkel_versatz.y, angles.y, kHeadYawRate);
  SL_call(self, SLslot<void()>{kDkNormalisiereAusrichtung});
}

int fC_drohnenkopf_defs_istSchonAusgerichtet(K* self, float tolerance) {
  r_vector target{}, eye{}, angles{};
  SL_call(self, slot_drohnenkopf_holeAugpunktZielpunktUndWinkel, target, eye, angles);
  return GLdroneHeadAligned(self->winkel_versatz.x, self->winkel_versatz.y, angles.x, angles.y, tolerance) ? 1 : 0;
}

// Asks the drone's sight test, so the line starts at the drone's eye and not at the head's muzzle.
int fB_drohnenkopf_defs_kannDrohnenkopfTargBaseSehen(K* self) {
  TXslObject* d = self->drohne.get();
  TXslObject* goal = self->ziel.get();
  if (!d || !goal) return 0;
  TXslObject* hit = nullptr;
  return SL_call(d, SLslot<int(TXslObject*, TXslObject*&)>{kDrKannDrohneDasObjektSehen}, goal, hit);
}

// ---------------------------------------------------------------- targets

void fC_drohnenkopf_defs_zielGegnerSetzenUndVernichten(K* self, TXslObject* enemy) {
  if (!enemy || enemy == self->ziel.get()) return;
  if (attacking(self)) {
    self->naechstes_ziel = enemy;
    return;
  }
  self->ziel = enemy;
  droneintern::set(self, "ai_schussanvisieren");
}

// Picks the first fitting visible enemy from the drone's lists, rebuilt when older than a second.
// An enemy the drone itself is not after comes first, then the drone's own goal, then one in the
// wider range: 30 away with slope 1, or 10 away with slope 5, falls into that last group. A
// sneaking drone's head chooses nothing unless it already has a target.
int fB_drohnenkopf_defs_findEnemy(K* self) {
  if (self->ziel.get() && !alive(self->ziel.get())) self->ziel = nullptr;
  o_drohne_defs* d = droneOf(self);
  if (!d || (d->schleichen && !self->ziel.get())) return 0;
  if (droneintern::now() - d->suchfeld_zeit > 1) SL_call(d, SLslot<void()>{kDrSuchfeldAufbauen});
  if (d->anzahl_gegner <= 0) return 0;
  const TXslObject *a = nullptr, *b = nullptr, *c = nullptr;
  for (int i = 0; i < std::min(d->anzahl_gegner, kDroneSearchEntries); ++i) {
    const r_drohneSuchEintrag& e = d->gegner[i];
    if (!e.sichtbar) continue;
    const TXslObject* o = e.objekt.get();
    if (e.entfernung > 1 && e.entfernung < 25 && e.steigung < 2) {
      if (o != d->ziel.get() && !a) a = o;
      if (o == d->ziel.get() && !b) b = o;
    } else if (e.entfernung > 1 && e.entfernung < 35 && e.steigung < 7 && !c) {
      c = o;
    }
  }
  const TXslObject* chosen = a ? a : b ? b : c;
  if (!chosen) return 0;
  self->ziel = const_cast<TXslObject*>(chosen);
  return 1;
}

int fC_drohnenkopf_defs_seitLetzterAbfrageNZeitVergangen(K* self, float seconds) {
  return droneintern::now() - self->letzte_abfrage >= seconds ? 1 : 0;
}

// ---------------------------------------------------------------- weapons

void fD_drohnenkopf_defs_waffeUndMunitionDa(K* self, int& laser, int& mortar) {
  const o_drohne_defs* d = droneOf(self);
  laser = (self->kopfbestueckung & kHeadLaser) && d && d->ez > 0 ? 1 : 0;
  mortar = (self->kopfbestueckung & kHeadMortar) && d ? d->raketen + d->lenkraketen : 0;
}

// Sets projektilart to 1 for raketen or 2 for lenkraketen, by chance when both are in stock. The
// choice then stays until its stock is used up, and with nothing in stock it is left alone.
void fB_drohnenkopf_defs_projektilZumAbschussFestlegen(K* self) {
  const o_drohne_defs* d = droneOf(self);
  if (!d) return;
  const bool rockets = d->raketen > 0, guided = d->lenkraketen > 0;
  // A kind whose stock ran out is chosen anew, so the mortar never fires from an empty stock.
  const bool chosenEmpty = (self->projektilart == 1 && !rockets) || (self->projektilart == 2 && !guided);
  if ((!rockets && !guided) || (self->projektilart != 0 && !chosenEmpty)) return;
  if (rockets && guided)
    self->projektilart = fB_random(2) == 0 ? 1 : 2;
  else
    self->projektilart = rockets ? 1 : 2;
}

// Comes back just on failure, with 0, when there is no living target or no loaded weapon. On
// success enter leaves the running script, so code after a call is the fallback.
int fB_drohnenkopf_defs_starte_schussanvisieren(K* self) {
  int laser = 0, mortar = 0;
  SL_call(self, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  if (!alive(self->ziel.get()) || (!laser && !mortar)) return 0;
  droneintern::enter(self, "ai_schussanvisieren");
}

// The ammunition is taken off at the start, before the shot is created. The shot frames must be
// cleared before entry 0 is filled, or the new shot time would be lost. set merely notes the new
// state, so the caller has to end its script with SL_exit. endAttack puts w41 back to 1.
void startHeadShot(K* self, const HeadShotAnim& a) {
  if (TXslObject* d = self->drohne.get()) SL_call(d, SLslot<void(int)>{kDrSubCurrentAmmo}, a.ammo);
  droneintern::play(self, a.sequence);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->lastShotFrame = 0;
  self->shotFrameTime[0] = a.shotFrame;
  self->shotFrameDone[0] = 0;
  self->w41 = kHeadShotSpeed;
  droneintern::set(self, a.state);
}
void fB_drohnenkopf_defs_startShotAnimOX(K* self) { startHeadShot(self, kOxAnim); }
// The kind is fixed before startHeadShot takes the ammunition off, so it is chosen from the stock
// that still holds the round. start_xo later fires that kind without looking at the stock again.
void fB_drohnenkopf_defs_startShotAnimXO(K* self) {
  SL_call(self, SLslot<void()>{kDkProjektilZumAbschussFestlegen});
  startHeadShot(self, kXoAnim);
}
void fB_drohnenkopf_defs_startShotAnimXX(K* self) {
  SL_call(self, SLslot<void()>{kDkProjektilZumAbschussFestlegen});
  startHeadShot(self, kXxAnim);
}

// With both weapons ready and a target above 40 health, one attack in five fires both; the rest
// are split evenly between mortar and laser. Returns 1 with the new state set, 0 when nothing is
// loaded.
int fB_drohnenkopf_defs_starte_schussanimation(K* self) {
  int laser = 0, mortar = 0;
  SL_call(self, slot_drohnenkopf_waffeUndMunitionDa, laser, mortar);
  const SLslot<void()> ox{kDkStartShotAnimOX}, xo{kDkStartShotAnimXO}, xx{kDkStartShotAnimXX};
  if (laser && mortar && headHealth(self->ziel.get()) > 40 && fB_random(5) == 0)
    SL_call(self, xx);
  else if (laser && mortar)
    SL_call(self, fB_random(2) == 0 ? xo : ox);
  else if (laser)
    SL_call(self, ox);
  else if (mortar)
    SL_call(self, xo);
  else
    return 0;
  return 1;
}

// Runs throughout an attack and keeps the head on the target until the animation ends. Then an
// enemy put aside comes first, without a sight test, and after it the old target if alive and
// seen. If neither can be fired at, the head goes on to look around.
void fB_drohnenkopf_defs_endAttack(K* self) {
  SL_call(self, SLslot<void()>{kDkRichteInRichtingZielAus});
  if (!droneintern::ended(self)) return;
  self->w41 = 1;
  SL_call(self, slot_baseanim_clear_shtFrames);
  TXslObject* next = self->naechstes_ziel.get();
  // Emptied before use, so a waiting enemy is taken up once.
  self->naechstes_ziel = nullptr;
  if (alive(next)) {
    self->ziel = next;
    if (SL_call(self, SLslot<int()>{kDkStarteSchussanimation})) SL_exit();
  }
  if (alive(self->ziel.get()) && SL_call(self, SLslot<int()>{kDkKannDrohnenkopfTargBaseSehen}) &&
      SL_call(self, SLslot<int()>{kDkStarteSchussanimation}))
    SL_exit();
  if (!alive(self->ziel.get())) self->ziel = nullptr;
  droneintern::enter(self, "ai_look");
}

// The head's muzzle: its aim from the drone's attachment point, toward the target or along its own angles.
void fF_drohnenkopf_defs_getShotPositionAndAngle(K* self, r_vector& position, r_vector& angles, r_vector& direction,
                                                 int) {
  r_vector target{}, eye{}, aim{};
  SL_call(self, slot_drohnenkopf_holeAugpunktZielpunktUndWinkel, target, eye, aim);
  position = eye;
  // Without a target the shot follows the head's world angles: the +z axis is turned by the pitch
  // first and then by the yaw.
  if (!self->ziel.get()) {
    angles = droneintern::rv(self->winkel_versatz);
    r_vector v{0, 0, 1};
    fC_vecrotx(v, angles.x);
    fC_vecroty(v, angles.y);
    direction = v;
    return;
  }
  GLsightRayShow(eye, target, kHeadSightKey);
  CXvec3 dir{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  // With target and muzzle practically in one place the vector keeps its length, as dividing by a
  // length near 0 would blow it up.
  if (std::fabs(dir.x) >= 0.001f || std::fabs(dir.y) >= 0.001f || std::fabs(dir.z) >= 0.001f)
    dir = dir * (1 / dir.length());
  direction = droneintern::rv(dir);
  angles = aim;
}

// Values come from index 3 of the drone's weapon tables, and the shot belongs to the drone, not
// the head. The light is created just when none exists in the world yet, so rapid laser shots
// share one.
void fB_drohnenkopf_defs_start_ox(K* self) {
  o_drohne_defs* d = droneOf(self);
  if (!d) return;
  r_vector position{}, angles{}, direction{};
  SL_call(self, SLslot<void(r_vector&, r_vector&, r_vector&, int)>{kDkGetShotPositionAndAngle}, position, angles,
          direction, 1);
  SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      "drohne_shot_or_laser", position, angles, direction, static_cast<TXslObject*>(d), d->dmg[3], d->speed[3],
      d->rweite[3]);
  droneintern::worldSound(kHeadLaserSound, 0, droneintern::cv(position));
  if (!fB_getfirstobject(GLcrc32("drohne_shot_light")))
    SL_newByName<r_vector&, TXslObject*>("drohne_shot_light", position, static_cast<TXslObject*>(d));
}

// Does nothing until projektilart has been chosen. The same number picks both the class and the
// row in the drone's projectile tables.
void fB_drohnenkopf_defs_start_xo(K* self) {
  o_drohne_defs* d = droneOf(self);
  if (!d || (self->projektilart != 1 && self->projektilart != 2)) return;
  r_vector position{}, angles{}, direction{};
  SL_call(self, SLslot<void(r_vector&, r_vector&, r_vector&, int)>{kDkGetShotPositionAndAngle}, position, angles,
          direction, 0);
  const int kind = self->projektilart;  // the record's projectile tables: granate, rakete, lenkrakete
  SL_newByName<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
      kind == 1 ? "drohne_moerser_rakete" : "drohne_moerser_lenkrakete", position, angles, direction,
      static_cast<TXslObject*>(d), self->ziel.get(), d->proj_dmg[kind], d->proj_dmg_x[kind], d->proj_speed[kind],
      d->proj_rweite[kind]);
}

// Replaces the baseanim slot for creating a shot. What is fired depends on the state startHeadShot
// has set, so a call in another state creates nothing; xx fires laser and mortar together.
void fB_drohnenkopf_defs_createCurrentShot(K* self) {
  const SLslot<void()> ox{kDkStartOx}, xo{kDkStartXo};
  if (droneintern::inState(self, "ai_attack_xx")) {
    SL_call(self, ox);
    SL_call(self, xo);
  } else if (droneintern::inState(self, "ai_attack_ox")) {
    SL_call(self, ox);
  } else if (droneintern::inState(self, "ai_attack_xo")) {
    SL_call(self, xo);
  }
}

// ---------------------------------------------------------------- behaviour

int fB_drohnenkopf_defs_agiereEigenstaendig(K* self) {
  SL_call(self, SLslot<void()>{kDkRichteInNormalRichtingAus});
  o_drohne_defs* d = droneOf(self);
  TXslObject* target = self->ziel.get();
  const SLslot<int()> aim{kDkStarteSchussanvisieren}, find{kDkFindEnemy};
  if (target && d && SL_call(d, SLslot<int(TXslObject*)>{kDrIstGegnerFuerDrohneZuGebrauchen}, target)) {
    if (!alive(target)) {
      self->ziel = nullptr;
      SL_call(self, find);
    }
    return SL_call(self, aim);
  }
  // Looking around needs a drone that is waiting itself and 9.5 seconds since the last look; one
  // time in four it is the full turn of ai_look_2.
  if (!target && d && droneintern::inState(d, "ai_wait") &&
      SL_call(self, SLslot<int(float)>{kDkSeitLetzterAbfrageNZeitVergangen}, kHeadLookPause)) {
    self->letzte_abfrage = droneintern::now();
    droneintern::enter(self, fB_random(4) == 0 ? "ai_look_2" : "ai_look");
  }
  SL_call(self, find);
  return 0;
}

// Each call is a fallback for the one before: the target is searched anew, aiming leaves the
// script if it can start, and ai_wait is reached when it cannot.
void lookEnds(K* self) {
  self->ziel = nullptr;
  SL_call(self, SLslot<int()>{kDkFindEnemy});
  SL_call(self, SLslot<int()>{kDkStarteSchussanvisieren});
  droneintern::enter(self, "ai_wait");
}

void s1_drohnenkopf_defs_idle(K*) {}
void s_drohnenkopf_ai_wait(o_drohnenkopf* self) { droneintern::play(self, kDroneIdle); }
void s1_drohnenkopf_ai_wait(o_drohnenkopf* self) { SL_call(self, SLslot<int()>{kDkAgiereEigenstaendig}); }

void s_drohnenkopf_ai_look(o_drohnenkopf* self) {
  droneintern::play(self, kDroneLook[fB_random(2)]);
  if (TXslObject* d = self->drohne.get(); d && GLslcppObjectIsA(d, "drohne")) SL_call(d, slot_drohne_playRadarSound);
}
void s1_drohnenkopf_ai_look(o_drohnenkopf* self) {
  if (droneintern::ended(self)) lookEnds(self);
}

void s_drohnenkopf_ai_look_2(o_drohnenkopf* self) { droneintern::play(self, kDroneIdle); }
void s1_drohnenkopf_ai_look_2(o_drohnenkopf* self) {
  // Spreads 352 degrees over the length of the idle sequence, so the turn is almost complete when
  // the animation ends. Setting the yaw to 0 afterwards skips the last few degrees; otherwise the
  // head would count as turned by 352.
  self->winkel_versatz.y += kHeadLookTurn * droneintern::dt() / (kDroneIdle.end - kDroneIdle.start);
  SL_call(self, SLslot<void()>{kDkNormalisiereAusrichtung});
  if (droneintern::ended(self) || self->winkel_versatz.y >= kHeadLookEnd) {
    self->winkel_versatz.y = 0;
    lookEnds(self);
  }
}

void s_drohnenkopf_defs_ai_schussanvisieren(K* self) {
  droneintern::play(self, kDroneIdle);
  // A new delay of 0.5 to 2 seconds for each aiming, so shots do not come at a fixed rhythm.
  self->zielverzoegerung = 0.5f + 1.5f * droneintern::random01();
}
// Fires once the head is within tolerance and the delay has passed. Before that it keeps turning,
// and gives up when the target dies or the idle sequence ends. SL_exit follows the start of a shot
// so that the test for the ended animation cannot replace the new state.
void s1_drohnenkopf_defs_ai_schussanvisieren(K* self) {
  if (!alive(self->ziel.get())) droneintern::enter(self, "ai_wait");
  SL_call(self, SLslot<void()>{kDkRichteInRichtingZielAus});
  if (SL_call(self, slot_drohnenkopf_istSchonAusgerichtet, kHeadAimTolerance) &&
      self->stateTime > self->zielverzoegerung && SL_call(self, SLslot<int()>{kDkStarteSchussanimation}))
    SL_exit();
  if (droneintern::ended(self)) droneintern::enter(self, "ai_wait");
}

void s1_drohnenkopf_defs_ai_attack_xx(K* self) { SL_call(self, SLslot<void()>{kDkEndAttack}); }
void s1_drohnenkopf_defs_ai_attack_ox(K* self) { SL_call(self, SLslot<void()>{kDkEndAttack}); }
void s1_drohnenkopf_defs_ai_attack_xo(K* self) { SL_call(self, SLslot<void()>{kDkEndAttack}); }

void s1_drohnenkopf_follow(o_drohnenkopf* self) { followBody(self); }
void s1_drohnenkopf_start(o_drohnenkopf* self) { SL_stateset(self, GLcrc32("ai_wait")); }

}  // namespace
}  // namespace sl_drohnenkopf

// The pitch has a quarter of the tolerance: 10 allows 10 degrees sideways but 2.5 up or down. The
// signed difference makes 359 and 1 two degrees apart.
bool GLdroneHeadAligned(float pitch, float yaw, float targetPitch, float targetYaw, float tolerance) {
  // Folding both into 0..360 and comparing directly would never align a target near 0 degrees (359 against 1).
  return std::fabs(droneintern::angleDifference(targetPitch, pitch)) <= tolerance / 4 &&
         std::fabs(droneintern::angleDifference(targetYaw, yaw)) <= tolerance;
}

o_drohnenkopf_defs* GLdroneHeadOf(TXslObject* drone) {
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return nullptr;
  TXslObject* k = static_cast<o_drohne_defs*>(drone)->kopf.get();
  return k && GLslcppObjectIsA(k, "drohnenkopf_defs") ? static_cast<o_drohnenkopf_defs*>(k) : nullptr;
}

// Does nothing when the class is already known, and registers baseanim first if needed, since the
// head derives from it.
void SLregisterDroneHead() {
  using namespace sl_drohnenkopf;
  if (GLslcppClassFind(GLcrc32("drohnenkopf"))) return;
  if (!GLslcppClassFind(GLcrc32("baseanim"))) SLregisterBaseanim();
  SLclass<K, o_baseanim> c("drohnenkopf_defs", 3);
  c.init<&fE_drohnenkopf_defs__666init>().method<&fB_drohnenkopf_defs_stelle_drohnenwaffen_ein>(
      slot_drohnenkopf_stelle_drohnenwaffen_ein);
  c.method<&fB_drohnenkopf_defs_normalisiereAusrichtung>(SLslot<void()>{kDkNormalisiereAusrichtung})
      .method<&fB_drohnenkopf_defs_richteInNormalRichtingAus>(SLslot<void()>{kDkRichteInNormalRichtingAus})
      .method<&fE_drohnenkopf_defs_holeAugpunktZielpunktUndWinkel>(slot_drohnenkopf_holeAugpunktZielpunktUndWinkel)
      .method<&fB_drohnenkopf_defs_richteInRichtingZielAus>(SLslot<void()>{kDkRichteInRichtingZielAus})
      .method<&fC_drohnenkopf_defs_istSchonAusgerichtet>(slot_drohnenkopf_istSchonAusgerichtet)
      .method<&fC_drohnenkopf_defs_vectoangle>(SLslot<void(r_vector&, r_vector&)>{kDkVectoangle})
      .method<&fC_drohnenkopf_defs_zielGegnerSetzenUndVernichten>(slot_drohnenkopf_zielGegnerSetzenUndVernichten)
      .method<&fB_drohnenkopf_defs_agiereEigenstaendig>(SLslot<int()>{kDkAgiereEigenstaendig})
      .method<&fC_drohnenkopf_defs_seitLetzterAbfrageNZeitVergangen>(
          SLslot<int(float)>{kDkSeitLetzterAbfrageNZeitVergangen})
      .method<&fD_drohnenkopf_defs_waffeUndMunitionDa>(slot_drohnenkopf_waffeUndMunitionDa)
      .method<&fB_drohnenkopf_defs_projektilZumAbschussFestlegen>(SLslot<void()>{kDkProjektilZumAbschussFestlegen})
      .method<&fB_drohnenkopf_defs_starte_schussanvisieren>(SLslot<int()>{kDkStarteSchussanvisieren})
      .method<&fB_drohnenkopf_defs_startShotAnimOX>(SLslot<void()>{kDkStartShotAnimOX})
      .method<&fB_drohnenkopf_defs_startShotAnimXO>(SLslot<void()>{kDkStartShotAnimXO})
      .method<&fB_drohnenkopf_defs_startShotAnimXX>(SLslot<void()>{kDkStartShotAnimXX})
      .method<&fB_drohnenkopf_defs_starte_schussanimation>(SLslot<int()>{kDkStarteSchussanimation})
      .method<&fB_drohnenkopf_defs_endAttack>(SLslot<void()>{kDkEndAttack})
      .method<&fB_drohnenkopf_defs_kannDrohnenkopfTargBaseSehen>(SLslot<int()>{kDkKannDrohnenkopfTargBaseSehen});
  // The bolt belongs to the body: the head has none to remove.
  placeholder<void()>(c, kDkBlitzFallsNochVorhandenWiederEntfernen);
  c.method<&fB_drohnenkopf_defs_start_ox>(SLslot<void()>{kDkStartOx})
      .method<&fB_drohnenkopf_defs_start_xo>(SLslot<void()>{kDkStartXo})
      .method<&fF_drohnenkopf_defs_getShotPositionAndAngle>(
          SLslot<void(r_vector&, r_vector&, r_vector&, int)>{kDkGetShotPositionAndAngle})
      .method<&fB_drohnenkopf_defs_findEnemy>(slot_drohnenkopf_findEnemy)
      .method<&fB_drohnenkopf_defs_createCurrentShot>(slot_baseanim_createCurrentShot);
  // The waiting and looking states are empty here and get their behaviour in drohnenkopf below;
  // aiming and the three attacks are inherited from here. The three object references are named as
  // fields, so a new one belongs in that list too.
  c.state<nullptr, &s1_drohnenkopf_defs_idle>("ai_wait")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look")
      .state<nullptr, &s1_drohnenkopf_defs_idle>("ai_look_2")
      .state<&s_drohnenkopf_defs_ai_schussanvisieren, &s1_drohnenkopf_defs_ai_schussanvisieren>("ai_schussanvisieren")
      .state<nullptr, &s1_drohnenkopf_defs_ai_attack_xx>("ai_attack_xx")
      .state<nullptr, &s1_drohnenkopf_defs_ai_attack_ox>("ai_attack_ox")
      .state<nullptr, &s1_drohnenkopf_defs_ai_attack_xo>("ai_attack_xo")
      .fields(&K::drohne, &K::ziel, &K::naechstes_ziel)
      .slots(kDrohnenkopfDefsSlots)
      .add();
  // ai_look_uebernehmen and ai_death share one step that copies the drone's animation, so in both
  // states the head chooses and fires nothing of its own.
  SLclass<o_drohnenkopf, K>("drohnenkopf", 3)
      .state<nullptr, &s1_drohnenkopf_start>("start")
      .state<&s_drohnenkopf_ai_wait, &s1_drohnenkopf_ai_wait>("ai_wait")
      .state<&s_drohnenkopf_ai_look, &s1_drohnenkopf_ai_look>("ai_look")
      .state<&s_drohnenkopf_ai_look_2, &s1_drohnenkopf_ai_look_2>("ai_look_2")
      .state<nullptr, &s1_drohnenkopf_follow>("ai_look_uebernehmen")
      .state<nullptr, &s1_drohnenkopf_follow>("ai_death")
      .slots(kDrohnenkopfSlots)
      .add();
}
