// `player_oben`: the upper body's sequences by weapon, its states (stance and walking, attack, put away, take out,
// reload, death, pick-up gesture, remote copy) and the blows of its shot frames.
#include "game/scripts/player/sl_player_oben.h"

#include <cmath>

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/physics/physics.h"
#include "game/scripts/player/sl_inventory.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_natives.h"

namespace sl_player_oben {
namespace {

// The arms pitch against the view at four fifths of its angle: a `blickwinkel` of 30 gives -24.
constexpr float kPitchFactor = -0.8f;
constexpr float kReloadPause = 1;     // seconds after the last attack before a reload is considered
constexpr float kStillForReload = 2;  // seconds standing still before a half-empty magazine reloads
constexpr int kSmallMagazine = 10;    // a magazine size below 1 counts as this
constexpr float kShallowForCarry = 0.8f;
constexpr float kCarryStandStart = 86.633f, kCarryStandEnd = 86.667f;
constexpr float kPickUpSpeed = 2;
constexpr float kAcceleratorHoldSpeed = 0.0001f;
// The scatterer's attack starts at 48.333 and ends at 48.633. `kScattererLoopFrom` has to equal
// the start given by `GLupperAttack`, because the attack state compares against it to move the
// start only once.
constexpr float kScattererLoop = 48.4f, kScattererLoopFrom = 48.333f, kScattererOut = 48.7f;
constexpr float kLaserLoop = 45.733f, kLaserLoopEnd = 46.167f, kLaserOutStart = 46.2f, kLaserOutEnd = 46.433f;

constexpr int kAmbient = 3, kDiffuse = 6;  // triples in a material's light words

constexpr uint32_t kWalk = 0x158C1254u;  // "gehen"
constexpr uint32_t kWalkRepulsor = 0x0D0D67B3u;
constexpr uint32_t kStance = 0xC89AD6D7u;      // "stehen"
constexpr uint32_t kStanceBare = 0xAFA3C774u;  // with the gripper or the repulsor
constexpr uint32_t kCarryShallow = 0x272F9525u;
constexpr uint32_t kCarryDeep = 0xB3E4CFBFu;
constexpr uint32_t kPickUp = 0x4F5AE07Du;

// State names hashed for comparison with the legs' `stateCrc`. Leg states outside this list count
// as standing for the arms, so a new walking or running state has to be added here too.
constexpr uint32_t kMovingLegStates[] = {GLcrc32("z_run"),       GLcrc32("z_run_back"), GLcrc32("z_frun"),
                                         GLcrc32("z_frun_back"), GLcrc32("z_walk"),     GLcrc32("z_walk_back")};

// The times live in words 18 to 20 of the object. `copyLegs` reads the same words from the legs,
// and putting a weapon away zeroes them in the weapon, so these numbers have to agree across the
// three objects.
float& animTime(o_player_oben* self) { return GLwordFloat(self, 18); }
float& seqStart(o_player_oben* self) { return GLwordFloat(self, 19); }
float& seqEnd(o_player_oben* self) { return GLwordFloat(self, 20); }
float& speed(o_player_oben* self) { return self->w41; }
bool ended(const o_player_oben* self) { return self->flags & kBaseSequenceEnded; }

// Null when the reference is empty or holds an object of another class, so callers have to test
// the result before using it.
o_player_beine* playerOf(const o_player_oben* self) {
  TXslObject* p = self->spieler.get();
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}
o_quelmWeapon* weaponOf(const o_player_oben* self) {
  TXslObject* w = self->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<o_quelmWeapon*>(w) : nullptr;
}
// With no weapon object the hands count as holding the gripper, so callers can pick a sequence
// without testing for null.
int weaponInHand(const o_player_oben* self) {
  const o_quelmWeapon* w = weaponOf(self);
  return w ? w->aktuelle_waffe : kWeaponGripper;
}
bool weaponAnimating(const o_player_oben* self) {
  const o_quelmWeapon* w = weaponOf(self);
  return w && w->stateCrc == GLcrc32("animation");
}
bool inState(const TXslObject* o, const char* state) { return o && o->stateCrc == GLcrc32(state); }
void enter(TXslObject* o, const char* state) { SL_stateset(o, GLcrc32(state)); }
bool fireHeld() { return fB_sigquery(38) != 0 || fB_sigquery(39) != 0; }

// Plays a sequence by its times, held at its end, arming its shot frame when it has one.
void play(o_player_oben* self, const TXupperSequence& s) {
  // The caller sets the state; this only loads the times. The ended flag has to be cleared here,
  // or a state that waits for `ended` would finish at once on the previous sequence's end.
  seqStart(self) = s.start;
  seqEnd(self) = s.end;
  animTime(self) = s.start;
  self->flags = (self->flags & ~(kBaseSequenceEnded | kPlayerAnimBackwards)) | kBaseHoldAtEnd;
  // Old shot frames are cleared before the new one is written, so a sequence cut short cannot
  // leave its blow or sound to the next one.
  SL_call(self, slot_baseanim_clear_shtFrames);
  if (s.shot >= 0) {
    self->shotFrameTime[0] = s.shot;
    // `lastShotFrame` is the index of the last armed entry: 0 with one shot frame, -1 with none.
    self->lastShotFrame = 0;
  } else {
    self->lastShotFrame = -1;
  }
}
// The sequence rests on its start or its end.
void collapse(o_player_oben* self, bool ontoEnd) {
  // Start, end and current time become one value, for example 63.5 at the end of the default
  // put-away. Because the range is then empty, the next `loop` finds different times and starts
  // its sequence afresh.
  const float t = ontoEnd ? seqEnd(self) : seqStart(self);
  seqStart(self) = seqEnd(self) = animTime(self) = t;
  self->flags &= ~kBaseSequenceEnded;
}
// Named sequences need the model's data; an upper body without it keeps its timed sequences only.
bool animatedModel(const o_player_oben* self) {
  // The checks run from left to right: a model of 0 is refused before its type is looked up, and
  // both kind and class have to match.
  unsigned kind = 0, cls = 0;
  return self->model != 0 && GLbitGetType(unsigned(self->model), 0, &kind, &cls) && kind == kSpr3Kind &&
         cls == kSpr3Class;
}
bool setAnim(o_player_oben* self, uint32_t key) {
  return animatedModel(self) && SL_call(self, slot_baseanim_setAnim, key);
}
// A named sequence of the model, started at its beginning unless it runs already.
void loop(o_player_oben* self, uint32_t key) {
  // Safe to call every frame: the sequence's times are compared with the current ones, and a match
  // leaves the animation running. Without that test the walk would jump back to its first frame
  // each time. Two keys with identical times would count as the same sequence.
  float start = 0, end = 0;
  unsigned flags = 0;
  if (!animatedModel(self) || !GLspr3GetSequence(unsigned(self->model), key, start, end, flags)) return;
  if (start == seqStart(self) && end == seqEnd(self)) return;
  setAnim(self, key);
  animTime(self) = seqStart(self);
}
// The legs re-synchronise with the arms after a weapon change or a reload.
void restartLegsWaiting(const o_player_oben* self) {
  // Entering `z_wait` again from `z_wait` is deliberate, as it begins the state anew. Legs in
  // another state are left alone, so walking or jumping is not interrupted.
  o_player_beine* p = playerOf(self);
  if (p && inState(p, "z_wait")) enter(p, "z_wait");
}
bool canGoOnFiring(const o_player_oben* self) {
  // The player's own check comes last and is called only while fire is held and the quick menu is
  // closed.
  o_player_beine* p = playerOf(self);
  return p && fireHeld() && !p->quickmenu_an &&
         SL_call(p, slot_player_beine_kannUndDarfWeiterMitDieserWaffeGeschossenWerden);
}

// ---------------------------------------------------------------- construction and methods

o_player_oben* fD_player_oben__666init(o_player_oben* self, r_vector origin, TXslObject* player, int model) {
  // The base is initialised first, and the fields set afterwards build on it. The weapon is
  // created here even when `player` is of another class, but then it is not linked to a player.
  fE_baseanim__666init(self, model, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->lastShotFrame = -1;
  self->spieler = player;
  // 0x50 already contains 0x10, the bit that keeps the upper body from being drawn on its own.
  self->flags |= kPlayerObenCreated;
  speed(self) = 1;
  TXslObject* weapon = SL_newByName("quelmWeapon", player);
  self->waffe = weapon;
  if (player && GLslcppObjectIsA(player, "player_beine")) {
    auto* p = static_cast<o_player_beine*>(player);
    // Player and upper body refer to the same weapon object. Entry 0 of `objects` is the place
    // from which the legs draw the arms.
    p->waffe = weapon;
    p->objects[0] = static_cast<TXslObject*>(self);
  }
  return self;
}

// Only the pitch is written. Without a player or a camera it goes back to 0 instead of keeping the
// last aim.
void fB_player_oben_camera_ywinkel_annehmen(o_player_oben* self) {
  const o_player_beine* p = playerOf(self);
  self->angles.x = p && p->kamera.get() ? kPitchFactor * p->blickwinkel : 0;
}

// `z_attack` has no entry function, so the sequence has to be started here along with the state.
// The random variant matters only to the gripper and the repulsor; `GLupperAttack` ignores it for
// the other weapons.
void fB_player_oben_start_attack(o_player_oben* self) {
  self->flags &= ~kBaseSequenceEnded;
  enter(self, "z_attack");
  const int weapon = weaponInHand(self);
  play(self, GLupperAttack(weapon, fB_random(2)));
  // The accelerator's arms hold their pose while it charges; its release sets the speed back.
  if (weapon == kWeaponAccelerator) speed(self) = kAcceleratorHoldSpeed;
}

// Exactly one of the two outputs is 1. Without a player the result is standing.
void fD_player_oben_geht_oder_rennt_der_spieler(o_player_oben* self, int& standing, int& moving) {
  const o_player_beine* p = playerOf(self);
  moving = 0;
  for (const uint32_t s : kMovingLegStates)
    if (p && p->stateCrc == s) moving = 1;
  standing = !moving;
}

// The second half of a repulsor attack: `z_attack` first shows the charging pose, then this loads
// one of the strike sequences, whose shot frame deals the blow.
void fB_player_oben_repulsor_angriffs_animation_starten(o_player_oben* self) {
  self->flags &= ~kBaseSequenceEnded;
  enter(self, "z_attack");
  play(self, GLupperAttack(kWeaponRepulsor, fB_random(4)));
}

// While the repulsor charges, the arms keep the pose of the legs' movement.
void fB_player_oben_repulsor_oberkoerper_pfuschanimation(o_player_oben* self) {
  int standing = 0, moving = 0;
  SL_call(self, slot_player_oben_geht_oder_rennt_der_spieler, standing, moving);
  loop(self, moving ? kWalkRepulsor : kStanceBare);
}

// The sequence is collapsed onto its start and its shot frame disarmed, so nothing more can strike
// once the attack is over. The `start` state then picks the stance or walk again.
void fB_player_oben_end_z_attack(o_player_oben* self) {
  self->flags &= ~kBaseSequenceEnded;
  SL_call(self, slot_baseanim_clear_shtFrames);
  collapse(self, false);
  self->lastShotFrame = -1;
  enter(self, "start");
}

// Uses the weapon now in hand, so the change has to be made before this is called. The caller
// enters the matching state.
void fB_player_oben_herausholenAnimationStarten(o_player_oben* self) { play(self, GLupperTakeOut(weaponInHand(self))); }

void fB_player_oben_nachladeAnimationStarten(o_player_oben* self) {
  o_quelmWeapon* w = weaponOf(self);
  const int weapon = weaponInHand(self);
  // Refused without a weapon object, without ammunition, or for a weapon that has no reload
  // sample. Nothing has been changed at this point, so the arms carry on as they were.
  if (!w || SL_call(w, slot_quelmWeapon_getCurrentAmmo, 1) == 0 || GLupperReloadSample(weapon) == 0) return;
  play(self, GLupperReload(weapon));
  SL_call(w, slot_quelmWeapon_nachladenDerWaffeStarten);
  enter(self, "start_nachladen");
}

// Reached through the reload sequence's shot frame, so the sound falls on the right moment of the
// movement. It is placed at the player's position, not at that of the arms.
void fB_player_oben_spieleNachladeSound(o_player_oben* self) {
  o_player_beine* p = playerOf(self);
  const int sample = GLupperReloadSample(weaponInHand(self));
  if (!p || sample == 0 || !fA_getworldobject()) return;
  r_vector at{p->position.x, p->position.y, p->position.z};
  call_fF_world_insertSound(sample, 0, at, 0);
}

// The count of shots since the last reload starts again at 0, so with a magazine of 1 or more the
// new weapon does not ask for a reload straight away.
void fB_player_oben_waffeGewechseltAlsoNichtNachladenDuerfen(o_player_oben* self) {
  if (o_quelmWeapon* w = weaponOf(self)) w->schuesse = 0;
}

void fB_player_oben_checkObNachladenNotwendig(o_player_oben* self) {
  o_player_beine* p = playerOf(self);
  o_quelmWeapon* w = weaponOf(self);
  if (!p || !w) return;
  const float now = GLplayerLevelTime(p);
  // With the last shot at 10.0, nothing is considered before 11.0, which keeps a reload from
  // cutting in between shots.
  if (now < w->letzter_schuss + kReloadPause) return;
  const int weapon = w->aktuelle_waffe;
  // Last moved at 20.0 and now 22.0 counts as still. This only matters for a magazine that is
  // partly used; an empty one reloads while walking too.
  const bool still = now - p->bewegt_zeit >= kStillForReload;
  if (GLupperReloadNeeded(weapon, w->schuesse, p->nachladen[weapon], SL_call(w, slot_quelmWeapon_getCurrentAmmo, 1),
                          still))
    SL_call(self, slot_player_oben_nachladeAnimationStarten);
}

// The colour (0xRRGGBB) goes into the named material's ambient and diffuse triples.
void fC_player_oben_setcolor(o_player_oben* self, int material, int colour) {
  // A negative index means the model has no such material, and the call does nothing.
  const int i = SL_call(self, slot_base_findmaterial, material);
  if (i < 0) return;
  float* light = self->materials[i].material.light;
  // Each byte is scaled to 0..1, so 0xFF8000 becomes 1, about 0.502 and 0. Bits above the lowest
  // 24 are masked away.
  const float rgb[3] = {float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                        float(colour & 0xFF) / 255};
  for (int k = 0; k < 3; ++k) light[kAmbient + k] = light[kDiffuse + k] = rgb[k];
}

// A blow at the shot frame: the gripper's damage, or the repulsor's by its charge; the reload sound in a reload.
void fB_player_oben_createCurrentShot(o_player_oben* self) {
  // The same shot frame mechanism serves reloads and attacks, so the state decides. Without the
  // early return, a reload with the repulsor or gripper branch below would go on to deal damage.
  if (inState(self, "start_nachladen")) {
    SL_call(self, slot_player_oben_spieleNachladeSound);
    return;
  }
  o_player_beine* p = playerOf(self);
  o_quelmWeapon* w = weaponOf(self);
  if (!p) return;
  const int weapon = weaponInHand(self);
  if (weapon == kWeaponGripper) {
    if (w && w->netzwerk) w->netz_schuss.waffe = kWeaponNetGripperKind;
    SL_call(p, slot_player_beine_make_melee_damage, int(p->dmg[0]));
  } else if (weapon == kWeaponRepulsor && w) {
    // A base damage of 80 at a charge of 0.33 gives 26.4. The network record takes that value,
    // while the local blow is cut to 26.
    const float damage = p->dmg[kWeaponRepulsor] * w->aufladung;
    if (w->netzwerk) {
      w->netz_schuss.waffe = kWeaponRepulsor;
      w->netz_schuss.a.x = damage;
    }
    SL_call(p, slot_player_beine_make_melee_damage, int(damage));
    // `nahkampf_treffer` is read after the blow, so the sound goes by what the damage call left
    // there. Swapping the two calls would use the previous blow's result.
    SL_call(w, slot_quelmWeapon_spieleRepulsorHitSound, p->nahkampf_treffer);
  }
}

// ---------------------------------------------------------------- states

void s1_player_oben_start(o_player_oben* self) {
  o_player_beine* p = playerOf(self);
  // A remote player's copy leaves before any aiming, reload check or choice of stance.
  if (p && p->netzwerk_dummy) {
    enter(self, "z_network_dummy");
    SL_exit();
  }
  SL_call(self, slot_player_oben_camera_ywinkel_annehmen);
  // The code below uses `p` without another test, so it relies on `SL_exit` ending this step here.
  if (!p || fB_isDEAD(p)) {
    enter(self, "ai_death");
    SL_exit();
  }
  SL_call(self, slot_player_oben_checkObNachladenNotwendig);
  // The reload check may just have entered `start_nachladen`. Going on would replace the reload
  // sequence with a stance or walk.
  if (!inState(self, "start")) return;
  int standing = 0, moving = 0;
  SL_call(self, slot_player_oben_geht_oder_rennt_der_spieler, standing, moving);
  const TXslObject* inv = p->inventar.get();
  if (inv && GLslcppObjectIsA(inv, "inventory") && static_cast<const o_inventory*>(inv)->last_getragen) {
    if (moving) {
      loop(self, p->wassertiefe < kShallowForCarry ? kCarryShallow : kCarryDeep);
    } else {
      // The standing carry pose is set directly as a very short range, 86.633 to 86.667, rather
      // than through a named sequence.
      seqStart(self) = kCarryStandStart;
      seqEnd(self) = kCarryStandEnd;
    }
    return;
  }
  const int weapon = weaponInHand(self);
  // Standing, the gripper and the repulsor share one pose. Walking, only the repulsor has its own
  // sequence, and the gripper uses the common walk.
  const bool bare = weapon == kWeaponGripper || weapon == kWeaponRepulsor;
  if (moving)
    loop(self, weapon == kWeaponRepulsor ? kWalkRepulsor : kWalk);
  else
    loop(self, bare ? kStanceBare : kStance);
}

void s1_player_oben_z_attack(o_player_oben* self) {
  SL_call(self, slot_player_oben_camera_ywinkel_annehmen);
  o_quelmWeapon* w = weaponOf(self);
  const int weapon = weaponInHand(self);
  // Not yet releasing: fire is still held (the weapon starts the strike on the release and waits for its shot
  // frame, so the strike must not be held at its start).
  if (weapon == kWeaponRepulsor && weaponAnimating(self) && w && w->repulsor_phase < 1 && !w->repulsor_oben) {
    // At full charge the time is pinned to the sequence's start on every step; below that the arms
    // follow the legs. Both return early, so the end of a sequence is not acted on while charging.
    if (w->aufladung >= 1)
      animTime(self) = seqStart(self);
    else
      SL_call(self, slot_player_oben_repulsor_oberkoerper_pfuschanimation);
    return;
  }
  // Once the lead-in has passed, the start moves from 48.333 to 48.4, so the lead-in is not part
  // of the range any more. After the move the second test fails and the line has no further
  // effect.
  if (weapon == kWeaponScatterer && animTime(self) >= kScattererLoop && seqStart(self) <= kScattererLoopFrom)
    seqStart(self) = kScattererLoop;
  if (weapon == kWeaponLaser && weaponAnimating(self) && animTime(self) >= kLaserLoop) seqStart(self) = kLaserLoop;
  if (!ended(self)) return;
  // With fire still held, the laser rewinds to 45.733 and runs to 46.167 again. Other weapons fall
  // through to the last test, which leaves them in this state while the weapon is still animating.
  if (canGoOnFiring(self)) {
    if (weapon == kWeaponLaser) {
      seqStart(self) = kLaserLoop;
      seqEnd(self) = kLaserLoopEnd;
      animTime(self) = kLaserLoop;
      self->flags &= ~kBaseSequenceEnded;
      return;
    }
  } else if (weapon == kWeaponScatterer && seqEnd(self) < kScattererOut) {
    // Firing has stopped, so the range is extended from 48.633 to 48.7 to play the tail. When that
    // ends, 48.7 is no longer below the limit and the attack can finish.
    seqEnd(self) = kScattererOut;
    self->flags &= ~kBaseSequenceEnded;
    return;
  } else if (weapon == kWeaponLaser && seqEnd(self) < kLaserOutEnd) {
    // The laser's closing part is a separate stretch, 46.2 to 46.433, so the time has to jump
    // there. The test on the end lets it play once only.
    seqStart(self) = animTime(self) = kLaserOutStart;
    seqEnd(self) = kLaserOutEnd;
    self->flags &= ~kBaseSequenceEnded;
    return;
  }
  // The attack normally ends only after the weapon has left its own `animation` state. The
  // accelerator's arms do not wait for that.
  if (!weaponAnimating(self) || weapon == kWeaponAccelerator) SL_call(self, slot_player_oben_end_z_attack);
}

void s_player_oben_start_waffe_wegstecken(o_player_oben* self) {
  o_quelmWeapon* w = weaponOf(self);
  if (w) {
    GLwordFloat(w, 18) = GLwordFloat(w, 19) = GLwordFloat(w, 20) = 0;
  }
  // A negative `angezeigte_waffe` means that no separate weapon is shown, so the current one is
  // put away. Otherwise the old, still visible weapon decides the movement.
  play(self, GLupperPutAway(w ? (w->angezeigte_waffe < 0 ? w->aktuelle_waffe : w->angezeigte_waffe) : 0));
}
void s1_player_oben_start_waffe_wegstecken(o_player_oben* self) {
  if (!ended(self)) return;
  // From here on the current weapon is the one shown, in time for the take-out movement.
  if (o_quelmWeapon* w = weaponOf(self)) w->angezeigte_waffe = -1;
  collapse(self, true);
  restartLegsWaiting(self);
  // This has to follow `collapse`, which would otherwise flatten the new sequence. The next state
  // has no entry function and relies on its times being loaded already.
  SL_call(self, slot_player_oben_herausholenAnimationStarten);
  enter(self, "start_waffe_herausholen");
}

// The shot count is cleared before `start` is entered, because that state checks for a reload on
// its next step.
void s1_player_oben_start_waffe_herausholen(o_player_oben* self) {
  if (!ended(self)) return;
  collapse(self, true);
  restartLegsWaiting(self);
  SL_call(self, slot_player_oben_waffeGewechseltAlsoNichtNachladenDuerfen);
  enter(self, "start");
}

void s1_player_oben_start_nachladen(o_player_oben* self) {
  if (!ended(self)) return;
  collapse(self, true);
  restartLegsWaiting(self);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->lastShotFrame = -1;
  // The magazine counts as full only when the sequence has run to its end; a reload broken off
  // earlier does not reach this line.
  if (o_quelmWeapon* w = weaponOf(self)) w->schuesse = 0;
  enter(self, "start");
}

// The arms follow the legs' death sequence and go with them.
void copyLegs(o_player_oben* self, bool angles) {
  // The arms remove themselves when the player is gone. Otherwise they take over the legs' times
  // on every step and do not run a death animation of their own; the angles are copied only on
  // entering.
  o_player_beine* p = playerOf(self);
  if (!p) {
    SL_die(self);
    SL_exit();
  }
  animTime(self) = GLwordFloat(p, 18);
  seqStart(self) = GLwordFloat(p, 19);
  seqEnd(self) = GLwordFloat(p, 20);
  if (angles) self->angles = p->angles;
}
void s_player_oben_ai_death(o_player_oben* self) { copyLegs(self, true); }
void s1_player_oben_ai_death(o_player_oben* self) { copyLegs(self, false); }

void s_player_oben_ai_aufheben(o_player_oben* self) {
  // The backwards flag is cleared as well, since the gesture has to run forwards to its end: that
  // end is what releases both arms and legs.
  self->flags &= ~(kBaseSequenceEnded | kPlayerAnimBackwards);
  if (setAnim(self, kPickUp)) {
    animTime(self) = seqStart(self);
  } else {
    // A model without the gesture still ends it.
    seqStart(self) = seqEnd(self) = animTime(self);
  }
  self->flags |= kBaseHoldAtEnd;
  speed(self) = kPickUpSpeed;
}
void s1_player_oben_ai_aufheben(o_player_oben* self) {
  if (!ended(self)) return;
  collapse(self, true);
  // The gesture runs at double speed, and this is where it goes back to 1; otherwise the following
  // stance and attacks would keep the faster rate.
  speed(self) = 1;
  o_player_beine* p = playerOf(self);
  // The arms' end also ends the legs' pick-up. The state is tested first, so legs that have died
  // or moved on meanwhile are not pulled back into waiting.
  if (p && inState(p, "ai_aufheben")) enter(p, "z_wait");
  enter(self, "start");
}

// Sets its flag and nothing else; it has no way out of its own, so a remote copy stays here until
// something outside changes the state.
void s1_player_oben_z_network_dummy(o_player_oben* self) { self->flags |= kPlayerObenRemote; }

}  // namespace
}  // namespace sl_player_oben

TXupperSequence GLupperAttack(int weapon, int variant) {
  switch (weapon) {
    case kWeaponGripper:
      // Any variant other than 0 gives the second swing. Each shot frame lies inside its range,
      // here 28.667 between 28.333 and 29.0, as it has to for the blow to be reached.
      return variant == 0 ? TXupperSequence{28.333f, 29.0f, 28.667f} : TXupperSequence{27.0f, 27.667f, 27.333f};
    case kWeaponScatterer:
      return {48.333f, 48.633f, kNoShotFrame};
    case kWeaponLightning:
      return {45.0f, 45.2f, kNoShotFrame};
    case kWeaponBlaster:
      return {44.0f, 44.367f, kNoShotFrame};
    case kWeaponLaser:
      return {45.667f, 46.167f, kNoShotFrame};
    case kWeaponAccelerator:
      return {47.0f, 47.5f, kNoShotFrame};
    case kWeaponRepulsor: {
      constexpr TXupperSequence kVariants[4] = {
          {55.0f, 55.7f, 55.467f}, {56.0f, 56.733f, 56.367f}, {57.0f, 57.767f, 57.4f}, {58.133f, 58.967f, 58.533f}};
      // A variant outside 0..3 falls back to the first strike instead of reading past the table.
      return kVariants[variant >= 0 && variant < 4 ? variant : 0];
    }
    case kWeaponLauncher:
      return {51.667f, 52.133f, kNoShotFrame};
    default:
      return {0, 0, kNoShotFrame};
  }
}

TXupperSequence GLupperPutAway(int shownWeapon) {
  switch (shownWeapon) {
    case kWeaponLaser:
    case kWeaponLauncher:
      return {64.667f, 64.967f, kNoShotFrame};
    case kWeaponAccelerator:
      return {64.0f, 64.233f, kNoShotFrame};
    case kWeaponRepulsor:
      return {62.333f, 62.6f, kNoShotFrame};
    default:
      return {63.333f, 63.5f, kNoShotFrame};
  }
}

TXupperSequence GLupperTakeOut(int newWeapon) {
  switch (newWeapon) {
    case kWeaponLaser:
    case kWeaponLauncher:
      return {65.333f, 65.633f, kNoShotFrame};
    case kWeaponAccelerator:
      return {64.333f, 64.567f, kNoShotFrame};
    case kWeaponRepulsor:
      return {63.0f, 63.267f, kNoShotFrame};
    default:
      return {63.667f, 63.833f, kNoShotFrame};
  }
}

// The third number is when the reload sound plays: at once for the scatterer, 0.667 after the
// start for the blaster. A weapon added here also needs a sample in `GLupperReloadSample`, or the
// reload is refused.
TXupperSequence GLupperReload(int weapon) {
  switch (weapon) {
    case kWeaponScatterer:
      return {48.733f, 49.5f, 48.733f};
    case kWeaponBlaster:
      return {44.0f, 45.0f, 44.667f};
    case kWeaponLaser:
      return {46.467f, 46.9f, 46.733f};
    case kWeaponAccelerator:
      return {47.533f, 48.067f, 47.867f};
    case kWeaponLauncher:
      return {52.167f, 53.333f, 52.433f};
    default:
      return {0, 0, kNoShotFrame};
  }
}

// The 0 is also the test for whether a weapon reloads at all, used by the reload start, the sound
// and the need check.
int GLupperReloadSample(int weapon) {
  switch (weapon) {
    case kWeaponScatterer:
      return 0x20000535;
    case kWeaponBlaster:
      return 0x20000531;
    case kWeaponLaser:
      return 0x20000532;
    case kWeaponAccelerator:
      return 0x20000534;
    case kWeaponLauncher:
      return 0x20000533;
    default:
      return 0;
  }
}

bool GLupperReloadNeeded(int weapon, int shots, int magazine, int ammo, bool stoodStill) {
  using namespace sl_player_oben;
  if (weapon == kWeaponLauncher || GLupperReloadSample(weapon) == 0 || ammo == 0) return false;
  // With a magazine of 10, the tenth shot asks for a reload whether the player moves or not. Five
  // shots or fewer never do. Six to nine do only after standing still, and only with at least 11
  // rounds left.
  if (shots >= magazine) return true;
  if (shots * 2 <= magazine) return false;
  const int full = magazine < 1 ? kSmallMagazine : magazine;
  return stoodStill && ammo - 1 >= full;
}

// Null for a missing object, one that is not a player, or a player whose `oben` is empty or of
// another class.
o_player_oben* GLplayerOben(TXslObject* player) {
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return nullptr;
  TXslObject* o = static_cast<o_player_beine*>(player)->oben.get();
  return o && GLslcppObjectIsA(o, "player_oben") ? static_cast<o_player_oben*>(o) : nullptr;
}

namespace sl_player_oben {
// The held weapon starts the repulsor's strike on the upper body when fire is let go (it reaches it by name).
void startRepulsorStrike(TXslObject* upper) {
  if (upper && GLslcppObjectIsA(upper, "player_oben"))
    SL_call(upper, slot_player_oben_repulsor_angriffs_animation_starten);
}
// The held weapon asks the arms for the reload when its clip runs out (by name, as the strike).
void startReload(TXslObject* upper) {
  if (upper && GLslcppObjectIsA(upper, "player_oben")) SL_call(upper, slot_player_oben_nachladeAnimationStarten);
}
}  // namespace sl_player_oben

void SLregisterPlayerOben() {
  using namespace sl_player_oben;
  // The two functions are set before the class check, so a repeated call sets them again but does
  // not add the class twice.
  SL_setfunction<void(TXslObject*)>("player_oben_repulsor_angriffs_animation_starten", &startRepulsorStrike);
  SL_setfunction<void(TXslObject*)>("player_oben_nachladeAnimationStarten", &startReload);
  if (GLslcppClassFind(GLcrc32("player_oben"))) return;
  SLclass<o_player_oben, o_baseanim> c("player_oben", 3);
  c.init<&fD_player_oben__666init>()
      .method<&fB_player_oben_createCurrentShot>(slot_baseanim_createCurrentShot)
      .method<&fB_player_oben_camera_ywinkel_annehmen>(slot_player_oben_camera_ywinkel_annehmen)
      .method<&fB_player_oben_start_attack>(slot_player_oben_start_attack)
      .method<&fD_player_oben_geht_oder_rennt_der_spieler>(slot_player_oben_geht_oder_rennt_der_spieler)
      .method<&fB_player_oben_repulsor_angriffs_animation_starten>(slot_player_oben_repulsor_angriffs_animation_starten)
      .method<&fB_player_oben_repulsor_oberkoerper_pfuschanimation>(
          slot_player_oben_repulsor_oberkoerper_pfuschanimation)
      .method<&fB_player_oben_end_z_attack>(slot_player_oben_end_z_attack)
      .method<&fB_player_oben_herausholenAnimationStarten>(slot_player_oben_herausholenAnimationStarten)
      .method<&fB_player_oben_nachladeAnimationStarten>(slot_player_oben_nachladeAnimationStarten)
      .method<&fB_player_oben_spieleNachladeSound>(slot_player_oben_spieleNachladeSound)
      .method<&fB_player_oben_waffeGewechseltAlsoNichtNachladenDuerfen>(
          slot_player_oben_waffeGewechseltAlsoNichtNachladenDuerfen)
      .method<&fB_player_oben_checkObNachladenNotwendig>(slot_player_oben_checkObNachladenNotwendig)
      .method<&fC_player_oben_setcolor>(slot_player_oben_setcolor);
  // The states after `start` follow the order of `kPlayerObenStates`. Those with `nullptr` have no
  // entry function, so whoever enters them has to prepare the sequence.
  c.state<nullptr, &s1_player_oben_start>("start")
      .state<nullptr, &s1_player_oben_z_network_dummy>("z_network_dummy")
      .state<nullptr, &s1_player_oben_z_attack>("z_attack")
      .state<&s_player_oben_start_waffe_wegstecken, &s1_player_oben_start_waffe_wegstecken>("start_waffe_wegstecken")
      .state<nullptr, &s1_player_oben_start_waffe_herausholen>("start_waffe_herausholen")
      .state<nullptr, &s1_player_oben_start_nachladen>("start_nachladen")
      .state<&s_player_oben_ai_death, &s1_player_oben_ai_death>("ai_death")
      .state<&s_player_oben_ai_aufheben, &s1_player_oben_ai_aufheben>("ai_aufheben");
  // The 7 is the number of names in `kPlayerObenStates`; adding a state means changing both.
  c.fields(&o_player_oben::spieler, &o_player_oben::waffe).slots(kPlayerObenSlots + 7).add();
}
