// The launcher projectile bases, the fire fountain and the launcher smoke. A bounce shot keeps 60 % of its speed at
// each level contact (the host reflects it after the touch) and lands once slower than 1.4; a rocket smokes every
// step, loops its flight animation and blows up after its flight time or at its next step after a touch.
#include "game/scripts/shots/sl_moerser_base.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/player/sl_weapon.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"

namespace sl_moerser_base {
namespace {

// State names are hashed at compile time, so a constant here must be spelled exactly like the name
// the matching `.state(...)` call registers.
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kFlyCrc = GLcrc32("fly");
constexpr uint32_t kExplodeCrc = GLcrc32("explode");
// Bounce shots get both bits in GLmoerserBounceInit; the rocket's init sets just the second.
constexpr uint32_t kShotBounce = 0x1, kShotMedium = 0x2;

// Control does not come back from here, so callers put whatever must still happen before the call
// and use it as an early way out of a step.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

float frac() { return SLrandomFraction(); }
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }

// Turns a vector about the vertical axis: y and the horizontal length stay as they are. (0, y,
// 2.5) turned by 90 degrees becomes (2.5, y, 0).
CXvec3 turnY(const CXvec3& v, float degrees) {
  const float a = degrees * 3.14159265f / 180.0f;
  return {std::cos(a) * v.x + std::sin(a) * v.z, v.y, std::cos(a) * v.z - std::sin(a) * v.x};
}

// ---------------------------------------------------------------- moerser_rocket

// The trail this rocket keeps extending, null before the first puff or once it is gone (a stale handle, another
// object in its place after a load: only a smoke that follows this rocket counts).
o_particle_rauch* trailOf(o_moerser_rocket* self) {
  TXslObject* o = SL_resolve(uint32_t(self->w36));
  if (!o || !GLslcppObjectIsA(o, "particle_rauch")) return nullptr;
  auto* trail = static_cast<o_particle_rauch*>(o);
  return trail->follow.get() == self ? trail : nullptr;
}

// One smoke emitter a rocket, made at its first step and given three puffs at each later one: an emitter a step
// (each with fifteen puffs of its own) made thousands within a few frames of a volley.
void smoke(o_moerser_rocket* self) {
  r_vector at = rv(self->position);
  constexpr int kPuffs = 3;
  constexpr float kPuffSize = 0.1f;
  constexpr int kColour = int(0xFF000000u);
  if (o_particle_rauch* trail = trailOf(self)) {
    SL_call(trail, slot_particle_rauch_addParticle, at, kPuffs, kPuffSize, kColour);
    return;
  }
  // The drift is handed over once, when the emitter is made; later puffs pass just place, count,
  // size and colour.
  r_vector drift{0.1f, 0, 0.2f};
  TXslObject* trail = SL_newByName<r_vector&, TXslObject*, int, float, r_vector&, int>(
      "particle_rauch", at, self, kPuffs, kPuffSize, drift, kColour);
  // Keeping the handle is what lets trailOf find this emitter at the next step; without it each
  // step would make a new one.
  self->w36 = int32_t(SL_handle(trail));
}

void blast(o_moerser_rocket* self) {
  // The explosion has to be made before die, which does not return. With a blastDamage of 90 it
  // gets 90 for the centre and 30 as the least.
  GLnewExplosion(self->position, kMoerserBlastSprite, kMoerserBlastSound, self->blastDamage,
                 self->blastDamage * (1.0f / 3.0f), self->owner.get());
  die(self);
}

void s1_moerser_rocket_start(o_moerser_rocket* self) { GLmoerserRocketStartStep(self); }
void s1_moerser_rocket_fly(o_moerser_rocket* self) { GLmoerserRocketFlyStep(self); }

void s1_moerser_rocket_explode(o_moerser_rocket* self) { blast(self); }

// The order matters: "death" is set first, then the impact slot may replace it. For the plain
// rocket the slot sets "explode", so the blast comes from that state; a descendant whose impact
// method is empty stays in "death".
void fC_moerser_rocket_touched(o_moerser_rocket* self, TXslObject*) {
  SL_stateset(self, kDeathCrc);
  SL_call(self, slot_quelm_rocket_mache_aufprall);
}

void fB_moerser_rocket_mache_aufprall(o_moerser_rocket* self) { SL_stateset(self, kExplodeCrc); }

// Drops one particle at the rocket's place per call. The rocket's own states use smoke instead,
// but a descendant's state can call this through its slot.
void fB_moerser_rocket_partikelFlugbahn(o_moerser_rocket* self) {
  r_vector at = rv(self->position);
  SL_newByName<r_vector&>("particle_gelb_klein3", at);
}

// Reports the direct hit's `damage`, not `blastDamage`; the int argument plays no part.
int fC_moerser_get_damage(o_quelm_shot* self, int) { return GLquelmShotDamageToInt(self->damage); }

// Gives back the looping sound that the init started. The -1 marks it as released, so a second
// call removes nothing.
void fB_moerser_rocket__666exit(o_moerser_rocket* self) {
  if (self->engineSound >= 0) fB_soundambientremove(self->engineSound);
  self->engineSound = -1;
}

// ---------------------------------------------------------------- moerser_bounce_shot

void fB_moerser_bounce_shot_touchedLevel(o_moerser_bounce_shot* self) {
  // Slowing goes through the slot so that descendants can add a sound or stop it, and it comes
  // before the landed test because later contacts still slow the shot.
  SL_call(self, slot_moerser_bounce_halbiereSpeed);
  if (self->landed) return;
  // The speed is measured after the slowing. A contact at 2.5 leaves 1.5 and the shot flies on;
  // one at 2.0 leaves 1.2, below 1.4, and it lands.
  const CXvec3 v = self->velocity;
  if (!(v.x == 0 && v.y == 0 && v.z == 0) && !(std::sqrt(v * v) < kBounceLanding)) return;
  // "death" is the default end, and the impact slot may put another state in its place. An impact
  // method must return normally: if it left through SL_exit, `landed` would stay 0 and the next
  // slow contact would land the shot again.
  SL_stateset(self, kDeathCrc);
  SL_call(self, slot_quelm_rocket_mache_aufprall);
  self->landed = 1;
}

// Touching an object or entity slows the shot just like the level does, but does not test for
// landing.
void fC_moerser_bounce_shot_touched(o_moerser_bounce_shot* self, TXslObject*) {
  SL_call(self, slot_moerser_bounce_halbiereSpeed);
}

// Scales all three components alike, so the direction is kept.
void fB_moerser_bounce_shot_halbiereSpeed(o_moerser_bounce_shot* self) { self->velocity *= kBounceKeep; }
// Fills the impact slot with nothing, which leaves the "death" set just before it in force; the
// shot then goes at its next step in s1_moerser_bounce_shot_death.
void fB_moerser_bounce_shot_nothing(o_moerser_bounce_shot*) {}
void s1_moerser_bounce_shot_death(o_moerser_bounce_shot* self) { die(self); }

// ---------------------------------------------------------------- new_bouncer, slowBouncer

void s1_new_bouncer_start(o_new_bouncer* self) {
  // Past two seconds die ends the step, so no particle is dropped in the last one. Until then it
  // is one particle a step, which ties their number to the frame rate.
  if (self->stateTime > 2.0f) die(self);
  r_vector at = rv(self->position);
  SL_newByName<r_vector&>("particle_gelb_klein2", at);
}

o_new_bouncer* fH_new_bouncer__666init(o_new_bouncer* self, r_vector& position, r_vector& velocity, TXslObject* owner,
                                       TXslObject* target, int model, float size, r_vector& velocity2) {
  // The shared init writes `velocity` into the shot, so the real launch speed in `velocity2` has
  // to be stored after it. The fountain passes zero for the first.
  GLmoerserBounceInit(self, position, velocity, owner, target, model);
  self->scale = {size, size, size};
  self->velocity = {velocity2.x, velocity2.y, velocity2.z};
  return self;
}

o_slowBouncer* fH_slowBouncer__666init(o_slowBouncer* self, r_vector& position, r_vector& velocity, TXslObject* owner,
                                       TXslObject* target, int model, float size, r_vector& velocity2) {
  GLmoerserBounceInit(self, position, velocity, owner, target, model);
  self->scale = {size, size, size};
  // The vertical speed is fixed at -4 (up is negative y); the y of `velocity2` is ignored.
  self->velocity = {velocity2.x, -4.0f, velocity2.z};
  return self;
}

// Unlike new_bouncer, this bit has no time limit and leaves no trail: it ends by landing, which
// puts it into the inherited "death".
void s1_bouncer_nothing(o_moerser_bounce_shot*) {}

// ---------------------------------------------------------------- firebouncer

void fB_firebouncer_nothing(o_Explosion*) {}

// ---------------------------------------------------------------- particle_moerser_rauch

o_particle_moerser_rauch* fC_particle_moerser_rauch__666init(o_particle_moerser_rauch* self, r_vector& position,
                                                             TXslObject* keepAlive) {
  // One of three consecutive textures, chosen once for the whole smoke object.
  self->texture = int(0x10030401u) + GLrandom() % 3;
  self->size = -1.0f;
  self->colour = 0xFFFFFFFFu;
  self->scale = {1, 1, 1};
  self->position = {position.x, position.y, position.z};
  self->drawFlags |= 1;
  self->keepAlive = keepAlive;
  // Five drifts are drawn once and shared by the puffs. They lean up to 0.5 sideways and rise by
  // 0.3 to 1.3 a second: draws of 0.1, 0.5 and 0.9 give (0.4, -0.8, -0.4).
  for (CXvec3& d : self->drift) {
    const float a = frac(), b = frac(), c = frac();
    d = {0.5f - a, -0.3f - b, 0.5f - c};
  }
  return self;
}

void fD_particle_moerser_rauch_addParticle(o_particle_moerser_rauch* self, r_vector& position, int count) {
  for (int i = 0; i < count; ++i) {
    // k runs from 0 to 10, so the value passed on runs from 0.125 down to -0.125 in steps of
    // 0.025, with 0 at k = 5. This spreads the puffs around the given point.
    const int k = GLrandom() % 11;
    const CXvec3 d = SLrandomDirection(float(5 - k) * 0.025f);
    r_moerser_puff& p = self->particles.push();
    p.position = CXvec3{position.x, position.y, position.z} + d;
    p.colour = 0x00FFFFFFu;
    p.size = 0.1f;
  }
}

void s1_particle_moerser_rauch_start(o_particle_moerser_rauch* self) {
  // A smoke made without a keepAlive object lives by its puffs alone, so its maker must add the
  // first one before its next step.
  if (!self->keepAlive.get() && self->particles.size() == 0) die(self);
  const float dt = SL_curdeltatime;
  for (int i = 0; i < self->particles.size();) {
    r_moerser_puff& p = self->particles[i];
    // A drift is picked anew for each puff at each step, so a puff wavers instead of following one
    // line.
    p.position += self->drift[GLrandom() % 5] * dt;
    // Size doubles as age: from 0.1 it grows by 0.1 a second and reaches the limit of 0.2 after
    // one second.
    p.size += 0.1f * dt;
    if (p.size >= 0.2f) {
      // The index stays put, because another puff may now stand at i. The reference p must not be
      // used after the removal.
      self->particles.remove(i);
      continue;
    }
    // Brightness falls from about 255 at size 0.1 to 0 at 0.2; a size of 0.15 gives 127. The
    // multiplication copies that byte into the three lower bytes, here 0x7F7F7F, and leaves the
    // top byte 0.
    const int g = std::clamp(int((0.2f - p.size) * 2550.0f), 0, 255);
    p.colour = uint32_t(g) * 0x010101u;
    ++i;
  }
}

}  // namespace
}  // namespace sl_moerser_base

// The member pointer chooses which word to raise, so one function serves all kinds of shot. Both
// class tests must pass before the casts are valid.
void GLmoerserCountShot(int32_t o_quelm_counter::*word) {
  auto* world = static_cast<o_world*>(fA_getworldobject());
  if (!world || !GLslcppObjectIsA(world, "world")) return;
  TXslObject* c = world->counterObject;
  if (c && GLslcppObjectIsA(c, "quelm_counter")) ++(static_cast<o_quelm_counter*>(c)->*word);
}

void GLmoerserRocketStartStep(o_moerser_rocket* self) {
  using namespace sl_moerser_base;
  smoke(self);
  // The init leaves animTime at 1/3, so at four times speed the launch part lasts about 0.075 s:
  // (0.6333 - 0.3333) / 4.
  self->animTime += 4 * SL_curdeltatime;
  if (self->animTime >= 0.6333f) {
    SL_stateset(self, kFlyCrc);
    SL_exit();
  }
}

void GLmoerserRocketFlyStep(o_moerser_rocket* self) {
  using namespace sl_moerser_base;
  smoke(self);
  r_vector at = rv(self->position), still{0, 0, 0};
  // Moves the sound started in the init along with the rocket, with a zero vector as the third
  // argument.
  fD_soundambientpos(self->engineSound, at, still);
  self->animTime += SL_curdeltatime;
  // The loop covers the last third of the animation, so one round takes a third of a second. Time
  // beyond 1.0 is dropped, not carried over.
  if (self->animTime >= 1.0f) self->animTime = 0.6667f;
  // Comes last because blast does not return.
  if (self->stateTime > self->flightTime) blast(self);
}

void GLmoerserBounceInit(o_moerser_bounce_shot* self, r_vector& position, r_vector& velocity, TXslObject* owner,
                         TXslObject* target, int model) {
  using namespace sl_moerser_base;
  // The parent's init runs first so that the velocity, animation time and flags set below it
  // stand.
  fF_quelm_rocket__666init(self, position, owner, target, model);
  self->velocity = {velocity.x, velocity.y, velocity.z};
  self->animTime = 1.0f / 3.0f;
  self->flags |= kShotBounce | kShotMedium;
}

o_moerser_rocket* fG_moerser_rocket__666init(o_moerser_rocket* self, r_vector& position, r_vector& velocity,
                                             TXslObject* owner, TXslObject* target, int model, float flightTime) {
  using namespace sl_moerser_base;
  fF_quelm_rocket__666init(self, position, owner, target, model);
  self->flightTime = flightTime;
  self->velocity = {velocity.x, velocity.y, velocity.z};
  self->animTime = 1.0f / 3.0f;
  // The bounce bit is left out here, unlike in GLmoerserBounceInit. `blastDamage` is not written
  // either: a descendant sets it after this call.
  self->flags |= kShotMedium;
  // The handle belongs to the rocket from here on: the fly step moves the sound and the exit
  // method removes it.
  self->engineSound = fG_soundambientadd(kMoerserEngineSound, position, 0, 5.0f, 150.0f, 0);
  return self;
}

o_moerser_bounce_shot* fF_moerser_bounce_shot__666init(o_moerser_bounce_shot* self, r_vector& position,
                                                       r_vector& velocity, TXslObject* owner, TXslObject* target,
                                                       int model) {
  GLmoerserBounceInit(self, position, velocity, owner, target, model);
  return self;
}

o_firebouncer* fC_firebouncer__666init(o_firebouncer* self, r_vector& position, TXslObject* owner) {
  self->model = int(0xA000FD01u);
  self->scale = {1, 1, 1};
  // Up is negative y, so the blast sits 0.2 above the given point.
  self->position = {position.x, position.y - 0.2f, position.z};
  self->frameSounds = 1;
  self->frameTime = 0;
  self->forceFieldSlot = -1;
  self->attacker = owner;
  // Both damage values hang on the `if`: without an owner neither is written here.
  if (owner) self->maxDamage = 100.0f, self->minDamage = 10.0f;
  return self;
}

void fD_createFirebouncer(r_vector& position, r_vector&, TXslObject* owner) {
  using namespace sl_moerser_base;
  SL_new<o_firebouncer, r_vector&, TXslObject*>(position, owner);
  struct Ring {
    int most, spread;
    float z, size, shrink;
    bool slow;
  };
  // A ring holds `most` minus a remainder below `spread`: 7 to 12 bits in the first, 6 to 10 in
  // the others. The count cannot reach 0, which the division by n further down relies on.
  const Ring rings[] = {
      {12, 6, 2.5f, 0.5f, 0.25f, false}, {10, 5, 1.5f, 0.2f, 0.1f, false}, {10, 5, 1.0f, 0.3f, 0.15f, true}};
  // One vector serves the three rings. After n turns of 360/n degrees it points along z again,
  // apart from rounding, so a new ring just resets z.
  CXvec3 v{0, 0, 2.5f};
  for (const Ring& ring : rings) {
    v.z = ring.z;
    const int n = ring.most - GLrandom() % ring.spread;
    for (int i = 0; i < n; ++i) {
      // A draw of 0.5 gives -5.5, upward. The address test works because the loop binds by
      // reference; a copy would never match. The third ring's y has no effect, since slowBouncer
      // sets its own.
      if (&ring == &rings[0]) v.y = -4.0f - 3.0f * frac();  // the second and third rings keep the last
      const int model = int(0xA000E320u) + GLrandom() % 6;
      const float size = ring.size - ring.shrink * frac();
      // The inits take non-const references, so each bit gets its own copies. The zero fills the
      // first velocity and the real one goes in last.
      r_vector at = position, velocity = rv(v), zero{0, 0, 0};
      if (ring.slow)
        SL_new<o_slowBouncer, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, r_vector&>(
            at, zero, nullptr, nullptr, model, size, velocity);
      else
        SL_new<o_new_bouncer, r_vector&, r_vector&, TXslObject*, TXslObject*, int, float, r_vector&>(
            at, zero, nullptr, nullptr, model, size, velocity);
      // With n = 8 the next bit starts 45 degrees further round.
      v = turnY(v, 360.0f / float(n));
    }
  }
}

void fC_erzeugerRauchNachSchiessenBeimMoerser(TXslObject* weapon, r_vector& position) {
  if (!weapon || !GLslcppObjectIsA(weapon, "quelmWeapon")) return;
  // A reference to the weapon's own field, so that a smoke made here is still found at the next
  // shot.
  SLref<>& smoke = static_cast<o_quelmWeapon*>(weapon)->moerser_rauch;
  if (!smoke.get()) smoke = SL_new<o_particle_moerser_rauch, r_vector&, TXslObject*>(position, nullptr);
  // A new smoke has no keepAlive object, so this puff is also what stops it from ending at its
  // first step.
  SL_call(smoke.get(), slot_particle_moerser_rauch_addParticle, position, 1);
}

void SLregisterMoerserBase() {
  using namespace sl_moerser_base;
  // Finding the first class means the whole set has been registered, so repeated calls do nothing.
  // The parent classes are registered next, before the classes built on them.
  if (GLslcppClassFind(GLcrc32("moerser_rocket"))) return;
  SLregisterQuelmRocket();
  SLregisterExplosion();
  SLclass<o_moerser_rocket, o_quelm_rocket>("moerser_rocket", 6)
      .init<&fG_moerser_rocket__666init>()
      .exit<&fB_moerser_rocket__666exit>()
      .method<&fC_moerser_rocket_touched>(slot_baseshot_touchedObject)
      .method<&fC_moerser_rocket_touched>(slot_baseshot_touchedEntity)
      .method<&fC_moerser_get_damage>(slot_quelm_shot_get_damage)
      .method<&fB_moerser_rocket_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_moerser_rocket_partikelFlugbahn>(slot_moerser_partikelFlugbahn)
      .state<nullptr, &s1_moerser_rocket_start>("start")
      .state<nullptr, &s1_moerser_rocket_fly>("fly")
      .state<nullptr, &s1_moerser_rocket_explode>("explode")
      .slots(kMoerserSlots)
      .add();
  // The impact and trail slots are emptied here; the charges built on this class put their own
  // impact methods in.
  SLclass<o_moerser_bounce_shot, o_quelm_rocket>("moerser_bounce_shot", 6)
      .init<&fF_moerser_bounce_shot__666init>()
      .method<&fB_moerser_bounce_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_moerser_bounce_shot_touched>(slot_baseshot_touchedObject)
      .method<&fC_moerser_bounce_shot_touched>(slot_baseshot_touchedEntity)
      .method<&fC_moerser_get_damage>(slot_quelm_shot_get_damage)
      .method<&fB_moerser_bounce_shot_nothing>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_moerser_bounce_shot_nothing>(slot_moerser_partikelFlugbahn)
      .method<&fB_moerser_bounce_shot_halbiereSpeed>(slot_moerser_bounce_halbiereSpeed)
      .state<nullptr, &s1_moerser_bounce_shot_death>("death")
      .slots(kMoerserSlots)
      .add();
  SLclass<o_new_bouncer, o_moerser_bounce_shot>("new_bouncer", 6)
      .init<&fH_new_bouncer__666init>()
      .state<nullptr, &s1_new_bouncer_start>("start")
      .slots(kMoerserSlots)
      .add();
  SLclass<o_slowBouncer, o_moerser_bounce_shot>("slowBouncer", 6)
      .init<&fH_slowBouncer__666init>()
      .state<nullptr, &s1_bouncer_nothing>("start")
      .slots(kMoerserSlots)
      .add();
  // Emptying the optical effect method is what takes the picture away from this explosion; the
  // damage set in the init is not touched.
  SLclass<o_firebouncer, o_Explosion>("firebouncer", 1)
      .init<&fC_firebouncer__666init>()
      .method<&fB_firebouncer_nothing>(slot_Explosion_erstelleOptischenEffekt)
      .slots(kExplosionSlots)
      .add();
  SLclass<o_particle_moerser_rauch, o_particle>("particle_moerser_rauch", 1)
      .init<&fC_particle_moerser_rauch__666init>()
      .method<&fD_particle_moerser_rauch_addParticle>(slot_particle_moerser_rauch_addParticle)
      .state<nullptr, &s1_particle_moerser_rauch_start>("start")
      .fields(&o_particle_moerser_rauch::particles, &o_particle_moerser_rauch::keepAlive)
      .slots(6)
      .add();
  SL_addfunction<&fD_createFirebouncer>();
  SL_addfunction<&fC_erzeugerRauchNachSchiessenBeimMoerser>();
}
