// The player's per-frame input and upkeep, registered into `player_beine`'s slots. Partners still to come (the
// drone, the mother ship, the quick menu, the network tables) are found by name and skipped while missing.
#include "game/scripts/player/sl_player_keys.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/natives/sl_func.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/drone/sl_drohnenkopf.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_natives.h"

namespace sl_player_keys {
namespace {

// Runs the living player's frame and answers his keys. `fB_player_beine_checkKeys` calls the
// player's slots in a fixed order: timers first, then hotkeys, movement, attack, weapon choice and
// remarks. The hotkeys are gathered in `fB_tmpTastenAbfragen`, which a dead player's key method
// uses too. Level, world, drone and mother ship are class-checked before use and passed over when
// absent. Work that need not run each frame keeps its next time on the level's clock in a field of
// the player.
constexpr float kWarnRadius = 30;
constexpr int kWarnObjects = 10;
constexpr float kIdleSeconds = 60;
constexpr float kMovedDistance = 0.4f, kMovedAngle = 0.1f;
constexpr uint32_t kLadderHoldState = 0x8026AE50u;
// An end time on the level's clock, not a duration: a million seconds is more than eleven days.
constexpr float kInvisibleForever = 1000000;
constexpr int32_t kEnemyHealthCheat = 100000;
constexpr float kDroneInFront = 3, kDroneAbove = 0.5f;
// What the ammunition key gives the drone: cells, rockets of both kinds and every mount.
constexpr int kDroneCheatCells = 400, kDroneCheatRockets = 20;
constexpr int kDroneSecondLaser = 0x4, kDronePhotonGun = 0x2, kHeadLaser = 0x10, kHeadMortar = 0x8;
constexpr int kRemarkPriority = 4;
// The player camera's view switch (its slot in `playerCamera`).
constexpr SLslot<void()> kCameraSwitchCamMode{10};

// ---------------------------------------------------------------- helpers

bool held(int signal) { return fB_sigquery(signal) != 0; }
float now(const o_player_beine* self) { return GLplayerLevelTime(self); }
float random01() { return float(fB_random(10000)) / 10000.0f; }

o_levelNetwork* levelOf(const o_player_beine* self) {
  TXslObject* l = self->level.get();
  // The class test guards the cast: a player without a level, or with one of another class, gets
  // null, and callers must expect that.
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l) : nullptr;
}
o_levelTest* levelTestOf(const o_player_beine* self) {
  TXslObject* l = self->level.get();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}
bool networkGame(const o_player_beine* self) {
  const o_levelNetwork* l = levelOf(self);
  return l && (l->serverFlag || l->clientFlag);
}
o_world* world() {
  TXslObject* w = fA_getworldobject();
  return w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w) : nullptr;
}

// Every object of a class (taken before any dies, so the walk sees each once).
template <class F>
void forEach(const char* className, F&& f) {
  // The matches are gathered before `f` runs, because `f` may destroy objects and the enumeration
  // goes by index.
  std::vector<TXslObject*> found;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) found.push_back(o);
  for (TXslObject* o : found) f(o);
}

TXslObject* firstOf(const char* className) {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, className)) return o;
  return nullptr;
}

void remark(o_player_beine* self, int sample, float maxWait) {
  // The level does the speaking, so in a level that is no `levelTest` the remark is silently
  // dropped.
  if (o_levelTest* l = levelTestOf(self))
    SL_call(l, slot_levelTest_spiele_sprach_sample, sample, kRemarkPriority, maxWait);
}

bool alive(const o_player_beine* self) { return !self->tot; }

// ---------------------------------------------------------------- hotkeys

void menuKey(o_player_beine* self) {
  if (!held(kSigMenu)) return;
  o_levelTest* l = levelTestOf(self);
  if (!l) return;
  // A network level on its way out (its end flag set) takes no menu; a dead player's key asks for the respawn
  // elsewhere (this runs for the living only).
  if (networkGame(self) && l->teardownRequested) return;
  // While the level is already in its menu loop the key has no effect, so the menu is not started
  // a second time.
  if (l->stateCrc == GLcrc32("escapeMenuLoop")) return;
  SL_call(l, slot_levelTest_start_ingame_menu);
}

void dialogRepeatKey(o_player_beine* self) {
  if (!held(kSigDialogRepeat) || networkGame(self)) return;
  o_world* w = world();
  TXslObject* dialog = w ? w->lastDialogObject.get() : nullptr;
  // The last dialog is played again by triggering its entity once more in "start" mode, with the
  // player as the one who triggers.
  if (dialog && GLslcppObjectIsA(dialog, "baseentity"))
    SL_call(dialog, slot_baseentity_trigger, static_cast<TXslObject*>(self), GLtriggerModeOf("start"));
}

void netStatusKey(o_player_beine* self) {
  // The table shows in each frame the key is held.
  if (!held(kSigNetStatus) || !networkGame(self)) return;
  // Looked up by name at each use; if nothing is registered under that name the key does nothing.
  if (auto* show = SL_getfunction<void()>(std::string_view("show_net_status"))) show();
}

void flyKeys(o_player_beine* self) {
  if (!held(kSigFly) && !held(kSigFly2)) return;
  self->ohne_physik = !self->ohne_physik;
  // Turning the fly mode off gives physics back only if `fliegen` does not also ask for flight.
  // Turning it on sets no flag here.
  if (!self->ohne_physik && !self->fliegen) self->flags &= ~kPlayerNoPhysics;
  self->sprungsperre = 0;
}

void cameraKey(o_player_beine* self) {
  if (!held(kSigCamera)) return;
  TXslObject* cam = self->kamera.get();
  if (cam && GLslcppObjectIsA(cam, "playerCamera")) SL_call(cam, kCameraSwitchCamMode);
}

// Quick save and load: single player only; the save only for a living player.
void quickKeys(o_player_beine* self) {
  if (networkGame(self)) return;
  o_options* o = GLoptionsObject();
  if (!o) return;
  SLstr<16> name;
  name = kQuickSaveName;
  // Saving is tested before loading, so with both keys down in one frame the save is asked for
  // first.
  if (held(kSigQuickSave) && alive(self)) {
    fC_interpreterSaveInfo(*name.s(), o->saveCheckValue);
    fB_interpretersave(*name.s());
    D_safelog("player: quick save\n");
  }
  if (held(kSigQuickLoad)) {
    // Refused only when the record is of another build (check value); a save of another level loads that level.
    // The running level stays when the save is missing or would be refused: the load comes after its teardown.
    if (!fB_interpreterLoadFileAvailable(*name.s()) || !GLslcppStoreLoadable(kQuickSaveName)) {
      D_safelog("player: quick load refused\n");
      return;
    }
    // The loaded world takes the settings from the file again: those made since it was written are kept there.
    fB_saveOptions(o);
    // The teardown is only requested here. The state set on the world carries no name, so the
    // save's name goes into the options object before it.
    if (o_levelNetwork* l = levelOf(self)) l->teardownRequested = 1;
    o->saveGameName = kQuickSaveName;
    if (o_world* w = world()) SL_stateset(w, GLcrc32("load_level"));
    D_safelog("player: quick load\n");
  }
}

// ---------------------------------------------------------------- developer keys

void destroyAll(const char* className) {
  // The objects die directly, without a blow; `killEnemiesInSight` goes through their damage
  // methods instead.
  forEach(className, [](TXslObject* o) { SL_die(o); });
}

// The drone a developer key means: the player's own, else the level's first.
o_drohne* droneFor(const o_player_beine* self) {
  TXslObject* d = self ? self->drohne.get() : nullptr;
  if (!d) d = firstOf("drohne");
  return d && GLslcppObjectIsA(d, "drohne") ? static_cast<o_drohne*>(d) : nullptr;
}

// The level's drone depot, when the player's level has one.
o_mutterschiff* motherShipOf(const o_player_beine* self) {
  const o_levelTest* l = levelTestOf(self);
  TXslObject* ship = l ? l->motherShip.get() : nullptr;
  return ship && GLslcppObjectIsA(ship, "mutterschiff") ? static_cast<o_mutterschiff*>(ship) : nullptr;
}

// Every player's pools and launcher stocks filled, every gun owned, the dead revived; the drone stocked with its
// guns and its head's.
void moreAmmo(o_player_beine* self) {
  forEach("player_beine", [](TXslObject* o) {
    auto* p = static_cast<o_player_beine*>(o);
    // The pools are set, not added to: a pool of 150 falls to 100.
    p->ez = 100;
    p->trillium = 100;
    p->partikel = 100;
    for (int k = 0; k < kPlayerLauncherKinds; ++k) p->projektile[k] = 10;
    for (int w = 1; w <= 7; ++w) p->waffe_vorhanden[w] = 1;
    // Health and shield are filled only for the dead; a living player keeps his values.
    if (p->tot) {
      p->tot = 0;
      p->a_plasma = 100;
      p->p_plasma = 100;
    }
  });
  o_drohne* d = droneFor(self);
  if (!d) return;
  d->ez = kDroneCheatCells;
  d->raketen = d->lenkraketen = kDroneCheatRockets;
  // The mounts are added by OR, so those the drone already carries stay.
  d->waffenbestueckung |= kDroneSecondLaser | kDronePhotonGun;
  TXslObject* head = d->kopf.get();
  if (head && GLslcppObjectIsA(head, "drohnenkopf_defs"))
    static_cast<o_drohnenkopf_defs*>(head)->kopfbestueckung |= kHeadLaser | kHeadMortar;
  // Called last, after the stocks and the mounts of drone and head have been written.
  SL_call(d, slot_drohne_stelle_drohnenwaffen_ein);
}

// The player's drone beside the player (its grid box with it); without one the mother ship is asked for one now.
void droneToPlayer(o_player_beine* self) {
  // Only the player's own drone is moved; unlike `droneFor`, this takes no other drone of the
  // level.
  TXslObject* own = self->drohne.get();
  o_drohne* d = own && GLslcppObjectIsA(own, "drohne") ? static_cast<o_drohne*>(own) : nullptr;
  if (!d) {
    o_mutterschiff* ship = motherShipOf(self);
    if (!ship) {
      D_safelog("player: no drone to call\n");
      return;
    }
    // The wait is put below zero before the request, so the ship has no waiting time left when it
    // is asked.
    ship->wartezeit = -1.0f;
    SL_call(ship, slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(self));
    return;
  }
  const float yaw = self->angles.y * kSlDegToRad;
  // The place lies 3 units along the player's yaw: at yaw 0 that is z + 3, at yaw 90 it is x + 3.
  // Height is subtracted because y grows downwards.
  r_vector to{self->position.x + std::sin(yaw) * kDroneInFront, self->position.y - kDroneAbove,
              self->position.z + std::cos(yaw) * kDroneInFront};
  SL_call(d, slot_base_setorigin, to);
}

// The first drone beams away and the mother ship takes it off its list as lost.
void droneAway(o_player_beine* self) {
  TXslObject* drone = firstOf("drohne");
  if (!drone) return;
  SL_stateset(drone, GLcrc32("weg_beamen"));
  if (o_mutterschiff* ship = motherShipOf(self)) SL_call(ship, slot_mutterschiff_remove_drohne, drone, 0);
}

void wireframeKey() {
  if (o_world* w = world()) {
    w->rendererMode = !w->rendererMode;
    w->rendererRequest = w->rendererMode;
  }
}

// A toggle without a flag of its own: a `drohne_cam` object that exists means the view is on, and
// the key removes it. Otherwise one is made for the player's drone or, if he has none, the level's
// first; without any drone nothing happens.
void droneCamKey(o_player_beine* self) {
  if (TXslObject* cam = firstOf("drohne_cam")) {
    SL_die(cam);
    return;
  }
  TXslObject* drone = self->drohne.get();
  if (!drone) drone = firstOf("drohne");
  if (drone) SL_newByName<TXslObject*>("drohne_cam", drone);
}

void sightRaysKey() {
  if (o_world* w = world()) w->sightRays = !w->sightRays;
}

void invisibleKey() {
  forEach("player_beine", [](TXslObject* o) {
    auto* p = static_cast<o_player_beine*>(o);
    p->unsichtbar = 1;
    // A flag without a far end time would be cleared by the next `checkInvisible`.
    p->unsichtbar_bis = kInvisibleForever;
  });
}

void enemyHealthKey() {
  forEach("enemy", [](TXslObject* o) { static_cast<o_enemy*>(o)->treffer = kEnemyHealthCheat; });
}

void enemiesLameKey() {
  forEach("baseenemy", [](TXslObject* o) {
    auto* e = static_cast<o_baseenemy*>(o);
    // Each enemy switches by its own mood: 1 becomes 100 and wanders, and everything else becomes
    // 1 and stands idle. The mood from before the first press is not restored, so a second press
    // leaves 100 whatever it was.
    if (e->mood != 1) {
      e->mood = 1;
      SL_stateset(e, GLcrc32("nothing"));
    } else {
      e->mood = 100;
      SL_stateset(e, GLcrc32("wander"));
    }
  });
}

// A blow no body survives: the kills of the developer keys go through the victims' own damage.
constexpr float kDeadlyDamage = 1.0e6f;

// Every enemy and turret drawn in the last view dies as a shot of the player would kill it (crumbles included).
void killEnemiesInSight(o_player_beine* self) {
  std::vector<uint32_t> seen;  // handles: one death may take others with it
  // The "base" test must come before the cast, since the visible flag is read from `o_base`.
  // Nothing is hurt during this walk, so the enumeration stays steady.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if ((GLslcppObjectIsA(o, "baseenemy") || GLslcppObjectIsA(o, "enemy") || GLslcppObjectIsA(o, "base_turret")) &&
        GLslcppObjectIsA(o, "base") && (static_cast<o_base*>(o)->flags & kBaseVisible))
      seen.push_back(SL_handle(o));
  // A handle whose object has died in the meantime resolves to null and is skipped.
  for (const uint32_t h : seen)
    if (TXslObject* o = SL_resolve(h))
      SL_call(o, slot_base_inflictDamage, static_cast<TXslObject*>(self), kDeadlyDamage, -1);
  // The number counts the targets seen, including those that were gone before their turn.
  D_safelog("player: %zu enemies in sight killed\n", seen.size());
}

// The player takes a deadly blow (the developer key A brings him back).
void killPlayer(o_player_beine* self) {
  // The blow has no attacker, unlike the one in `killEnemiesInSight`, which names the player.
  SL_call(self, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), kDeadlyDamage, -1);
}

// The effect is a plain function pointer, so the lambdas in the table must not capture anything.
struct DevKey {
  int signal;
  void (*effect)(o_player_beine*);
};

// The table is run through from top to bottom, and if several signals are on in one frame each
// effect runs in this order.
constexpr DevKey kDevKeys[] = {
    {51,
     [](o_player_beine*) {
       destroyAll("enemy");
       destroyAll("baseenemy");
       destroyAll("base_turret");
     }},
    {52, [](o_player_beine*) { destroyAll("baseentity"); }},
    {53, [](o_player_beine*) { destroyAll("item"); }},
    {56, droneAway},
    {57, moreAmmo},
    {58, [](o_player_beine*) { destroyAll("schmuck"); }},
    {59, [](o_player_beine*) { destroyAll("hostage"); }},
    {60, droneToPlayer},
    {61, [](o_player_beine*) { wireframeKey(); }},
    {62, [](o_player_beine* p) { droneCamKey(p); }},
    {63, [](o_player_beine*) { sightRaysKey(); }},
    {64, [](o_player_beine*) { invisibleKey(); }},
    {65, [](o_player_beine*) { enemyHealthKey(); }},
    {67, [](o_player_beine*) { enemiesLameKey(); }},
    {68, killEnemiesInSight},
    {69, killPlayer},
};

void developerKeys(o_player_beine* self) {
  for (const DevKey& k : kDevKeys)
    if (held(k.signal)) k.effect(self);
}

// ---------------------------------------------------------------- per frame

void soundListener(const o_player_beine* self) {
  r_vector pos{self->position.x, self->position.y, self->position.z};
  // The listener's velocity is handed over as zero even while the player runs.
  r_vector vel{0, 0, 0};
  r_vector front{0, 0, 1};
  // The yaw is mirrored for the sound system: a yaw of 90 gives 270 and so a front of about (-1,
  // 0, 0). A yaw of 0 gives 360 and still looks along +z.
  const float turn = 360 - self->angles.y;
  if (turn != 0) {
    const float a = turn * kSlDegToRad;
    front = {std::sin(a), 0, std::cos(a)};
  }
  // Up is negative y, as heights shrink with growing y.
  r_vector up{0, -1, 0};
  fE_soundlistener(pos, vel, front, up);
}

void ripples(o_player_beine* self) {
  // Ripples need one of the media 1 to 3 and a depth from 0.1 to 1.6; in shallower or deeper water
  // there are none.
  if (self->medium < 1 || self->medium > 3 || self->wassertiefe < 0.1f || self->wassertiefe > 1.6f) return;
  const float t = now(self);
  if (t < self->wellen_zeit) return;
  // The next ripple comes 0.1 to 0.3 seconds later; the random part keeps the rings from following
  // an even beat.
  self->wellen_zeit = t + 0.1f + random01() * 0.2f;
  // The depth is subtracted because y grows downwards: a player at y 5 in water 1 deep has the
  // surface at 4.
  r_vector surface{self->position.x, self->position.y - self->wassertiefe, self->position.z};
  SL_newByName("wassersplash", surface, 1);
}

void fB_player_beine_checkKeys(o_player_beine* self) {
  if (self->tot) return;
  // While the level holds the camera the whole frame is left out, the timer checks as well as the
  // keys; the protective field, for one, does not count down.
  if (const o_levelTest* l = levelTestOf(self); l && l->cameraHold) return;
  SL_call(self, slot_player_beine_testFunktion);
  SL_call(self, slot_player_beine_falling);
  SL_call(self, slot_player_beine_checkSchutzSchild);
  SL_call(self, slot_player_beine_checkShield);
  SL_call(self, slot_player_beine_checkInvisible);
  SL_call(self, slot_player_beine_checkTurbo);
  SL_call(self, slot_player_beine_checkPickUseGoodie);
  SL_call(self, slot_player_beine_checkRoomDefinition);
  soundListener(self);
  fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden(self);
  fB_tmpTastenAbfragen(self);
  // A hotkey may have ended the game's level or the player.
  if (self->tot) return;
  // The queries for moving, jumping and ducking run ahead of the slots for animations and speed,
  // so these follow this frame's input.
  SL_call(self, slot_player_beine_movingAbfrage);
  SL_call(self, slot_player_beine_springenAbfragen);
  SL_call(self, slot_player_beine_duckenAbfragen);
  SL_call(self, slot_player_beine_bewegungsanimationenStarten);
  SL_call(self, slot_player_beine_moveSpeedBeschleunigen);
  SL_call(self, slot_player_beine_aufgrundTastenAngfiffStarten);
  SL_call(self, slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen, -1);
  SL_call(self, slot_player_beine_spieleUnterwasserSound);
  SL_call(self, slot_player_beine_informNearEnemysAboutMe);
  SL_call(self, slot_person_checkCreateWaterSplash);
  ripples(self);
  // Comes after the movement slots, which can thus still see a ladder touch noted since the last
  // frame.
  SL_call(self, slot_player_beine_resetteLeiterFlag);
  SL_call(self, slot_player_beine_quickMenuEinAusschalten);
  SL_call(self, slot_player_beine_checke_ob_energie_abgesunken_und_gib_sound_aus);
  // Runs before the movement check in the next call, so it judges by the time of the last movement
  // that an earlier frame found.
  SL_call(self, slot_player_beine_sound_beim_nichtsmachen_ausgeben);
  SL_call(self, slot_player_beine_wurde_quelm_bewegt);
  if (networkGame(self)) SL_call(self, slot_player_beine_blut_einschuss_effekt_machen);
  SL_call(self, slot_player_beine_create_player_bubbles);
}

// A dead player gets the hotkeys but none of the timers or movement. This lets the ammunition key
// revive him and quick load work; quick save tests for life itself.
void fB_player_beine_get_dead_keys(o_player_beine* self) { fB_tmpTastenAbfragen(self); }

// Fills slots that `fB_player_beine_checkKeys` calls each frame but that have nothing to do.
void fB_player_beine_nothing(o_player_beine*) {}

void fB_player_beine_resetteLeiterFlag(o_player_beine* self) {
  // `leiter` gathers touches during a frame and `leiter_vorher` keeps the last result. After a
  // touch the reset leaves 1 in `leiter_vorher` and 0 in `leiter`; if no touch follows, the next
  // reset makes both 0.
  self->leiter_vorher = self->leiter;
  self->leiter = 0;
}

// ---------------------------------------------------------------- enemies

void fB_player_beine_informNearEnemysAboutMe(o_player_beine* self) {
  TXslObject* drone = self->drohne.get();
  if (drone && !GLslcppObjectIsA(drone, "drohne_defs")) drone = nullptr;
  // Stands before the time test, so the drone's angles are renewed at each call and not just when
  // a warning is due.
  if (drone) SL_call(drone, slot_drohne_checkAndSetCurrentXZAngles);
  const float t = now(self);
  if (t < self->warn_zeit) return;
  // The next warning is due in 0.2 to 0.9 seconds, which spares a radius search in each frame.
  self->warn_zeit = t + 0.2f + random01() * 0.7f;
  // With a drone, about half of the warnings tell of the drone and not of the player. This branch
  // comes before the test for invisibility, so an invisible player's drone still gives itself
  // away.
  if (drone && fB_random(2) == 0) {
    // The warning may have ended the drone.
    const uint32_t handle = SL_handle(drone);
    SL_call(drone, slot_drohne_informNearEnemysAboutMe);
    if (SL_resolve(handle)) SL_call(drone, slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen);
    return;
  }
  if (self->tot || self->unsichtbar) return;
  uint32_t found[kWarnObjects] = {};
  r_vector centre{self->position.x, self->position.y, self->position.z};
  // The limit of ten counts objects of every class the search returns; enemies are picked out of
  // them afterwards.
  const int n = fE_objlistfindradius(centre, kWarnRadius, found, kWarnObjects);
  for (int i = 0; i < n; ++i) {
    // Resolved one by one, because telling one enemy may have ended another object on the list.
    TXslObject* o = SL_resolve(found[i]);
    if (o && GLslcppObjectIsA(o, "enemy"))
      SL_call(o, slot_enemy_informNearEnemysAboutThePlayerOrDrohne, static_cast<TXslObject*>(self));
  }
}

// ---------------------------------------------------------------- ladder

void fC_player_beine_touchedEntity(o_player_beine* self, TXslObject* entity) {
  if (!entity || !GLslcppObjectIsA(entity, "func_leiter")) return;
  // Renewed at each touch, since `resetteLeiterFlag` clears `leiter` every frame; without a fresh
  // touch the player no longer counts as on the ladder.
  self->leiter_entity = entity;
  self->leiter = 1;
  // Someone already holding on to the ladder keeps his state; only the flag is renewed, and the
  // animation is not started again.
  if (self->stateCrc == kLadderHoldState) return;
  SL_call(self, slot_player_beine_start_leiter_animation);
  SL_stateset(self, GLcrc32("z_leiterKlettern"));
}

// ---------------------------------------------------------------- remarks

void fB_player_beine_wurde_quelm_bewegt(o_player_beine* self) {
  const float t = now(self);
  // The comparison is made once a second, so the limits below apply to a second's movement and not
  // to a frame's.
  if (t < self->bewegt_pruefzeit) return;
  self->bewegt_pruefzeit = t + 1;
  const CXvec3 d = self->position - self->bewegt_position;
  const CXvec3 a = self->angles - self->bewegt_winkel;
  // Distance or any one angle is enough. A player creeping 0.3 units between two checks counts as
  // standing still, however far he gets in the end, because the reference is renewed at every
  // check.
  const bool moved = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > kMovedDistance || std::fabs(a.x) > kMovedAngle ||
                     std::fabs(a.y) > kMovedAngle || std::fabs(a.z) > kMovedAngle;
  if (moved) self->bewegt_zeit = t;
  self->bewegt_position = self->position;
  self->bewegt_winkel = self->angles;
}

void fB_player_beine_sound_beim_nichtsmachen_ausgeben(o_player_beine* self) {
  // After 60 seconds without movement each frame has a chance of 1 in 200, so at 50 frames a
  // second the remark comes about 4 seconds later on average.
  if (!alive(self) || now(self) - self->bewegt_zeit < kIdleSeconds || fB_random(200) != 0) return;
  remark(self, 0x20001312, 1.0f);
  // Speaking counts as movement, so the next idle remark is at least another 60 seconds away.
  self->bewegt_zeit = now(self);
}

void fC_player_beine_sound_nach_zerbroeseln_eines_gegners_ausgeben(o_player_beine* self, int type) {
  if (!alive(self) || fB_random(25) != 0) return;
  static constexpr int kSamples[] = {0x2000130C, 0x20001313, 0x20001314, 0x2000131A,
                                     0x20001317, 0x20001318, 0x20001320, 0x20001331};
  // The random range must match the eight entries of the table.
  int sample = kSamples[fB_random(8)];
  // In half of the cases types 3 and 4 replace the general remark with their own; other types keep
  // the one drawn.
  if (fB_random(2) == 0) {
    if (type == 3) sample = 0x20001323;
    if (type == 4) sample = 0x2000130B;
  }
  // Tested last, so it overrides both the general choice and the one by type.
  if (self->bemerkung_flag && fB_random(5) == 0) sample = 0x2000130D;
  remark(self, sample, 1.0f);
}

void fB_player_beine_super_waffe_aufgehoben(o_player_beine* self) { remark(self, 0x20001322, 0.5f); }
void fB_player_beine_schild_auf_geiseln_geschossen(o_player_beine* self) { remark(self, 0x20001321, 1.0f); }

void fB_player_beine_neue_gegner_aufgetaucht(o_player_beine* self) {
  // Two draws of 1 in 20 let 1 call in 400 through. Of these 1/5 take the first remark and 4/5 x
  // 1/5 the second, so 9 in 25 speak: in all about 9 calls in 10000.
  if (!alive(self) || fB_random(20) != 0 || fB_random(20) != 0) return;
  if (fB_random(5) == 0)
    remark(self, 0x20001327, 2.5f);
  else if (fB_random(5) == 0)
    remark(self, 0x20001328, 2.5f);
}

void fB_player_beine_wie_soll_ich_das_tragen(o_player_beine* self) { remark(self, 0x20001332, 0.5f); }

void fC_player_beine_start_sound_from_entity(o_player_beine* self, int which) {
  // 0 asks for a random choice among the cases 0, 1 and 2, so drawing 0 again is a valid result.
  // The values 10 to 12 name a fixed remark, and unknown values stay silent.
  if (which == 0) which = fB_random(3);
  int sample = 0;
  switch (which) {
    case 0:
      sample = 0x2000131C;
      break;
    case 1:
      sample = 0x20001329;
      break;
    case 2:
      sample = 0x2000132A;
      break;
    case 10:
      sample = 0x20001315;
      break;
    case 11:
      sample = 0x20001316;
      break;
    case 12:
      sample = 0x2000131D;
      break;
    default:
      return;
  }
  remark(self, sample, 0.5f);
}

void fC_player_beine_canNotUseEntity(o_player_beine* self, int kind) {
  if (kind != 0) return;
  // Half of the time the player speaks; otherwise a sound is played at his eyes, whose offset is
  // added to his position.
  if (fB_random(2) == 0) {
    fC_player_beine_start_sound_from_entity(self, 10);
    return;
  }
  r_vector eye{self->position.x + self->augen.x, self->position.y + self->augen.y, self->position.z + self->augen.z};
  call_fF_world_insertSound(0x20000204, -10, eye, 0);
}

bool statusLinesOn() {
  const o_world* w = world();
  return w && w->xstatusOn;
}

void fC_player_beine_sauer_auf_mich(o_player_beine* self, TXslObject*) {
  // Counts the enemies angry at the player. Each call here needs its matching `nicht_mehr_sauer`,
  // as nothing holds the count at zero.
  ++self->angreifer;
  if (statusLinesOn()) D_safelog("tt gegner sauer\n");
  // Goes through the slot, which applies its own much rarer chances on top of this 1 in 10.
  if (fB_random(10) == 0) SL_call(self, slot_player_beine_neue_gegner_aufgetaucht);
}

void fC_player_beine_nicht_mehr_sauer(o_player_beine* self, TXslObject*) {
  --self->angreifer;
  if (statusLinesOn()) D_safelog("tt gegner nicht mehr sauer\n");
}

}  // namespace
}  // namespace sl_player_keys

// ---------------------------------------------------------------- global functions

void fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden(TXslObject* player) {
  using namespace sl_player_keys;
  if (!player) return;
  // Command 25 asks the mother ship for a drone itself (a second request here would ask twice a frame).
  int command = 0;
  // The beam key wins over all other drone keys held in the same frame.
  if (held(kSigDroneBeam)) {
    command = kSigDroneBeam;
  } else {
    // Searched from the highest signal down and ended at the first one held, so only one command
    // goes out per frame and the highest number wins.
    for (int c = kSigDroneRequest; c >= kSigDroneFirst && !command; --c)
      if (held(c)) command = c;
  }
  if (!command) return;
  if (auto* send = SL_getfunction<void(TXslObject*, int)>(std::string_view("befehlAnDieDrohne"))) send(player, command);
}

void fB_tmpTastenAbfragen(TXslObject* player) {
  using namespace sl_player_keys;
  // The function can be called by name with any object, so the class is tested before the cast.
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  auto* self = static_cast<o_player_beine*>(player);
  menuKey(self);
  dialogRepeatKey(self);
  netStatusKey(self);
  flyKeys(self);
  cameraKey(self);
  quickKeys(self);
  // Stands last because its effects can kill the player or remove objects the keys above work
  // with.
  developerKeys(self);
}

// ---------------------------------------------------------------- drone beaming permission

namespace sl_player_keys {
namespace {

void fB_player_beine_beamenDerDrohneVerbieten(o_player_beine* self) { GLmotherShipForbid(motherShipOf(self)); }

void fD_player_beine_beamenDerDrohneErlauben(o_player_beine* self, int withPosition, r_vector& at) {
  // The place is a local copy whose address is good only for the call below. With `withPosition` 0
  // null is passed and `at` is ignored.
  const CXvec3 place{at.x, at.y, at.z};
  GLmotherShipAllow(motherShipOf(self), withPosition ? &place : nullptr);
}

// A drone called by radio (a level's beam point): allowed at once, at the given place, and asked for. The radio
// call has its own voice, so the drone's arrival words are left out; the mark stays only when a drone came.
void fD_player_beine_beamenDerDrohneDurchFunkspruch(o_player_beine* self, int withPosition, r_vector& at) {
  // A player who already has a drone gets no second one, and the permission stays as it was.
  if (self->drohne.get()) return;
  fD_player_beine_beamenDerDrohneErlauben(self, withPosition, at);
  o_mutterschiff* ship = motherShipOf(self);
  if (!ship) return;
  SL_call(ship, slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(self));
  // The drone is looked up again after the request, because the ship may have given him one during
  // the call.
  self->funk_beamen = self->drohne.get() ? 1 : 0;
}

// The player's drone beams out; the depot hears how it left (2 asked for by the player, 0 taken away).
void beamDroneAway(o_player_beine* self, int kind) {
  TXslObject* drone = self->drohne.get();
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) return;
  SL_stateset(drone, GLslcppObjectClass(drone)->statefind, GLcrc32("weg_beamen"));
  if (o_mutterschiff* ship = motherShipOf(self)) SL_call(ship, slot_mutterschiff_remove_drohne, drone, kind);
}
void fB_player_beine_beamenDerDrohneAufPlayerwunschVollziehen(o_player_beine* self) { beamDroneAway(self, 2); }
void fB_player_beine_beamenDerDrohneVollziehen(o_player_beine* self) {
  beamDroneAway(self, 0);
  // Besides sending the drone away this forbids the next one; a departure at the player's own wish
  // leaves the permission alone.
  GLmotherShipForbid(motherShipOf(self));
}

}  // namespace
}  // namespace sl_player_keys

void SLplayerKeysMethods(SLplayerBeineClass& c) {
  using namespace sl_player_keys;
  // The touch and cannot-use methods go into slots of `base`, so callers that know the player only
  // as a `base` object reach them too.
  c.method<&fB_player_beine_checkKeys>(slot_player_beine_checkKeys)
      .method<&fB_player_beine_get_dead_keys>(slot_player_beine_get_dead_keys)
      .method<&fB_player_beine_nothing>(slot_player_beine_checkPickUseGoodie)
      .method<&fB_player_beine_nothing>(slot_player_beine_testFunktion)
      .method<&fB_player_beine_nothing>(slot_player_beine_checke_ob_energie_abgesunken_und_gib_sound_aus)
      .method<&fB_player_beine_resetteLeiterFlag>(slot_player_beine_resetteLeiterFlag)
      .method<&fB_player_beine_informNearEnemysAboutMe>(slot_player_beine_informNearEnemysAboutMe)
      .method<&fC_player_beine_touchedEntity>(slot_base_touchedEntity)
      .method<&fC_player_beine_canNotUseEntity>(slot_base_canNotUseEntity)
      .method<&fB_player_beine_wurde_quelm_bewegt>(slot_player_beine_wurde_quelm_bewegt)
      .method<&fB_player_beine_sound_beim_nichtsmachen_ausgeben>(slot_player_beine_sound_beim_nichtsmachen_ausgeben)
      .method<&fC_player_beine_sound_nach_zerbroeseln_eines_gegners_ausgeben>(
          slot_player_beine_sound_nach_zerbroeseln_eines_gegners_ausgeben)
      .method<&fB_player_beine_super_waffe_aufgehoben>(slot_player_beine_super_waffe_aufgehoben)
      .method<&fB_player_beine_schild_auf_geiseln_geschossen>(slot_player_beine_schild_auf_geiseln_geschossen)
      .method<&fB_player_beine_neue_gegner_aufgetaucht>(slot_player_beine_neue_gegner_aufgetaucht)
      .method<&fB_player_beine_wie_soll_ich_das_tragen>(slot_player_beine_wie_soll_ich_das_tragen)
      .method<&fC_player_beine_start_sound_from_entity>(slot_player_beine_start_sound_from_entity)
      .method<&fC_player_beine_sauer_auf_mich>(slot_player_beine_sauer_auf_mich)
      .method<&fC_player_beine_nicht_mehr_sauer>(slot_player_beine_nicht_mehr_sauer)
      .method<&fB_player_beine_beamenDerDrohneVerbieten>(slot_player_beine_beamenDerDrohneVerbieten)
      .method<&fD_player_beine_beamenDerDrohneErlauben>(slot_player_beine_beamenDerDrohneErlauben)
      .method<&fD_player_beine_beamenDerDrohneDurchFunkspruch>(slot_player_beine_beamenDerDrohneDurchFunkspruch)
      .method<&fB_player_beine_beamenDerDrohneAufPlayerwunschVollziehen>(
          slot_player_beine_beamenDerDrohneAufPlayerwunschVollziehen)
      .method<&fB_player_beine_beamenDerDrohneVollziehen>(slot_player_beine_beamenDerDrohneVollziehen);
}

// This module adds no states of its own; the cast only marks the parameter as used.
void SLplayerKeysStates(SLplayerBeineClass& c) { (void)c; }

// Registers both functions globally, so they can be looked up by name the way `SL_getfunction`
// does it above.
void SLregisterPlayerKeys() {
  SL_addfunction<&fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden>();
  SL_addfunction<&fB_tmpTastenAbfragen>();
}
