// The lightning gun's bolt and what comes with it: the builder that makes or moves the bolt, the strike (scorch,
// broken glass), the bolt's light, the sparks at both ends, the smoke along it and the glow blobs.
#include "game/scripts/shots/sl_shots_blitz.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_counter.h"

namespace sl_shots_blitz {
namespace {

// While the gun fires, `fG_erzeugeBlitz` builds a bolt or moves the one the weapon holds, then
// feeds its glow, strike, sparks and smoke. The bolt's own step only advances its timers and
// checks that the owner still fires; the builder reads those timers to pace scorches and smoke.
// The bolt destroys its light and glow when it ends, but the spark and smoke emitters hold a
// reference back to it and stay until it is gone and their last particle has vanished.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}
float frac() { return SLrandomFraction(); }
// Gives 0 to n - 1, so n must be above 0. The unsigned modulo keeps the result from going
// negative.
int below(int n) { return int(GLrandom() % uint32_t(n)); }
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }
float length(const CXvec3& v) { return std::sqrt(v * v); }
// A vector with every part below 0.001 comes back unchanged, which avoids dividing by zero. The
// result is then not of length 1, and points built from it stay close to their start.
CXvec3 normalised(const CXvec3& v) {
  if (std::fabs(v.x) >= 0.001f || std::fabs(v.y) >= 0.001f || std::fabs(v.z) >= 0.001f) return v * (1.0f / length(v));
  return v;
}

// Without a counter object nothing is counted.
void countBolt() {
  if (o_quelm_counter* c = GLshotCounters()) ++c->firedEZ;
}

// Works on an empty reference too, and leaves it null in either case, so it can be called
// repeatedly.
void destroy(SLref<>& ref) {
  if (TXslObject* o = ref.get()) GLslcppDestroyObject(o);
  ref = nullptr;
}

// An emitter that is gone is skipped. The copy gives the slot a vector it may write to without
// touching the caller's.
void add(SLref<>& particles, const r_vector& at, int n) {
  r_vector p = at;
  if (TXslObject* o = particles.get()) SL_call(o, slot_blitz_particle_addParticle, p, n);
}

// 0 to 28 plus 6, so 6 to 34 pieces.
int glassPieces() { return below(29) + 6; }

// ---------------------------------------------------------------- blitz_shot

// The held weapon of the bolt's owner; null when the owner is no player or holds none.
o_quelmWeapon* heldWeapon(const o_blitz_shot* self) {
  // The class tests come before each cast, so a non-null result also proves that the owner is a
  // `player_beine`; the bolt's step relies on that.
  TXslObject* owner = self->owner.get();
  if (!owner || !GLslcppObjectIsA(owner, "player_beine")) return nullptr;
  TXslObject* w = static_cast<o_player_beine*>(owner)->waffe.get();
  return w && GLslcppObjectIsA(w, "quelmWeapon") ? static_cast<o_quelmWeapon*>(w) : nullptr;
}

o_blitz_shot* fC_blitz_shot__666init(o_blitz_shot* self, r_vector& position, TXslObject* owner) {
  fE_quelm_shot__666init(self, kBlitzModel, position, owner);
  self->flags |= kBlitzStretchedFlag;
  self->endPoint = cv(position);
  self->animSpeed = 20.0f;
  r_vector blue{0, 0, 0.5f};
  self->light = SL_new<o_shot_light_blitz, r_vector&, r_vector&>(position, blue);
  // The four emitters get the bolt as their `keepAlive`. That reference, not the bolt's own one to
  // them, decides how long they last.
  self->sparks = SL_new<o_particle_blitzfunken, r_vector&, TXslObject*>(position, self);
  self->weldSparks = SL_new<o_particle_schweissfunken, r_vector&, TXslObject*>(position, self);
  self->weldSparks2 = SL_new<o_particle_schweissfunken2, r_vector&, TXslObject*>(position, self);
  self->smoke = SL_new<o_particle_blitz_rauch, r_vector&, TXslObject*>(position, self);
  self->scale.x = 0.4f;
  countBolt();
  return self;
}

void s1_blitz_shot_start(o_blitz_shot* self) {
  // These timers only grow here. The builder sets them back when it has used them.
  self->crackTimer += SL_curdeltatime;
  self->smokeTimer += SL_curdeltatime;
  TXslObject* owner = self->owner.get();
  if (!owner) die(self);
  self->animTime += self->animSpeed * SL_curdeltatime;
  // An owner without a held weapon ends the bolt (it has nothing left to fire it).
  const o_quelmWeapon* w = heldWeapon(self);
  if (!w) die(self);
  // `blitz_behalten` keeps the bolt whatever the weapon is doing. Otherwise the weapon must be in
  // its animation state with the lightning gun selected, or the bolt ends in this step. The cast
  // is covered by the successful `heldWeapon` above.
  if (static_cast<o_player_beine*>(owner)->blitz_behalten) return;
  if (w->stateCrc == kWeaponAnimationCrc && w->aktuelle_waffe == kWeaponLightning) return;
  die(self);
}
void s1_blitz_shot_smaller(o_blitz_shot*) {}
// Empty on purpose of the slot: the shot base's method would send the bolt to "death" at the first
// wall. Glass and scorch marks are handled by `strike`.
void fB_blitz_shot_touchedLevel(o_blitz_shot*) {}

// Light and glow have no end of their own tied to the bolt, so they are destroyed here. The
// emitters are only let go, which lets sparks and smoke already in the air finish.
void fB_blitz_shot__666exit(o_blitz_shot* self) {
  destroy(self->light);
  destroy(self->glow);
  self->sparks = nullptr;
  self->weldSparks = nullptr;
  self->weldSparks2 = nullptr;
  self->smoke = nullptr;
}

// ---------------------------------------------------------------- shot_light_blitz

o_shot_light_blitz* fC_shot_light_blitz__666init(o_shot_light_blitz* self, r_vector& position, r_vector& colour) {
  fC_shot_light__666init(self, position, colour);
  return self;
}
// Replaces the parent's step, which would end the light after 0.4 s. This one lasts until the
// bolt's exit destroys it.
void s1_shot_light_blitz_start(o_shot_light_blitz*) {}

// ---------------------------------------------------------------- the sparks

struct SparkKind {
  int texture;
  float size;
  float fall;   // 0: the muzzle sparks (half speed, fall 8, gone above 20)
  float limit;  // the upward velocity at which a spark is gone
};
// The fall of 0 is not what moves these sparks; their step passes its own 8.0.
constexpr SparkKind kMuzzleSparks{int(0x10030601u), 0.02f, 0.0f, 20.0f};
constexpr SparkKind kWeldSparks{int(0x10030602u), 0.1f, 8.0f, 16.0f};
constexpr SparkKind kWeldSparks2{int(0x10030603u), 0.1f, 16.0f, 16.0f};

void sparkInit(o_particle_blitzfunken* self, const SparkKind& k, const r_vector& position, TXslObject* keepAlive) {
  self->scale = {1, 1, 1};
  // A size that is not negative and a colour other than 0xFFFFFFFF tell the host to use the
  // emitter's values, so a spark record carries neither.
  self->size = k.size;
  self->colour = 0xFEFFFFFFu;
  self->drawFlags |= 1;
  self->texture = k.texture;
  self->position = cv(position);
  self->keepAlive = keepAlive;
}

o_particle_blitzfunken* fC_particle_blitzfunken__666init(o_particle_blitzfunken* self, r_vector& position,
                                                         TXslObject* keepAlive) {
  sparkInit(self, kMuzzleSparks, position, keepAlive);
  return self;
}
o_particle_schweissfunken* fC_particle_schweissfunken__666init(o_particle_schweissfunken* self, r_vector& position,
                                                               TXslObject* keepAlive) {
  sparkInit(self, kWeldSparks, position, keepAlive);
  // The shared init does not set `fall`, and the weld step reads it from the object.
  self->fall = kWeldSparks.fall;
  return self;
}
o_particle_schweissfunken2* fC_particle_schweissfunken2__666init(o_particle_schweissfunken2* self, r_vector& position,
                                                                 TXslObject* keepAlive) {
  sparkInit(self, kWeldSparks2, position, keepAlive);
  self->fall = kWeldSparks2.fall;
  return self;
}

// `k` runs from 0 to 10, so the factor goes from 1.0 through 0 at k = 5 to -1.0. The vertical part
// is then replaced: y points down, so weld sparks set off downwards and muzzle sparks upwards.
// With n of 0 or less nothing is added.
void addSparks(o_particle_blitzfunken* self, const r_vector& position, int n, bool weld) {
  for (int i = 0; i < n; ++i) {
    const int k = below(11);
    CXvec3 v = SLrandomDirection(float(5 - k) * 0.2f);
    v.y = weld ? frac() : -3.0f * frac();
    r_blitz_spark& s = self->particles.push();
    s.position = cv(position);
    s.velocity = v;
  }
}
void fD_particle_blitzfunken_addParticle(o_particle_blitzfunken* self, r_vector& position, int n) {
  addSparks(self, position, n, false);
}
void fD_particle_schweissfunken_addParticle(o_particle_schweissfunken* self, r_vector& position, int n) {
  addSparks(self, position, n, true);
}

void sparkStep(o_particle_blitzfunken* self, float speed, float fall, float limit) {
  // Both conditions are needed: a living bolt may add sparks to an empty emitter at any time, and
  // without a bolt the remaining sparks still have to fall.
  if (!self->keepAlive.get() && self->particles.size() == 0) die(self);
  const float dt = SL_curdeltatime;
  for (int i = 0; i < self->particles.size();) {
    r_blitz_spark& s = self->particles[i];
    s.position += s.velocity * (dt * speed);
    // The fall raises y until it passes the limit, which is what ends a spark. From 0, a weld
    // spark at fall 8 reaches 16 after about 2 s, and the second kind at fall 16 after about 1 s.
    s.velocity.y += fall * dt;
    if (s.velocity.y > limit) {
      // The index stays put, so the spark that now sits there gets its step as well. `s` must not
      // be used after the removal.
      self->particles.remove(i);
      continue;
    }
    ++i;
  }
}
void s1_particle_blitzfunken_start(o_particle_blitzfunken* self) { sparkStep(self, 0.5f, 8.0f, kMuzzleSparks.limit); }
// Serves both weld kinds, as the second registers no step of its own. They differ by `fall` and
// share the limit of 16.
void s1_particle_schweissfunken_start(o_particle_schweissfunken* self) {
  sparkStep(self, 1.0f, self->fall, kWeldSparks.limit);
}

// ---------------------------------------------------------------- particle_blitz_rauch

o_particle_blitz_rauch* fC_particle_blitz_rauch__666init(o_particle_blitz_rauch* self, r_vector& position,
                                                         TXslObject* keepAlive) {
  self->texture = int(0x10030401u);
  // The negative size and the colour 0xFFFFFFFF make the host read size and colour from each
  // record, unlike the sparks.
  self->size = -1.0f;
  self->colour = 0xFFFFFFFFu;
  self->scale = {1, 1, 1};
  self->position = cv(position);
  self->keepAlive = keepAlive;
  // The drifts are drawn once per emitter and handed to the smoke step each time. Their y lies
  // between -0.3 and -3.3, so each one leads upwards.
  for (CXvec3& d : self->drift) {
    const float a = frac(), b = frac(), c = frac();
    d = {0.5f - a, -0.3f - 3.0f * b, 0.5f - c};
  }
  return self;
}

void fD_particle_blitz_rauch_addParticle(o_particle_blitz_rauch* self, r_vector& position, int n) {
  GLshotSmokeAdd(self->particles, position, n, 0.05f, 0x00FFFFFFu, 0.2f);
}

void s1_particle_blitz_rauch_start(o_particle_blitz_rauch* self) {
  // Same rule as for the sparks: the smoke outlasts the bolt until its last puff is gone.
  if (!self->keepAlive.get() && self->particles.size() == 0) die(self);
  GLshotSmokeStep(self->particles, self->drift, 0.4f, 1275.0f, 0);
}

// ---------------------------------------------------------------- bouncer_blitz

o_bouncer_blitz* fF_bouncer_blitz__666init(o_bouncer_blitz* self, r_vector& position, r_vector& direction,
                                           TXslObject* owner, TXslObject* target, int model, float speed) {
  // Must run before the velocity is multiplied, since `speed` is a factor on what this call sets
  // up. The scale is then drawn between 0.4 and 1.2.
  GLmoerserBounceInit(self, position, direction, owner, target, model);
  self->velocity *= speed;
  const float s = 0.4f + 0.8f * frac();
  self->scale = {s, s, s};
  return self;
}
void s1_bouncer_blitz_start(o_bouncer_blitz*) {}
// Size is halved, but velocity keeps only 0.4 of itself: a speed of 1.0 becomes 0.4 and then 0.16.
void fB_bouncer_blitz_halbiereSpeed(o_bouncer_blitz* self) {
  self->scale = self->scale * 0.5f;
  self->velocity *= 0.4f;
}

// ---------------------------------------------------------------- the builder's steps

void strike(o_blitz_shot* bolt, const r_vector& from, const r_vector& to, const CXvec3& p1, const r_vector& angles,
            int hitObject) {
  // A strike is due when enough time has passed or the end has moved far enough from the last
  // mark. A new bolt starts with that mark at its own end point, so its first call does not count
  // as moved.
  const bool timed = bolt->crackTimer > kBlitzCrackTime;
  const bool moved = length(cv(to) - bolt->lastCrackPoint) > kBlitzCrackMove;
  if (!timed && !moved) return;
  // Broken glass ends the strike with timer and mark untouched, so the next call may break more at
  // once.
  if (GLshotBreakGlass(to, from, 0.8f, &glassPieces, 30.0f, 50.0f) > 0) return;
  // On an object, a strike that is due by time only restarts the timer and the mark; no scorch is
  // left.
  if (hitObject && timed) {
    bolt->crackTimer = 0;
    bolt->lastCrackPoint = cv(to);
    return;
  }
  // A bolt resting on one spot of the level leaves no second scorch. Its timer runs on, so glass
  // is tried again with each call.
  if (!moved) return;
  bolt->crackTimer = 0;
  bolt->lastCrackPoint = cv(to);
  r_vector at = rv(p1);
  // The sprite is made by class name, so its type is tested before the angles are written.
  auto* scorch = SL_newByName<int, r_vector&, float>("fx_sprite_blitz_gluehen", int(kBlitzScorchSprite), at, 1.0f);
  if (scorch && GLslcppObjectIsA(scorch, "basesprite")) static_cast<o_basesprite*>(scorch)->angles = cv(angles);
}

void glow(o_blitz_shot* bolt, float d, const CXvec3& p1, const r_vector& to, const r_vector& angles) {
  // Too far away, the glow is removed; it is made anew when the end comes back within reach.
  if (d >= kBlitzGlowReach) return destroy(bolt->glow);
  if (!bolt->glow.get()) {
    r_vector at = to;
    bolt->glow = SL_newByName<int, r_vector&, float>("fx_sprite_blitz", int(kBlitzGlowSprite), at, 1.0f);
  }
  // Runs for a new and an old glow alike, so a fresh one made at `to` moves to `p1` in the same
  // call.
  if (TXslObject* g = bolt->glow.get(); g && GLslcppObjectIsA(g, "basesprite")) {
    static_cast<o_basesprite*>(g)->position = p1;
    static_cast<o_basesprite*>(g)->angles = cv(angles);
  }
}

}  // namespace
}  // namespace sl_shots_blitz

void fG_erzeugeBlitz(TXslObject* player, r_vector& from, r_vector& to, r_vector& angles, r_vector& direction,
                     int hitObject) {
  using namespace sl_shots_blitz;
  countBolt();
  if (!player || !GLslcppObjectIsA(player, "player_beine")) return;
  TXslObject* held = static_cast<o_player_beine*>(player)->waffe.get();
  if (!held || !GLslcppObjectIsA(held, "quelmWeapon")) return;
  SLref<>& ref = static_cast<o_quelmWeapon*>(held)->blitz;
  // An x of exactly -1 is the caller's signal to end the bolt; the other arguments are then not
  // used.
  if (from.x == -1.0f) return destroy(ref);
  const float d = length(cv(to) - cv(from));
  // Written this way round so that NaN is turned away along with zero length. An existing bolt
  // stays as it was.
  if (!(d > 0)) return;
  // An empty reference, or one to another class, leads to a new bolt, which the weapon then holds
  // for the next call.
  o_blitz_shot* bolt =
      ref.get() && GLslcppObjectIsA(ref.get(), "blitz_shot") ? static_cast<o_blitz_shot*>(ref.get()) : nullptr;
  if (!bolt) {
    bolt = SL_new<o_blitz_shot, r_vector&, TXslObject*>(from, player);
    ref = bolt;
    bolt->endPoint = bolt->lastCrackPoint = cv(to);
  } else {
    SL_call(bolt, slot_baseshot_setorigin, from);
    bolt->position = cv(from);
  }
  // The model is stretched along its z axis to span the distance, so this has to be set again
  // whenever either end moves.
  bolt->scale.z = d * kBlitzStretch;
  bolt->angles = cv(angles);
  const CXvec3 n = normalised(cv(direction));
  // Nine tenths of the way, so for a distance of 10 the glow, scorch and weld sparks sit 9 from
  // the muzzle, short of the surface.
  const CXvec3 p1 = cv(from) + n * (0.9f * d);
  glow(bolt, d, p1, to, angles);
  strike(bolt, from, to, p1, angles, hitObject);
  add(bolt->weldSparks, rv(p1), 1);
  add(bolt->weldSparks2, rv(p1), 1);
  add(bolt->sparks, from, 2);
  // The builder may be called again while the sound still runs; the test keeps it from being
  // started on top of itself.
  if (!fB_soundisplaying(kBlitzSound)) GLshotSound(kBlitzSound, -100, from, 0);
  const CXvec3 p2 = cv(from) + n * (0.95f * d);
  // Smoke and a flying blob come together, at most once per interval, however often the builder is
  // called.
  if (bolt->smokeTimer > kBlitzSmokeTime) {
    add(bolt->smoke, rv(p2), 1);
    bolt->smokeTimer = 0;
    // Drawn into named values first, because C++ does not fix the order in which function
    // arguments are evaluated. `way` has a y of 0 or less, so the blob starts upwards.
    const float r0 = frac(), r1 = frac(), r2 = frac(), r3 = frac();
    r_vector at = rv(p2), way{r1 - 0.5f, -2.0f * r2, r3 - 0.5f};
    SL_new<o_bouncer_blitz, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float>(
        at, way, nullptr, nullptr, kBlitzBlobModel, 1.0f + 0.5f * r0);
  }
}

void SLregisterShotsBlitz() {
  using namespace sl_shots_blitz;
  if (GLslcppClassFind(GLcrc32("blitz_shot"))) return;
  // Brings in `shot_light` and, through it, `quelm_shot`; the next call brings the bouncing shot's
  // base. Both must exist before the classes below name them as parents.
  SLregisterQuelmRocket();
  SLregisterMoerserBase();
  SLclass<o_blitz_shot, o_quelm_shot>("blitz_shot", 3)
      .init<&fC_blitz_shot__666init>()
      .exit<&fB_blitz_shot__666exit>()
      .method<&fB_blitz_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .state<nullptr, &s1_blitz_shot_start>("start")
      .state<nullptr, &s1_blitz_shot_smaller>("smaller")
      .fields(&o_blitz_shot::light, &o_blitz_shot::glow, &o_blitz_shot::sparks, &o_blitz_shot::weldSparks,
              &o_blitz_shot::weldSparks2, &o_blitz_shot::smoke)
      .slots(kQuelmShotSlots + 1)
      .add();
  SLclass<o_shot_light_blitz, o_shot_light>("shot_light_blitz", 1)
      .init<&fC_shot_light_blitz__666init>()
      .state<nullptr, &s1_shot_light_blitz_start>("start")
      .add();
  SLclass<o_particle_blitzfunken, o_particle>("particle_blitzfunken", 1)
      .init<&fC_particle_blitzfunken__666init>()
      .method<&fD_particle_blitzfunken_addParticle>(slot_blitz_particle_addParticle)
      .state<nullptr, &s1_particle_blitzfunken_start>("start")
      .fields(&o_particle_blitzfunken::particles, &o_particle_blitzfunken::keepAlive)
      .slots(6)
      .add();
  SLclass<o_particle_schweissfunken, o_particle_blitzfunken>("particle_schweissfunken", 1)
      .init<&fC_particle_schweissfunken__666init>()
      .method<&fD_particle_schweissfunken_addParticle>(slot_blitz_particle_addParticle)
      .state<nullptr, &s1_particle_schweissfunken_start>("start")
      .slots(6)
      .add();
  // Only the init differs, so the step and `addParticle` come from the parent class.
  SLclass<o_particle_schweissfunken2, o_particle_schweissfunken>("particle_schweissfunken2", 1)
      .init<&fC_particle_schweissfunken2__666init>()
      .slots(6)
      .add();
  SLclass<o_particle_blitz_rauch, o_particle>("particle_blitz_rauch", 1)
      .init<&fC_particle_blitz_rauch__666init>()
      .method<&fD_particle_blitz_rauch_addParticle>(slot_blitz_particle_addParticle)
      .state<nullptr, &s1_particle_blitz_rauch_start>("start")
      .fields(&o_particle_blitz_rauch::particles, &o_particle_blitz_rauch::keepAlive)
      .slots(6)
      .add();
  SLclass<o_bouncer_blitz, o_moerser_bounce_shot>("bouncer_blitz", 6)
      .init<&fF_bouncer_blitz__666init>()
      .method<&fB_bouncer_blitz_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed)
      .state<nullptr, &s1_bouncer_blitz_start>("start")
      .slots(kMoerserSlots)
      .add();
  SL_addfunction<&fG_erzeugeBlitz>();
}
