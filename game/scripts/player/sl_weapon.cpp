// `quelmWeapon`: states, firing, ammunition, weapon choice, zoom, sounds and the network repeat of the held weapon.
#include "game/scripts/player/sl_weapon.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "debug/lib/libmain.h"
#include "game/physics/physics.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/player/sl_weapon_view.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "game/physics/trace.h"
#include "natives/xsl_natives.h"

namespace sl_weapon {
namespace {

using W = o_quelmWeapon;

// The held weapon runs as a small state machine. `start` shows the model and waits,
// `start_animation` sets the attack up and enters `animation`, and that state plays the window,
// the charge or the reload until it returns to `start`, with `auslaufen` as the scatterer's detour
// on the way. A shot takes ammunition, traces or creates a projectile and, in a network game,
// fills `netz_schuss`, from which `net_create_dummy_shot` repeats it. The copy of a remote player
// rests in `z_network_dummy`.
constexpr uint32_t kStart = GLcrc32("start");
constexpr uint32_t kAnimation = GLcrc32("animation");
constexpr uint32_t kAuslaufen = GLcrc32("auslaufen");
constexpr uint32_t kNetworkDummy = GLcrc32("z_network_dummy");

constexpr float kAimReach = 100.0f;  // how far the view's ray is traced for a projectile's aimed point
constexpr int kRepulsorIdleSound = int(0x20000537u);
constexpr int kRepulsorChargeSound = int(0x20000538u);
constexpr int kRepulsorChargedSound = int(0x20000544u);
constexpr int kRepulsorHitSound = int(0x2000104Eu);
constexpr int kRepulsorMissSound = int(0x2000104Fu);
constexpr int kRollerSound = int(0x2000104Du);
constexpr int kBlitzWindDownSound = int(0x2000053Bu);
constexpr int kBlasterSound = int(0x20000539u);
constexpr int kPLaserSound = int(0x2000053Cu);
constexpr int kLauncherSound = int(0x2000053Du);
constexpr int kRocketSound = int(0x2000053Eu);
constexpr int kZoomInSound = int(0x20001058u);
constexpr int kZoomOutSound = int(0x20001059u);
constexpr int kRocketModel = int(0xA000F008u);
// Seconds from the start of an accelerator attack until holding fire begins the zoom: an attack
// begun at 10.0 can zoom from 10.25, so a short press fires without zooming.
constexpr float kZoomDelay = 0.25f;
constexpr float kZoomOutDelay = 0.8f;
constexpr float kZoomedDamage = 1.7f;
constexpr float kShotSpread = 0.05f;
// Ammunition per second of charging, multiplied by the frame time before it is taken: 0.6 seconds
// of charging pass 1.0 in total, 6 seconds pass 10.
constexpr float kRepulsorDrain = 10.0f / 6.0f;
constexpr float kRepulsorReleaseUntil = 6.6667f;
// These are window marks as well as times: `loop` and the wind-down compare the current window
// with them by ==, so a value stored in a window must be exactly the same float or the loop and
// its end are not recognised.
constexpr float kLoopStart = 0.6667f, kLoopFrame = 0.7333f, kLoopEnd = 1.1667f, kShortEnd = 0.2333f;
constexpr float kLaserWindDown = 1.4667f, kBlitzWindDown = 1.3333f, kWindDownTime = 1.2f;

// Indexed by launcher kind, in the same order as `kProjectileItems`. Kinds 6 and 7 get the rocket
// sound, and kind 6 is created with an extra model argument, so reordering the names would break
// `createMoerserShot`.
constexpr const char* kLauncherClasses[kPlayerLauncherKinds] = {
    "moerser_reprog_granate", "moerser_mine",    "moerser_hologramm", "moerser_blockkraftfeld",
    "moerser_dropshield",     "moerser_granate", "moerser_rakete",    "moerser_lenkrakete"};

// ------------------------------------------------------------------ the record's animation words

float& animTime(W* w) { return GLwordFloat(w, 18); }
// Words 18, 19 and 20 of the record are the animation's time, start and end. The accessors return
// references, so assigning through them writes the record itself.
float& animStart(W* w) { return GLwordFloat(w, 19); }
float& animEnd(W* w) { return GLwordFloat(w, 20); }
float& animSpeed(W* w) { return w->w41; }
bool ended(const W* w) { return w->flags & kBaseSequenceEnded; }
void clearEnded(W* w) { w->flags &= ~kBaseSequenceEnded; }
// Moves the time to the new start but leaves the ended flag alone. A caller that begins a new
// window has to call `clearEnded` too, or the next step takes the old end for the new one.
void window(W* w, float start, float end) {
  animTime(w) = animStart(w) = start;
  animEnd(w) = end;
}
void clearMarks(W* w) { SL_call(w, slot_baseanim_clear_shtFrames); }
void toState(W* w, uint32_t crc) { SL_stateset(w, crc); }

// ------------------------------------------------------------------ the partners

o_player_beine* owner(const W* w) {
  // Resolved anew at each call and checked by class before the cast, so the result is null once
  // the player is gone or is some other object. Callers test it and mostly do nothing then.
  TXslObject* p = w->besitzer.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}
o_playerCamera* camera(const W* w) {
  const o_player_beine* p = owner(w);
  TXslObject* c = p ? p->kamera.get() : nullptr;
  return c && GLslcppObjectIsA(c, "playerCamera") ? static_cast<o_playerCamera*>(c) : nullptr;
}
o_base* upperBody(const W* w) {
  const o_player_beine* p = owner(w);
  TXslObject* o = p ? p->oben.get() : nullptr;
  return o && GLslcppObjectIsA(o, "base") ? static_cast<o_base*>(o) : nullptr;
}
float now() { return GLfuncLevelTime(); }
// A random value of 32767 gives 1.0 and 0 gives 0.0, so both ends of the range can come up.
float draw() { return float(GLrandom()) / 32767.0f; }
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }

// The upper body's side of an attack: its methods and states by name, nothing while it has none.
void upperState(W* w, const char* state) {
  if (o_base* o = upperBody(w)) SL_stateset(o, GLcrc32(state));
}

// ------------------------------------------------------------------ sounds

r_vector earPoint(const W* w) {
  const o_player_beine* p = owner(w);
  if (!p) return {0, 0, 0};
  return {p->position.x + p->augen.x, p->position.y + p->augen.y, p->position.z + p->augen.z};
}
int soundMode(W* w) {
  // Mode 1 needs a network game and a nonzero answer from the slot; in a single game the slot is
  // not asked and the mode is 0.
  return w->netzwerk && SL_call(w, slot_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint) ? 1 : 0;
}
int volume(const W* w, int weapon) {
  // The index is checked before `sfx_vol` is read; a weapon outside the array, or no player, gives
  // volume 0.
  const o_player_beine* p = owner(w);
  return p && weapon >= 0 && weapon < kPlayerWeapons ? p->sfx_vol[weapon] : 0;
}
void weaponSound(W* w, int sample, int vol) {
  r_vector at = earPoint(w);
  call_fF_world_insertSound(sample, vol, at, soundMode(w));
}
void soundUnlessPlaying(W* w, int sample, int vol) {
  // The test knows only the sample number, not who started it, so a copy of the sample that is
  // already playing holds this one back whatever its source. That lets callers ask for a looping
  // sound on every step without stacking it.
  if (!fB_soundisplaying(uint32_t(sample))) weaponSound(w, sample, vol);
}

void fC_quelmWeapon_spieleRepulsorHitSound(W* w, int hit) {
  weaponSound(w, hit ? kRepulsorHitSound : kRepulsorMissSound, volume(w, kWeaponRepulsor));
}
void fB_quelmWeapon_spieleRepulsorIdleSound(W* w) {
  soundUnlessPlaying(w, kRepulsorIdleSound, volume(w, kWeaponRepulsor));
}
void fB_quelmWeapon_spieleRepulsorAufladesound(W* w) {
  // Called on each step of the charge. The sound starts only if it is not already running, and it
  // starts again if the sample runs out before the charge does. `aufladesound` remembers it for
  // the stop.
  if (w->aufladesound && fB_soundisplaying(uint32_t(w->aufladesound))) return;
  weaponSound(w, kRepulsorChargeSound, volume(w, kWeaponRepulsor));
  w->aufladesound = kRepulsorChargeSound;
}
void fB_quelmWeapon_stoppeRepulsorAufladesound(W* w) {
  // The sound is stopped only while it really plays, but the remembered number is cleared in
  // either case, so calling this on every step after the release is harmless.
  if (w->aufladesound && fB_soundisplaying(uint32_t(w->aufladesound))) fB_soundstop(uint32_t(w->aufladesound));
  w->aufladesound = 0;
}
void fB_quelmWeapon_spieleRepulsorAufgeladenSound(W* w) {
  soundUnlessPlaying(w, kRepulsorChargedSound, volume(w, kWeaponRepulsor));
}
int fB_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint(W*) { return 1; }
void fB_quelmWeapon_spiele_pstreuer_walze_start(W* w) { weaponSound(w, kRollerSound, volume(w, 1)); }
void fB_quelmWeapon_spiele_pstreuer_walze_loop(W* w) { soundUnlessPlaying(w, kRollerSound, volume(w, 1)); }
void fB_quelmWeapon_spiele_pstreuer_walze_stop(W* w) { soundUnlessPlaying(w, kRollerSound, volume(w, 1)); }

void zoomSample(W* w, int sample) {
  if (fB_soundisplaying(uint32_t(sample))) return;
  const o_player_beine* p = owner(w);
  if (!p) return;
  // Only the height of the eye is added here, unlike `earPoint`, which adds the whole eye offset.
  // The volume is a fixed -10 and does not come from the player's table.
  r_vector at{p->position.x, p->position.y + p->augen.y, p->position.z};
  call_fF_world_insertSound(sample, -10, at, soundMode(w));
}
void fB_quelmWeapon_ein_zoom_sample_spielen(W* w) { zoomSample(w, kZoomInSound); }
void fB_quelmWeapon_aus_zoom_sample_spielen(W* w) { zoomSample(w, kZoomOutSound); }

// ------------------------------------------------------------------ points of the weapon model

// Check point `key` of the model at its time, in the model's own space (0 without a model or point).
r_vector modelPoint(int model, float time, uint32_t key) {
  r_vector out{0, 0, 0};
  // The point's existence is tested before it is calculated, so a model without this point at this
  // time yields the origin. The result alone does not tell that case from a point that really lies
  // at 0, 0, 0.
  if (model == 0 || !fD_spr3doescheckexist(uint32_t(model), time, key)) return out;
  fF_spr3calccheck(uint32_t(model), time, 1, &key, &out);
  return out;
}

// A point of the held weapon turned into the level where the player sees it: placed as the weapon view draws it,
// moved to the point of the camera's own view that shows at the same place, turned about x by minus the view pitch
// and about y by the player's yaw (the aim's turn), from the camera's place (the player's eye without a camera).
void viewPoint(W* w, uint32_t key, r_vector& point, r_vector& angles) {
  const o_player_beine* p = owner(w);
  // Without a player both outputs stay as they were, which is why callers set them to zero first.
  if (!p) return;
  // The point is taken at the current animation time, so the muzzle follows the weapon's movement
  // during an attack.
  CXvec3 drawn = GLweaponViewPoint(cv(modelPoint(w->model, animTime(w), key)));
  CXvec3 eye{p->position.x + p->augen.x, p->position.y + p->augen.y, p->position.z + p->augen.z};
  o_playerCamera* c = camera(w);
  if (c) eye = GLcameraPosition(c);
  point = rv(GLcameraFixedToView(c, drawn));
  // Pitch comes first, then yaw, and the eye's place is added last. Adding the eye before the
  // turns would swing the point about the level's origin instead of about the eye, and yaw before
  // pitch would tilt about the wrong axis.
  fC_vecrotx(point, -p->blickwinkel);
  fC_vecroty(point, p->angles.y);
  point.x += eye.x, point.y += eye.y, point.z += eye.z;
  angles = {-p->blickwinkel, p->angles.y, p->angles.z};
}
// The eye the view is seen from: the camera's place, the player's eye without a camera.
r_vector eyeOf(W* w) {
  const o_player_beine* p = owner(w);
  if (!p) return {0, 0, 0};
  if (o_playerCamera* c = camera(w)) return rv(GLcameraPosition(c));
  return {p->position.x + p->augen.x, p->position.y + p->augen.y, p->position.z + p->augen.z};
}

// A shot that leaves the muzzle beside the eye flies toward what the view's ray (with its spread) meets, so it
// lands where the cross-hair is: the ray traced from the eye up to 100 units; a point nearer than 1 unit keeps the
// view's direction.
void towardTheAimedPoint(W* w, const r_vector& muzzle, r_vector& direction) {
  const o_player_beine* p = owner(w);
  if (!p) return;
  r_vector eye = eyeOf(w), delta{direction.x * kAimReach, direction.y * kAimReach, direction.z * kAimReach};
  uint32_t object = 0, part = 0, entity = 0;
  // The player's own handle goes into the trace so that the ray, which starts inside the player,
  // does not end on them. The direction has length 1, so the fraction times 100 is the distance in
  // units.
  const float fraction = fG_traceline(eye, delta, SL_handle(p), object, part, entity);
  // A fraction of 0.005 is 0.5 units and keeps the view's direction. With a wall that close the
  // aimed point can lie beside or behind the muzzle, and the corrected shot would leave sideways
  // or backwards.
  if (fraction * kAimReach < 1.0f) return;
  const CXvec3 to = cv(eye) + cv(delta) * fraction - cv(muzzle);
  const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  // Normalised again because the projectiles expect a direction, not a distance. If the muzzle
  // lies exactly on the aimed point the length is 0, and the old direction stays instead of a
  // division by zero.
  if (length > 0) direction = rv(to * (1.0f / length));
}

void fD_quelmWeapon_holeQuelmWaffenAustrittsPosition(W* w, r_vector& muzzle, r_vector& angles) {
  viewPoint(w, 1, muzzle, angles);
}
void fD_quelmWeapon_krempelHaltepunktPosHolen(W* w, r_vector& point, r_vector& angles) {
  viewPoint(w, 2, point, angles);
}
// The third-person muzzle of a remote player: point 1 of the weapon as it hangs on the upper body on the legs (the
// eye point while the weapon is not drawn there), with the player's angles and the upper body's pitch.
void fD_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm(W* w, r_vector& muzzle, r_vector& angles) {
  const o_player_beine* p = owner(w);
  if (!p) return;
  CXvec3 point{0, 0, 0};
  muzzle = GLtraceMergedCheckPoint(p, w, 1, point) ? rv(point) : earPoint(w);
  angles = rv(p->angles);
  // The legs carry the yaw but the upper body carries the pitch of a figure, so only x is
  // replaced, and only while there is an upper body.
  if (const o_base* o = upperBody(w)) angles.x = o->angles.x;
}

// ------------------------------------------------------------------ traces and damage

void fD_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen(W* w, r_vector& direction, float spread) {
  const o_player_beine* p = owner(w);
  if (!p) {
    direction = {0, 0, 1};
    return;
  }
  // Both numbers are drawn even for a spread of 0, so each call advances the random sequence by
  // two. Separate declarators fix which draw is `u1` and which is `u2`.
  const float u1 = draw(), u2 = draw();
  direction = GLweaponAimDirection(p->blickwinkel, p->angles.y, spread, u1, u2);
}

void fD_quelmWeapon_damage_aufgrund_von_traceline_machen(W* w, TXslObject* entity, TXslObject* object, int material) {
  o_player_beine* p = owner(w);
  if (!p) return;
  float damage = 0;
  // The damage follows the weapon in hand, not an argument, so a caller acting for another weapon
  // has to put that one into `aktuelle_waffe` for the duration of the call, as the network repeat
  // does. Weapons without a trace of their own end in the fatal error.
  switch (w->aktuelle_waffe) {
    case kWeaponScatterer:
      damage = p->dmg[1];
      break;
    case kWeaponLightning:
      // The lightning trace runs once a step, so its damage is scaled by the frame time: `dmg[2]`
      // is damage per second, and with a value of 100 a step of 0.02 seconds deals 2.
      damage = p->dmg[2] * SL_curdeltatime;
      break;
    case kWeaponAccelerator: {
      const o_playerCamera* c = camera(w);
      // Any zoom other than 0 counts, whatever its stage: a damage of 100 becomes 170.
      damage = p->dmg[5] * (c && c->zoom != 0 ? kZoomedDamage : 1.0f);
      break;
    }
    case kWeaponLauncher:
      // The launcher's trace does no damage. It only remembers what was met, null for a miss, and
      // `createMoerserShot` then gives that to the rocket as its target.
      w->raketen_ziel = object;
      return;
    default:
      SL_fatal("\ncur:%i\n", w->aktuelle_waffe);
  }
  // Object and entity are handled separately. The object is charged through the player's legs
  // class with the float damage, the entity through the person's method with the damage converted
  // to an integer.
  if (object) SL_call(p, slot_player_beine_hitpointsDirektAbziehenVomTargBase, object, damage, material);
  if (entity) SL_call(p, slot_person_hitpointsDirektAbziehenVomTargEntity, entity, GLquelmShotDamageToInt(damage));
}

// Reach 150 zoomed, else 100, against the level and the objects but the owner.
void fG_quelmWeapon_partikel_traceline(W* w, r_vector& point, r_vector& start, r_vector& direction, float spread,
                                       int noDamage) {
  o_player_beine* p = owner(w);
  point = start;
  // `direction` is an output: it is made here from the player's view and the spread, and whatever
  // the caller put in is replaced. `point` is an output too, while `start` is read.
  SL_call(w, slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen, direction, spread);
  const o_playerCamera* c = camera(w);
  const float reach = c && c->zoom != 0 ? 150.0f : 100.0f;
  r_vector delta{direction.x * reach, direction.y * reach, direction.z * reach};
  uint32_t object = 0, part = 0, entity = 0;
  const float fraction = fG_traceline(start, delta, p ? SL_handle(p) : 0, object, part, entity);
  // The fraction scales the whole reach: 0.25 of a reach of 100 ends 25 units from the start, and
  // 1 ends at the full reach.
  point = {start.x + delta.x * fraction, start.y + delta.y * fraction, start.z + delta.z * fraction};
  // A trace without damage stops here and leaves `treffer`, `raketen_ziel` and the other player's
  // hit marks as the last real shot set them.
  if (noDamage) return;
  TXslObject* hitObject = SL_resolve(object);
  TXslObject* hitEntity = SL_resolve(entity);
  // Another player who is hit gets the place and a flag for the hit effect on their own record;
  // the shooter is excluded.
  if (hitObject && GLslcppObjectIsA(hitObject, "player_beine") && hitObject != p) {
    auto* other = static_cast<o_player_beine*>(hitObject);
    other->netz_treffer_position = cv(point);
    other->netz_treffer_effekt = 1;
  }
  // The old target is dropped before the damage call, because only the launcher's branch sets a
  // new one. `treffer` has to be set by this trace before `record` and the effect builders read
  // it.
  w->raketen_ziel = nullptr;
  w->treffer = hitObject || hitEntity ? 1 : 0;
  SL_call(w, slot_quelmWeapon_damage_aufgrund_von_traceline_machen, hitEntity, hitObject, 0);
}

void fF_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen(W* w, r_vector& point, TXslObject*& entity,
                                                                  TXslObject*& object, int& kind) {
  // All outputs are reset first, so a search without a player or without a find leaves nulls. Only
  // `object` and `kind` are handed to the search within 0.5 units; `entity` stays null, so a
  // repeated shot damages objects only.
  entity = nullptr;
  object = nullptr;
  kind = 0;
  if (o_player_beine* p = owner(w))
    SL_call(p, slot_player_beine_naechste_person_im_umkreis_suchen, 0.5f, point, object, kind);
}

// ------------------------------------------------------------------ ammunition and choice

void fB_quelmWeapon_anzahlVerschossenerGeschosseErhoehen(W* w) { ++w->schuesse; }

void fC_quelmWeapon_subCurrentAmmo(W* w, float amount) {
  if (o_player_beine* p = owner(w)) {
    // An ordinary shot passes 0, the charging repulsor passes its share for the frame. A true
    // result moves the launcher on to its next kind, so a caller that still needs the kind just
    // used must copy it before this call.
    if (GLweaponTakeAmmo(*p, w->aktuelle_waffe, w->moerser_munition, amount))
      SL_call(w, slot_quelmWeapon_nextMoerserAmmo);
  }
  // Counted on every call, even without a player. This counter is compared with `nachladen` to
  // decide when the magazine is used up.
  SL_call(w, slot_quelmWeapon_anzahlVerschossenerGeschosseErhoehen);
}

int fC_quelmWeapon_getCurrentAmmo(W* w, int all) {
  const o_player_beine* p = owner(w);
  return p ? GLweaponAmmo(*p, w->aktuelle_waffe, w->moerser_munition, all != 0) : 0;
}

void fE_quelmWeapon_testCurrentAndNextWeapon(W* w, int weapon, int& empty, int& notOwned) {
  // Without a player the two answers keep the caller's values, so the caller has to set them
  // before asking.
  if (const o_player_beine* p = owner(w)) GLweaponTestStock(*p, weapon, empty, notOwned);
}

void message(const char* text) {
  SLstr<64> t;
  t = text;
  SL_newByName<TXslString&>("waffen_textmeldung", *t.s());
}

void fC_quelmWeapon_testAndSetCurrentAndNextWeapon(W* w, int weapon) {
  if (weapon < 0) return;
  int empty = 0, notOwned = 0;
  SL_call(w, slot_quelmWeapon_testCurrentAndNextWeapon, weapon, empty, notOwned);
  // Ownership is tested before ammunition, so a weapon that is neither owned nor loaded gives only
  // the message that it is missing. In both cases the current weapon stays.
  if (notOwned) return message(kWeaponNotOwnedText);
  if (empty) return message(kWeaponNoAmmoText);
  const int old = w->aktuelle_waffe;
  // The new weapon is stored first and the old one passed along, because the animation method
  // needs both: the new one is already in hand, the old one is still to be shown. Choosing the
  // weapon already held starts no change.
  w->aktuelle_waffe = weapon;
  if (weapon != old) SL_call(w, slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren, old);
}

void fC_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren(W* w, int old) {
  const o_player_beine* p = owner(w);
  // A dead player's arms go to their idle network state instead of putting a weapon away, and the
  // displayed weapon is not touched.
  if (p && p->tot) return upperState(w, "z_network_dummy");
  // The old weapon stays on display while the arms put it away: the start state prefers
  // `angezeigte_waffe` to the current weapon as long as it is not negative.
  w->angezeigte_waffe = old;
  upperState(w, "start_waffe_wegstecken");
  // The model of the weapon is chosen only in the start state, so a scatterer still running down
  // has to leave that state for the change to show.
  if (w->stateCrc == kAuslaufen) toState(w, kStart);
}

int fD_quelmWeapon_istWaffeUnterWasserErlaubt(W* w, int weapon, int& allowed) {
  const o_player_beine* p = owner(w);
  return GLweaponUnderWaterRule(p ? p->wassertiefe : 0.0f, weapon, allowed);
}

void step(W* w, int dir) {
  const o_player_beine* p = owner(w);
  if (!p) return;
  const int old = w->aktuelle_waffe;
  w->aktuelle_waffe = GLweaponStep(*p, old, dir);
  if (w->aktuelle_waffe != old) SL_call(w, slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren, old);
}
void fB_quelmWeapon_nextWeapon(W* w) { step(w, 1); }
void fB_quelmWeapon_previousWeapon(W* w) { step(w, -1); }

int fB_quelmWeapon_besteWaffeEinschalten(W* w) {
  const o_player_beine* p = owner(w);
  if (!p) return -1;
  const int best = GLweaponBest(*p);
  // A negative result means there is nothing to switch to, and the weapon stays. The choice is
  // returned even if it was already in hand; -1 also stands for no player.
  if (best >= 0 && best != w->aktuelle_waffe) {
    const int old = w->aktuelle_waffe;
    w->aktuelle_waffe = best;
    SL_call(w, slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren, old);
  }
  return best;
}

void fB_quelmWeapon_nextMoerserAmmo(W* w) {
  const o_player_beine* p = owner(w);
  // Without the launcher, or with all its stocks together below 1, the kind stays as it is. That
  // also covers the moment after the very last round was taken.
  if (!p || !p->waffe_vorhanden[kWeaponLauncher] || GLweaponLauncherStockAll(*p) < 1) return;
  w->moerser_munition = GLweaponNextLauncherKind(*p, w->moerser_munition);
}
void fC_quelmWeapon_setMoerserAmmo(W* w, int kind) { w->moerser_munition = kind; }
void fC_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen(W*, int&) {}

// ------------------------------------------------------------------ zoom

void fB_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken(W* w) {
  w->zoom_zeit = 0;
  // An end that is already set is kept, so this does not bring forward a delayed zoom-out that is
  // under way. Resetting `zoom_zeit` drops the waiting time of the current attack.
  if (o_playerCamera* c = camera(w); c && c->zoom_ende <= 0 && c->zoom > 0) c->zoom_ende = now();
}
void fB_quelmWeapon_auszoomenEvtlNachPStreuerBewirken(W* w) {
  // The start state calls this on every step. Without the test on `zoom_ende` the end would move
  // ahead of the clock forever: set at 10.0 it is 10.8, and the call at 10.1 must leave it at
  // 10.8.
  if (o_playerCamera* c = camera(w); c && c->zoom_ende <= 0 && c->zoom > 0) c->zoom_ende = now() + kZoomOutDelay;
}
int fB_quelmWeapon_ausSniperZoomModusRaus(W* w) {
  const o_playerCamera* c = camera(w);
  // Acts only at a zoom of exactly 0.25. The shot is then blocked and the fire button counts as
  // released; `schuss_gesperrt` stays set until the next `start_animation`.
  if (w->aktuelle_waffe == kWeaponAccelerator && c && c->zoom == 0.25f) {
    w->schuss_gesperrt = 1;
    w->feuer_stop = 1;
    SL_call(w, slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken);
  }
  return 0;
}
int fB_quelmWeapon_zoomenAufgrundVonWaendenErlaubt(W* w) {
  r_vector point{0, 0, 0}, start{0, 0, 0}, direction{0, 0, 0}, angles{0, 0, 0};
  SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, start, angles);
  SL_call(w, slot_quelmWeapon_partikel_traceline, point, start, direction, 0.0f, 1);
  return 1;
}

// ------------------------------------------------------------------ smoke

void fB_quelmWeapon_moerserRauchNachSchussAbspielen(W* w) {
  // Called on every step of several states; the deadline that `createMoerserShot` set decides how
  // long smoke appears. The muzzle is fetched each time, so the smoke follows the moving barrel.
  if (w->aktuelle_waffe != kWeaponLauncher || now() >= w->rauch_zeit) return;
  r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
  SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
  if (auto* smoke = SL_getfunction<void(TXslObject*, r_vector&)>("erzeugerRauchNachSchiessenBeimMoerser"))
    smoke(w, muzzle);
}
void fB_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten(W* w) {
  if (w->walzen_runden > 0) {
    // The smoke lasts longer the longer the drum ran: 3 rounds give (3 + 1) * 0.2 = 0.8 seconds.
    // The counter is cleared at once, so a second call for the same burst does not extend the
    // time.
    w->pstreuer_rauch_zeit = now() + float(w->walzen_runden + 1) * 0.2f;
    w->walzen_runden = 0;
  }
}
void fB_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen(W* w) {
  if (now() >= w->pstreuer_rauch_zeit) return;
  r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
  SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
  if (auto* smoke = SL_getfunction<void(TXslObject*, r_vector&)>("erzeugerRauchNachSchiessenBeimPartikelstreuer"))
    smoke(w, muzzle);
}

// ------------------------------------------------------------------ lightning

// Called every step of the burst and again at the weapon's shot frames: the trace hurts by the frame time, so the
// bolt is rebuilt once a step.
void fC_quelmWeapon_blitzWiederNeuErzeugen(W* w, int record) {
  o_player_beine* p = owner(w);
  if (!p) return;
  // The level time marks the step: a second call at the same time does nothing, or the same
  // frame's damage would be dealt twice. `blitz_zeit` starts at -1 so that a first bolt at time 0
  // is not taken for a repeat.
  if (w->blitz_zeit == now()) return;
  w->blitz_zeit = now();
  r_vector muzzle{0, 0, 0}, angles{0, 0, 0}, end{0, 0, 0}, direction{0, 0, 0}, eye = eyeOf(w);
  SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
  // The trace starts at the eye to meet what the cross-hair is on, while the bolt is drawn from
  // the muzzle to that end point.
  SL_call(w, slot_quelmWeapon_partikel_traceline, end, eye, direction, 0.0f, 0);
  if (record) {
    // Recorded after the trace, because `end` and `treffer` come from it. Vector A is the end of
    // the bolt and B the muzzle, the same layout the other traced weapons use.
    w->netz_schuss.waffe = kWeaponLightning;
    w->netz_schuss.a = cv(end);
    w->netz_schuss.b = cv(muzzle);
    w->netz_schuss.treffer = w->treffer;
  }
  if (auto* bolt = SL_getfunction<void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int)>("erzeugeBlitz"))
    bolt(p, muzzle, end, angles, direction, w->treffer);
}
void fC_quelmWeapon_blitzAbschalten(W* w, int record) {
  animSpeed(w) = 1.0f;
  if (!record) return;
  // B.x serves as the off mark here: `net_create_dummy_shot` sees this value in a lightning record
  // and draws no bolt. The animation speed is restored even when nothing is recorded.
  w->netz_schuss.b.x = kNetShotBlitzAus;
  w->netz_schuss.waffe = kWeaponLightning;
}

// ------------------------------------------------------------------ shot creators

template <class... A>
TXslObject* create(const char* cls, A... args) {
  // The argument types are written out by each caller and passed on unchanged, because a deduced
  // type would turn the vector references into plain values and no longer match the created
  // class's init.
  return SL_newByName<A...>(cls, args...);
}

void fF_quelmWeapon_createBlasterShot(W* w, r_vector& muzzle, r_vector& angles, r_vector& direction, int& sound) {
  o_player_beine* p = owner(w);
  if (!p) return;
  // This class takes the direction before the angles, while the laser's shot takes the angles
  // first. Both are `r_vector`, so the compiler does not notice a swap.
  create<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      "blaster_shot", muzzle, direction, angles, static_cast<TXslObject*>(p), p->dmg[3], p->speed[3], p->rweite[3]);
  sound = kBlasterSound;
}

void fF_quelmWeapon_createPLaserShot(W* w, r_vector& muzzle, r_vector& angles, r_vector& direction, int& sound) {
  o_player_beine* p = owner(w);
  if (!p) return;
  create<r_vector&, r_vector&, r_vector&, TXslObject*, float, float, float>(
      "pLaser_shot", muzzle, angles, direction, static_cast<TXslObject*>(p), p->dmg[4], p->speed[4], p->rweite[4]);
  // The laser plays its own sound and hands back 0, so the caller's common sound line does not
  // play a second one.
  call_fF_world_insertSound(kPLaserSound, p->sfx_vol[4], muzzle, 0);
  sound = 0;
}

void fG_quelmWeapon_createMoerserShot(W* w, r_vector& muzzle, r_vector& angles, r_vector& direction, int& sound,
                                      int kind) {
  o_player_beine* p = owner(w);
  // The kind indexes the class names and the four projectile tables and may come from a network
  // record, so it is checked against the range before any of them is read.
  if (!p || kind < 0 || kind >= kPlayerLauncherKinds) return;
  TXslObject* me = p;
  if (kind == 6) {
    r_vector point{0, 0, 0}, aim{0, 0, 0};
    // The rocket flies along the trace's own direction, without spread, and ignores the one passed
    // in. The trace must run with the launcher as the current weapon: only then does it store the
    // target instead of dealing another weapon's damage.
    SL_call(w, slot_quelmWeapon_partikel_traceline, point, muzzle, aim, 0.0f, 0);
    TXslObject* rocket =
        create<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, float, float, float>(
            kLauncherClasses[kind], muzzle, angles, aim, me, nullptr, kRocketModel, p->proj_dmg[kind],
            p->proj_dmg_x[kind], p->proj_speed[kind], p->proj_rweite[kind]);
    if (rocket && GLslcppObjectIsA(rocket, "quelm_rocket"))
      static_cast<o_quelm_rocket*>(rocket)->target = w->raketen_ziel.get();
  } else {
    create<r_vector&, r_vector&, r_vector&, TXslObject*, TXslObject*, float, float, float, float>(
        kLauncherClasses[kind], muzzle, angles, direction, me, nullptr, p->proj_dmg[kind], p->proj_dmg_x[kind],
        p->proj_speed[kind], p->proj_rweite[kind]);
  }
  sound = kind >= 6 ? kRocketSound : kLauncherSound;
  // The barrel smokes for 0.5 to 1.0 seconds after the shot: a draw of 0 gives 0.5, a draw of 1
  // gives 1.0.
  w->rauch_zeit = now() + (1.0f + draw()) * 0.5f;
}

void record(W* w, int weapon, const r_vector& a, const r_vector& b, const r_vector& angles, const r_vector& direction,
            int kind) {
  // Outside a network game nothing is kept. For traced weapons A is the hit point and B the
  // muzzle; for projectiles both are the muzzle.
  if (!w->netzwerk) return;
  w->netz_schuss.waffe = weapon;
  w->netz_schuss.a = cv(a);
  w->netz_schuss.b = cv(b);
  w->netz_schuss.c = cv(angles);
  w->netz_schuss.d = cv(direction);
  w->netz_schuss.moerser_art = kind;
  w->netz_schuss.treffer = w->treffer;
}

using Builder = void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int, int);

void fB_quelmWeapon_createCurrentShot(W* w) {
  o_player_beine* p = owner(w);
  // A running reload lets no shot through, even if the animation reaches a shot frame.
  if (w->nachladen_aktiv || !p) return;
  if (!p->screen.get()) SL_exit();
  const int weapon = w->aktuelle_waffe;
  // Gripper and repulsor create no shot here; the repulsor has its own path through the animation
  // state. `schuss_gesperrt` holds back the shot of an attack that was broken off out of the zoom.
  if (weapon == kWeaponGripper || weapon == kWeaponRepulsor || w->schuss_gesperrt) return;
  // The scatterer stops at its magazine size even while its animation runs on: with a limit of 30
  // the shot at a count of 29 still goes off, the next does not.
  if (weapon == kWeaponScatterer && w->schuesse >= p->nachladen[1]) return;
  r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
  SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition, muzzle, angles);
  // Taking the last round of a launcher kind moves the choice on: the round fired is of the kind taken.
  const int kind = w->moerser_munition;
  SL_call(w, slot_quelmWeapon_subCurrentAmmo, 0.0f);
  int sound = 0;
  switch (weapon) {
    case kWeaponScatterer:
    case kWeaponAccelerator: {
      // The trace runs from the eye (it meets what the cross-hair is on); the beam is drawn from the muzzle.
      r_vector hit{0, 0, 0}, direction{0, 0, 0}, eye = eyeOf(w);
      // The trace has to come before `record` and the builder, since both use its hit point,
      // direction and `treffer`. Only the scatterer spreads; the accelerator goes exactly where
      // the view points.
      SL_call(w, slot_quelmWeapon_partikel_traceline, hit, eye, direction,
              weapon == kWeaponScatterer ? kShotSpread : 0.0f, 0);
      record(w, weapon, hit, muzzle, angles, direction, kind);
      const char* name = weapon == kWeaponScatterer ? "erzeugePartikelstreuer" : "erzeugePartikelBeschleuniger";
      // Both builders take the hit point before the direction (the accelerator's impact belongs at the hit).
      if (auto* build = SL_getfunction<Builder>(name)) build(p, muzzle, hit, angles, direction, w->treffer, 0);
      break;
    }
    case kWeaponLightning:
      // The ammunition for this shot frame is already taken, but the bolt itself may have been
      // built earlier in the same step, and then this call does nothing.
      SL_call(w, slot_quelmWeapon_blitzWiederNeuErzeugen, w->netzwerk);
      break;
    default: {
      r_vector direction{0, 0, 1};
      SL_call(w, slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen, direction, kShotSpread);
      // Applied after the spread, so the spread stays in and only the offset between eye and
      // muzzle is removed. The record follows afterwards, so other machines receive the corrected
      // direction.
      towardTheAimedPoint(w, muzzle, direction);
      record(w, weapon, muzzle, muzzle, angles, direction, kind);
      if (weapon == kWeaponBlaster)
        SL_call(w, slot_quelmWeapon_createBlasterShot, muzzle, angles, direction, sound);
      else if (weapon == kWeaponLaser)
        SL_call(w, slot_quelmWeapon_createPLaserShot, muzzle, angles, direction, sound);
      else
        SL_call(w, slot_quelmWeapon_createMoerserShot, muzzle, angles, direction, sound, kind);
      break;
    }
  }
  // Nonzero only if a creator asked for a sound; a weapon that left it at 0 is not heard from
  // here.
  if (sound) call_fF_world_insertSound(sound, p->sfx_vol[weapon], muzzle, 1);
}

// ------------------------------------------------------------------ the network repeat

// Whether a shot record carries the shooter's muzzle (its vector B, set by every shot the weapon records) within
// the reach a muzzle may stand from the shooter's copy.
bool recordsItsMuzzle(const r_netzSchuss& r, const CXvec3& shooter) {
  const CXvec3 m = r.b;
  // Values that are not finite are turned down before the distance is taken, and a vector of all
  // zeros counts as not filled in.
  if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z) || (m.x == 0 && m.y == 0 && m.z == 0))
    return false;
  const float dx = m.x - shooter.x, dy = m.y - shooter.y, dz = m.z - shooter.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= kWeaponNetMuzzleReach;
}

void fC_quelmWeapon_net_create_dummy_shot(W* w, int kind) {
  o_player_beine* p = owner(w);
  if (!p) return;
  r_netzSchuss& r = w->netz_schuss;
  // Both tests come before anything is drawn, hurt or created, because the record's vectors and
  // kind feed all of that. A refused record is logged with the reason and dropped.
  if (const char* why = GLweaponNetShotRefusal(kind, r)) {
    D_safelog("net_create_dummy_shot: Art %i verworfen (%s)\n", kind, why);
    return;
  }
  if (const char* why = GLweaponNetShotOutOfReach(kind, r, p->position)) {
    D_safelog("net_create_dummy_shot: Art %i verworfen (%s)\n", kind, why);
    return;
  }
  // Copies, because the builders and creators take changeable references, and because `b` is
  // replaced below for the projectiles while the record stays as received.
  r_vector a = rv(r.a), b = rv(r.b), c = rv(r.c), d = rv(r.d);
  int sound = 0;
  switch (kind) {
    case kWeaponScatterer:
    case kWeaponAccelerator: {
      const char* name = kind == kWeaponScatterer ? "erzeugePartikelstreuer" : "erzeugePartikelBeschleuniger";
      // A is the hit point and B the muzzle, so they go in as muzzle, hit. The last argument is 1
      // for a repeated shot and 0 for one fired here.
      if (auto* build = SL_getfunction<Builder>(name)) build(p, b, a, c, d, r.treffer, 1);
      TXslObject* entity = nullptr;
      TXslObject* object = nullptr;
      int hitKind = 0;
      // The shot is not traced again: whoever stands within 0.5 units of the recorded hit point is
      // taken as hit. Without a find, both pointers are null and the damage call charges nobody.
      SL_call(w, slot_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen, a, entity, object, hitKind);
      const int held = w->aktuelle_waffe;
      // The damage call goes by the weapon in hand, so the copy holds the recorded one for this
      // call and gets its own back afterwards.
      w->aktuelle_waffe = r.waffe;
      SL_call(w, slot_quelmWeapon_damage_aufgrund_von_traceline_machen, entity, object, 0);
      w->aktuelle_waffe = held;
      break;
    }
    case kWeaponLightning: {
      // The mark left by `blitzAbschalten`: the shooter has let go, and there is no bolt to draw.
      if (r.b.x == kNetShotBlitzAus) break;
      r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
      // The bolt starts at the copy's own figure and ends at the recorded point. This branch only
      // draws; it makes no trace and deals no damage.
      SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm, muzzle, angles);
      if (auto* bolt =
              SL_getfunction<void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int)>("erzeugeBlitz"))
        bolt(p, muzzle, a, angles, d, r.treffer);
      break;
    }
    case kWeaponBlaster:
    case kWeaponLaser:
    case kWeaponLauncher: {
      r_vector muzzle{0, 0, 0}, angles{0, 0, 0};
      SL_call(w, slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm, muzzle, angles);
      // The shot leaves the shooter's own muzzle where its record names one beside the copy: every machine then
      // repeats the projectile the shooter fired (the figure's muzzle, which the content's firing pose puts behind
      // the body, would start it elsewhere and miss what the shooter hit). The figure's muzzle stands in otherwise.
      if (recordsItsMuzzle(r, p->position)) muzzle = b;
      // The sound at the end of the method is played at `b`, so it has to follow the muzzle that
      // was finally chosen.
      b = muzzle;
      if (kind == kWeaponBlaster) {
        SL_call(w, slot_quelmWeapon_createBlasterShot, muzzle, c, d, sound);
      } else if (kind == kWeaponLaser) {
        SL_call(w, slot_quelmWeapon_createPLaserShot, muzzle, c, d, sound);
      } else {
        // The rocket traces its target as the weapon in hand would: the copy holds the record's launcher while it
        // is made (the network never sets the copy's weapon).
        const int held = w->aktuelle_waffe, heldKind = w->moerser_munition;
        w->aktuelle_waffe = kWeaponLauncher;
        w->moerser_munition = r.moerser_art;
        SL_call(w, slot_quelmWeapon_createMoerserShot, muzzle, c, d, sound, r.moerser_art);
        w->aktuelle_waffe = held;
        w->moerser_munition = heldKind;
      }
      break;
    }
    case kWeaponRepulsor:  // the blow's damage as its sender's charge made it, never beyond a full charge
      // The sender's value is held between 0 and this copy's full damage and then cut to an
      // integer. With a full damage of 80, 120 becomes 80, -5 becomes 0 and 33.7 becomes 33.
      SL_call(p, slot_player_beine_make_melee_damage, int(std::clamp(r.a.x, 0.0f, p->dmg[kWeaponRepulsor])));
      break;
    case kWeaponNetGripperKind:
      SL_call(p, slot_player_beine_make_melee_damage, int(p->dmg[0]));
      break;
    default:
      break;
  }
  // The kind is checked against the weapon range before it indexes the volumes, because records
  // also come with kinds that are not weapons, such as the network gripper.
  if (sound && kind >= 0 && kind < kWeaponCount) call_fF_world_insertSound(sound, p->sfx_vol[kind], b, 0);
}

// ------------------------------------------------------------------ windows

void fC_quelmWeapon_waffeImIngameMenuAnAus(W* w, int on) {
  const o_player_beine* p = owner(w);
  TXslObject* screen = p ? p->screen.get() : nullptr;
  if (!screen) return;
  if (GLslcppObjectIsA(screen, "screen_quelm")) SL_call(screen, slot_screen_quelm_set_imIngameMenu, on != 0);
}

void fB_quelmWeapon_schussAnimationBeendenUndWerteSetzten(W* w) {
  w->letzter_schuss = now();
  toState(w, kStart);
}

void fB_quelmWeapon_start_animation(W* w) {
  w->schuss_gesperrt = 0;
  clearMarks(w);
  clearEnded(w);
  const int weapon = w->aktuelle_waffe;
  // The gripper has no attack window and stays in the state it is in, with its lock and flags
  // already reset.
  if (weapon == kWeaponGripper) return;
  if (weapon == kWeaponRepulsor) {
    SL_call(w, slot_baseanim_setAnim, kRepulsorChargeSequence);
    animTime(w) = animStart(w);
    // Phases of the repulsor: -1 charges up, 0 holds the charge, 1 releases the blow. The charge
    // begins at 0.1, and `repulsor_oben` is cleared so that the arms' attack can be started once
    // for this blow.
    w->repulsor_phase = -1;
    w->aufladung = 0.1f;
    w->repulsor_oben = 0;
  } else if (const TXweaponAttack* a = GLweaponAttackWindow(weapon)) {
    window(w, a->start, a->end);
    // The index of the last shot frame, so a single shot gives 0; -1 elsewhere means there is
    // none.
    w->lastShotFrame = a->shots - 1;
    for (int i = 0; i < a->shots; ++i) w->shotFrameTime[i] = a->frames[size_t(i)];
    if (a->speed > 0) animSpeed(w) = a->speed;
    if (weapon == kWeaponScatterer) SL_call(w, slot_quelmWeapon_spiele_pstreuer_walze_start);
    if (weapon == kWeaponAccelerator) {
      w->zoom_zeit = now() + kZoomDelay;
      // Cancels a zoom-out that the start state has scheduled, so firing again within its 0.8
      // seconds keeps the view zoomed.
      if (o_playerCamera* c = camera(w)) c->zoom_ende = 0;
    }
  }
  toState(w, kAnimation);
}

void fB_quelmWeapon_nachladenDerWaffeStarten(W* w) {
  float start = 0, end = 0;
  if (GLweaponReloadWindow(w->aktuelle_waffe, start, end)) {
    window(w, start, end);
    if (w->aktuelle_waffe == kWeaponScatterer) {
      // The rounds of the burst are turned into a smoke time here, because a reload goes past the
      // `auslaufen` state that would otherwise do it.
      SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten);
      SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen);
    }
  }
  clearEnded(w);
  // While this is set, the animation state follows the reload path only and `createCurrentShot`
  // refuses to fire. It is set even when the weapon has no reload window.
  w->nachladen_aktiv = 1;
  toState(w, kAnimation);
}

// The idle pose of the model in hand (keeping the window when the model has no idle sequence).
void idle(W* w) {
  SL_call(w, slot_baseanim_setAnim, kWeaponIdleSequence);
  animTime(w) = animStart(w);
}

void fB_quelmWeapon_spieleNachladeAnimation(W* w) {
  // Polled on each step of the reload; only the end of the window leads back to `start`. The shot
  // counter is not reset here: that belongs to the arms, or to `upperReload` when there are none.
  if (!ended(w)) return;
  idle(w);
  w->nachladen_aktiv = 0;
  w->feuer_stop = 0;
  toState(w, kStart);
}

void fB_quelmWeapon_last_oder_waffe_darstellen(W* w) {
  const o_player_beine* p = owner(w);
  o_base* upper = upperBody(w);
  TXslObject* inv = p ? p->inventar.get() : nullptr;
  if (inv && GLslcppObjectIsA(inv, "inventory") && static_cast<o_inventory*>(inv)->last_getragen) {
    TXslObject* load = nullptr;
    int index = 0;
    SL_call(inv, slot_inventory_ermitteleLastObjekt, load, index);
    if (load && GLslcppObjectIsA(load, "base")) {
      // The weapon object takes the load's model and hangs on the second place of the upper body
      // instead of the first. The other place is emptied, so it is never attached at both.
      if (upper) upper->objects[1] = w, upper->objects[0] = nullptr;
      w->model = static_cast<o_base*>(load)->model;
      // The start state calls this before it picks the weapon's model; going on from here would
      // overwrite the load's model with that one.
      SL_exit();
    }
  }
  if (upper) upper->objects[0] = w, upper->objects[1] = nullptr;
}

// ------------------------------------------------------------------ states

void s1_quelmWeapon_start(W* w) {
  const o_player_beine* p = owner(w);
  if (p && p->netzwerk_dummy) {
    // The copy of a remote player leaves the normal states at once, since its shots come from
    // records and not from the fire button.
    toState(w, kNetworkDummy);
    SL_exit();
  }
  SL_call(w, slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken);
  SL_call(w, slot_quelmWeapon_last_oder_waffe_darstellen);
  const TXslObject* opt = w->optionen.get();
  int model = 0;
  if (!opt || static_cast<const o_options*>(opt)->weapon_on == 1) {
    // A weapon being put away is shown in preference to the one already chosen.
    const int shown = w->angezeigte_waffe >= 0 ? w->angezeigte_waffe : w->aktuelle_waffe;
    // Weapon 0 has no model; the others follow each other from the base, so weapon 1 is the base
    // itself and weapon 5 is base + 4.
    model = shown == 0 ? 0 : w->modell_basis + shown - 1;
    // Compared as unsigned because model numbers with the top bit set, such as 0xA000F008, are
    // negative as int. Anything outside the weapon range draws nothing.
    if (model != 0 && (uint32_t(model) < uint32_t(kWeaponModelBase) || uint32_t(model) > uint32_t(kWeaponModelLast)))
      model = 0;
  }
  w->model = model;
  if (w->aktuelle_waffe == kWeaponRepulsor) SL_call(w, slot_quelmWeapon_spieleRepulsorIdleSound);
  SL_call(w, slot_quelmWeapon_moerserRauchNachSchussAbspielen);
}
void s_quelmWeapon_start(W* w) { s1_quelmWeapon_start(w); }

bool fireHeld(W* w) {
  const o_player_beine* p = owner(w);
  bool held = fB_sigquery(38) != 0 || fB_sigquery(39) != 0;
  // Letting go latches: once fire was released or the quick menu was open for a single step, the
  // attack counts as released until its end clears `feuer_stop`, even if the button is pressed
  // again. Missing ammunition or deep water below only answers for this step.
  if (!held || (p && p->quickmenu_an)) w->feuer_stop = 1;
  // The player's own test: ammunition left and the weapon allowed in the water it stands in.
  int allowed = 1;
  SL_call(w, slot_quelmWeapon_istWaffeUnterWasserErlaubt, w->aktuelle_waffe, allowed);
  if (SL_call(w, slot_quelmWeapon_getCurrentAmmo, 0) == 0 || !allowed) held = false;
  return held && !w->feuer_stop;
}

// The arms' reload (when the pool holds more) starts the weapon's and clears the shot counter at its end; a weapon
// without arms does both itself.
void upperReload(W* w) {
  o_base* upper = upperBody(w);
  if (upper && GLslcppObjectIsA(upper, "player_oben")) {
    if (auto* reload = SL_getfunction<void(TXslObject*)>("player_oben_nachladeAnimationStarten")) reload(upper);
    return;
  }
  // The reload of the weapon itself must have been requested before the counter is cleared; the
  // counter then starts the next magazine at 0.
  SL_call(w, slot_quelmWeapon_nachladenDerWaffeStarten);
  w->schuesse = 0;
}

void repulsor(W* w, bool held) {
  if (held) {
    // From 0.9 on the charge jumps to full and takes no more ammunition, so holding a full charge
    // costs nothing.
    if (w->aufladung >= 0.9f) {
      w->aufladung = 1.0f;
    } else {
      const float span = animEnd(w) - animStart(w);
      // Grows from 0.1 to 1.0 over the charge window: in a window from 0 to 2, time 1 gives 0.9 /
      // 2 * 1 + 0.1 = 0.55. An empty window counts as fully charged and avoids a division by zero.
      const float c = span > 0 ? 0.9f / span * (animTime(w) - animStart(w)) + 0.1f : 1.0f;
      // The charge never falls while fire is held, even when the time jumps back to the start of a
      // sequence.
      w->aufladung = std::max(w->aufladung, c);
      SL_call(w, slot_quelmWeapon_subCurrentAmmo, SL_curdeltatime * kRepulsorDrain);
    }
    if (w->repulsor_phase == -1) {
      if (ended(w)) {
        SL_call(w, slot_baseanim_setAnim, kRepulsorHoldSequence);
        animTime(w) = animStart(w);
        w->repulsor_phase = 0;
      } else {
        SL_call(w, slot_quelmWeapon_spieleRepulsorAufladesound);
      }
      return;
    }
    SL_call(w, slot_quelmWeapon_stoppeRepulsorAufladesound);
    SL_call(w, slot_quelmWeapon_spieleRepulsorAufgeladenSound);
    return;
  }
  SL_call(w, slot_quelmWeapon_stoppeRepulsorAufladesound);
  // The first step after the release only starts the arms' attack; the weapon's own release waits
  // for later steps.
  if (!w->repulsor_oben) {
    w->repulsor_oben = 1;
    if (auto* attack = SL_getfunction<void(TXslObject*)>("player_oben_repulsor_angriffs_animation_starten"))
      attack(upperBody(w));
    return;
  }
  if (w->repulsor_phase != 1 && animTime(w) <= kRepulsorReleaseUntil) {
    const o_base* upper = upperBody(w);
    const bool reached =
        !upper || !GLslcppObjectIsA(upper, "baseanim") ||
        GLwordFloat(const_cast<o_base*>(upper), 18) + 0.04f >= static_cast<const o_baseanim*>(upper)->shotFrameTime[0];
    if (reached) {
      w->repulsor_phase = 1;
      SL_call(w, slot_baseanim_setAnim, kRepulsorReleaseSequence);
      animTime(w) = animStart(w);
      animSpeed(w) = 2.0f;
    }
    return;
  }
  // The blow is over only when the release sequence itself has ended; the end of the charge or
  // hold sequence does not count. Speed 2 from the release is then set back to 1.
  if (!ended(w) || w->repulsor_phase != 1) return;
  idle(w);
  w->repulsor_phase = 0;
  animSpeed(w) = 1.0f;
  w->feuer_stop = 0;
  SL_call(w, slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten);
}

// The loop of the laser and the lightning: hold the part after the shot frame while fire is held.
void loop(W* w) {
  // Once the time has passed 0.7333 the window's start moves there, so later rounds repeat only
  // the part up to 1.1667 and skip the lead-in.
  if (animStart(w) == kLoopStart && animTime(w) >= kLoopFrame) animStart(w) = kLoopFrame;
  if (animEnd(w) == kShortEnd) window(w, kLoopStart, kLoopEnd);
}

void s1_quelmWeapon_animation(W* w) {
  o_player_beine* p = owner(w);
  // The launcher's barrel smokes on through the attack and the reload that follows every shot.
  SL_call(w, slot_quelmWeapon_moerserRauchNachSchussAbspielen);
  // The reload comes before any look at the fire button, so holding fire cannot interrupt it.
  if (w->nachladen_aktiv) {
    SL_call(w, slot_quelmWeapon_spiele_pstreuer_walze_stop);
    SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen);
    SL_call(w, slot_quelmWeapon_spieleNachladeAnimation);
    return;
  }
  // Asked once per step and kept, because the question itself can latch `feuer_stop`.
  const bool held = fireHeld(w);
  const int weapon = w->aktuelle_waffe;
  if (weapon == kWeaponRepulsor) return repulsor(w, held);
  if (weapon == kWeaponLaser || weapon == kWeaponLightning) {
    // Runs before the release is looked at, so the bolt goes on, and goes on hurting, through the
    // wind-down until `blitzAbschalten`.
    if (weapon == kWeaponLightning) SL_call(w, slot_quelmWeapon_blitzWiederNeuErzeugen, w->netzwerk);
    loop(w);
    if (!held) {
      // After the release the window is extended from 1.1667 to the wind-down's end, so the
      // animation plays on out of the loop instead of jumping.
      if (animEnd(w) == kLoopEnd) animEnd(w) = weapon == kWeaponLaser ? kLaserWindDown : kBlitzWindDown;
      if (ended(w) && animEnd(w) != kWindDownTime) {
        animTime(w) = kWindDownTime;
        if (weapon == kWeaponLightning) soundUnlessPlaying(w, kBlitzWindDownSound, -100);
        // Start and end both at 1.2 hold the pose and also mark the wind-down as done: the next
        // step that finds the window ended sees this end, skips the block and finishes the attack.
        animStart(w) = animEnd(w) = kWindDownTime;
        return;
      }
      if (!ended(w)) return;
      idle(w);
      w->feuer_stop = 0;
      if (weapon == kWeaponLightning) SL_call(w, slot_quelmWeapon_blitzAbschalten, w->netzwerk);
      SL_call(w, slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten);
      if (weapon == kWeaponLaser) upperState(w, "start");
      return;
    }
  }
  if (weapon == kWeaponAccelerator) {
    if (o_playerCamera* c = camera(w)) {
      // The zoom begins only from 0, with fire still held after the delay that `start_animation`
      // set; a zoom already under way is left alone.
      if (held && now() >= w->zoom_zeit && c->zoom == 0 &&
          SL_call(w, slot_quelmWeapon_zoomenAufgrundVonWaendenErlaubt)) {
        SL_call(w, slot_quelmWeapon_ein_zoom_sample_spielen);
        c->zoom = 1.0f;
      }
    }
    if (!held) {
      // The attack may run at another speed while held. After the release both the weapon and the
      // arms go back to 1, so that they stay in step.
      animSpeed(w) = 1.0f;
      if (o_base* upper = upperBody(w)) upper->w41 = 1.0f;
    }
  }
  // A released attack is still played to the end of its window before anything below decides what
  // follows.
  if (!ended(w)) return;
  clearMarks(w);
  if (held) {
    animTime(w) = animStart(w);
    clearEnded(w);
    // Each full turn of the window adds to the smoke that follows the burst.
    if (weapon == kWeaponScatterer) ++w->walzen_runden;
    // The launcher reloads after every shot; weapons 1, 3 and 4 only when the shot counter has
    // reached their magazine size.
    if (weapon == kWeaponLauncher) upperReload(w);
    if ((weapon == 1 || weapon == 3 || weapon == 4) && p && w->schuesse >= p->nachladen[weapon]) upperReload(w);
    return;
  }
  animTime(w) = animEnd(w) = animStart(w);
  if (weapon == kWeaponAccelerator && p && w->schuesse >= p->nachladen[5]) upperReload(w);
  if (weapon != kWeaponScatterer) {
    w->feuer_stop = 0;
    // The end of the shot requests `start`, so it must come before `upperReload`: a weapon without
    // arms requests the reload's `animation` state there, and the other order would throw that
    // away.
    SL_call(w, slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten);
    if (weapon == kWeaponLauncher ||
        (p && weapon >= 0 && weapon < kPlayerWeapons && w->schuesse >= p->nachladen[weapon]))
      upperReload(w);
    return;
  }
  w->lastShotFrame = -1;
  w->feuer_stop = 0;
  SL_call(w, slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten);
  animSpeed(w) = 1.0f;
  // With rounds left in the magazine the drum runs down in its own state; an empty magazine goes
  // straight to the reload, which handles the smoke itself.
  if (p && w->schuesse < p->nachladen[1])
    toState(w, kAuslaufen);
  else
    upperReload(w);
}

void s_quelmWeapon_auslaufen(W* w) {
  window(w, 0.7333f, 1.5f);
  // The window before this one has just ended; with its flag still set, the first step of this
  // state would leave again at once.
  clearEnded(w);
  SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten);
  SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen);
  SL_call(w, slot_quelmWeapon_spiele_pstreuer_walze_stop);
}
void s1_quelmWeapon_auslaufen(W* w) {
  if (ended(w)) {
    animTime(w) = animEnd(w) = animStart(w);
    toState(w, kStart);
    return;
  }
  SL_call(w, slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen);
}

void s1_quelmWeapon_z_network_dummy(W* w) { SL_call(w, slot_quelmWeapon_moerserRauchNachSchussAbspielen); }
void s1_quelmWeapon_z_network_death(W*) {}

// ------------------------------------------------------------------ life

bool networkLevel() { return GLitemNetworkGame(); }

o_quelmWeapon* fB_quelmWeapon__666init(W* w, TXslObject* player) {
  // Set up where it waits: a box left in the object grid at the player's feet would be a floor under them.
  fE_baseanim__666init(w, kWeaponModelBase, r_vector{-100000, -100000, -100000}, 0);
  // The shot frames start out cleared and with no last index, so nothing fires before
  // `start_animation` has set up an attack.
  clearMarks(w);
  w->lastShotFrame = -1;
  w->besitzer = player;
  w->modell_basis = kWeaponModelBase;
  w->flags = 0x50;
  w->optionen = GLoptionsObject();
  w->angles.x = 10;
  w->position = {-100000, -100000, -100000};
  // Negative means no weapon is being put away, so the start state shows the one in hand.
  w->angezeigte_waffe = -1;
  w->welt = fA_getworldobject();
  w->netzwerk = networkLevel() ? 1 : 0;
  w->moerser_munition = kWeaponLauncher;
  w->blitz_zeit = -1;
  animSpeed(w) = 1.0f;
  w->model = 0;  // nothing is drawn until the idle state has chosen the model of the weapon in hand
  return w;
}

void fB_quelmWeapon__666exit(W* w) {
  // The same references that the registration lists as fields. A new reference belongs in both
  // places.
  w->welt = nullptr;
  w->optionen = nullptr;
  w->besitzer = nullptr;
  w->blitz = nullptr;
  w->moerser_rauch = nullptr;
  w->raketen_ziel = nullptr;
  w->pstreuer_rauch = nullptr;
}

}  // namespace
}  // namespace sl_weapon

int GLweaponAmmo(const TXslObject* player, int w, int launcherKind, bool all) {
  // The class is checked before the cast, so null or any object that is not a player simply has no
  // ammunition.
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return 0;
  return GLweaponAmmo(*static_cast<const o_player_beine*>(player), w, launcherKind, all);
}

bool GLweaponAllowedAtDepth(int w, float depth) {
  int allowed = 0;
  GLweaponUnderWaterRule(depth, w, allowed);
  return allowed != 0;
}

void SLregisterQuelmWeapon() {
  using namespace sl_weapon;
  // A second call finds the class and returns, so it is registered once.
  if (GLslcppClassFind(GLcrc32("quelmWeapon"))) return;
  SLclass<W, o_baseanim>("quelmWeapon", 4)
      .init<&fB_quelmWeapon__666init>()
      .exit<&fB_quelmWeapon__666exit>()
      .method<&fB_quelmWeapon_createCurrentShot>(slot_baseanim_createCurrentShot)
      .method<&fC_quelmWeapon_waffeImIngameMenuAnAus>(slot_quelmWeapon_waffeImIngameMenuAnAus)
      .method<&fB_quelmWeapon_ausSniperZoomModusRaus>(slot_quelmWeapon_ausSniperZoomModusRaus)
      .method<&fB_quelmWeapon_ein_zoom_sample_spielen>(slot_quelmWeapon_ein_zoom_sample_spielen)
      .method<&fB_quelmWeapon_aus_zoom_sample_spielen>(slot_quelmWeapon_aus_zoom_sample_spielen)
      .method<&fB_quelmWeapon_last_oder_waffe_darstellen>(slot_quelmWeapon_last_oder_waffe_darstellen)
      .method<&fB_quelmWeapon_moerserRauchNachSchussAbspielen>(slot_quelmWeapon_moerserRauchNachSchussAbspielen)
      .method<&fB_quelmWeapon_nachladenDerWaffeStarten>(slot_quelmWeapon_nachladenDerWaffeStarten)
      .method<&fB_quelmWeapon_spieleNachladeAnimation>(slot_quelmWeapon_spieleNachladeAnimation)
      .method<&fB_quelmWeapon_start_animation>(slot_quelmWeapon_start_animation)
      .method<&fB_quelmWeapon_zoomenAufgrundVonWaendenErlaubt>(slot_quelmWeapon_zoomenAufgrundVonWaendenErlaubt)
      .method<&fD_quelmWeapon_holeQuelmWaffenAustrittsPosition>(slot_quelmWeapon_holeQuelmWaffenAustrittsPosition)
      .method<&fD_quelmWeapon_krempelHaltepunktPosHolen>(slot_quelmWeapon_krempelHaltepunktPosHolen)
      .method<&fC_quelmWeapon_blitzWiederNeuErzeugen>(slot_quelmWeapon_blitzWiederNeuErzeugen)
      .method<&fC_quelmWeapon_blitzAbschalten>(slot_quelmWeapon_blitzAbschalten)
      .method<&fB_quelmWeapon_stoppeRepulsorAufladesound>(slot_quelmWeapon_stoppeRepulsorAufladesound)
      .method<&fB_quelmWeapon_spieleRepulsorAufladesound>(slot_quelmWeapon_spieleRepulsorAufladesound)
      .method<&fB_quelmWeapon_spieleRepulsorIdleSound>(slot_quelmWeapon_spieleRepulsorIdleSound)
      .method<&fB_quelmWeapon_spieleRepulsorAufgeladenSound>(slot_quelmWeapon_spieleRepulsorAufgeladenSound)
      .method<&fC_quelmWeapon_spieleRepulsorHitSound>(slot_quelmWeapon_spieleRepulsorHitSound)
      .method<&fB_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint>(
          slot_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint)
      .method<&fB_quelmWeapon_spiele_pstreuer_walze_start>(slot_quelmWeapon_spiele_pstreuer_walze_start)
      .method<&fB_quelmWeapon_spiele_pstreuer_walze_loop>(slot_quelmWeapon_spiele_pstreuer_walze_loop)
      .method<&fB_quelmWeapon_spiele_pstreuer_walze_stop>(slot_quelmWeapon_spiele_pstreuer_walze_stop)
      .method<&fB_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken>(
          slot_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken)
      .method<&fB_quelmWeapon_auszoomenEvtlNachPStreuerBewirken>(slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken)
      .method<&fB_quelmWeapon_schussAnimationBeendenUndWerteSetzten>(
          slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten)
      .method<&fB_quelmWeapon_anzahlVerschossenerGeschosseErhoehen>(
          slot_quelmWeapon_anzahlVerschossenerGeschosseErhoehen)
      .method<&fB_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten>(
          slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten)
      .method<&fB_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen>(
          slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen)
      .method<&fD_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen>(
          slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen)
      .method<&fG_quelmWeapon_partikel_traceline>(slot_quelmWeapon_partikel_traceline)
      .method<&fD_quelmWeapon_damage_aufgrund_von_traceline_machen>(
          slot_quelmWeapon_damage_aufgrund_von_traceline_machen)
      .method<&fF_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen>(
          slot_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen)
      .method<&fC_quelmWeapon_subCurrentAmmo>(slot_quelmWeapon_subCurrentAmmo)
      .method<&fC_quelmWeapon_getCurrentAmmo>(slot_quelmWeapon_getCurrentAmmo)
      .method<&fE_quelmWeapon_testCurrentAndNextWeapon>(slot_quelmWeapon_testCurrentAndNextWeapon)
      .method<&fC_quelmWeapon_testAndSetCurrentAndNextWeapon>(slot_quelmWeapon_testAndSetCurrentAndNextWeapon)
      .method<&fC_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren>(
          slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren)
      .method<&fD_quelmWeapon_istWaffeUnterWasserErlaubt>(slot_quelmWeapon_istWaffeUnterWasserErlaubt)
      .method<&fB_quelmWeapon_nextWeapon>(slot_quelmWeapon_nextWeapon)
      .method<&fB_quelmWeapon_previousWeapon>(slot_quelmWeapon_previousWeapon)
      .method<&fB_quelmWeapon_besteWaffeEinschalten>(slot_quelmWeapon_besteWaffeEinschalten)
      .method<&fB_quelmWeapon_nextMoerserAmmo>(slot_quelmWeapon_nextMoerserAmmo)
      .method<&fC_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen>(
          slot_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen)
      .method<&fC_quelmWeapon_setMoerserAmmo>(slot_quelmWeapon_setMoerserAmmo)
      .method<&fD_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm>(
          slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm)
      .method<&fF_quelmWeapon_createPLaserShot>(slot_quelmWeapon_createPLaserShot)
      .method<&fF_quelmWeapon_createBlasterShot>(slot_quelmWeapon_createBlasterShot)
      .method<&fG_quelmWeapon_createMoerserShot>(slot_quelmWeapon_createMoerserShot)
      .method<&fC_quelmWeapon_net_create_dummy_shot>(slot_quelmWeapon_net_create_dummy_shot)
      .state<&s_quelmWeapon_start, &s1_quelmWeapon_start>("start")
      .state<nullptr, &s1_quelmWeapon_z_network_death>("z_network_death")
      .state<nullptr, &s1_quelmWeapon_z_network_dummy>("z_network_dummy")
      .state<nullptr, &s1_quelmWeapon_animation>("animation")
      .state<&s_quelmWeapon_auslaufen, &s1_quelmWeapon_auslaufen>("auslaufen")
      .fields(&W::welt, &W::optionen, &W::besitzer, &W::blitz, &W::moerser_rauch, &W::raketen_ziel, &W::pstreuer_rauch)
      .slots(kQuelmWeaponSlots + 4)
      .add();
}
