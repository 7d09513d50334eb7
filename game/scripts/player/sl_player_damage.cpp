// The player's one damage path (shots, enemies, falls, explosions), its hit and death sounds, the death
// sequence, the dying and dead states with the tracker view, and the weapon a dead player leaves.
#include "game/scripts/player/sl_player_damage.h"

#include <cmath>

#include "core/xcrc32.h"
#include "game/physics/physics.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_screen_quelm.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_camera.h"
#include "game/scripts/player/sl_player_damage_rules.h"
#include "game/scripts/player/sl_player_fire.h"
#include "game/scripts/player/sl_player_goodies.h"
#include "game/scripts/player/sl_player_keys.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"

namespace sl_player_damage {
namespace {

constexpr int kTargetKindPlayer = 1;
// Seconds between two blood wounds, so that a burst of shots does not create a particle for each
// one.
constexpr float kWoundPause = 0.25f;
constexpr float kHitSoundRepeat = 0.5f;  // a new hit sound waits this long after the last
constexpr float kDeepForHitSound = 1.4f;
constexpr float kDeepForDeathSound = 1.8f;
constexpr int kSoundVolume = -10;
constexpr uint32_t kHitSampleCB81 = 0x2000300C;
constexpr uint32_t kDeathSampleCB81 = 0x20003009;
constexpr uint32_t kDeathSampleDeep = 0x20001311;
constexpr uint32_t kHitSamplesDeep[3] = {0x20000571, 0x20000573, 0x20000575};
constexpr int kLegsModelCB81 = int(0xA000CB81u);
constexpr int kSpeechPriority = 4;
constexpr float kSpeechMaxWait = 0.4f;  // dropped unplayed when the queue is busy longer
constexpr uint32_t kBlutWunde = GLcrc32("blut_wunde");
constexpr float kUpperBodyPitchSpeed = 360;
constexpr float kRemovingDelay = 0.4f;
constexpr float kDeadTableAtLeast = 2.0f;  // a dead network player sees the frags table this long at least
constexpr int kMovementWord = 42;  // the movement vector the motion pass applies (words 42-44)
constexpr int kAnimTimeWord = 18, kAnimStartWord = 19, kAnimEndWord = 20;
constexpr uint32_t kPlayerGore = 0x20000;
constexpr int kStumpPart = 10;
// Seconds in `ai_dead`: the trail follows the stump up to the first value, and the body stops
// taking physics steps after the second.
constexpr float kBloodTrail = 1.0f, kBloodStill = 2.0f;
constexpr uint32_t kBloodStumpKind = GLcrc32("kopf_ab"), kBloodTrailKind = GLcrc32("blut_trails_soft");
constexpr uint32_t kBloodDecal = 0x100A0312, kBloodDecalReduced = 0x100A0315;
constexpr int kBloodDecalLife = 40000;
// The fading decal of the trail's second: half the pool's size, half a second whole, then faded in half a second.
constexpr float kFirstBloodShare = 0.5f, kFirstBloodFade = 1.0f / 500.0f;
constexpr int kFirstBloodLife = 500;
// The gap between the two depths keeps bubbles from flickering at the edge: between 2.0 and 2.2 an
// existing bubble stays, but no new one starts.
constexpr float kBubbleDepth = 2.0f, kNewBubbleDepth = 2.2f, kNewBubbleAfter = 2.0f;
constexpr uint32_t kBubblesKind = GLcrc32("bubbles_single");

// Null also for a level of another class, so a result that is not null means the network members
// can be read.
o_levelNetwork* levelOf(const o_player_beine* self) {
  TXslObject* l = self->level.get();
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l) : nullptr;
}
o_levelTest* levelTestOf(const o_player_beine* self) {
  TXslObject* l = self->level.get();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}
// True implies that `levelOf` returns a level. The dead states rely on this and use that pointer
// without a test of their own.
bool networkGame(const o_player_beine* self) {
  const o_levelNetwork* l = levelOf(self);
  return l && (l->serverFlag || l->clientFlag);
}
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }

// A particle of this kind (CRC-32 of its name without "part_"), once the particle kinds have it.
TXslObject* particleOf(uint32_t kind, const char* className) {
  // An unregistered class, a missing create function and an object that is no particle all end in
  // null, and callers then skip the effect. A returned object can be cast to `o_particle`.
  if (!GLslcppClassFind(GLcrc32(className))) return nullptr;
  auto* create = SL_getfunction<TXslObject*(int)>("createParticle");
  TXslObject* p = create ? create(int(kind)) : nullptr;
  return p && GLslcppObjectIsA(p, "particle") ? p : nullptr;
}

// ---------------------------------------------------------------- sounds

void fB_player_beine_hitSoundSpielen(o_player_beine* self) {
  const float now = GLplayerLevelTime(self);
  if (now < self->treffer_sound_bis) return;
  // The pause is set before a sample is chosen, so a spoken line, or one that finds no level to
  // speak it, blocks the next hit sound as well.
  self->treffer_sound_bis = now + kHitSoundRepeat;
  uint32_t sample;
  if (self->model == kLegsModelCB81) {
    sample = kHitSampleCB81;
  } else if (self->wassertiefe > kDeepForHitSound) {
    sample = kHitSamplesDeep[fB_random(3)];
  } else {
    // Draws 8 and 9 are spoken lines and can come up only with more than 60 health. `doDamage`
    // calls this before it stores the new pools, so the health tested is the one before the hit.
    const int draw = fB_random(self->a_plasma > 60 ? 10 : 8);
    sample = kPlayerHitSamples[draw];
    if (draw >= 8) {
      // Speech goes through the level's queue, not into the world as a sound at the eye. Without a
      // `levelTest` nothing is played for this draw.
      if (o_levelTest* l = levelTestOf(self))
        SL_call(l, slot_levelTest_spiele_sprach_sample, int(sample), kSpeechPriority, kSpeechMaxWait);
      return;
    }
  }
  r_vector eye = rv(self->position + self->augen);
  call_fF_world_insertSound(int(sample), kSoundVolume, eye, 0);
}

void fB_player_beine_deathSoundSpielen(o_player_beine* self) {
  uint32_t sample = kDeathSampleCB81;
  // The legs' model decides first; only other models look at the water depth and, above the deep
  // mark, draw one of seven samples.
  if (self->model != kLegsModelCB81)
    sample = self->wassertiefe >= kDeepForDeathSound ? kDeathSampleDeep : kPlayerDeathSamples[fB_random(7)];
  // The same sample is not started again while it is still playing.
  if (fB_soundisplaying(sample)) return;
  r_vector at = rv(self->position);
  call_fF_world_insertSound(int(sample), kSoundVolume, at, 0);
}

// ---------------------------------------------------------------- the damage path

int fC_player_beine_warAngriffsrichtungVonVorne(o_player_beine* self, TXslObject* attacker) {
  // No attacker, the player itself and an object without a position in `base` all count as not
  // from the front, so a heavy death then uses the other sequence.
  if (!attacker || attacker == self || !GLslcppObjectIsA(attacker, "base")) return 0;
  return GLplayerAttackFromFront(self->position, self->angles.y, static_cast<o_base*>(attacker)->position) ? 1 : 0;
}

void fD_player_beine_deathAnimationFestlegen(o_player_beine* self, TXslObject* attacker, int amount) {
  // The direction matters only from 20 damage up, and the random draw only below it. 25 from the
  // front gives kind 4, 25 from elsewhere kind 3, and 10 gives one of the kinds 0 to 2.
  const bool front = amount >= 20 && SL_call(self, slot_player_beine_warAngriffsrichtungVonVorne, attacker);
  const int kind = GLplayerDeathKind(amount, front, amount >= 20 ? 0 : fB_random(3));
  const TXdeathSequence& s = kPlayerDeathSequences[kind];
  GLwordFloat(self, kAnimStartWord) = s.start;
  GLwordFloat(self, kAnimEndWord) = s.end;
  GLwordFloat(self, kAnimTimeWord) = s.start;
  // An ended flag left over from the previous animation would make `ai_death` move on to `ai_dead`
  // in its first frame, so it is cleared along with the backwards flag. Holding at the end keeps
  // the body in the last pose.
  self->flags = (self->flags & ~(kPlayerAnimBackwards | kBaseSequenceEnded)) | kBaseHoldAtEnd;
}

// The camera's kick and the screen overlay's damage flash, both by the whole amount.
void showHit(o_player_beine* self, float amount) {
  // Kick and flash use the same whole number. Either receiver may be missing, and the other still
  // gets its call.
  const int whole = GLquelmShotDamageToInt(amount);
  TXslObject* cam = self->kamera.get();
  if (cam && GLslcppObjectIsA(cam, "playerCamera")) SL_call(cam, slot_playerCamera_gotHit, whole);
  TXslObject* screen = self->screen.get();
  if (screen && GLslcppObjectIsA(screen, "screen_quelm"))
    SL_call(screen, slot_screen_quelm_do_damage_flash, float(whole));
}

// The world's counter of the player's lost hit points.

void countLost(float counted) {
  auto* w = static_cast<o_world*>(fA_getworldobject());
  TXslObject* c = w && GLslcppObjectIsA(w, "world") ? w->counterObject.get() : nullptr;
  if (c && GLslcppObjectIsA(c, "quelm_counter"))
    static_cast<o_quelm_counter*>(c)->playerHitpointsLost += GLquelmShotDamageToInt(counted);
}

// Tells a shot that it killed its target. Damage that came through `getDamage` carries no shot, so
// nothing is told then.
void targetKilled(TXslObject* shot) {
  if (shot && GLslcppObjectIsA(shot, "quelm_shot")) SL_call(shot, slot_quelm_shot_s_target_killed);
}

// Every damage route in this module ends here. The rules work on a copy of the pools, and the
// record changes only once they report the damage as taken. `result` is written only for outcomes
// 1 and 2, so the caller has to set it beforehand.
void fF_player_beine_doDamage(o_player_beine* self, float amount, TXslObject* attacker, TXslObject* shot, int& result) {
  TXdamageGuards guards;
  guards.dead = self->tot != 0;
  guards.networkCopy = self->netzwerk_dummy != 0;
  guards.ownDrone = attacker && attacker == self->drohne.get();
  guards.shieldGoodie = self->schild != 0;
  guards.protectiveField = self->schutzfeld != 0;
  TXdamagePools pools{self->a_plasma, self->p_plasma};
  const TXdamageResult r = GLplayerApplyDamage(pools, amount, guards);
  // Damage that is not taken leaves no trace here: no sound, no kick, no change of the last
  // attacker, and `result` stays as the caller set it.
  if (!r.taken) return;
  // Has to come before the pools are stored, because the choice of sample reads the old health.
  SL_call(self, slot_player_beine_hitSoundSpielen);
  showHit(self, r.amount);
  self->letzter_angreifer = attacker;
  countLost(r.counted);
  self->a_plasma = pools.a_plasma;
  self->p_plasma = pools.p_plasma;
  if (r.result == 1) {
    result = 1;
    SL_call(self, slot_player_beine_deathAnimationFestlegen, attacker, GLquelmShotDamageToInt(r.amount));
    // The sequence is set and the killer stored before the states change: `ai_death` waits for
    // that sequence to end, and `ai_dead` reads the killer to find the kind of death.
    self->moerder = attacker;
    SL_stateset(self, GLcrc32("ai_death"));
    if (TXslObject* oben = self->oben.get()) SL_stateset(oben, GLcrc32("ai_death"));
    targetKilled(shot);
  } else if (r.result == 2) {
    // With outcome 2 the shot is told of a kill, but the player does not enter a death state here.
    targetKilled(shot);
    result = 2;
  }
}

// The kind of damage is ignored, and a null shot marks damage that no projectile caused.
void fF_player_beine_getDamage(o_player_beine* self, TXslObject* attacker, float amount, int, int& result) {
  SL_call(self, slot_player_beine_doDamage, amount, attacker, static_cast<TXslObject*>(nullptr), result);
}

void fE_player_beine_inflictDamage(o_player_beine* self, TXslObject* attacker, float amount, int kind) {
  // The callee writes through a reference, so a local is needed even though the outcome is
  // dropped.
  int result = 0;
  SL_call(self, slot_player_beine_getDamage, attacker, amount, kind, result);
}

void woundAt(o_player_beine* self, const CXvec3& at) {
  const o_options* o = GLoptionsObject();
  // This option leaves out wounds altogether, while the blood pool only switches to its reduced
  // samples and particles.
  if (o && o->non_index_version) return;
  const float now = GLplayerLevelTime(self);
  if (now < self->wunde_zeit) return;
  self->wunde_zeit = now + kWoundPause;
  // The wound shows once the particle kinds have its emitter.
  if (TXslObject* p = particleOf(kBlutWunde, "part_blut_wunde")) static_cast<o_particle*>(p)->position = at;
}

void fC_player_beine_touchedShot(o_player_beine* self, TXslObject* shot) {
  if (!shot || !GLslcppObjectIsA(shot, "baseshot")) return;
  auto* s = static_cast<o_baseshot*>(shot);
  // A `baseshot` that is no `quelm_shot` carries 0 damage, yet still goes through the wound and
  // the damage path.
  const float amount =
      GLslcppObjectIsA(shot, "quelm_shot") ? float(SL_call(shot, slot_quelm_shot_get_damage, kTargetKindPlayer)) : 0;
  if (networkGame(self)) {
    self->netz_treffer_position = s->position;
    self->netz_treffer_effekt = 1;
  }
  // The wound is drawn before the damage is judged, so a hit that the guards stop still shows one.
  woundAt(self, s->position);
  int result = 0;
  SL_call(self, slot_player_beine_doDamage, amount, s->owner.get(), shot, result);
}

// Fills the base class's touch slot with an empty method, so that touching an object does nothing
// to the legs by itself.
void fC_player_beine_touchedObject(o_player_beine*, TXslObject*) {}

// ---------------------------------------------------------------- blood

void fD_player_beine_getStumpfPosition(o_player_beine* self, r_vector& out, int part) {
  SL_call(self, slot_person_getShotPosition, out, part);
}

bool reducedBlood() {
  // Without an options object the full blood is used.
  const o_options* o = GLoptionsObject();
  return o && o->non_index_version;
}

// The blood pool of a dead player: a trail from the stump during the first second, then one decal on the floor
// under the stump; the body stops taking physics steps with the gore switch or after 2 s.
void fB_player_beine_blutlache(o_player_beine* self) {
  // Stands before the early return because the pool is finished after 1 s while the body comes to
  // rest after 2 s. Behind that return the time limit would never be reached.
  if (self->flags & kPlayerGore || self->stateTime > kBloodStill) self->flags |= kPlayerNoPhysics;
  if (!self->blutlache_an) return;
  r_vector stump{};
  SL_call(self, slot_player_beine_getStumpfPosition, stump, kStumpPart);
  if (self->stateTime < kBloodTrail) {
    TXslObject* trail = self->blut_partikel.get();
    // A stored trail is reused, so the particle and the first decal are not created again while it
    // lives; afterwards it only follows the stump.
    if (!trail) {
      trail = reducedBlood() ? particleOf(kBloodTrailKind, "part_blut_trails_soft")
                             : particleOf(kBloodStumpKind, "part_kopf_ab");
      self->blut_partikel = trail;
      // The first blood under the stump, fading out within the trail's second once it has lain its while.
      fH_lev1decaladd(stump, (reducedBlood() ? kBloodDecalReduced : kBloodDecal) + uint32_t(self->blut_variante),
                      0xFFFFFFFFu, self->blut_groesse * kFirstBloodShare, float(fB_random(360)), kFirstBloodLife,
                      kFirstBloodFade);
    }
    if (trail && GLslcppObjectIsA(trail, "particle"))
      static_cast<o_particle*>(trail)->position = {stump.x, stump.y, stump.z};
    return;
  }
  // The variant 0 to 2 is added to the first decal number, so the full set covers 0x100A0312 to
  // 0x100A0314 and the reduced one begins right after it.
  const uint32_t first = reducedBlood() ? kBloodDecalReduced : kBloodDecal;
  fH_lev1decaladd(stump, first + uint32_t(self->blut_variante), 0xFFFFFFFFu, self->blut_groesse, float(fB_random(360)),
                  kBloodDecalLife, 0);
  if (TXslObject* trail = self->blut_partikel.get()) SL_die(trail);
  // Ends the drawing, so the lasting decal is laid only once per death.
  self->blutlache_an = 0;
}

// ---------------------------------------------------------------- bubbles under water

void fB_player_beine_create_player_bubbles(o_player_beine* self) {
  TXslObject* current = self->blasen.get();
  // Rising above 2.0 ends the current bubble at once and skips the timer.
  if (self->wassertiefe < kBubbleDepth) {
    if (current) SL_die(current);
    return;
  }
  if (current) static_cast<o_particle*>(current)->position = self->position + self->augen;
  const float now = GLplayerLevelTime(self);
  if (now < self->blasen_zeit) return;
  // The next try comes after 0.3 to 1 s; a draw of 16384 gives about 0.65 s. The time is set
  // before the depth test, so a refused bubble waits as long as a created one.
  self->blasen_zeit = now + 0.3f + 0.7f * float(fB_random(32768)) / 32767.0f;
  if (self->wassertiefe < kNewBubbleDepth || self->unterwasser_zeit < kNewBubbleAfter) return;
  if (TXslObject* p = particleOf(kBubblesKind, "part_bubbles_single")) {
    static_cast<o_particle*>(p)->position = self->position + self->augen;
    self->blasen = p;
  }
}

// ---------------------------------------------------------------- dying and dead

// A zoomed view ends at once, with the zoom-out sample (the camera goes before it could end the zoom itself).
void zoomOutAtOnce(o_player_beine* self) {
  TXslObject* w = self->waffe.get();
  if (!w || !GLslcppObjectIsA(w, "quelmWeapon")) return;
  SL_call(w, slot_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken);
  TXslObject* c = self->kamera.get();
  // The sample is tied to a zoom that is still active after the weapon's own call, so a death
  // without zoom stays silent here.
  if (c && GLslcppObjectIsA(c, "playerCamera") && static_cast<o_playerCamera*>(c)->zoom > 0)
    SL_call(w, slot_quelmWeapon_aus_zoom_sample_spielen);
}

void s_player_beine_ai_death(o_player_beine* self) {
  zoomOutAtOnce(self);
  SL_call(self, slot_player_beine_quickMenuAusschalten);
  SL_call(self, slot_player_beine_deathSoundSpielen);
  self->tot = 1;
  // The legs are moved by this vector and not by their animation, so a leftover value would keep
  // the dead body sliding.
  GLwordVec(self, kMovementWord) = {0, 0, 0};
  // Only a player with a camera has a view to replace. Without one, no tracker is created and the
  // screen overlay is left alone.
  if (self->kamera.get()) {
    SL_call(self, slot_player_beine_create_tracker_cam);
    self->flags &= ~kPlayerOwnView;
    if (TXslObject* screen = self->screen.get()) SL_die(screen);
  }
}

void s1_player_beine_ai_death(o_player_beine* self) {
  if (TXslObject* oben = self->oben.get(); oben && GLslcppObjectIsA(oben, "base")) {
    float& pitch = static_cast<o_base*>(oben)->angles.x;
    const float step = kUpperBodyPitchSpeed * SL_curdeltatime;
    // Turns the upper body level without swinging past 0. In a frame of 0.02 s the step is 7.2, so
    // 30 becomes 22.8, and anything within 7.2 becomes exactly 0.
    pitch = std::fabs(pitch) <= step ? 0 : pitch - std::copysign(step, pitch);
  }
  if (!(self->flags & kBaseSequenceEnded)) return;
  // Pins the animation to the final frame, since the step that ended the sequence need not have
  // landed on it.
  GLwordFloat(self, kAnimTimeWord) = GLwordFloat(self, kAnimEndWord);
  SL_stateset(self, GLcrc32("ai_dead"));
}

void s_player_beine_ai_dead(o_player_beine* self) {
  TXslObject* killer = self->moerder.get();
  // A missing killer gives 0, the player itself 1 and another `player` 2. A killer of any other
  // class, such as an enemy, falls back to 0.
  self->todesart = !killer ? 0 : killer == self ? 1 : GLslcppObjectIsA(killer, "player") ? 2 : 0;
  if (self->todesart == 2) self->moerder_netz_id = static_cast<o_player_beine*>(killer)->netz_id;
  if (networkGame(self)) {
    self->flags |= kPlayerNetDead;
    o_levelNetwork* l = levelOf(self);
    // A client only sets its mark. On the serving side the level is told directly, and only for
    // the player with `netz_id` 0.
    if (l->clientFlag) {
      self->todes_marke = 1;
    } else if (self->netz_id == 0) {
      SL_call(l, slot_levelNetwork_dieserSpielerIstTOASTED, static_cast<TXslObject*>(self));
    }
    SL_call(self, slot_player_beine_waffe_des_toten_aufhebbar_machen, 1);
  }
  // Variant and size are drawn once on entry, so the first decal and the lasting one match. The
  // size runs from 1.00 to 1.49.
  self->blut_variante = fB_random(3);
  self->blut_groesse = 1.0f + float(fB_random(50)) / 100.0f;
  self->blutlache_an = 1;
  self->netz_tot = 1;
}

// Undoes what `ai_death` did to the view: the tracker goes, camera and overlay are created again,
// and the own-view flag returns. The upper body is restarted too, because it was sent into its own
// death state.
void revive(o_player_beine* self) {
  SL_stateset(self, GLcrc32("z_wait"));
  if (TXslObject* oben = self->oben.get()) SL_stateset(oben, kSlStartCrc);
  if (TXslObject* tracker = self->tracker.get()) SL_die(tracker);
  SL_call(self, slot_player_beine_normaleCameraUndScreenQuelmErstellen);
  self->flags |= kPlayerOwnView;
}

// Escape or either fire signal this frame.
bool goOnPressed() {
  const float* in = GLinputGet();
  return in[kSigMenu] != 0 || in[kSigFire] != 0 || in[kSigFire2] != 0;
}

void s1_player_beine_ai_dead(o_player_beine* self) {
  // Runs before the split, so the blood pool is drawn in network and single games alike.
  SL_call(self, slot_player_beine_blutlache);
  if (networkGame(self)) {
    // The frags table shows for two seconds and then until the player goes on with Escape or fire; the time in
    // the state counts, the legs' animation rests on the death sequence's last frame.
    if (self->stateTime < kDeadTableAtLeast || !goOnPressed()) {
      // The table is asked for again in each waiting frame. The function is looked up by name and
      // skipped if it is not there.
      if (auto* show = SL_getfunction<void()>(std::string_view("show_net_status"))) show();
      return;
    }
    // The respawn is the network game's; the host asks for the new player.
    o_levelNetwork* l = levelOf(self);
    // Only the serving side asks the level for a new player; a client goes straight on to removing
    // its old one.
    if (!l->clientFlag) SL_call(l, slot_levelNetwork_starteDiesenSpielerNeu, static_cast<TXslObject*>(self));
    self->flags |= kPlayerNetDead;
    self->flags &= ~kPlayerOwnView;
    if (TXslObject* tracker = self->tracker.get()) SL_die(tracker);
    SL_stateset(self, GLcrc32("removing"));
    return;
  }
  SL_call(self, slot_player_beine_get_dead_keys);
  // The key handling reports the wish to go on by clearing `tot`, which is the only signal that
  // brings the player back here.
  if (!self->tot) revive(self);
}

void s1_player_beine_removing(o_player_beine* self) {
  // After 0.4 s the record becomes a network copy instead of being deleted. From then on
  // `doDamage` passes its `networkCopy` guard to the rules.
  if (self->stateTime < kRemovingDelay) return;
  self->netzwerk_dummy = 1;
  SL_stateset(self, GLcrc32("z_network_dummy"));
}

}  // namespace
}  // namespace sl_player_damage

// The timers for hit sounds, wounds and bubbles are all set and compared with this clock, so a new
// timer of the player should use it too. `p` must not be null.
float GLplayerLevelTime(const o_player_beine* p) {
  using namespace sl_player_damage;
  const o_levelNetwork* l = levelOf(p);
  return l ? l->levelTime : GLfuncLevelTime();
}

int GLplayerDeathKind(int amount, bool fromFront, int lightDraw) {
  if (amount >= 20) return fromFront ? 4 : 3;
  // A draw outside 0 to 2 falls back to kind 0, which keeps the result within the range 0 to 4 for
  // the sequence table.
  return lightDraw < 0 || lightDraw > 2 ? 0 : lightDraw;
}

void SLplayerDamageMethods(SLplayerBeineClass& c) {
  using namespace sl_player_damage;
  // The legs' registration fills its numbered slots with placeholders first, so this has to run
  // after that for these methods to take their places.
  c.method<&fC_player_beine_touchedObject>(slot_base_touchedObject)
      .method<&fC_player_beine_touchedShot>(slot_base_touchedShot)
      .method<&fE_player_beine_inflictDamage>(slot_base_inflictDamage)
      .method<&fF_player_beine_doDamage>(slot_player_beine_doDamage)
      .method<&fF_player_beine_getDamage>(slot_player_beine_getDamage)
      .method<&fC_player_beine_warAngriffsrichtungVonVorne>(slot_player_beine_warAngriffsrichtungVonVorne)
      .method<&fD_player_beine_deathAnimationFestlegen>(slot_player_beine_deathAnimationFestlegen)
      .method<&fB_player_beine_deathSoundSpielen>(slot_player_beine_deathSoundSpielen)
      .method<&fB_player_beine_hitSoundSpielen>(slot_player_beine_hitSoundSpielen)
      .method<&fD_player_beine_getStumpfPosition>(slot_player_beine_getStumpfPosition)
      .method<&fB_player_beine_blutlache>(slot_player_beine_blutlache)
      .method<&fB_player_beine_create_player_bubbles>(slot_player_beine_create_player_bubbles);
  SLplayerGoodieMethods(c);
  // Death is judged here by health at or below 0, not by `tot`, which is set only when `ai_death`
  // is entered.
  GLisDeadAddRule("player_beine",
                  [](const TXslObject* o) { return static_cast<const o_player_beine*>(o)->a_plasma <= 0; });
}

void SLplayerDamageStates(SLplayerBeineClass& c) {
  using namespace sl_player_damage;
  // The first function of a pair prepares the state on entry and the second runs while it lasts.
  // `removing` needs no preparation, as it only waits.
  c.state<&s_player_beine_ai_death, &s1_player_beine_ai_death>("ai_death")
      .state<&s_player_beine_ai_dead, &s1_player_beine_ai_dead>("ai_dead")
      .state<nullptr, &s1_player_beine_removing>("removing");
}
