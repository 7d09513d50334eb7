// `Explosion`, the debris shots and the functions that make debris. The blast does all its work in its first step
// (scorch, burning debris, radius damage, broken glass, a push for 0.3 s) and lives on as a sprite; steam follows
// after a second or at its end, whichever comes first.
#include "game/scripts/shots/sl_explosion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/natives/sl_splitter.h"

namespace sl_explosion {
namespace {

// Carries a blast from its entry step to the end of its sprite, and flies, lands and removes the
// pieces that blasts and broken things throw off. The entry step calls the scorch and debris
// method, the damage method and the field method in that order; the step body then ages the
// sprite, takes the push away and adds steam. The debris classes share one flight step that moves
// a piece from state "start" to "down" once its lower edge stops changing, and each class brings
// its own marks, sounds, harm and way of vanishing. The free functions near the end create such
// pieces, and the registration binds them to names that scripts and level code can look up.
constexpr uint32_t kDownCrc = GLcrc32("down");
constexpr uint32_t kShotBounce = 0x1, kShotMedium = 0x2, kShotStill = 0x4;

// Marks the object dead and leaves the running step at once, so no line after a call to this can
// touch the object again.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

float frac() { return SLrandomFraction(); }
// A bound of 0 or less gives 0 without drawing a number, which also keeps the modulo away from a
// zero divisor. Results stop at n - 1: randomBelow(6) ends at 5.
int randomBelow(int n) { return n > 0 ? GLrandom() % n : 0; }
// Functions such as fE_dematerializeObject take r_vector by non-const reference, so callers
// convert into a named local first and pass that.
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }
float length(const CXvec3& v) { return std::sqrt(v * v); }

// The vector at `len`, a zero vector stays zero.
CXvec3 withLength(const CXvec3& v, float len) {
  const float l = length(v);
  return l > 0 ? v * (len / l) : CXvec3{0, 0, 0};
}

// (x, z) turned about the y axis by `degrees`.
CXvec3 turnY(const CXvec3& v, float degrees) {
  const float a = degrees * 3.14159265f / 180.0f;
  return {std::cos(a) * v.x + std::sin(a) * v.z, v.y, std::cos(a) * v.z - std::sin(a) * v.x};
}

void playAt(uint32_t sample, const CXvec3& at) {
  r_vector p = rv(at), still{0, 0, 0};
  fH_soundplay3dx(sample, p, still, 5.0f, 150.0f, 0, 0);
}

// ---------------------------------------------------------------- Explosion

void makeSteam(o_Explosion* self) {
  // The body step asks for steam on every step past the delay and the exit asks once more; while
  // the stored emitter is alive, this check turns those repeats into nothing.
  if (self->steam.get()) return;
  TXslObject* e = fB_createParticle(int(GLcrc32("steam_explosion")));
  if (!e || !GLslcppObjectIsA(e, "particle")) return;
  auto* p = static_cast<o_particle*>(e);
  p->position = self->position - CXvec3{0, 0.5f, 0};
  // The kind jets along its local z; turned a quarter about x, that is up (y grows downwards).
  p->angles.x += 90.0f;
  self->steam = e;
}

void removeField(o_Explosion* self) {
  if (self->forceFieldSlot >= 0) GLforcefieldRemove(self->forceFieldSlot);
  // Forgetting the slot makes a second call harmless. The body step calls this on each step after
  // the push has ended, and a stale number could by then belong to some other field.
  self->forceFieldSlot = -1;
}

void s_Explosion_start(o_Explosion* self) {
  SL_call(self, slot_Explosion_erstelleOptischenEffekt);
  // Has to run before the field is made: this call works out the radius, and the field record
  // copies it.
  SL_call(self, slot_Explosion_damageZufuegen);
  self->forceFieldSlot = -1;
  SL_call(self, slot_Explosion_erstelle_Forcefield);
}

void s1_Explosion_start(o_Explosion* self) {
  if (self->stateTime > kExplosionFieldLife) removeField(self);
  if (self->stateTime > kExplosionSteamAfter) makeSteam(self);
  self->frameTime += kFxPictureStep;
  // With 10 pictures an ordinary sprite needs about ten steps to use up its time; the fast one
  // adds three picture steps at a time and is through on the fourth, at 12.
  if (uint32_t(self->model) == kExplosionFastSprite) self->frameTime += 2 * kFxPictureStep;
  // Written as a negated "greater than", so a model with no pictures ends on its first step.
  if (!(float(fB_spr3getpics(uint32_t(self->model))) * kFxPictureStep > self->frameTime)) die(self);
}

void fB_Explosion__666exit(o_Explosion* self) {
  // Covers sprites that finish before the steam delay. It must come before the steam reference is
  // cleared, or an emitter made earlier would go unnoticed and a second one would be added.
  makeSteam(self);
  removeField(self);  // an explosion ending early must not leave its push behind for good
  self->attacker = nullptr;
  self->steam = nullptr;
  for (int i = 0; i < kExplosionTouchedMax; ++i) self->touched[i] = nullptr;
}

// A field taken before a save is not in the restored level's table: take a new slot for what is left of it.
// A load puts every object back at its state's entry; the blast's entry (scorch, debris, damage, field) ran before
// the save when it has its radius, so it goes on in its body instead of hitting everything a second time.
void fB_Explosion_initAfterLoad(o_Explosion* self) {
  if (self->radius > 0) self->state = SLstateIndex<&s1_Explosion_start>;
  // A negative slot means the push had already ended, or never got a slot, so there is nothing to
  // put back.
  if (self->forceFieldSlot < 0) return;
  // The record stored in the object is complete, so the field returns with the same centre, radius
  // and force. If no slot is free, the result is negative again and removeField skips it.
  self->forceFieldSlot = GLforcefieldAdd(self->forceField);
}

void fB_Explosion_erstelleOptischenEffekt(o_Explosion* self) {
  r_vector at = rv(self->position);
  // Scorch marks vary in size from 0.9 to 2.1 and get a random turn, so that neighbouring blasts
  // don't look alike.
  const float size = 0.9f + 1.2f * frac();
  fH_lev1decaladd(at, kExplosionScorch, 0x1F1F1F, size, float(randomBelow(360)), 100000, 0.0001f);
  SL_call(self, slot_Explosion_erstelleTruemmer, 10);
}

// Throws the pieces in a fan: one random start velocity is turned about the vertical axis by the
// same angle after each piece. The y part lies between -5 and -2, which is upwards because y grows
// downwards.
void fC_Explosion_erstelleTruemmer(o_Explosion* self, int count) {
  count = std::max(count, 2);  // fewer would draw a random number modulo 0
  const float r0 = frac(), r1 = frac();
  CXvec3 v{r1, 3 * r0 - 5, 3.0f};
  // Drops a random part of less than half the pieces. For a count of 10, randomBelow(5) takes away
  // 0 to 4, leaving 6 to 10.
  const int n = std::max(2, count - randomBelow(count / 2));
  const float a = 306.0f / float(n);
  for (int i = 0; i < n; ++i) {
    const int model = int(0xA000E320u) + randomBelow(6);
    const float s = frac();
    // Speeds vary from 0.8 to 1.2 times the fan's velocity. The factor goes into a copy, so it
    // doesn't build up from piece to piece.
    const float f = 1.2f - 0.4f * frac();
    r_vector at = rv(self->position), zero{0, 0, 0}, velocity = rv(v * f);
    SL_newByName<r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, r_vector&>(
        "new_bouncer", at, zero, nullptr, nullptr, model, 0.3f - 0.15f * s, velocity);
    v = turnY(v, a);
  }
}

// Fills the record kept in the object, which the after-load step needs to add the field again. The
// centre lies 1.01 below the blast, since a larger y is lower.
void fB_Explosion_erstelle_Forcefield(o_Explosion* self) {
  TXforcefield& f = self->forceField;
  f = {};
  f.centre[0] = self->position.x, f.centre[1] = self->position.y + 1.01f, f.centre[2] = self->position.z;
  f.radius = self->radius;
  f.sphere = 1, f.radial = 1, f.additive = 0;
  f.force[0] = 0, f.force[1] = -3.0f, f.force[2] = 25.0f;
  f.falloff = 0.23f;
  self->forceFieldSlot = GLforcefieldAdd(f);
  // A negative slot means the field could not be added; the blast then goes on without a push.
  if (self->forceFieldSlot >= 0) GLforcefieldSet(self->forceFieldSlot, f);
}

// Shatters breakable solids near a point slightly above the blast. However many are found, the
// sound plays at no more than the first two.
void breakGlass(o_Explosion* self) {
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  r_vector from = rv(self->position - CXvec3{0, 0.2f, 0});
  const int n = GLshotFindBreakables(from, kExplosionGlassRadius, std::span<r_splitter>(found));
  if (n <= 0) return;
  playAt(kExplosionGlassSound, {found[0].x, found[0].y, found[0].z});
  if (n >= 2) playAt(kExplosionGlassSound, {found[1].x, found[1].y, found[1].z});
  // The second bound keeps the index inside the array should the search report more solids than it
  // could store.
  for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i) {
    r_vector to{found[size_t(i)].x, found[size_t(i)].y, found[size_t(i)].z};
    // Asks for 6 to 33 splinters per solid, and passes the blast point along as the place they fly
    // away from.
    fH_createsplitter(found[size_t(i)].solid, from, to, 1, 0.5f, 6 + randomBelow(28), kQuelmShotSplitFunction);
  }
}

// A blocked line from the blast to the person's body spares it.
bool lineFree(const CXvec3& from, const CXvec3& to) {
  r_vector start = rv(from), delta = rv(to - from);
  r_plane plane{};
  // Starts as "nothing hit": if the trace leaves it untouched, the line counts as free.
  float fraction = 1;
  int entity = -1;
  fG_lev1cdline(start, delta, 0, plane, fraction, entity);
  return fraction >= 1.0f;
}

// Hurts persons inside the query box. The box's corners lie farther out than the radius; a person
// there still takes minDamage, because GLexplosionDamage holds the distance ratio at 1 and is
// called without keepZero.
void damagePersons(o_Explosion* self, r_vector& qmin, r_vector& qmax) {
  std::array<uint32_t, kExplosionTouchedMax> refs{};
  const int n = fE_objlistfindarea(qmin, qmax, refs.data(), kExplosionTouchedMax);
  // Runs over the full array, not just the n found, so entries past the result are null instead of
  // left from before.
  for (int i = 0; i < kExplosionTouchedMax; ++i) self->touched[i] = i < n ? SL_resolve(refs[size_t(i)]) : nullptr;
  for (int i = 0; i < n && i < kExplosionTouchedMax; ++i) {
    // Read from the reference on its own turn: damage dealt earlier in this loop runs other
    // objects' methods, which may have removed a later target. Null entries are skipped.
    TXslObject* o = self->touched[i].get();
    if (!o || !GLslcppObjectIsA(o, "person")) continue;
    const CXvec3 at = static_cast<const o_base*>(o)->position;
    const float damage =
        GLexplosionDamage(self->maxDamage, self->minDamage, self->radius, length(at - self->position), false);
    // Fetched anew for every target, because the self-damage case below clears this local copy and
    // the next target must see the real attacker again.
    TXslObject* attacker = self->attacker.get();
    if (!GLslcppObjectIsA(o, "explobox")) {
      // Aimed at the body a unit above the feet; crates are never traced, so they blow up in chains.
      if (!lineFree(self->position, at - CXvec3{0, 1.0f, 0})) continue;
      // Comes before the attacker may be cleared, so the tally is given the true attacker even
      // when the blast hits its own owner.
      GLshotTallyHit(attacker, o);
      // Its own blast hurts a non-player attacker without naming it as its own attacker.
      if (o == attacker && !GLslcppObjectIsA(o, "player")) attacker = nullptr;
    }
    SL_call(o, slot_base_inflictDamage, attacker, damage, 0);
  }
}

// Does the same for level entities, with no line test. Here a result of exactly 0 stays 0, so an
// entity whose centre lies at or beyond the radius is not raised to minDamage.
void damageEntities(o_Explosion* self) {
  std::array<uint32_t, kExplosionEntitiesMax> refs{};
  r_vector centre = rv(self->position);
  const int n = fE_lev1findentities(centre, self->radius, std::span<uint32_t>(refs), kExplosionEntitiesMax);
  for (int i = 0; i < n && i < kExplosionEntitiesMax; ++i) {
    TXslObject* o = SL_resolve(refs[size_t(i)]);
    if (!o || !GLslcppObjectIsA(o, "baseentity")) continue;
    auto* e = static_cast<o_baseentity*>(o);
    // Entities with a health of exactly 0 are left out; a negative health would still pass.
    if (e->health == 0) continue;
    const CXvec3 at = e->centre + e->position;  // where its brush is now
    const float damage =
        GLexplosionDamage(self->maxDamage, self->minDamage, self->radius, length(at - self->position), true);
    SL_call(o, slot_baseentity_touchedExplosion, damage, self->attacker.get());
  }
}

void fB_Explosion_damageZufuegen(o_Explosion* self) {
  r_vector bmin{0, 0, 0}, bmax{0, 0, 0};
  fD_spr3getboundingbox(uint32_t(self->model), bmin, bmax);
  const CXvec3 s = self->scale;
  // Half the scaled sprite width becomes the reach, within limits: a box edge at 5 gives 3, one at
  // 0.4 gives 1. The result is above 0 from here on, which the after-load step uses as the sign
  // that this entry work is done.
  self->radius = std::clamp(s.x * bmax.x, 1.0f, 3.0f);
  r_vector qmin{self->position.x - self->radius, self->position.y + s.y * bmin.y, self->position.z + s.z * bmin.z};
  r_vector qmax{self->position.x + self->radius, self->position.y + s.y * bmax.y, self->position.z + s.z * bmax.z};
  breakGlass(self);
  // Damage methods of other objects run in between and could remove this blast, so it is looked up
  // again by handle and the entity pass is skipped if it no longer resolves.
  const uint32_t h = SL_handle(self);
  damagePersons(self, qmin, qmax);
  if (SL_resolve(h)) damageEntities(self);
}

// ---------------------------------------------------------------- debris

template <class T>
void debrisInit(T* self, int model, r_vector& position) {
  fE_quelm_shot__666init(self, model, position, nullptr);
  self->restTime = 20.0f + float(randomBelow(20));
  self->flags |= kShotBounce | kShotMedium;
  self->bounceTime = 0.15f + 0.5f * frac();
}

// The largest y of the box is its lowest point in the world, as y grows downwards.
float lowerY(const o_quelm_shot* self) { return self->entry.max.y; }

void decal(const o_broeselshot* self, float size) {
  r_vector at = rv(self->position);
  // Reduced gore picks one of three neighbouring textures at random; otherwise there is a single
  // fixed one.
  const uint32_t texture = self->reducedGore ? 0x100A0315u + uint32_t(randomBelow(3)) : 0x100A0303u;
  fH_lev1decaladd(at, texture, 0xFFFFFFFFu, size, float(randomBelow(360)), 100000, 0.0002f);
}

// Turns each angle towards a fresh random target on every step, by no more than its rate times the
// step's time. The targets run from lo to lo + span - 1, so -180 and 360 give -180 to 179.
void tumble(o_quelm_shot* self, float yawRate, float rollRate, float pitchRate, int lo, int span) {
  const float dt = SL_curdeltatime;
  fD_linearRotateSingle(self->angles.y, float(lo + randomBelow(span)), yawRate * dt);
  fD_linearRotateSingle(self->angles.z, float(lo + randomBelow(span)), rollRate * dt);
  fD_linearRotateSingle(self->angles.x, float(lo + randomBelow(span)), pitchRate * dt);
}

// Lets the sideways speed wander. Each step picks a target between -8 and 8 for x and for z and
// moves towards it by a limited amount: at rate 3 and a step of 0.02 s, the change is at most
// 0.06.
void drift(o_quelm_shot* self, float rate) {
  const float dt = SL_curdeltatime;
  for (float* c : {&self->velocity.x, &self->velocity.z}) {
    const float target = 8.0f * (1.0f - 2.0f * frac());
    const float most = rate * frac() * dt;
    *c += std::clamp(target - *c, -most, most);
  }
}

// The common flight step: lying still switches to "down"; a bounce (vertical velocity turned upward) calls
// `onBounce`.
template <class T>
void flight(T* self, bool directDown, void (*onBounce)(T*)) {
  // An exact comparison on purpose of detecting rest: the lower edge must be the same as on the
  // last step. It relies on lastY being stored at the end of each flight step.
  if (lowerY(self) == self->lastY) {
    if (directDown) {
      // With directDown the step ends here, so the caller's tumble and drift no longer run.
      // Without it the state change is requested and the rest of this step still goes on.
      SL_stateset(self, kDownCrc);
      SL_exit();
    }
    SL_stateset(self, kDownCrc);
  }
  // Positive is falling and negative is rising: going from 3 to -1 between two steps counts as a
  // bounce. This must be tested before lastVy is overwritten.
  if (self->velocity.y < 0 && self->lastVy > 0) onBounce(self);
  self->lastVy = self->velocity.y;
  self->lastY = lowerY(self);
}

void endBounces(o_quelm_shot* self, float bounceTime) {
  // Once the flag is gone it isn't set again in flight.
  if (self->stateTime > bounceTime) self->flags &= ~kShotBounce;
}

void maybeSound(const o_quelm_shot* self) {
  if (randomBelow(5) == 0) playAt(kDebrisSound, self->position);
}

// broeselshot: gore pieces.
void s_broeselshot_start(o_broeselshot* self) {
  // Two out of three pieces start without a trail.
  if (randomBelow(3) != 0) return;
  TXslObject* e = fB_createParticle(int(GLcrc32(self->reducedGore ? "blut_trails_soft" : "blut_trails")));
  if (!e || !GLslcppObjectIsA(e, "particle")) return;
  static_cast<o_particle*>(e)->position = self->position;
  static_cast<o_particle*>(e)->angles = self->angles;
  self->bloodTrail = e;
}
void broeselBounce(o_broeselshot* self) {
  decal(self, 0.1f + 0.05f * frac());
  maybeSound(self);
}
void s1_broeselshot_start(o_broeselshot* self) {
  flight(self, false, &broeselBounce);
  tumble(self, 260, 130, 240, 0, 359);
  drift(self, 3);
  endBounces(self, self->bounceTime);
  // With reduced gore the step ends here: it neither moves a trail nor starts a new one.
  if (self->reducedGore) return;
  // The emitter is a separate object, so it has to be carried along by hand each step. If there is
  // none, or it has gone, every step has a one in three chance of making one.
  if (TXslObject* trail = self->bloodTrail.get(); trail && GLslcppObjectIsA(trail, "particle")) {
    static_cast<o_particle*>(trail)->position = self->position;
    static_cast<o_particle*>(trail)->angles = self->angles;
  } else if (randomBelow(3) == 0) {
    if (TXslObject* e = fB_createParticle(int(GLcrc32("blut_trails"))); e && GLslcppObjectIsA(e, "particle")) {
      static_cast<o_particle*>(e)->position = self->position;
      self->bloodTrail = e;
    }
  }
}
void s_broeselshot_down(o_broeselshot* self) {
  // Assigned, not or-ed, so a bounce flag still set on landing is dropped as well.
  self->flags = kShotStill | kShotMedium;
  decal(self, 0.2f + 0.1f * frac());
  maybeSound(self);
}
void s1_broeselshot_down(o_broeselshot* self) {
  if (!(self->stateTime > self->restTime)) return;
  // Shrinks by a fixed amount per step, whatever the step's length. A piece scaled 0.3 falls to
  // 0.1 and goes on the first such step.
  self->scale -= CXvec3{0.2f, 0.2f, 0.2f};
  if (!(self->scale.y > 0.2f)) die(self);
}
void fB_broeselshot__666exit(o_broeselshot* self) { self->bloodTrail = nullptr; }

// broeselshot2: object pieces; they hurt what they hit while flying.
void broesel2Bounce(o_broeselshot2* self) {
  const CXvec3 jitter{0.05f * (1 - 2 * frac()), 0, 0.05f * (1 - 2 * frac())};
  playAt(kDebrisSound, self->position + jitter);
}
void s1_broeselshot2_start(o_broeselshot2* self) {
  flight(self, true, &broesel2Bounce);
  tumble(self, 260, 130, 240, 0, 359);
  drift(self, 4);
  endBounces(self, self->bounceTime);
}
void s_broeselshot2_down(o_broeselshot2* self) {
  self->flags = kShotStill | kShotMedium;
  playAt(kDebrisSound, self->position);
}
void s1_broeselshot2_down(o_broeselshot2* self) {
  if (self->stateTime > self->restTime) die(self);
}
// The state check makes a piece harmless once it lies on the ground. Damage is dealt without an
// attacker, so nobody is named for it.
void fC_broeselshot2_touchedObject(o_broeselshot2* self, TXslObject* other) {
  if (self->stateCrc == kDownCrc || !other || !GLslcppObjectIsA(other, "person")) return;
  SL_call(other, slot_base_inflictDamage, static_cast<TXslObject*>(nullptr), float(kObjectPieceDamage), 0);
}
// Hands over the piece itself instead of a damage figure; the two getters below supply that figure
// for whoever asks the piece.
void fC_broeselshot2_touchedEntity(o_broeselshot2* self, TXslObject* entity) {
  if (self->stateCrc == kDownCrc || !entity || !GLslcppObjectIsA(entity, "baseentity")) return;
  SL_call(entity, slot_baseentity_touchedShot, static_cast<TXslObject*>(self));
}
int fC_broeselshot2_get_damage(o_broeselshot2*, int) { return kObjectPieceDamage; }
int fC_broeselshot2_calcEntityDamage(o_broeselshot2*, TXslObject*) { return kObjectPieceDamage; }

// splitter: glass splinters; they shrink away as soon as they land.
void splitterBounce(o_splitter* self) { maybeSound(self); }
void s1_splitter_start(o_splitter* self) {
  flight(self, true, &splitterBounce);
  tumble(self, 180, 90, 180, -180, 360);
  endBounces(self, self->bounceTime);
}
void s_splitter_down(o_splitter* self) {
  // Assigning replaces the whole flag word, so the temporary-model bit set by the init has to be
  // named again or it would be lost here.
  self->flags = kShotStill | kShotMedium | kShotTemporaryModel;
  maybeSound(self);
}
void s1_splitter_down(o_splitter* self) {
  const float dt = SL_curdeltatime;
  // Turns the splinter towards fixed angles of 0, 0 and 90 while it shrinks. The turning is scaled
  // by time, the shrinking goes by steps and doesn't wait for restTime.
  fD_linearRotateSingle(self->angles.y, 0, 90 * dt);
  fD_linearRotateSingle(self->angles.z, 0, 90 * dt);
  fD_linearRotateSingle(self->angles.x, 90, 180 * dt);
  self->scale -= CXvec3{0.2f, 0.2f, 0.2f};
  if (!(self->scale.y > 0.1f)) die(self);
}

// Gore pieces and splinters neither hurt nor react to what they touch.
void fC_debris_ignore(o_quelm_shot*, TXslObject*) {}
void fB_debris_ignoreLevel(o_quelm_shot*) {}
int fC_debris_noDamage(o_quelm_shot*, int) { return 0; }
int fC_debris_noEntityDamage(o_quelm_shot*, TXslObject*) { return 0; }
void fB_debris_nothing(o_quelm_shot*) {}

template <class C>
SLclass<C, o_quelm_shot> debrisClass(const char* name) {
  SLclass<C, o_quelm_shot> c(name, 1);
  c.template method<&fB_debris_ignoreLevel>(slot_baseshot_touchedLevel);
  c.template method<&fB_debris_nothing>(slot_quelm_shot_s_target_killed);
  c.template method<&fC_debris_ignore>(slot_baseshot_touchedObject);
  c.template method<&fC_debris_ignore>(slot_baseshot_touchedEntity);
  c.template method<&fC_debris_noDamage>(slot_quelm_shot_get_damage);
  c.template method<&fC_debris_noEntityDamage>(slot_baseshot_calcEntityDamage);
  return c;
}

// The world's call: (model, position, angles, count).
void worldDematerialize(int model, r_vector& position, r_vector& angles, int count) {
  fE_dematerializeObject(model, count, position, angles);
}

}  // namespace
}  // namespace sl_explosion

// Example with maxDamage 100, minDamage 10 and radius 2: distance 1 gives 50; distance 1.9 gives
// 5, raised to 10; distance 2 gives 0, which becomes 10, or stays 0 with keepZero. A radius of 0
// or less counts as standing at the edge.
float GLexplosionDamage(float maxDamage, float minDamage, float radius, float distance, bool keepZero) {
  const float q = radius > 0 ? std::clamp(distance / radius, 0.0f, 1.0f) : 1.0f;
  float damage = maxDamage * (1 - q);
  if (damage < minDamage && damage >= 0 && !(keepZero && damage == 0)) damage = minDamage;
  return damage;
}

o_Explosion* fG_Explosion__666init(o_Explosion* self, r_vector& position, int sprite, int sound, float maxDamage,
                                   float minDamage, TXslObject* attacker) {
  using namespace sl_explosion;
  self->model = sprite;
  self->scale = {1, 1, 1};
  self->position = cv(position);
  self->frameSounds = 1;
  self->frameTime = 0;
  // Set before the first step, so that an exit before the field exists doesn't remove a slot this
  // blast never took.
  self->forceFieldSlot = -1;
  if (sound) playAt(uint32_t(sound), self->position);
  self->attacker = attacker;
  // Without an attacker both damage arguments are ignored.
  if (attacker) self->maxDamage = maxDamage, self->minDamage = minDamage;
  // Raises the blast by 0.2 after the sound has been placed at the given point; scorch, damage and
  // field all use the raised position.
  self->position.y -= 0.2f;
  return self;
}

o_broeselshot* fC_broeselshot__666init(o_broeselshot* self, int model, r_vector& position) {
  using namespace sl_explosion;
  debrisInit(self, model, position);
  const o_options* o = GLoptionsObject();
  // Copied into the piece at creation, so a later change of the option doesn't affect pieces
  // already flying. With no options object it is 0.
  self->reducedGore = o ? o->non_index_version : 0;
  return self;
}

o_broeselshot2* fC_broeselshot2__666init(o_broeselshot2* self, int model, r_vector& position) {
  using namespace sl_explosion;
  debrisInit(self, model, position);
  return self;
}

o_splitter* fD_splitter__666init(o_splitter* self, int model, r_vector& position, r_vector& from) {
  using namespace sl_explosion;
  debrisInit(self, model, position);
  self->flags |= kShotTemporaryModel;
  const CXvec3 d = cv(position) - cv(from);
  // If both points are practically the same there is no direction to fly in, and the velocity
  // stays as the shared init left it.
  if (std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f)
    self->velocity = withLength(d, 3.0f);
  return self;
}

o_Explosion* GLnewExplosion(const CXvec3& at, uint32_t sprite, uint32_t sound, float maxDamage, float minDamage,
                            TXslObject* attacker) {
  using namespace sl_explosion;
  r_vector p = rv(at);
  return SL_new<o_Explosion, r_vector&, int, int, float, float, TXslObject*>(p, int(sprite), int(sound), maxDamage,
                                                                             minDamage, attacker);
}

void fE_dematerializeObject(int model, int count, r_vector& position, r_vector& angles) {
  using namespace sl_explosion;
  if (count < 1) return;
  const float a = 206.0f / float(count);
  for (int i = 0; i < count; ++i) {
    const float r1 = frac(), r2 = frac(), r3 = frac();
    // Sideways speeds lie between -4 and 4, while vy runs from -10 to 0, so no piece starts
    // downwards.
    const float vx = 4 * (1 - 2 * r1), vz = 4 * (1 - 2 * r2), vy = 5 * (1 - 2 * r3) - 5;
    // The models of the pieces must have consecutive numbers, beginning with the one passed in.
    auto* p = SL_new<o_broeselshot2, int, r_vector&>(model + i, position);
    p->scale = {0.5f, 0.5f, 0.5f};
    p->velocity = turnY({vx, vy, vz}, a);
    p->angles = cv(angles);
  }
}

void fE_dematerializeObj(int model, r_vector& position, r_vector& velocity, r_vector& angles) {
  using namespace sl_explosion;
  auto* p = SL_new<o_broeselshot2, int, r_vector&>(model, position);
  p->angles = cv(angles);
  // A zero velocity stays zero here, and the piece then just hops upwards by the next line.
  p->velocity = withLength(cv(velocity), 3.0f);
  p->velocity.y -= 1.0f + frac();
  p->scale = {0.5f, 0.5f, 0.5f};
}

void fE_dematerializeEnemy(int model, r_vector& position, r_vector& velocity, r_vector& angles) {
  using namespace sl_explosion;
  CXvec3 turn = cv(angles);
  // Angles beyond a full turn either way are reset to 0; the negated test catches NaN as well.
  for (float* c : {&turn.x, &turn.y, &turn.z})
    if (!(*c >= -360 && *c <= 360)) *c = 0;
  const CXvec3 direction = withLength(cv(velocity), 2.0f);
  // All pieces of one enemy share position, angles and direction; apart from model, they differ in
  // the random part of their upward speed.
  auto piece = [&](int m, float scale) {
    auto* p = SL_new<o_broeselshot, int, r_vector&>(m, position);
    p->angles = turn;
    p->velocity = direction;
    p->velocity.y -= 1.0f + frac();
    p->scale = {scale, scale, scale};
  };
  if (randomBelow(2) != 0) {
    piece(model, 1.0f);
    return;
  }
  const o_options* o = GLoptionsObject();
  const bool reduced = o && o->non_index_version;
  // The reduced set begins at the same model number as the debris a blast throws, shown at 0.3 of
  // its size.
  const uint32_t first = reduced ? 0xA000E320u : 0xA0002604u;
  const float scale = reduced ? 0.3f : 1.0f;
  piece(int(first), scale);
  // The first piece is certain and the next two are tossed for separately, so one to three appear.
  if (randomBelow(2) == 0) piece(int(first + 1), scale);
  if (randomBelow(2) == 0) piece(int(first + 2), scale);
}

void destroy_mat(uint32_t model, r_vector& position, r_vector& from) {
  SL_new<o_splitter, int, r_vector&, r_vector&>(int(model), position, from);
}

void SLregisterExplosion() {
  using namespace sl_explosion;
  // Makes repeated calls harmless. The parent classes fx_sprite and quelm_shot are seen to first,
  // since the classes below derive from them.
  if (GLslcppClassFind(GLcrc32("Explosion"))) return;
  if (!GLslcppClassFind(GLcrc32("fx_sprite"))) SLregisterFxSprites();
  SLregisterQuelmShot();
  SLclass<o_Explosion, o_fx_sprite>("Explosion", 1)
      .init<&fG_Explosion__666init>()
      .exit<&fB_Explosion__666exit>()
      .method<&fB_Explosion_initAfterLoad>(slot_initAfterLoad)
      .method<&fB_Explosion_erstelleOptischenEffekt>(slot_Explosion_erstelleOptischenEffekt)
      .method<&fC_Explosion_erstelleTruemmer>(slot_Explosion_erstelleTruemmer)
      .method<&fB_Explosion_erstelle_Forcefield>(slot_Explosion_erstelle_Forcefield)
      .method<&fB_Explosion_damageZufuegen>(slot_Explosion_damageZufuegen)
      .state<&s_Explosion_start, &s1_Explosion_start>("start")
      .fields(&o_Explosion::attacker, &o_Explosion::steam, &o_Explosion::touched)
      .slots(kExplosionSlots)
      .add();
  debrisClass<o_broeselshot>("broeselshot")
      .init<&fC_broeselshot__666init>()
      .exit<&fB_broeselshot__666exit>()
      .state<&s_broeselshot_start, &s1_broeselshot_start>("start")
      .state<&s_broeselshot_down, &s1_broeselshot_down>("down")
      .fields(&o_broeselshot::bloodTrail)
      .slots(kDebrisSlots)
      .add();
  debrisClass<o_broeselshot2>("broeselshot2")
      .init<&fC_broeselshot2__666init>()
      .method<&fC_broeselshot2_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_broeselshot2_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fC_broeselshot2_get_damage>(slot_quelm_shot_get_damage)
      .method<&fC_broeselshot2_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .state<nullptr, &s1_broeselshot2_start>("start")
      .state<&s_broeselshot2_down, &s1_broeselshot2_down>("down")
      .slots(kDebrisSlots)
      .add();
  debrisClass<o_splitter>("splitter")
      .init<&fD_splitter__666init>()
      .state<nullptr, &s1_splitter_start>("start")
      .state<&s_splitter_down, &s1_splitter_down>("down")
      .slots(kDebrisSlots)
      .add();
  // The names must match what callers look up, and each signature given here must fit the bound
  // function exactly, references included.
  SL_setfunction<TXsplitterFunc>(std::string_view("destroy_mat"), &destroy_mat);
  SL_setfunction<void(int, r_vector&, r_vector&, r_vector&)>(std::string_view("dematerializeObj"),
                                                             &fE_dematerializeObj);
  SL_setfunction<void(int, r_vector&, r_vector&, r_vector&)>(std::string_view("dematerializeEnemy"),
                                                             &fE_dematerializeEnemy);
  SL_setfunction<void(int, r_vector&, r_vector&, int)>(std::string_view("dematerializeObject"), &worldDematerialize);
}
