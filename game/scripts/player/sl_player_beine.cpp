// `player_beine`: the player record's set-up and the slots other subsystems call by number. The movement states
// build on the rules in sl_player_move.
#include "game/scripts/player/sl_player_beine.h"

#include <string>
#include <type_traits>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_fire.h"
#include "game/scripts/player/sl_player_hud.h"
#include "game/scripts/player/sl_player_keys.h"
#include "game/scripts/player/sl_player_movement.h"
#include "game/scripts/player/sl_player_oben.h"
#include "game/scripts/player/sl_player_remote.h"
#include "game/scripts/player/sl_player_slot_table.h"
#include "game/scripts/player/sl_weapon.h"

namespace {

// The step frames of the legs' animations: passing one plays the ground's step sample.
constexpr float kStepFrames[kBaseanimShotFrames] = {80.5f,   80.833f, 2.833f, 3.133f,  81.4f,
                                                    81.667f, 80.467f, 80.8f,  92.133f, 92.467f};

constexpr float kEyeStanding = -1.6f;
constexpr float kEyeDucked = -0.8f;
constexpr uint32_t kPlayerFlag8000 = 0x8000;

void fA_player_beine_schutschildzwirkung_aufbauen(o_player_beine* self) {
  self->schutzfeld = 1;
  self->schutzfeld_zeit = 0.25f;
}

// Holds a slot whose method is still to be written, so that the numbered slots stand where callers expect them
// and a module can put its method in by number (an override must match the slot's signature).
template <class Sig>
struct SlotPlaceholder;
template <class R, class... A>
struct SlotPlaceholder<R(A...)> {
  static R fn(o_player_beine*, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};
template <class Sig>
void placeholder(SLplayerBeineClass& c, SLslot<Sig> slot) {
  c.method<&SlotPlaceholder<Sig>::fn>(slot);
}

// Holds a state whose body is still to be written.
void s1_player_beine_platzhalter(o_player_beine*) {}

}  // namespace

o_player_beine* fG_player_beine__666init(o_player_beine* self, int model, r_vector origin, r_vector angles,
                                         int startwaffen, TXslObject* level) {
  fE_person__666init(self, model, origin, 0);
  self->angles = {angles.x, angles.y, angles.z};
  self->level = level;
  self->startwaffen = startwaffen;
  self->waffenwunsch = -1;
  self->waffenwechsel_wunsch = 0;
  self->flags &= ~kPlayerFlag8000;
  for (int i = 0; i < kBaseanimShotFrames; ++i) self->shotFrameTime[i] = kStepFrames[i];
  self->lastShotFrame = kBaseanimShotFrames - 1;
  self->augenhoehe_stehend = kEyeStanding;
  self->augenhoehe_geduckt = kEyeDucked;
  self->augen.y = kEyeStanding;
  GLplayerSetStandingBox(self);
  SL_call(self, slot_player_beine_materialienFuerSchrittgeraeuscheBestimmen);
  // The motion pass moves the legs by the movement vector, not by their animation.
  self->flags |= kBaseScriptedVelocity;
  GLplayerSetDefaults(*self);
  return self;
}

void GLplayerSetDefaults(o_player_beine& p) {
  p.a_plasma = 100;
  p.a_plasma_max = 200;
  p.p_plasma = 100;
  p.p_plasma_max = 200;
  p.ez = 0;
  p.ez_max = 200;
  p.trillium = 0;
  p.trillium_max = 200;
  p.partikel = 0;
  p.partikel_max = 200;
  p.waffe_vorhanden[0] = 1;
  // Weapons 0..7; entries the table leaves out keep what the record held.
  constexpr float dmg[8] = {10, 25, 40, 40, 40, 50, 100, 0};
  constexpr int nachladen[8] = {0, 10, 10, 10, 10, 3, 0, 0};
  constexpr float rweite[7] = {2, 50, 40, 3, 2, 50, 2};
  for (int w = 0; w < 8; ++w) {
    p.dmg[w] = dmg[w];
    p.dec[w] = 1;
    p.proj_rweite[w] = 50;
    p.proj_speed[w] = 20;
    p.proj_sfx_vol[w] = -500;
  }
  for (int w = 1; w <= 5; ++w) p.nachladen[w] = nachladen[w];
  for (int w = 0; w < 7; ++w) {
    p.rweite[w] = rweite[w];
    p.sfx_vol[w] = -500;
  }
  p.speed[3] = 20;
  p.speed[4] = 30;
  for (int w = 1; w <= 6; ++w) p.mun_vor[w] = 20;
  for (int i = 0; i < kPlayerMoveSounds; ++i) p.sfx_bewegung[i] = -100;
}

void SLregisterPlayerBeine() {
  if (GLslcppClassFind(GLcrc32("player_beine"))) return;
  SLplayerBeineClass c("player_beine", 3);
  c.init<&fG_player_beine__666init>();
  std::apply([&](auto... slot) { (placeholder(c, slot), ...); }, kPlayerBeineMethodSlots);
  c.method<&fA_player_beine_schutschildzwirkung_aufbauen>(slot_player_beine_schutschildzwirkung_aufbauen);
  SLplayerMovementMethods(c);
  SLplayerKeysMethods(c);
  SLplayerDamageMethods(c);
  SLplayerFireMethods(c);
  SLplayerRemoteMethods(c);
  for (const std::string_view name : kPlayerBeineStates)
    c.state<nullptr, &s1_player_beine_platzhalter>(std::string(name).c_str());
  SLplayerMovementStates(c);
  SLplayerKeysStates(c);
  SLplayerDamageStates(c);
  SLplayerRemoteStates(c);
  c.fields(&o_player_beine::level, &o_player_beine::inventar, &o_player_beine::waffe, &o_player_beine::kamera,
           &o_player_beine::tracker, &o_player_beine::screen, &o_player_beine::oben, &o_player_beine::cursor,
           &o_player_beine::quickmenu, &o_player_beine::drohne, &o_player_beine::letzter_angreifer,
           &o_player_beine::leiter_entity, &o_player_beine::blut_partikel, &o_player_beine::moerder,
           &o_player_beine::warn_liste, &o_player_beine::blasen, &o_player_beine::hologramme)
      .slots(kPlayerBeineTableSize)
      .add();
}

void SLregisterPlayerClasses() {
  SLregisterPerson();
  SLregisterPlayerCameras();
  SLregisterPlayerBeine();
  SLregisterPlayer();
  SLregisterQuelmWeapon();
  SLregisterPlayerOben();
  SLregisterPlayerFire();
  SLregisterPlayerHud();
}
