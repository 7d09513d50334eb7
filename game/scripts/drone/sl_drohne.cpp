// The drone: construction, damage with hit and death animations, beaming in and out, the begging and delayed
// messages, the commands it acts on and the behaviour states that follow, wait, go to a position and retreat.
// The slot table is laid out here in order; search and navigation (sl_drohne_suche) and combat (sl_drohne_kampf)
// then put their bodies into it.
#include "game/scripts/drone/sl_drohne.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/drone/sl_drohne_beam.h"
#include "game/scripts/drone/sl_drohne_effekte.h"
#include "game/scripts/drone/sl_drohne_intern.h"
#include "game/scripts/drone/sl_drohne_meldung.h"
#include "game/scripts/drone/sl_drohne_options.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/drone/sl_qmenu_drohne.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_machtkube.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"

namespace {

using namespace droneintern;

// Builds the drone, takes its damage and runs its states. Commands and touches mostly just record
// a wish or switch the state; the state methods, run while a state lasts, pick up new commands
// through reactToCommands, move through moves and look for work through the search slots. The
// states rely on enter leaving the running method at once, so whatever has to happen before a
// change stands above it. registerDefs lays out the base class `drohne_defs` with placeholders
// that the search and combat registration fill, and registerDrone derives `drohne` with the
// behaviour states.
constexpr uint32_t kDroneFlags = 0x100000 | 0x400000;
constexpr int kTargetKindDrone = 3;
// The share of each side that shrinkBox keeps: a box 2 units wide becomes 0.8 wide.
constexpr float kBoxShrink = 0.4f;
const r_vector kHeadParking{-123454, -123230, 23230};
constexpr float kDeathEinsatzdauer = 10;
constexpr float kStartEinsatzdauer = 55;
// The size a new drone starts at. scaleToward adds one per second, so growing to full size takes
// about a second.
constexpr float kBeamInScale = 0.001f;
constexpr uint32_t kBeamInSpeech[4] = {0x2000141C, 0x20001422, 0x20001415, 0x2000141A};
constexpr uint32_t kBeamOutSpeech = 0x2000140A;
constexpr uint32_t kArrivedSpeech = 0x20001405;
constexpr uint32_t kWeaponSpeech = 0x20001424;
constexpr int kOwnFireMessage = 11, kAttackedMessage = 4, kPlasmaMessage = 1, kAmmoMessage = 2;
constexpr int kWarnObjects = 10;
constexpr float kWarnRadius = 20;
constexpr int kGuidedRocketModel = int(0xA000F007u), kRocketModel = int(0xA000F008u);
// Retreat headings tried in order, in degrees from the direction away from the player.
constexpr float kRetreatTurns[7] = {0, 45, 90, -45, -90, -135, 135};
constexpr float kRetreatDistance = 5, kRetreatProbe = 5, kRetreatBlockedProbe = 2;

// Gives null when the player is gone or is not a `base`, so callers have to test the result before
// reading a position.
o_base* playerOf(const D* d) {
  TXslObject* p = d->spieler.get();
  return p && GLslcppObjectIsA(p, "base") ? static_cast<o_base*>(p) : nullptr;
}
// The player's place as a goal: 0.4 higher.
bool playerGoal(const D* d, CXvec3& out) {
  const o_base* p = playerOf(d);
  // Leaves `out` untouched without a player, so a following drone keeps heading for the last goal
  // it had.
  if (!p) return false;
  out = {p->position.x, p->position.y - 0.4f, p->position.z};
  return true;
}
void message(D* d, int n) { fC_drohne_meldung(d->spieler.get(), n); }

// A whole number of the value, saturated: huge or odd damage must not wrap the pools.
int32_t saturated(float v) {
  // NaN is the one value that differs from itself; it becomes 0. The limits are compared with >=
  // and <= because the largest int32 rounds up to 2147483648 as a float, which the cast could not
  // hold.
  if (!(v == v)) return 0;
  if (v >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// Stands in for a slot whose body is registered later: it ignores its arguments and answers with
// the zero value of the return type, so a call before that does nothing.
template <class R, class... A>
R fX_drohne_defs_nothing(D*, A...) {
  if constexpr (!std::is_void_v<R>) return R{};
}

// ---------------------------------------------------------------- construction

void placeHead(D* self) {
  r_vector parking = kHeadParking;
  TXslObject* head =
      SL_newByName<int, r_vector, TXslObject*>("drohnenkopf", kDroneHeadModel, parking, static_cast<TXslObject*>(self));
  // The head is kept twice: kopf is the reference the drone's code uses, and objects[0] is the
  // merge slot, through which the object trace also tests the head's figure.
  self->kopf = head;
  self->objects[0] = head;
}

void shrinkBox(D* self) {
  // Shrinks about the centre: a side from 0 to 2 has centre 1 and half size 0.4, which gives 0.6
  // to 1.4. The grid is told only when there is a model, while the entry's own corners are written
  // in either case.
  const CXvec3 c = (self->entry.min + self->entry.max) * 0.5f;
  const CXvec3 half = (self->entry.max - self->entry.min) * (0.5f * kBoxShrink);
  r_vector lo = rv(c - half), hi = rv(c + half);
  if (self->model != 0) fD_objlistresize(SL_handle(self), lo, hi);
  self->entry.min = c - half;
  self->entry.max = c + half;
}

// Turns the flags of the level entity into equipment and a first command. The head has to exist
// already, because bits 0x4 and 0x8 are stored in it and are dropped without one.
void takeEntityFlags(D* self, int flags) {
  self->spawnflags = flags;
  if (flags & 0x1) self->waffenbestueckung |= 0x4;
  if (flags & 0x2) self->waffenbestueckung |= 0x2;
  if (auto* head = GLdroneHeadOf(self)) {
    if (flags & 0x4) head->kopfbestueckung |= kHeadLaser;
    if (flags & 0x8) head->kopfbestueckung |= kHeadMortar;
  }
  if (flags & 0x10) {
    self->befehl = 5;
    SL_call(self, slot_drohne_doSchleich);
  }
  if (flags & 0x40) self->sammeln_a = 1;
  if (flags & 0x80) self->sammeln_b = 1;
}

void tellMotherShip(D* self) {
  o_levelTest* l = levelTest();
  TXslObject* ship = l ? l->motherShip.get() : nullptr;
  if (!ship) return;
  // `insert_drohne` follows `initAfterLoad` and four other methods of the mother ship.
  constexpr SLslot<void(TXslObject*)> insert{9};
  // The slot number is fixed, so the ship's class is checked for having that slot with the right
  // signature; a class with another layout gets a log line instead of a call to a wrong method.
  const TXslClass* c = GLslcppObjectClass(ship);
  if (c && c->slots.size() > size_t(insert.index) &&
      c->slots[size_t(insert.index)].signature == SL_signature<void(TXslObject*)>())
    SL_call(ship, insert, static_cast<TXslObject*>(self));
  else
    D_safelog("mutterschiff: no drone list yet\n");
}

D* fF_drohne_defs__666init(D* self, int model, r_vector& origin, r_vector& angles, int flags) {
  // The base construction runs first, since shrinking the box and placing the head work on the
  // model and grid entry it sets up.
  fE_person__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->lastShotFrame = -1;
  shrinkBox(self);
  placeHead(self);
  self->angles = {angles.x, angles.y, angles.z};
  // Measured as an offset from the drone's position with the angles already set, and before the
  // scale drops to its tiny starting value, which would otherwise spoil the distance.
  self->kopf_ansatz = attachmentPoint(self, kPointHead, eyeOf(self)) - self->position;
  GLdroneDefaults(*self);
  self->flags |= kDroneFlags;
  self->waffenbestueckung |= 1;
  // Waiting is the default command. It is set before the entity flags are read, because flag 0x10
  // replaces it with sneaking.
  self->befehl = 4;
  takeEntityFlags(self, flags);
  self->drehfaktor = 1;
  self->suchradius = 25;
  tellMotherShip(self);
  self->einsatzdauer = kStartEinsatzdauer;
  self->scale = {kBeamInScale, kBeamInScale, kBeamInScale};
  return self;
}

o_drohne* fF_drohne__666init(o_drohne* self, int model, r_vector& origin, r_vector& angles, int flags) {
  fF_drohne_defs__666init(self, model, origin, angles, flags);
  // Runs after the defaults and entity flags are in place, so the configured values override them;
  // the weapon display is refreshed last to match the final equipment.
  fB_config_werte_fuer_drohne_setzen(self);
  SL_call(self, slot_drohne_stelle_drohnenwaffen_ein);
  return self;
}

void fB_drohne_defs__666exit(D* self) {
  D_safelog("drohne: end (%.2f %.2f %.2f) health %d shield %d\n", double(self->position.x), double(self->position.y),
            double(self->position.z), self->a_plasma, self->p_plasma);
  // The head and the bolt are objects of their own and would outlive the drone if they were not
  // ended with it.
  if (TXslObject* head = self->kopf.get()) SL_die(head);
  if (TXslObject* bolt = self->blitz.get()) SL_die(bolt);
}

// ---------------------------------------------------------------- touch and damage

void fC_drohne_defs_touchedObject(D* self, TXslObject* other) {
  if (!other) return;
  if (other == self->spieler.get()) {
    SL_call(self, slot_drohne_touchedOwnPlayer);
    return;
  }
  const bool enemy = GLslcppObjectIsA(other, "enemy") || GLslcppObjectIsA(other, "baseenemy");
  if (enemy && !fB_isDEAD(other) &&
      SL_call(self, SLslot<int(TXslObject*)>{kDrIstGegnerFuerDrohneZuGebrauchen}, other)) {
    // Stored before the call because the slot takes no argument and can learn of the enemy only
    // through this field.
    self->beruehrender_gegner = other;
    SL_call(self, SLslot<void()>{kDrEnemyTouchedDrohneAW});
  }
}

void fB_drohne_defs_touchedOwnPlayer(D* self) {
  // Walking into a waiting drone makes it back away; in other states the touch has no effect, so a
  // busy drone is not interrupted.
  if (inState(self, "ai_wait")) set(self, "ai_backward");
}

void fC_drohne_defs_touchedShot(D* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  TXslObject* owner = static_cast<o_baseshot*>(shot)->owner.get();
  // The drone's own shots do it no harm. A shot that is not a `quelm_shot` carries damage 0, which
  // inflictDamage then discards.
  if (owner == self) return;
  const float damage =
      GLslcppObjectIsA(shot, "quelm_shot") ? float(SL_call(shot, slot_quelm_shot_get_damage, kTargetKindDrone)) : 0;
  SL_call(self, slot_base_inflictDamage, owner, damage, -1);
}

void fE_drohne_defs_inflictDamage(D* self, TXslObject* source, float amount, int) {
  // The negated comparison also refuses NaN. A drone with no health left takes nothing more, which
  // keeps the death animation from being started twice.
  if (self->schutzschild || !(amount > 0) || !std::isfinite(amount) || self->a_plasma <= 0) return;
  // Fire from its own player costs nothing and draws a message. It also leaves letzter_angreifer
  // as it was, so the player is not remembered as an attacker.
  if (source && source == self->spieler.get()) {
    message(self, kOwnFireMessage);
    return;
  }
  if (source) self->letzter_angreifer = source;
  message(self, kAttackedMessage);
  // Two thirds go to the shield and one third to health, and what the shield cannot cover goes to
  // health too. With damage 60, shield 30 and health 200 the shield part is 40, 10 are left over,
  // and health falls by 20 + 10 to 170.
  const int32_t shieldPart = saturated(amount * 2 / 3);
  // Computed in 64 bits, since subtracting a saturated part from a low shield value could overflow
  // 32.
  int64_t shield = int64_t(self->p_plasma) - shieldPart;
  int64_t shortfall = 0;
  if (shield < 0) {
    shortfall = -shield;
    shield = 0;
  }
  self->p_plasma = int32_t(shield);
  self->a_plasma = saturated(float(self->a_plasma) - (amount / 3 + float(shortfall)));
  // Small hits and fatal ones skip the hit animation; a fatal one goes to the death animation
  // below.
  if (amount > 40 && self->a_plasma > 0)
    SL_call(self, SLslot<void(TXslObject*, float)>{kDrSelectHitanimation}, source, amount);
  if (self->a_plasma <= 0) {
    SL_call(self, SLslot<void(float)>{kDrStartDeathAnim}, amount);
    self->einsatzdauer = kDeathEinsatzdauer;
  }
}

void fE_drohne_defs_select_hitanimation_if_needed(D* self, TXslObject* source, float amount) {
  const float t = now();
  if (t < self->naechste_trefferanim) return;
  // The next hit animation is held back for 2 seconds plus up to 3 random ones, so steady fire
  // cannot keep the drone locked in hit states. The wait begins even when the amount is too small
  // for an animation.
  self->naechste_trefferanim = t + 2 + 3 * random01();
  if (amount >= 20) SL_call(self, SLslot<void(int)>{kDrDoHitAnimation}, source ? 2 : 1);
}

void fC_drohne_defs_do_hit_animation(D* self, int n) {
  static constexpr const char* kStates[4] = {"ai_hit1", "ai_hit2", "ai_hit3", "ai_hit4"};
  // Numbers outside 1 to 4 are pulled to the nearest end, so 7 plays the fourth. The same index
  // picks both sequence and state, and the two lists must stay in step.
  const int i = std::clamp(n, 1, 4) - 1;
  play(self, kDroneHit[i]);
  headTo(self, "ai_look_uebernehmen");
  set(self, kStates[i]);
}

void fB_drohne_defs_finishHit(D* self) {
  // Called from the state methods again and again; until the sequence has ended it does nothing.
  if (!ended(self)) return;
  SL_call(self, SLslot<void()>{kDrBlitzEntfernen});
  hold(self);
  // At most one of the two is started: the call for help is skipped when begging has already sent
  // a message.
  if (SL_call(self, slot_drohne_bettelmeldung_plasma_evtl_starten) == 0)
    SL_call(self, SLslot<void()>{kDrHilfeBeiZuVielenGegnernRufen});
  headTo(self, "ai_wait");
  enter(self, "ai_look");
}

void fC_drohne_defs_startDeathAnim(D* self, float) {
  SL_call(self, SLslot<void()>{kDrPlayDeathSound});
  // One of two sequences is chosen here. Nothing stores the choice; ai_alive later recognises it
  // by the end time of the sequence.
  play(self, kDroneDeath[fB_random(2)]);
  headTo(self, "ai_death");
  set(self, "ai_death");
}

void fB_drohne_defs_finishDeath(D* self) {
  if (!ended(self)) return;
  hold(self);
  // Pins the time to the sequence's end, so that the body stays in its last pose while ai_dead
  // waits.
  animTime(self) = seqEnd(self);
  // Read by the beam-out state, which stays silent for a dead drone.
  self->tot = 1;
  self->einsatzdauer = kDeathEinsatzdauer;
  enter(self, "ai_dead");
}

void fB_drohne_defs_blitzFallsNochVorhandenWiederEntfernen(D* self) {
  if (TXslObject* bolt = self->blitz.get()) SL_die(bolt);
  self->blitz = nullptr;
}

void fB_drohne_defs_schutschildzwirkung_aufbauen(D* self) {
  // The shield effect lasts a quarter of a second from the latest call, so a source has to renew
  // it to keep the drone protected. While it is set, inflictDamage returns at once.
  self->schutzschild = 1;
  self->schutzschild_zeit = 0.25f;
}

void fB_drohne_defs_checkSchutzSchild(D* self) {
  if (!self->schutzschild) return;
  // Counts down by frame time, so this has to run once per frame for the duration to come out
  // right.
  self->schutzschild_zeit -= dt();
  if (self->schutzschild_zeit < 0) self->schutzschild = 0;
}

void fC_drohne_defs_sauer_auf_mich(D*, TXslObject*) {}
void fC_drohne_defs_nicht_mehr_sauer(D*, TXslObject*) {}

// ---------------------------------------------------------------- pickups

void fD_drohne_defs_projektilAufgehoben(D* self, int model, int) {
  // The second argument is not used: one call adds one projectile, and any other model adds none.
  if (model == kGuidedRocketModel) ++self->lenkraketen;
  if (model == kRocketModel) ++self->raketen;
}

void fC_drohne_defs_gotWeapon(D* self, TXslObject* item) {
  // The message is spoken for any pickup, even when the checks below then find nothing to add.
  speech(kWeaponSpeech, 5, 2.0f);
  if (!item || !GLslcppObjectIsA(item, "waffen_drohne")) return;
  const auto& w = *static_cast<const o_waffen_drohne*>(item);
  o_drohnenkopf_defs* head = GLdroneHeadOf(self);
  if (w.nummer == 1 && head) head->kopfbestueckung |= kHeadMortar;
  // The same item does two things in turn: the first gives the head its laser, a further one sets
  // weapon bit 0x4 on the body. Without a head neither happens.
  if ((w.nummer == 2 || w.nummer == 5) && head) {
    if (head->kopfbestueckung & kHeadLaser)
      self->waffenbestueckung |= 0x4;
    else
      head->kopfbestueckung |= kHeadLaser;
  }
  if (w.nummer == 3) self->waffenbestueckung |= 0x2;
  // Comes after the equipment bits, because the method derives the visible weapon parts from them.
  SL_call(self, slot_drohne_stelle_drohnenwaffen_ein);
  // Added as floats and saturated before the cap, so a huge amount ends at the maximum instead of
  // wrapping negative. The two rocket counts below have no maximum of their own beyond the integer
  // range.
  self->ez = std::min(saturated(float(self->ez) + float(w.energie) + float(w.ez_menge)), self->ez_max);
  self->trillium = std::min(self->trillium + w.trillium_menge, self->trillium_max);
  self->partikel = std::min(saturated(float(self->partikel) + float(w.partikel_menge)), self->partikel_max);
  self->raketen = saturated(float(self->raketen) + float(w.werfer_vorrat[0]));
  self->lenkraketen = saturated(float(self->lenkraketen) + float(w.werfer_vorrat[1]));
}

void fB_drohne_defs_stelle_drohnenwaffen_ein(D* self) {
  // Set bits hide mesh groups, so 6 hides groups 1 and 2. Equipment 0x2 alone leaves 4, 0x4 alone
  // leaves 2, and both together leave 0, which shows both weapons.
  int32_t mask = 6;
  if (self->waffenbestueckung & 0x2) mask = 4;
  if (self->waffenbestueckung & 0x4) mask &= ~0x4;
  self->w40 = mask;
  if (TXslObject* head = self->kopf.get()) SL_call(head, slot_drohnenkopf_stelle_drohnenwaffen_ein);
}

// ---------------------------------------------------------------- begging, warnings, messages

int fB_drohne_defs_bettelmeldung_plasma_evtl_starten(D* self) {
  const float t = now();
  if (t < self->bettel_plasma_zeit) return 0;
  if (self->p_plasma >= 80) {
    self->bettel_plasma_anzahl = 0;
    return 0;
  }
  if (self->a_plasma < 70) {
    message(self, kPlasmaMessage);
    ++self->bettel_plasma_anzahl;
    self->bettel_plasma_zeit = t + 30 + float(fB_random(20));
    return 1;
  }
  // Shield low but health still good: the series of requests is over, and the cleared time lets a
  // new one start as soon as health drops.
  self->bettel_plasma_anzahl = 0;
  self->bettel_plasma_zeit = 0;
  return 0;
}

int fB_drohne_defs_bettelmeldung_munition_evtl_starten(D* self) {
  const float t = now();
  if (t < self->bettel_munition_zeit) return 0;
  // From 70 cells up there is no request and the series starts afresh. Below that a message goes
  // out, and the next one waits 35 to 54 seconds.
  if (self->ez >= 70) {
    self->bettel_munition_anzahl = 0;
    self->bettel_munition_zeit = 0;
    return 0;
  }
  message(self, kAmmoMessage);
  ++self->bettel_munition_anzahl;
  self->bettel_munition_zeit = t + 35 + float(fB_random(20));
  return 1;
}

void fB_drohne_defs_informNearEnemysAboutMe(D* self) {
  if (self->a_plasma <= 0) return;
  uint32_t found[kWarnObjects] = {};
  r_vector centre = rv(self->position);
  const int n = fE_objlistfindradius(centre, kWarnRadius, found, kWarnObjects);
  for (int i = 0; i < n; ++i) {
    // The search gives handles, and they are resolved one by one here because the method called on
    // one enemy may have removed another found object.
    TXslObject* o = SL_resolve(found[i]);
    if (o && GLslcppObjectIsA(o, "enemy"))
      SL_call(o, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(self));
  }
}

void fD_drohne_defs_fuege_verzoegerte_drohnen_meldung_ein(D* self, int n, float delay) {
  r_drohnenMeldung& m = self->meldungen.push();
  // Stored as an absolute time, so entries with different delays can be compared with each other
  // when the due one is picked.
  m.zeit = now() + delay;
  m.meldung = n;
}

void fB_drohne_defs_teste_und_starte_verzoegerte_drohnen_meldungen(D* self) {
  if (self->a_plasma <= 0) return;
  const float t = now();
  // Sends at most one message per call, the one due longest. At time 6 with entries for 5, 3 and 9
  // the second is taken, the first follows on the next call and the third stays.
  int due = -1;
  for (int i = 0; i < self->meldungen.size(); ++i)
    if (self->meldungen[i].zeit <= t && (due < 0 || self->meldungen[i].zeit < self->meldungen[due].zeit)) due = i;
  if (due < 0) return;
  const int n = self->meldungen[due].meldung;
  // The number is copied and the entry removed before sending, so the queue is already in order if
  // the message leads back to it.
  self->meldungen.remove(due);
  message(self, n);
}

// ---------------------------------------------------------------- movement helpers

float fB_drohne_defs_zeitSeitLetzterNennenswerterBewegungZurueckgeben(D* self) {
  const float t = now();
  // A stored time of 0 means that no reference exists yet. The reference place is moved only after
  // 0.15 units, so slow creeping adds up and counts as movement in the end.
  if (self->letzte_bewegung_zeit == 0 || distance(self->position, self->letzte_bewegung_pos) >= 0.15f) {
    self->letzte_bewegung_pos = self->position;
    self->letzte_bewegung_zeit = t;
    return 0;
  }
  return t - self->letzte_bewegung_zeit;
}

float fB_drohne_defs_distanzZurGoalPos(D* self) { return flatDistance(self->position, self->ziel_pos); }

int fB_drohne_defs_movetoGoalPos(D* self) {
  r_vector goal = rv(self->ziel_pos);
  SL_call(self, slot_base_movetopoint, goal, self->drehfaktor * 0.05f);
  return 1;
}

void fC_drohne_defs_select_animSpeed_by_dist(D* self, float d) {
  // Normal speed up to 8 units, then a tenth more per unit, capped at 15 units beyond: 13 gives
  // 1.5, and from 23 on it stays at 2.5.
  self->w41 = d > 8 ? 1 + 0.1f * std::min(15.0f, d - 8) : 1;
}

int fB_drohne_defs_navigationsLaufenGGfAusfuehren(D* self) {
  // Returns 0 when no walk along navigation points is under way, which tells moves to head
  // straight for the goal.
  if (!self->nav_laufen) return 0;
  // Gives the walk up after about half a second to one and a half without progress. The flag is
  // cleared first because enter does not come back.
  if (ended(self) && SL_call(self, SLslot<float()>{kDrZeitSeitLetzterNennenswerterBewegung}) > 0.5f + random01()) {
    self->nav_laufen = 0;
    enter(self, "ai_wait");
  }
  return SL_call(self, SLslot<int()>{kDrNavWalk});
}

}  // namespace

void droneintern::moves(D* self) {
  // When the navigation walk has moved the drone, the calling state method ends right here. Code
  // after moves, such as stuckCheck, therefore runs only on frames with a direct move.
  if (SL_call(self, SLslot<int()>{kDrNavigationsLaufenGGfAusfuehren})) SL_exit();
  SL_call(self, SLslot<int()>{kDrMovetoGoalPos});
}

void droneintern::stuckCheck(D* self, const CXvec3& goal) {
  if (!ended(self)) return;
  // The random part of the limit varies the moment between 0.1 and 0.25 seconds. Being stuck is
  // judged at the end of a sequence, and the answer is a detour over navigation points.
  if (SL_call(self, SLslot<float()>{kDrZeitSeitLetzterNennenswerterBewegung}) > 0.1f + 0.15f * random01()) {
    r_vector g = rv(goal);
    SL_call(self, SLslot<void(r_vector&)>{kDrStarteLaufenUeberNavigationspunkte}, g);
  }
}

namespace {

// ---------------------------------------------------------------- commands

void fB_drohne_defs_followMe(D* self) {
  // Like the other commands, this only records the number and marks it as new; a state acts on it
  // when it next calls reactToCommands. Here 0 follows, 1 goes to a position, 2 retreats, 3
  // attacks, 4 waits and 5 sneaks.
  self->befehl = 0;
  self->befehl_neu = 1;
}
void fB_drohne_defs_goToMyCurrentPosition(D* self) {
  const o_base* p = playerOf(self);
  // Without a player there is no place to go to, so the previous command stays in force.
  if (!p) return;
  // Copies the place at the time of the command, 0.8 higher, so the drone goes there even if the
  // player walks on.
  self->befehls_pos = {p->position.x, p->position.y - 0.8f, p->position.z};
  self->befehl = 1;
  self->befehl_neu = 1;
}
void fB_drohne_defs_wait(D* self) {
  self->befehl = 4;
  self->befehl_neu = 1;
}
void fB_drohne_defs_goBackward(D* self) {
  self->befehl = 2;
  self->befehl_neu = 1;
}
void fB_drohne_defs_doAttack(D* self) {
  self->befehl = 3;
  self->befehl_neu = 1;
  // Attacking and sneaking exclude each other: this command and doSchleich set their own flag and
  // clear the other's.
  self->angreifen = 1;
  self->schleichen = 0;
}
void fB_drohne_defs_doSchleich(D* self) {
  self->befehl = 5;
  self->befehl_neu = 1;
  self->schleichen = 1;
  self->angreifen = 0;
}

int fB_drohne_defs_befehlAnDrohneAngekommenUndNunReagieren(D* self) {
  if (!self->befehl_neu) return 0;
  // Cleared before the switch because enter leaves the method; otherwise the same command would
  // restart its state on each call.
  self->befehl_neu = 0;
  switch (self->befehl) {
    // There is no break because enter does not return. A case that could come back from its last
    // call would run on into the next one.
    case 0:
      self->drehfaktor = 1;
      enter(self, "ai_follow");
    case 1:
      self->drehfaktor = 1;
      // The goal has to be set before the navigation check, which takes no argument and has to
      // find it in the object.
      self->ziel_pos = self->befehls_pos;
      SL_call(self, SLslot<void()>{kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig});
      enter(self, "ai_to_position");
    case 2:
      self->drehfaktor = 1;
      enter(self, "ai_backward");
    case 3:
    case 5:
      // Attack and sneak have done their work through the flags, so the drone stays in its present
      // state and the command number is retired.
      self->befehl = -1;
      return 0;
    case 4:
      self->drehfaktor = 1;
      enter(self, "ai_wait");
    default:
      return 0;
  }
}

}  // namespace

void droneintern::reactToCommands(D* self) { SL_call(self, slot_drohne_befehlAnDrohneAngekommenUndNunReagieren); }

namespace {

// ---------------------------------------------------------------- beaming

void fB_drohne_defs_setze_beamanimation(D* self) {
  r_vector at = rv(self->position);
  // Both beam states watch this reference and stay until the effect has gone, so replacing it also
  // changes how long they last.
  self->beam_effekt = SL_newByName<r_vector&>("drohne_beam", at);
}

void scaleToward(D* self, float target) {
  // Moves the scale by at most the frame time and stops exactly at the target: from 0.95 towards 1
  // with a frame of 0.1 gives 1, not 1.05. All axes follow x, so the drone stays evenly scaled.
  const float s =
      target > self->scale.x ? std::min(target, self->scale.x + dt()) : std::max(target, self->scale.x - dt());
  self->scale = {s, s, s};
}

void s_drohne_defs_ein_beamen(D* self) {
  play(self, kDroneIdle);
  SL_call(self, SLslot<void()>{kDrSetzeBeamanimation});
}
void s1_drohne_defs_ein_beamen(D* self) {
  scaleToward(self, 1);
  if (self->beam_effekt.get() || !ended(self)) return;
  // Set outright, as the effect and the sequence may be over before the scaling has reached 1.
  self->scale = {1, 1, 1};
  auto* p = static_cast<o_player_beine*>(
      self->spieler.get() && GLslcppObjectIsA(self->spieler.get(), "player_beine") ? self->spieler.get() : nullptr);
  const uint32_t sample = kBeamInSpeech[fB_random(4)];
  // funk_beamen on the player suppresses the greeting for this one arrival; it is cleared right
  // after, so the next arrival speaks again.
  if (!p || !p->funk_beamen) speech(sample, 5, 1.5f);
  if (p) p->funk_beamen = 0;
  enter(self, "ai_wait");
}

void s_drohne_defs_weg_beamen(D* self) {
  SL_call(self, SLslot<void()>{kDrSetzeBeamanimation});
  if (self->tot != 1) speech(kBeamOutSpeech, 3, 0.5f);
}
void s1_drohne_defs_weg_beamen(D* self) {
  scaleToward(self, 0);
  // Removal waits for both the effect and the sequence, so the drone does not vanish in the middle
  // of its beam.
  if (self->beam_effekt.get() || !ended(self)) return;
  SL_die(self);
}

void s1_drohne_defs_start(D* self) { enter(self, "ein_beamen"); }

// ---------------------------------------------------------------- hit, death and revival states

void s_drohne_defs_ai_hit(D* self) { SL_call(self, SLslot<void()>{kDrFinishHit}); }
void s1_drohne_defs_ai_hit1(D* self) { SL_call(self, SLslot<void()>{kDrFinishHit}); }
void s1_drohne_defs_ai_hit2(D* self) { SL_call(self, SLslot<void()>{kDrFinishHit}); }
void s1_drohne_defs_ai_hit3(D* self) { SL_call(self, SLslot<void()>{kDrFinishHit}); }
void s1_drohne_defs_ai_hit4(D* self) { SL_call(self, SLslot<void()>{kDrFinishHit}); }

void s_drohne_defs_ai_death(D* self) { SL_call(self, SLslot<void()>{kDrFinishDeath}); }
void s1_drohne_defs_ai_death(D* self) { SL_call(self, SLslot<void()>{kDrFinishDeath}); }

void s1_drohne_defs_ai_dead(D* self) {
  // The body rests here until something sets wiederbeleben. The request is used up before the
  // change, so a later death does not revive by itself.
  if (!self->wiederbeleben) return;
  self->wiederbeleben = 0;
  enter(self, "ai_alive");
}

void s_drohne_defs_ai_alive(D* self) {
  const bool secondDeath = std::fabs(seqEnd(self) - kDroneDeath[1].end) < 1e-4f;
  play(self, secondDeath ? kDroneDeath[0] : kDroneDeath[1]);
  // Getting up is a death sequence run backwards, so the time has to start at the sequence's end.
  self->flags |= kBackwards;
  animTime(self) = seqEnd(self);
}
void s1_drohne_defs_ai_alive(D* self) {
  if (!ended(self)) return;
  // Both flags have to go before the next state: the first would run the idle sequence backwards,
  // and the second would make it look finished at once.
  self->flags &= ~(kBackwards | kBaseSequenceEnded);
  headTo(self, "ai_wait");
  enter(self, "ai_wait");
}

float fX_drohne_defs_navSearchRad(D*) { return 20; }

// The base versions of the states `drohne` overrides, and the states the later topics fill: nothing per frame.
void s1_drohne_defs_idle(D*) {}

// ---------------------------------------------------------------- drohne: sounds and gaits

void fB_drohne_playWaitIdleSound(o_drohne* self) {
  // Called while a state lasts, so the sample is started only when it is not already sounding;
  // otherwise copies would pile up. The radar sound works the same way.
  if (!fB_soundisplaying(kDroneIdleSample)) worldSound(kDroneIdleSample, -10, self->position);
}

void fB_drohne_playRadarSound(o_drohne* self) {
  if (!fB_soundisplaying(kDroneRadarSample)) worldSound(kDroneRadarSample, self->vol_scan, self->position);
}

// Runs from 10 units on and walks below that.
void fC_drohne_gehen_oder_rennen(o_drohne* self, float d) { play(self, d >= 10 ? kDroneRun : kDroneWalk); }
void fB_drohne_gehen_oder_rennen_zur_goal_pos(o_drohne* self) {
  fC_drohne_gehen_oder_rennen(self, fB_drohne_defs_distanzZurGoalPos(self));
}

void idleSound(o_drohne* self) { SL_call(self, slot_drohne_playWaitIdleSound); }

// ---------------------------------------------------------------- drohne: behaviour states

void s_drohne_ai_wait(o_drohne* self) {
  play(self, kDroneIdle);
  // First moment at which the drone may decide to look around, counted in state time.
  self->naechster_blick = self->stateTime + 0.3f;
}
void s1_drohne_ai_wait(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  // One full idle sequence is played before the drone looks for anything. Commands are handled
  // above this line and so are not delayed by it.
  if (self->stateTime < seqEnd(self) - seqStart(self)) return;
  if (self->stateTime > self->naechster_blick) {
    // Each toss gives an even chance of looking around and moves the mark on by 0.3 seconds. The
    // mark lags behind after the first idle sequence, so tosses come on successive calls until it
    // has caught up.
    self->naechster_blick += 0.3f;
    if (fB_random(2) == 0) enter(self, "ai_look");
  }
  SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
}

void s_drohne_ai_look(o_drohne* self) {
  const o_drohnenkopf_defs* head = GLdroneHeadOf(self);
  // A head that has a target or is busy cannot take part in looking around. The drone then
  // searches at once, turns to the target if the head still has one, and otherwise goes back to
  // waiting.
  if (head && (head->ziel.get() || !inState(head, "ai_wait"))) {
    SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
    if (head->ziel.get()) SL_call(self, SLslot<void()>{kDrStartAiAngry});
    enter(self, "ai_wait");
  }
  headTo(self, "ai_look_uebernehmen");
  play(self, kDroneLook[fB_random(2)]);
}
void s1_drohne_ai_look(o_drohne* self) {
  idleSound(self);
  SL_call(self, slot_drohne_playRadarSound);
  if (!ended(self)) return;
  headTo(self, "ai_wait");
  // The search may lead to another state by itself; holding the pose and going back to waiting is
  // what remains when it finds nothing.
  SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
  hold(self);
  enter(self, "ai_wait");
}

void s_drohne_ai_follow(o_drohne* self) {
  playerGoal(self, self->ziel_pos);
  fB_drohne_gehen_oder_rennen_zur_goal_pos(self);
}
void s1_drohne_ai_follow(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  playerGoal(self, self->ziel_pos);
  // Stops below 4.5 units, while ai_follow_wait sets off again beyond 5.5. The gap keeps the drone
  // from switching back and forth when the player stands near the limit.
  if (ended(self) && fB_drohne_defs_distanzZurGoalPos(self) < 4.5f) enter(self, "ai_follow_wait");
  moves(self);
  if (!ended(self)) return;
  stuckCheck(self, self->ziel_pos);
  // The gait is chosen again at the end of a sequence, so the drone changes between running and
  // walking without cutting a step short.
  fB_drohne_gehen_oder_rennen_zur_goal_pos(self);
}

void s_drohne_ai_follow_wait(o_drohne* self) { play(self, kDroneIdle); }
void s1_drohne_ai_follow_wait(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  if (!ended(self)) return;
  playerGoal(self, self->ziel_pos);
  if (fB_drohne_defs_distanzZurGoalPos(self) > 5.5f) enter(self, "ai_follow");
}

void s_drohne_ai_to_position(o_drohne* self) { fB_drohne_gehen_oder_rennen_zur_goal_pos(self); }
void s1_drohne_ai_to_position(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  if (ended(self) && fB_drohne_defs_distanzZurGoalPos(self) < 5) {
    // The errand is done, so the command becomes waiting; a different command given meanwhile is
    // left alone.
    if (self->befehl == 1) self->befehl = 4;
    speech(kArrivedSpeech, 5, 0.5f);
    enter(self, "ai_wait");
  }
  moves(self);
  if (!ended(self)) return;
  stuckCheck(self, self->befehls_pos);
  fB_drohne_gehen_oder_rennen_zur_goal_pos(self);
}

// The retreat: 5 units on, away from the player, along the first of seven headings the walls leave free.
bool planRetreat(o_drohne* self) {
  const o_base* p = playerOf(self);
  // Without a player one is assumed a unit behind along z, which makes the drone retreat towards
  // positive z.
  const CXvec3 from = p ? p->position : self->position - CXvec3{0, 0, 1};
  CXvec3 away{self->position.x - from.x, self->position.y - 0.8f - from.y, self->position.z - from.z};
  const float length = away.length();
  // Scales the direction to 5 units. If both stand at the same point there is no direction, and
  // positive z is used instead of dividing by zero.
  away = length > 0 ? away * (kRetreatDistance / length) : CXvec3{0, 0, kRetreatDistance};
  const CXvec3 before = self->angles;
  self->ziel_pos = self->position + away;
  // Yaw 0 looks along positive z and 90 along positive x, which is why x comes first; the pitch is
  // negated because y grows downwards.
  const float yaw = std::atan2(away.x, away.z) / kSlDegToRad;
  const float pitch = -std::atan2(away.y, std::hypot(away.x, away.z)) / kSlDegToRad;
  for (const float turn : kRetreatTurns) {
    // The drone is really turned for the probe, since checkCollide is given a distance but no
    // direction. The first free heading stays set; if all seven are blocked, the old angles are
    // put back.
    self->angles = {pitch, yaw + turn, before.z};
    if (SL_call(self, slot_base_checkCollide, kRetreatProbe) != 0) continue;
    if (turn != 0) {
      // Keeps the height change and the flat distance and turns only the heading: yaw 0, a turn of
      // 90 and a flat distance of 5 put the goal 5 units along positive x.
      const float a = (yaw + turn) * kSlDegToRad;
      const float flat = std::hypot(away.x, away.z);
      self->ziel_pos = self->position + CXvec3{std::sin(a) * flat, away.y, std::cos(a) * flat};
    }
    return true;
  }
  self->angles = before;
  return false;
}

void s_drohne_ai_backward(o_drohne* self) {
  // When no heading is free, enter leaves here and the walk sequence below is not started.
  if (!planRetreat(self)) enter(self, "ai_backward_wait");
  play(self, kDroneWalk);
}
void s1_drohne_ai_backward(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  // Goes straight to the planned point, bypassing a navigation walk, since the path was just
  // probed.
  fB_drohne_defs_movetoGoalPos(self);
  if (ended(self) && SL_call(self, slot_base_checkCollide, kRetreatBlockedProbe) != 0) enter(self, "ai_backward_wait");
  const o_base* p = playerOf(self);
  // More than 10 units from the player is far enough: a retreat command turns into waiting, and a
  // retreat caused by a touch ends the same way.
  if (ended(self) && p && distance(self->position, p->position) > 10) {
    if (self->befehl == 2) self->befehl = 4;
    enter(self, "ai_wait");
  }
  const float d = fB_drohne_defs_distanzZurGoalPos(self);
  // Entering the same state again plans the next leg. Within 3 units that waits for the sequence
  // to end; below 1.5 it happens at once, so the drone does not overrun its goal.
  if ((ended(self) && d < 3) || d < 1.5f) enter(self, "ai_backward");
}

void s_drohne_ai_backward_wait(o_drohne* self) { play(self, kDroneIdle); }
void s1_drohne_ai_backward_wait(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  const o_base* p = playerOf(self);
  // A cornered drone tries again once the player comes within 7 units, by which time another
  // heading may be free.
  if (ended(self) && p && distance(self->position, p->position) < 7) enter(self, "ai_backward");
}

// ---------------------------------------------------------------- drohne: the states the search leads to

constexpr uint32_t kHostageBeamSound = 0x20000589;
constexpr float kFetchGiveUp = 100, kCubeReach = 4, kArrived = 1, kHostageReach = 8, kRayTime = 0.2f;

float goalDistance(const D* self) {
  const o_base* g = baseOf(self->ziel.get());
  // Answers 0 without a target, which would read as having arrived, so callers check the target
  // first.
  return g ? flatDistance(self->position, g->position) : 0;
}
void lookAgain(o_drohne* self) {
  SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
  enter(self, "ai_look");
}

void s_drohne_ai_get_goodie(o_drohne* self) { play(self, kDroneWalk); }
void s1_drohne_ai_get_goodie(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  const o_base* goal = baseOf(self->ziel.get());
  // lookAgain ends in enter and does not come back; the line below depends on that, since it reads
  // through the pointer.
  if (!goal) lookAgain(self);
  self->ziel_pos = goal->position;
  const float d = goalDistance(self);
  if (d > kFetchGiveUp) {
    // The target is dropped before searching again, so that the drone does not keep chasing
    // something more than 100 units away.
    self->ziel = nullptr;
    lookAgain(self);
  }
  // A cube is worked on from a distance, so this test must come before the arrival test, which
  // would send the drone off to look around.
  if (GLslcppObjectIsA(goal, "machtkube") && d < kCubeReach) enter(self, "ai_start_umprogrammieren");
  if (d < kArrived) enter(self, "ai_look");
  moves(self);
  stuckCheck(self, self->ziel_pos);
}

void s1_drohne_ai_start_umprogrammieren(o_drohne* self) {
  TXslObject* cube = self->ziel.get();
  if (!cube) enter(self, "ai_look");
  SL_call(self, SLslot<void()>{kDrRichteInRichtingZielAus});
  // Stays in this state, turning a little per call, until the alignment is good enough. What
  // follows runs once, because the target is cleared and the state changes.
  if (!SL_call(self, SLslot<int(float)>{kDrIstSchonAusgerichtet}, 10.0f)) return;
  if (GLslcppObjectIsA(cube, "machtkube")) SL_call(cube, slot_machtkube_aktiviereProgrammierung);
  self->ziel = nullptr;
  hold(self);
  enter(self, "ai_umprogrammierung");
}

void s1_drohne_ai_umprogrammierung(o_drohne* self) {
  r_vector at = rv(attachmentPoint(self, kPointRay, eyeOf(self))), turn{self->angles.x, self->angles.y, 0};
  // Creates a new ray object on each call, so the beam stays attached to the drone while it lasts,
  // for 0.2 seconds.
  SL_newByName<r_vector&, r_vector&>("drohne_umprogrammieren", at, turn);
  if (self->stateTime > kRayTime) enter(self, "ai_look");
}

void leaveHostage(o_drohne* self, const char* state) {
  self->ziel = nullptr;
  hold(self);
  enter(self, state);
}

void s_drohne_ai_hostages(o_drohne* self) { play(self, kDroneWalk); }
void s1_drohne_ai_hostages(o_drohne* self) {
  idleSound(self);
  reactToCommands(self);
  TXslObject* goal = self->ziel.get();
  // A hostage that already has a beam needs no help, so it is given up just like a target that
  // vanished or is of another class.
  if (!goal || !GLslcppObjectIsA(goal, "hostage") || static_cast<o_hostage*>(goal)->beam.get()) {
    leaveHostage(self, "ai_look");
    return;
  }
  self->ziel_pos = static_cast<o_hostage*>(goal)->position;
  if (goalDistance(self) > kHostageReach) {
    moves(self);
    stuckCheck(self, self->ziel_pos);
    return;
  }
  TXslObject* hit = nullptr;
  // Being near is not enough, as a wall may lie between. Without a clear view the drone takes the
  // navigation points instead of the straight way that brought it here.
  if (!SL_call(self, SLslot<int(TXslObject*, TXslObject*&)>{kDrKannDrohneDasObjektSehen}, goal, hit)) {
    r_vector to = rv(self->ziel_pos);
    SL_call(self, SLslot<void(r_vector&)>{kDrStarteLaufenUeberNavigationspunkte}, to);
    return;
  }
  SL_call(goal, slot_hostage_aktiviereBeamen);
  leaveHostage(self, "ai_aktiviere_hostage_beamen");
}

void s_drohne_ai_aktiviere_hostage_beamen(o_drohne* self) {
  r_vector at = rv(self->position);
  call_fF_world_insertSound(int(kHostageBeamSound), 0, at, 0);
}
void s1_drohne_ai_aktiviere_hostage_beamen(o_drohne* self) {
  idleSound(self);
  if (self->stateTime <= 0.5f) return;
  // With several hostages the next one is searched for at once, without looking around first.
  if (self->anzahl_geiseln > 1) SL_call(self, SLslot<void()>{kDrSucheNachBrauchbarem});
  enter(self, "ai_look");
}

// Registered for `drohne_defs` and its cast relies on that: it must not be used for an object of
// another class.
bool droneDead(const TXslObject* o) { return static_cast<const D*>(o)->a_plasma <= 0; }

// ---------------------------------------------------------------- registration

template <class Sig>
struct NothingOf;
// Splits a slot's signature into return and argument types, so that placeholder can produce a
// matching empty body from the signature alone.
template <class R, class... A>
struct NothingOf<R(A...)> {
  static constexpr auto fn = &fX_drohne_defs_nothing<R, A...>;
};

template <class Sig>
void placeholder(SLclass<D, o_person>& c, int slot) {
  c.method<NothingOf<Sig>::fn>(SLslot<Sig>{slot});
}

void registerDefs() {
  // Its grid box is shrunk about its figure's centre: a move must not place it from the figure's box.
  GLphysicsOwnExtent(GLcrc32("drohne_defs"));
  SLclass<D, o_person> c("drohne_defs", 3);
  c.init<&fF_drohne_defs__666init>()
      .exit<&fB_drohne_defs__666exit>()
      .method<&fC_drohne_defs_touchedObject>(slot_base_touchedObject)
      .method<&fC_drohne_defs_touchedShot>(slot_base_touchedShot)
      .method<&fE_drohne_defs_inflictDamage>(slot_base_inflictDamage);
  c.method<&fB_drohne_defs_setze_beamanimation>(SLslot<void()>{kDrSetzeBeamanimation})
      .method<&fB_drohne_defs_navigationsLaufenGGfAusfuehren>(SLslot<int()>{kDrNavigationsLaufenGGfAusfuehren});
  placeholder<int()>(c, kDrKannDrohneTargBaseSehen);
  placeholder<void()>(c, kDrStartAiAngry);
  c.method<&fC_drohne_defs_select_animSpeed_by_dist>(SLslot<void(float)>{kDrSelectAnimSpeedByDist})
      .method<&fB_drohne_defs_stelle_drohnenwaffen_ein>(slot_drohne_stelle_drohnenwaffen_ein);
  // The loop relies on the slot numbers between these two being consecutive and sharing one
  // signature; a slot of another type put between them would get the wrong body.
  for (int s = kDrStartShotAnimOOX; s <= kDrStartShotAnimXXX; ++s) placeholder<void()>(c, s);
  placeholder<int()>(c, kDrStarteSchussanvisieren);
  placeholder<void(int&, int&, int&)>(c, kDrWaffeUndMunitionDa);
  placeholder<int()>(c, kDrStarteSchussanimation);
  placeholder<int()>(c, kDrIstTragBaseAnzugreifen);
  c.method<&fB_drohne_defs_zeitSeitLetzterNennenswerterBewegungZurueckgeben>(
      SLslot<float()>{kDrZeitSeitLetzterNennenswerterBewegung});
  placeholder<void()>(c, kDrRichteInRichtingZielAus);
  placeholder<int(float)>(c, kDrIstSchonAusgerichtet);
  placeholder<void()>(c, kDrEndAttack);
  placeholder<void()>(c, kDrEnemyTouchedDrohneAW);
  for (int s = kDrHilfeBeiZuVielenGegnernRufen; s <= kDrStartOxo; ++s) placeholder<void()>(c, s);
  placeholder<void()>(c, kDrBlitzPosAktualisieren);
  placeholder<void(int)>(c, kDrStartBlitz);
  placeholder<void(float)>(c, kDrBlitzLangmachen);
  placeholder<void(float)>(c, kDrBlitzVerkuerzen);
  c.method<&fB_drohne_defs_blitzFallsNochVorhandenWiederEntfernen>(SLslot<void()>{kDrBlitzEntfernen})
      .method<&fB_drohne_defs_bettelmeldung_plasma_evtl_starten>(slot_drohne_bettelmeldung_plasma_evtl_starten)
      .method<&fB_drohne_defs_bettelmeldung_munition_evtl_starten>(slot_drohne_bettelmeldung_munition_evtl_starten)
      .method<&fB_drohne_defs_finishHit>(SLslot<void()>{kDrFinishHit})
      .method<&fC_drohne_defs_do_hit_animation>(SLslot<void(int)>{kDrDoHitAnimation})
      .method<&fE_drohne_defs_select_hitanimation_if_needed>(SLslot<void(TXslObject*, float)>{kDrSelectHitanimation});
  placeholder<void()>(c, kDrPlayDeathSound);
  c.method<&fC_drohne_defs_startDeathAnim>(SLslot<void(float)>{kDrStartDeathAnim})
      .method<&fB_drohne_defs_finishDeath>(SLslot<void()>{kDrFinishDeath});
  placeholder<void()>(c, kDrSucheNachBrauchbarem);
  placeholder<void()>(c, kDrSuchfeldAufbauen);
  placeholder<int()>(c, kDrFindObjects);
  placeholder<int(TXslObject*)>(c, kDrObjektFuerDrohneZuGebrauchen);
  placeholder<int()>(c, kDrFindHostages);
  placeholder<int(TXslObject*)>(c, kDrIstHostageFuerDrohneZuGebrauchen);
  placeholder<int()>(c, kDrFindEnemy);
  placeholder<int(TXslObject*)>(c, kDrIstGegnerFuerDrohneZuGebrauchen);
  placeholder<int(TXslObject*, TXslObject*&)>(c, kDrKannDrohneDasObjektSehen);
  placeholder<int(r_vector&)>(c, kDrKannDrohneDenPunktSehen);
  placeholder<void(r_vector&, r_vector&, r_vector&, int)>(c, kDrGetShotPositionAndAngle);
  placeholder<void(r_vector&, r_vector&)>(c, kDrPartikelTraceline);
  c.method<&fD_drohne_defs_projektilAufgehoben>(slot_drohne_projektilAufgehoben)
      .method<&fC_drohne_defs_gotWeapon>(slot_drohne_gotWeapon);
  placeholder<void(TXslObject*, int)>(c, kDrHitpointsDirektAbziehenVomTargBase);
  placeholder<void(int)>(c, kDrJubelnGGFStarten);
  c.method<&fB_drohne_defs_distanzZurGoalPos>(slot_drohne_distanzZurGoalPos);
  placeholder<int(float)>(c, kDrCheckInfrontPos);
  c.method<&fB_drohne_defs_movetoGoalPos>(SLslot<int()>{kDrMovetoGoalPos});
  placeholder<void()>(c, kDrCheckAndSetCurrentXZAngles);
  c.method<&fB_drohne_defs_informNearEnemysAboutMe>(slot_drohne_informNearEnemysAboutMe)
      .method<&fB_drohne_defs_followMe>(slot_drohne_followMe)
      .method<&fB_drohne_defs_goToMyCurrentPosition>(slot_drohne_goToMyCurrentPosition)
      .method<&fB_drohne_defs_wait>(slot_drohne_wait)
      .method<&fB_drohne_defs_goBackward>(slot_drohne_goBackward)
      .method<&fB_drohne_defs_doAttack>(slot_drohne_doAttack)
      .method<&fB_drohne_defs_doSchleich>(slot_drohne_doSchleich)
      .method<&fB_drohne_defs_touchedOwnPlayer>(slot_drohne_touchedOwnPlayer);
  placeholder<void(int)>(c, kDrSubCurrentAmmo);
  placeholder<void(int)>(c, kDrVonDenEingestelltenProjektilenNVerschiessen);
  c.method<&fD_drohne_defs_fuege_verzoegerte_drohnen_meldung_ein>(slot_drohne_fuege_verzoegerte_drohnen_meldung_ein)
      .method<&fB_drohne_defs_teste_und_starte_verzoegerte_drohnen_meldungen>(
          slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
  placeholder<void()>(c, kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig);
  placeholder<void(r_vector&)>(c, kDrStarteLaufenUeberNavigationspunkte);
  c.method<&fB_drohne_defs_befehlAnDrohneAngekommenUndNunReagieren>(
      slot_drohne_befehlAnDrohneAngekommenUndNunReagieren);
  placeholder<void(int, TXslString&)>(c, kDrDebug);
  placeholder<int(r_vector&, float)>(c, kDrFindNavPoint);
  placeholder<int(r_vector&, float)>(c, kDrFindNavPointInDirection);
  c.method<&fX_drohne_defs_navSearchRad>(SLslot<float()>{kDrNavSearchRad});
  placeholder<int(int, int, int, int, int)>(c, kDrNavFindPathByMask);
  placeholder<int(int, int)>(c, kDrNavFindPathDestId);
  placeholder<int(r_vector&, int)>(c, kDrNavFindPath);
  placeholder<void(int)>(c, kDrDoWalk);
  placeholder<int(r_vector&)>(c, kDrWalkToPos);
  placeholder<void(int)>(c, kDrDoMove);
  placeholder<int(r_vector&)>(c, kDrMoveToPos);
  placeholder<int()>(c, kDrNavWalk);
  c.method<&fB_drohne_defs_schutschildzwirkung_aufbauen>(slot_drohne_schutschildzwirkung_aufbauen)
      .method<&fB_drohne_defs_checkSchutzSchild>(slot_drohne_checkSchutzSchild)
      .method<&fC_drohne_defs_sauer_auf_mich>(slot_drohne_sauer_auf_mich)
      .method<&fC_drohne_defs_nicht_mehr_sauer>(slot_drohne_nicht_mehr_sauer);

  // The states with an empty body reserve their names in the base class, so a change to one of
  // them is valid even where neither `drohne` nor a later registration supplies it.
  c.state<nullptr, &s1_drohne_defs_start>("start")
      .state<&s_drohne_defs_ein_beamen, &s1_drohne_defs_ein_beamen>("ein_beamen")
      .state<&s_drohne_defs_weg_beamen, &s1_drohne_defs_weg_beamen>("weg_beamen")
      .state<nullptr, &s1_drohne_defs_idle>("ai_angry")
      .state<nullptr, &s1_drohne_defs_idle>("ai_attack")
      .state<nullptr, &s1_drohne_defs_idle>("ai_wait")
      .state<nullptr, &s1_drohne_defs_idle>("ai_get_goodie")
      .state<nullptr, &s1_drohne_defs_idle>("ai_look")
      .state<nullptr, &s1_drohne_defs_idle>("ai_hostages")
      .state<nullptr, &s1_drohne_defs_idle>("ai_aktiviere_hostage_beamen")
      .state<nullptr, &s1_drohne_defs_idle>("ai_zur_gueltigen_pos")
      .state<&s_drohne_defs_ai_hit, &s1_drohne_defs_ai_hit1>("ai_hit1")
      .state<&s_drohne_defs_ai_hit, &s1_drohne_defs_ai_hit2>("ai_hit2")
      .state<&s_drohne_defs_ai_hit, &s1_drohne_defs_ai_hit3>("ai_hit3")
      .state<&s_drohne_defs_ai_hit, &s1_drohne_defs_ai_hit4>("ai_hit4")
      .state<nullptr, &s1_drohne_defs_idle>("ai_backward")
      .state<nullptr, &s1_drohne_defs_idle>("ai_follow")
      .state<nullptr, &s1_drohne_defs_idle>("ai_to_position")
      .state<nullptr, &s1_drohne_defs_idle>("ai_schussanvisieren")
      .state<nullptr, &s1_drohne_defs_idle>("ai_biss_attacke")
      .state<nullptr, &s1_drohne_defs_idle>("ai_attack_xxx")
      .state<nullptr, &s1_drohne_defs_idle>("ai_attack_oox")
      .state<nullptr, &s1_drohne_defs_idle>("ai_attack_xoo")
      .state<nullptr, &s1_drohne_defs_idle>("ai_attack_oxo")
      .state<nullptr, &s1_drohne_defs_ai_dead>("ai_dead")
      .state<&s_drohne_defs_ai_death, &s1_drohne_defs_ai_death>("ai_death")
      .state<&s_drohne_defs_ai_alive, &s1_drohne_defs_ai_alive>("ai_alive");
  // Both calls replace placeholders, so they have to follow the whole table and come before the
  // class is added.
  GLdroneRegisterSearch(c);
  GLdroneRegisterCombat(c);
  c.fields(&D::spieler, &D::kopf, &D::ziel, &D::letzter_angreifer, &D::beruehrender_gegner, &D::beam_effekt,
           &D::blitz_ziel, &D::blitz_ziel_entity, &D::blitz, &D::umkreis, &D::goodies, &D::gegner, &D::geiseln,
           &D::meldungen, &D::nav_pfad)
      .slots(kDrohneDefsSlots)
      .add();
}

void registerDrone() {
  // Takes `drohne_defs` as its base, so slots and states not named here keep the base versions,
  // such as beaming, hits and death.
  SLclass<o_drohne, D>("drohne", 3)
      .init<&fF_drohne__666init>()
      .method<&fB_drohne_playRadarSound>(slot_drohne_playRadarSound)
      .method<&fB_drohne_playWaitIdleSound>(slot_drohne_playWaitIdleSound)
      .method<&fC_drohne_gehen_oder_rennen>(slot_drohne_gehen_oder_rennen)
      .method<&fB_drohne_gehen_oder_rennen_zur_goal_pos>(slot_drohne_gehen_oder_rennen_zur_goal_pos)
      .state<&s_drohne_ai_wait, &s1_drohne_ai_wait>("ai_wait")
      .state<&s_drohne_ai_get_goodie, &s1_drohne_ai_get_goodie>("ai_get_goodie")
      .state<&s_drohne_ai_look, &s1_drohne_ai_look>("ai_look")
      .state<&s_drohne_ai_hostages, &s1_drohne_ai_hostages>("ai_hostages")
      .state<&s_drohne_ai_aktiviere_hostage_beamen, &s1_drohne_ai_aktiviere_hostage_beamen>(
          "ai_aktiviere_hostage_beamen")
      .state<&s_drohne_ai_backward, &s1_drohne_ai_backward>("ai_backward")
      .state<&s_drohne_ai_follow, &s1_drohne_ai_follow>("ai_follow")
      .state<&s_drohne_ai_to_position, &s1_drohne_ai_to_position>("ai_to_position")
      .state<nullptr, &s1_drohne_ai_start_umprogrammieren>("ai_start_umprogrammieren")
      .state<nullptr, &s1_drohne_ai_umprogrammierung>("ai_umprogrammierung")
      .state<&s_drohne_ai_follow_wait, &s1_drohne_ai_follow_wait>("ai_follow_wait")
      .state<&s_drohne_ai_backward_wait, &s1_drohne_ai_backward_wait>("ai_backward_wait")
      .slots(kDrohneSlots)
      .add();
}

}  // namespace

void GLdroneDefaults(o_drohne_defs& d) {
  // A new drone starts with full health and shield, while its cells begin at half of their
  // maximum.
  d.a_plasma = d.a_plasma_max = 200;
  d.p_plasma = d.p_plasma_max = 200;
  d.ez = 500;
  d.ez_max = 1000;
  d.einsatzdauer = kStartEinsatzdauer;
  d.suchradius = 25;
  constexpr float gunSpeed[kDroneGuns] = {25, 25, 100, 25};  // laser_oox, photonen_xoo, blitz_oxo, laser_ox
  constexpr float gunRange[kDroneGuns] = {4, 4, 100, 4};
  for (int g = 0; g < kDroneGuns; ++g) {
    d.dmg[g] = 100;
    d.speed[g] = gunSpeed[g];
    d.rweite[g] = gunRange[g];
  }
  for (int p = 0; p < kDroneProjectiles; ++p) {
    d.proj_dmg[p] = 100;
    d.proj_dmg_x[p] = 100;
    d.proj_speed[p] = 25;
    d.proj_rweite[p] = 50;
  }
  d.vol_scan = -200;
}

// Finds a player's drone, or null when the object is not a `player_beine`, has no drone, or refers
// to something of another class.
o_drohne_defs* GLdroneOf(TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return nullptr;
  TXslObject* d = static_cast<o_player_beine*>(player)->drohne.get();
  return d && GLslcppObjectIsA(d, "drohne_defs") ? static_cast<o_drohne_defs*>(d) : nullptr;
}

void GLdroneTakePlasma(TXslObject* drone, int health, int shield) {
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return;
  auto* d = static_cast<o_drohne_defs*>(drone);
  // Added as floats and saturated before the cap, so even a huge pickup ends at the maximum. There
  // is no lower limit apart from the integer range.
  d->a_plasma = std::min(saturated(float(d->a_plasma) + float(health)), d->a_plasma_max);
  d->p_plasma = std::min(saturated(float(d->p_plasma) + float(shield)), d->p_plasma_max);
}

void GLdroneTakeAmmo(TXslObject* drone, int particles, int cells, float trillium) {
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return;
  auto* d = static_cast<o_drohne_defs*>(drone);
  d->partikel = std::min(saturated(float(d->partikel) + float(particles)), d->partikel_max);
  d->ez = std::min(saturated(float(d->ez) + float(cells)), d->ez_max);
  d->trillium = std::min(d->trillium + trillium, d->trillium_max);
}

void SLregisterDrone() {
  // Makes repeated calls harmless: once the class is known, nothing is registered a second time.
  if (GLslcppClassFind(GLcrc32("drohne"))) return;
  // Base classes come first: `drohne_defs` is built on the person class and `drohne` on
  // `drohne_defs`.
  SLregisterPerson();
  SLregisterDroneHead();
  SLregisterDroneBeam();
  SLregisterDroneEffects();
  SLregisterDroneQuickMenus();
  registerDefs();
  registerDrone();
  GLisDeadAddRule("drohne_defs", &droneDead);
  SLregisterDroneMessages();
  SLregisterDroneOptions();
  SLregisterHostage();
}
