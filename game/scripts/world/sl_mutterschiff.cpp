// The drone depot: service time, beaming out, the pause before the next drone and the delivery itself.
#include "game/scripts/world/sl_mutterschiff.h"

#include <cmath>
#include <span>
#include <string_view>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_func_beam.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace {

// Keeps one player supplied with a drone. A request passes the permission, pause and place checks,
// then the drone is created, given the stored service values and linked with the player in both
// directions. Every half second the state step takes time off the listed drones, sends expired
// ones into their beaming state and removes them, and that removal sets the pause before the next
// delivery. `wartezeit` ties the two paths together: requests are refused while it is 0 or more,
// and the same step counts it down. `anzahlDrohnen` serves as the permission, with 0 refusing
// every request.
constexpr float kTakt = 0.5f;
constexpr float kAhead = 3.0f;      // a new drone appears this far in front of the player
// Added to y in `pointAhead`, because y grows downwards in the level.
constexpr float kBelowEye = 0.95f;  // and this much lower
constexpr float kBeamPointRange = 14.0f;
constexpr uint32_t kDroneWeekFlag = 0x400;
constexpr int kMessageBeamedAway = 16, kMessageNotYet = 17, kMessageRepair = 18;

// The class test has to precede the cast, since `static_cast` checks nothing itself. Null and
// objects of another class both come back as null, so callers need a single test.
o_drohne* asDrone(TXslObject* o) { return o && GLslcppObjectIsA(o, "drohne") ? static_cast<o_drohne*>(o) : nullptr; }
o_player_beine* asPlayer(TXslObject* o) {
  return o && GLslcppObjectIsA(o, "player_beine") ? static_cast<o_player_beine*>(o) : nullptr;
}

// Drone messages belong to the drone's command module, reached by name; nothing while it is missing.
void droneMessage(TXslObject* player, int message) {
  // `remove_drohne` may have no player to pass, when the drone is gone or has no `spieler`.
  if (!player) return;
  if (auto* f = SL_getfunction<void(TXslObject*, int)>(std::string_view("drohne_meldung"))) f(player, message);
}

void screenSound(uint32_t sample) { GLlevelFxSound().play2d(sample, 0); }

bool playerHasDrone(const o_player_beine* p) { return p && p->drohne.get(); }

o_mutterschiff* fA_mutterschiff__666init(o_mutterschiff* self) {
  self->welt = fA_getworldobject();
  self->takt = kTakt;
  // A value of 0 still counts as a pause: requests are refused until the first beat takes it to
  // -0.5.
  self->wartezeit = 0;
  self->pauseVerlust = 90.0f;
  self->pauseRueckruf = 180.0f;
  return self;
}

// Only stores the values; `erstellInformationenMitteilen` applies them to drones delivered
// afterwards. A lifetime or rocket count of 0 or less means that the drone keeps its own value.
void fG_mutterschiff_erstellInformationenUebergeben(o_mutterschiff* self, int lebensdauer, int reichweite, int raketen,
                                                    int lenkraketen, int granaten, int flags) {
  self->lebensdauer = lebensdauer;
  self->reichweite = reichweite;
  self->raketen = raketen;
  self->lenkraketen = lenkraketen;
  self->granaten = granaten;
  self->drohnenFlags = flags;
}

void fC_mutterschiff_erstellInformationenMitteilen(o_mutterschiff* self, TXslObject* drone, int index) {
  o_drohne* d = asDrone(drone);
  if (!d || index != 0) return;
  if (self->lebensdauer > 0) d->einsatzdauer = float(self->lebensdauer);
  // Only 21 to 199 is taken over; anything else leaves the drone's own search radius.
  if (self->reichweite > 20 && self->reichweite < 200) d->suchradius = float(self->reichweite);
  if (self->raketen > 0) d->raketen = self->raketen;
  if (self->lenkraketen > 0) d->lenkraketen = self->lenkraketen;
  // Has to follow the lifetime above, so that the flag wins over a stored `lebensdauer`.
  if (uint32_t(self->drohnenFlags) & kDroneWeekFlag) d->einsatzdauer = kDroneWeek;
  // Clears the low eight bits of the drone's own flags and keeps the rest: 0x4C3 becomes 0x400.
  d->drohnenFlags &= ~0xFF;
}

// The slot a class answers `get_position` with (the beam points belong to the drone's topic), -1 without one.
int positionSlot(const TXslObject* o) {
  const TXslClass* c = GLslcppObjectClass(o);
  if (!c) return -1;
  constexpr std::string_view suffix = "_get_position";
  for (size_t i = 4; i < c->slots.size(); ++i) {
    const std::string& n = c->slots[i].name;
    // The signature is compared as well as the name, because the caller invokes the slot as
    // `void(r_vector&)`. Slots that belong to a state are passed over.
    if (!c->slots[i].state && n.size() > suffix.size() && n.ends_with(suffix) &&
        c->slots[i].signature == SL_signature<void(r_vector&)>())
      return int(i);
  }
  return -1;
}

int fD_mutterschiff_vordefinierte_position_fuer_drohnenbeamen_suchen(o_mutterschiff* self, r_vector& at,
                                                                     r_vector& out) {
  uint32_t refs[40] = {};
  const int n = fE_lev1findentities(at, kBeamPointRange, std::span<uint32_t>(refs), 40);
  // All 40 places are rewritten, those past `n` with null, so no object from an earlier search
  // stays referenced.
  for (int i = 0; i < 40; ++i) self->nahe[i] = i < n ? SL_resolve(refs[i]) : nullptr;
  const int block = fB_lev1findblock(at);
  for (int i = 0; i < n; ++i) {
    TXslObject* o = self->nahe[i];
    if (!o || !GLslcppObjectIsA(o, "func_beam_pos_drohne")) continue;
    const int slot = positionSlot(o);
    if (slot < 0) continue;
    r_vector point{0, 0, 0};
    SL_call(o, SLslot<void(r_vector&)>{slot}, point);
    // A beam point within range but in another level block than the player is no use, so the
    // search goes on. `out` is written only on success.
    if (fB_lev1findblock(point) != block) continue;
    out = point;
    return 1;
  }
  return 0;
}

// The place in front of the player, when an ellipsoid of a drone's size fits there.
bool pointAhead(const o_player_beine* p, r_vector& out) {
  // Yaw 0 points along +z and yaw 90 along +x, so a player at x = 10 with yaw 90 gets a drone at x
  // = 13.
  const float yaw = p->angles.y * kSlDegToRad;
  out = {p->position.x + std::sin(yaw) * kAhead, p->position.y + kBelowEye, p->position.z + std::cos(yaw) * kAhead};
  r_vector radii{1.5f, 0.9f, 1.5f};
  return fD_lev1cdellipseinlevel(out, radii, 0xFFFFFFFFu) == -2;
}

void fC_mutterschiff_playerHaetteGerneEineDrohne(o_mutterschiff* self, TXslObject* player) {
  o_player_beine* p = asPlayer(player);
  if (!p || playerHasDrone(p)) return;
  // A refusal is heard and read: without sound the message line alone tells the player why no drone comes.
  if (self->anzahlDrohnen == 0) {
    D_safelog("mutterschiff: no drone allowed yet, the request is refused\n");
    droneMessage(p, kMessageNotYet);
    return screenSound(kMotherShipReadySample);
  }
  if (self->wartezeit >= 0) return droneMessage(p, kMessageNotYet);
  r_vector at{0, 0, 0};
  if (self->positionVorgegeben) {
    // The given place serves one request; later ones search near the player again. It is used
    // without the room test that `pointAhead` makes.
    self->positionVorgegeben = 0;
    at = {self->vorgabePosition.x, self->vorgabePosition.y, self->vorgabePosition.z};
  } else {
    r_vector from{p->position.x, p->position.y, p->position.z};
    // A beam point comes first, and the spot ahead is tried only when none is found. Both write
    // `at`, but `pointAhead` does so even when it fails, so `at` must not be used after a refusal.
    if (!SL_call(self, slot_mutterschiff_vordefinierte_position_fuer_drohnenbeamen_suchen, from, at) &&
        !pointAhead(p, at)) {
      droneMessage(p, kMessageNotYet);
      return screenSound(kMotherShipNoRoomSample);
    }
  }
  // Half a turn from the player's yaw, so the drone faces the player.
  r_vector turn{0, p->angles.y - 180.0f, 0};
  TXslObject* drone =
      SL_newByName<int, r_vector&, r_vector&, int>("drohne", kMotherShipDroneModel, at, turn, self->drohnenFlags);
  o_drohne* d = asDrone(drone);
  if (!d) return;
  SL_call(self, slot_mutterschiff_erstellInformationenMitteilen, drone, 0);
  // Both links are needed: `remove_drohne` finds whom to tell through `spieler`, and
  // `playerHasDrone` blocks a second request through `drohne`.
  d->spieler = p;
  p->drohne = drone;
}

void fC_mutterschiff_insert_drohne(o_mutterschiff* self, TXslObject* drone) {
  ++self->anzahlDrohnen;
  for (int i = 0; i < self->drohnen.size(); ++i)
    if (self->drohnen[i].get() == drone) return;
  self->drohnen.push() = drone;
}

// Takes the drone off the list and sets the pause by `kind`. `anzahlDrohnen` stays as it is, so
// permission outlasts the drone. Running backwards keeps the indices still to be visited valid
// after a removal.
void fD_mutterschiff_remove_drohne(o_mutterschiff* self, TXslObject* drone, int kind) {
  for (int i = self->drohnen.size() - 1; i >= 0; --i)
    if (self->drohnen[i].get() == drone) self->drohnen.remove(i);
  o_drohne* d = asDrone(drone);
  TXslObject* player = d ? d->spieler.get() : nullptr;
  const float left = d ? d->einsatzdauer : 0;
  switch (kind) {
    case 0:
      self->wartezeit = self->pauseVerlust;
      droneMessage(player, kMessageBeamedAway);
      break;
    case 1:
      self->wartezeit = self->pauseRueckruf;
      droneMessage(player, kMessageRepair);
      break;
    case 2:
      // Unused service time shortens the pause: with 30 s left of a 90 s pause, 60 s remain to
      // wait. More than 1000 s left gives a flat 10 s, and values in between leave `wartezeit`
      // alone.
      if (left < self->pauseVerlust)
        self->wartezeit = self->pauseVerlust - left;
      else if (left > 1000)
        self->wartezeit = 10;
      droneMessage(player, kMessageBeamedAway);
      break;
    default:
      break;
  }
}

int fB_mutterschiff_mutterschiff_status_sound(o_mutterschiff*, int) { return 0; }

void serviceDrones(o_mutterschiff* self) {
  // The upper bound is tested again on each pass because `remove_drohne` shortens this same list
  // during the loop.
  for (int i = self->drohnen.size() - 1; i >= 0 && i < self->drohnen.size(); --i) {
    o_drohne* d = asDrone(self->drohnen[i].get());
    if (!d) continue;
    d->einsatzdauer -= kTakt;
    // Exactly 0 still counts as in service; the drone goes on the beat that takes it to -0.5.
    if (d->einsatzdauer >= 0) continue;
    SL_stateset(d, GLslcppObjectClass(d)->statefind, GLcrc32("weg_beamen"));
    SL_call(self, slot_mutterschiff_remove_drohne, static_cast<TXslObject*>(d), d->entfernArt);
  }
  // Dead drones leave empty references behind.
  for (int i = self->drohnen.size() - 1; i >= 0; --i)
    if (!self->drohnen[i].get()) self->drohnen.remove(i);
}

void s1_mutterschiff_start(o_mutterschiff* self) {
  // Frame times summed to the beat may fall short of it by a rounding step.
  if (self->stateTime + 1e-4f < self->takt) return;
  self->stateTime = 0;
  serviceDrones(self);
  // Comparing the values before and after the step makes the announcement come once per pause, as
  // `wartezeit` goes on falling below 0 afterwards.
  const float before = self->wartezeit;
  self->wartezeit -= kTakt;
  // The pause is over: tell the player a drone may be asked for. (A pause counts down in steps of 0.5 from a
  // whole or half value, so it ends by crossing from 0 or more to below 0.)
  if (before < 0 || self->wartezeit >= 0 || self->anzahlDrohnen == 0) return;
  o_player_beine* p = asPlayer(GLeventLevelSlot0());
  if (!p || playerHasDrone(p) || GLlevelFxSound().isPlaying(kMotherShipReadySample, 100)) return;
  r_vector at{p->position.x, p->position.y, p->position.z};
  call_fF_world_insertSound(int(kMotherShipReadySample), -10, at, 1);
}

}  // namespace

void GLmotherShipAllow(o_mutterschiff* ship, const CXvec3* at) {
  if (!ship) return;
  ship->anzahlDrohnen = 1;
  // Ends a running pause, so a request can pass at once. As the value is already below 0, the
  // ready sound does not follow.
  ship->wartezeit = -1.0f;
  // Without a place, one given earlier and not yet used stays in force.
  if (!at) return;
  ship->positionVorgegeben = 1;
  ship->vorgabePosition = *at;
}

void GLmotherShipForbid(o_mutterschiff* ship) {
  // Stops new deliveries and the ready sound; drones already listed are still serviced until their
  // time runs out.
  if (ship) ship->anzahlDrohnen = 0;
}

void SLregisterMotherShip() {
  SLclass<o_mutterschiff>("mutterschiff", 3)
      .init<&fA_mutterschiff__666init>()
      .method<&fG_mutterschiff_erstellInformationenUebergeben>(slot_mutterschiff_erstellInformationenUebergeben)
      .method<&fC_mutterschiff_erstellInformationenMitteilen>(slot_mutterschiff_erstellInformationenMitteilen)
      .method<&fD_mutterschiff_vordefinierte_position_fuer_drohnenbeamen_suchen>(
          slot_mutterschiff_vordefinierte_position_fuer_drohnenbeamen_suchen)
      .method<&fC_mutterschiff_playerHaetteGerneEineDrohne>(slot_mutterschiff_playerHaetteGerneEineDrohne)
      .method<&fC_mutterschiff_insert_drohne>(slot_mutterschiff_insert_drohne)
      .method<&fD_mutterschiff_remove_drohne>(slot_mutterschiff_remove_drohne)
      .method<&fB_mutterschiff_mutterschiff_status_sound>(slot_mutterschiff_mutterschiff_status_sound)
      .state<nullptr, &s1_mutterschiff_start>("start")
      .fields(&o_mutterschiff::welt, &o_mutterschiff::drohnen, &o_mutterschiff::nahe)
      .slots(kMutterschiffSlots)
      .add();
}
