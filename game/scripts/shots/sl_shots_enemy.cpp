// The enemies' shots: flight and animation loops, the hunter laser's bounces and fade, the grenade's bounces, rest
// and blast, the golem rocket's smoke and blast, the beams' one trace with its damage and marks, the muzzle lights.
#include "game/scripts/shots/sl_shots_enemy.h"

#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <string>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/root/gamelib/gamelib_trace.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_moerser_rakete.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "game/scripts/shots/sl_shots_player.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "model/xlight.h"

namespace sl_shots_enemy {
namespace {

// Gives each kind of shot an init that places it, small state functions that advance it step by
// step, and touched handlers that pick the next state on contact. Damage that comes from an owner
// is read once in the init and kept in the shot, so a shot in flight can still answer get_damage
// after its owner is gone. The beams do their whole work in the init, where one trace hurts and
// marks, and their step then only waits out a short life. Removal goes through die, and the exit
// functions do the last work, such as the grenade's blast. SLregisterShotsEnemy ties these
// functions to class names, slots and states.
constexpr uint32_t kStartCrc = GLcrc32("start");
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kReflectCrc = 0xE891E69D;  // "reflect_s"
constexpr uint32_t kWaitCrc = 0xF8099C49;     // "wait_before_explode"
constexpr uint32_t kExplodeCrc = 0x54732C8D;  // "explode"
constexpr uint32_t kShotBounce = 0x1, kShotMedium = 0x2, kBeamFlags = 0x10000;
constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr uint32_t kLogChannel = GLcrc32("shot");
// The ids are written as hex above and in the header; these checks stop the build if a literal and
// its string ever drift apart, which would otherwise show up only as a state or class that is not
// found.
static_assert(GLcrc32("reflect_s") == kReflectCrc && GLcrc32("wait_before_explode") == kWaitCrc &&
              GLcrc32("explode") == kExplodeCrc);
static_assert(GLcrc32("person") == kPersonClassId && GLcrc32("e_hunter") == kEHunterClassId &&
              GLcrc32("world") == kWorldClassId);

// Does not return: SL_exit leaves the running script function, so nothing after a die(self) in a
// step is carried out.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }
// Gives 0 to n - 1. The argument must be above zero, because it is the divisor.
int below(int n) { return int(GLrandom() % uint32_t(n)); }

// Null when the owner is gone or is no "base"; the class test has to come before the cast. The
// pointer leads into the owner itself, so callers copy the value at once and do not keep it.
const CXvec3* ownerPosition(const o_quelm_shot* self) {
  const TXslObject* o = self->owner.get();
  return o && GLslcppObjectIsA(o, "base") ? &static_cast<const o_base*>(o)->position : nullptr;
}

// Turns the mark by a random whole degree from 0 to 359, so that repeated hits do not look alike.
void scorch(r_vector at, uint32_t texture, uint32_t colour, float size, float fade) {
  fH_lev1decaladd(at, texture, colour, size, float(below(360)), 100000, fade);
}

// ---------------------------------------------------------------- shot_bishop_gelb

void s1_shot_bishop_gelb_start(o_shot_bishop_gelb* self) {
  self->animTime += SL_curdeltatime;
  // The limit uses stateTime and not animTime, because a bolt with the slow model starts its
  // animation at 1.0 and would otherwise live a second less.
  if (self->stateTime > 4.0f) die(self);
}
int fC_shot_bishop_gelb_get_damage(o_shot_bishop_gelb* self, int) { return self->hitDamage; }

// ---------------------------------------------------------------- shot_hunter_laser

void hunterFlash(const CXvec3& at) {
  r_vector p = rv(at);
  SL_new<o_fx_sprite_mult, int, r_vector&, float, float, float, float>(int(kHunterLaserModel), p, 1.0f, 5.0f,
                                                                       5.3333335f, 1.0f);
}

void s1_shot_hunter_laser_start(o_shot_hunter_laser* self) {
  self->animTime += SL_curdeltatime;
  // The animation enters at 1.0, runs once to 2.97 and from then on repeats the stretch from 2.0.
  // The 5.0 set by a level hit lies above the limit too, so the first step after a bounce falls
  // back to 2.0.
  if (self->animTime > 2.9666667f) self->animTime = 2.0f;
  r_vector at = rv(self->position);
  SL_newByName<r_vector&>("pLaserPartikelWeissBlau3", at);
  // Age is measured from creation, so passing through reflect_s does not lengthen the flight. With
  // a lifetime of 2.0 the fade begins once more than 3.0 seconds have gone by.
  if (GLfuncLevelTime() - self->birthTime > self->lifetime + 1.0f) {
    // The death state reads animTime as its clock. From 3.0 at double speed the shot stops after
    // about 0.33 seconds and is removed after about 0.67.
    self->animTime = 3.0f;
    SL_stateset(self, kDeathCrc);
    SL_exit();
  }
}

// From 6 to 25 pieces, drawn anew for each pane that breaks.
int hunterPieces() { return below(20) + 6; }

// Glass within 2.0 of the hit (or under it) breaks into pieces flying from the owner (from the shot once the owner is
// gone); without glass the wall gets a scorch mark.
void hunterLevelHit(const o_shot_hunter_laser* self) {
  r_vector hit = rv(self->position);
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  // The search fills the fixed array and returns a count; the loop below also tests the array's
  // size, so a larger count cannot read past its end.
  const int n = GLshotFindBreakables(hit, 2.0f, std::span<r_splitter>(found));
  if (n <= 0) {
    scorch(hit, 0x100A0300, 0x1F1F1F, 0.3f + 0.5f * SLrandomFraction(), 0.0001f);
    return;
  }
  // One sound is played, at the first find, however many panes break.
  r_vector centre{found[0].x, found[0].y, found[0].z}, still{0, 0, 0};
  fH_soundplay3dx(kQuelmShotSplitSound, centre, still, 5.0f, 150.0f, 0, 0);
  const CXvec3* o = ownerPosition(self);
  // Without an owner the source and the hit are the same point.
  r_vector from = o ? rv(*o) : hit;
  for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i)
    fH_createsplitter(found[size_t(i)].solid, from, hit, 1, 0.5f, hunterPieces(), kQuelmShotSplitFunction);
}

void fB_shot_hunter_laser_touchedLevel(o_shot_hunter_laser* self) {
  hunterLevelHit(self);
  // The mark or broken glass above happens even for a dying shot, but its state must stay: going
  // to reflect_s would lead back to start and bring it to life again.
  if (self->stateCrc == kDeathCrc) return;
  self->animTime = 5.0f;
  SL_stateset(self, kReflectCrc);
}

// The motion pass has reflected the velocity already (bit 0, factor 1): the model turns along it and flashes.
void s_shot_hunter_laser_reflect_s(o_shot_hunter_laser* self) {
  // GLshotAnglesAlong adds 180 degrees to the pitch, just as the init does, so the model keeps the
  // same facing before and after a bounce.
  self->angles = GLshotAnglesAlong(self->velocity);
  hunterFlash(self->position);
  // The entry function itself switches back to start and leaves, so reflect_s is only a passage
  // and its step function has nothing to do.
  SL_stateset(self, kStartCrc);
  SL_exit();
}
void s1_shot_hunter_laser_nothing(o_shot_hunter_laser*) {}

void fC_shot_hunter_laser_touchedObject(o_shot_hunter_laser* self, TXslObject* other) {
  // The shot starts at its shooter, so contact with the owner is ignored and the flight goes on. A
  // null object is not taken for the owner and counts as a hit.
  if (other && other == self->owner.get()) return;
  GLshotTallyHit(self->owner.get(), other);
  hunterFlash(self->position);
  SL_stateset(self, kDeathCrc);
}
// An entity hit ends the shot like an object hit, but is not entered in the tally.
void fC_shot_hunter_laser_touchedEntity(o_shot_hunter_laser* self, TXslObject*) {
  hunterFlash(self->position);
  SL_stateset(self, kDeathCrc);
}
int fC_shot_hunter_laser_get_damage(o_shot_hunter_laser* self, int) { return GLquelmShotDamageToInt(self->damage); }
// Asks through the slot instead of reading the field, so both answers come from the same rounding
// of the float damage.
int fC_shot_hunter_laser_calcEntityDamage(o_shot_hunter_laser* self, TXslObject*) {
  return SL_call(self, slot_quelm_shot_get_damage, 0);
}
// Fills the slot with a function that does nothing, so a kill has no further effect on this shot.
void fB_shot_hunter_laser_s_target_killed(o_shot_hunter_laser*) {}

// The death clock runs at double speed: it stops at 3.67 and goes at 4.33.
void s1_shot_hunter_laser_death(o_shot_hunter_laser* self) {
  self->animTime += 2.0f * SL_curdeltatime;
  // The shot keeps flying until the clock passes 3.67 and then fades on the spot. After an object
  // or entity hit the clock simply runs on from its present value: from 2.0 it takes about 1.17
  // seconds to reach 4.33.
  if (self->animTime > 3.6666667f) self->velocity = {0, 0, 0};
  if (self->animTime > 4.3333333f) die(self);
}

// ---------------------------------------------------------------- shot_grenade

void s1_shot_grenade_start(o_shot_grenade* self) {
  // The tumbling animation is tied to vertical speed. At 0.5 or less, whether rolling or at the
  // top of an arc, the model is held at the first frame of the range.
  if (std::fabs(self->velocity.y) > 0.5f)
    SL_call(self, slot_baseshot_simpleAnim, 1.0f / 3.0f, 2.0f / 3.0f);
  else
    self->animTime = 1.0f / 3.0f;
}

void fB_shot_grenade_halbiereSpeed(o_shot_grenade* self) {
  // Keeps 30 percent of the speed on each contact. The sound is played only if a world object
  // exists, since GLshotSound hands it to the world.
  self->velocity *= 0.3f;
  if (fB_getfirstobject(kWorldClassId)) GLshotSound(kGrenadeBounceSound, 0, rv(self->position), 0);
}

// Serves both the object and the entity slot: such a contact slows the grenade but does not set it
// off.
void fC_shot_grenade_touched(o_shot_grenade* self, TXslObject*) { SL_call(self, slot_shot_grenade_halbiereSpeed); }

void fB_shot_grenade_touchedLevel(o_shot_grenade* self) {
  SL_call(self, slot_shot_grenade_halbiereSpeed);
  const CXvec3 v = self->velocity;
  const float speed = std::sqrt(v * v);
  // The speed is measured after the slowing above, so an impact at 4.0 leaves 1.2, below the limit
  // of 1.4, and the grenade lies still, while 10.0 leaves 3.0 and it bounces on. The landed flag
  // keeps later contacts from starting the wait again.
  if (!self->landed && (speed == 0 || speed < kGrenadeRest)) {
    SL_call(self, slot_shot_grenade_mache_aufprall);
    self->landed = 1;
  }
}

// Clears the two motion flags that the init set along with the velocity, so the grenade stays
// where it came to rest while the wait runs.
void fB_shot_grenade_mache_aufprall(o_shot_grenade* self) {
  SL_stateset(self, kWaitCrc);
  self->velocity = {0, 0, 0};
  self->flags &= ~(kShotBounce | kShotMedium);
}

void s1_shot_grenade_wait_before_explode(o_shot_grenade* self) {
  // A short pause of 0.2 seconds between coming to rest and going off.
  if (self->stateTime > 0.2f) SL_stateset(self, kExplodeCrc);
}
// Only removes the grenade; the blast itself is made in the exit function, so each way of removal
// gives exactly one.
void s1_shot_grenade_explode(o_shot_grenade* self) { die(self); }

int fC_shot_grenade_get_damage(o_shot_grenade* self, int) { return self->hitDamage; }

// Whenever it goes, also at the level's end, the grenade blows up where it is.
void fB_shot_grenade__666exit(o_shot_grenade* self) {
  // Asked through the slot while the object still exists. The owner may be gone by now, in which
  // case the explosion is given a null one.
  const float damage = float(SL_call(self, slot_quelm_shot_get_damage, 0));
  GLnewExplosion(self->position, kGrenadeBlastModel, kEnemyBlastSound, damage, 10.0f, self->owner.get());
}

// ---------------------------------------------------------------- shot_golem_rakete

void s1_shot_golem_rakete_start(o_shot_golem_rakete* self) {
  // Only the init fills this reference, with an o_rauch_fx, so the cast holds; a missing smoke is
  // skipped. With angles of zero the smoke sits at the rocket's position plus (0, 0, 3).
  if (auto* smoke = static_cast<o_rauch_fx*>(self->smoke.get()))
    smoke->position = self->position + GLenemyShotAim(self->angles, 3.0f);
  self->animTime += SL_curdeltatime;
}

// Asks the smoke to end before the rocket goes, because the smoke is an object of its own. Since
// it leaves through SL_exit, the touched handlers need no return after it.
[[noreturn]] void golemBlast(o_shot_golem_rakete* self, const CXvec3& at) {
  if (auto* smoke = static_cast<o_rauch_fx*>(self->smoke.get())) smoke->endRequested = 1;
  GLnewExplosion(at, kGolemBlastModel, kEnemyBlastSound, float(self->hitDamage), 10.0f, self->owner.get());
  SL_stateset(self, kDeathCrc);
  SL_exit();
}

void fC_shot_golem_rakete_touchedObject(o_shot_golem_rakete* self, TXslObject* other) {
  if (other && other == self->owner.get()) return;
  golemBlast(self, self->position);
}
void fC_shot_golem_rakete_touchedEntity(o_shot_golem_rakete* self, TXslObject*) { golemBlast(self, self->position); }
// The motion pass leaves the rocket at the wall's hit point.
void fB_shot_golem_rakete_touchedLevel(o_shot_golem_rakete* self) { golemBlast(self, self->position); }
int fC_shot_golem_rakete_get_damage(o_shot_golem_rakete* self, int) { return self->hitDamage; }

// Drops the references the rocket holds to other objects; neither object is ended here.
void fB_shot_golem_rakete__666exit(o_shot_golem_rakete* self) {
  self->smoke = nullptr;
  self->target = nullptr;
}

// ---------------------------------------------------------------- the beams

struct Beam {
  // Reach of the trace, in world units.
  float length;
  // Seconds that the beam stays visible, compared with animTime.
  float life;
  bool bigboy;  // deals `get_damage` and tells an entity `touchedShot`; the others deal 35 as an explosion
};
// These need static storage, because beamStep takes one of them by reference as a template
// argument.
constexpr Beam kBigboyBeam{200.0f, 0.2f, true};
constexpr Beam kHunterPartBeam{200.0f, 0.1f, false};
constexpr Beam kCrawlerBeam{100.0f, 0.2f, false};

// The beam's one trace: its drawn length, its damage to a person, its mark on the level. Returns the end point.
CXvec3 traceBeam(o_quelm_shot* self, const Beam& beam, SLref<>* victim) {
  // Reads position, angles and owner, so beamInit must have run before. A bigboy beam also needs
  // its hitDamage set, because the damage is asked for during the trace.
  r_vector from = rv(self->position), delta = rv(GLenemyShotAim(self->angles, beam.length));
  TXslObject* owner = self->owner.get();
  uint32_t object = 0, part = 0, entity = 0;
  // The result is the share of delta that was covered, and exactly 1.0 means nothing was in the
  // way. The owner's handle goes along, or 0 when there is none.
  const float f = fG_traceline(from, delta, owner ? SL_handle(owner) : 0, object, part, entity);
  TXslObject* hit = SL_resolve(object);
  TXslObject* hitEntity = SL_resolve(entity);
  const bool person = hit && GLslcppObjectIsA(hit, "person");
  // Sets the drawn length only when an object was met. With a reach of 200 and f at 0.25, a crate
  // would cut the beam to 50, while a person leaves it at the full 200.
  if (hit) self->scale.z = person ? beam.length : f * beam.length;
  const CXvec3 end = cv(from) + cv(delta) * f;
  if (f == 1.0f) return end;
  // No object and no entity, yet the trace stopped: it met the level itself, which gets a mark.
  if (!hit && !hitEntity) {
    scorch(rv(end), kBeamScorch, 0x888888, 0.01f + 0.4f * SLrandomFraction(), 0.0002f);
  } else if (hitEntity && GLslcppObjectIsA(hitEntity, "baseentity")) {
    // The bigboy beam hands itself over, so the entity can ask it for its damage; the others send
    // a fixed amount and name the owner as the source.
    if (beam.bigboy)
      SL_call(hitEntity, slot_baseentity_touchedShot, static_cast<TXslObject*>(self));
    else
      SL_call(hitEntity, slot_baseentity_touchedExplosion, kBeamHitDamage, owner);
  } else if (person && hit != owner) {
    float damage = kBeamHitDamage;
    // Only this branch writes through victim, so the beams that are not bigboy may pass null.
    if (beam.bigboy) {
      *victim = hit;
      damage = float(SL_call(self, slot_quelm_shot_get_damage, 0));
    }
    SL_call(hit, slot_base_inflictDamage, owner, damage, 0);
    GLshotTallyHit(owner, hit);
  }
  return end;
}

// First step of each beam's init. The base init runs before the angles are set, so these values
// stand.
template <class T>
void beamInit(T* self, r_vector& position, r_vector& angles, TXslObject* owner, int model) {
  fE_quelm_shot__666init(self, model, position, owner);
  self->angles = cv(angles);
}

// The beam is a template argument, so each class gets its own step function with its life fixed at
// compile time.
template <class T, const Beam& B>
void beamStep(T* self) {
  self->animTime += SL_curdeltatime;
  if (self->animTime > B.life) die(self);
}

o_shot_bigboy* fE_shot_bigboy__666init(o_shot_bigboy* self, r_vector& position, r_vector& angles, TXslObject* owner,
                                       int model) {
  beamInit(self, position, angles, owner, model);
  // Has to come before the trace, which reads this value back through get_damage.
  self->hitDamage = GLenemyShotOwnerDamage(owner, 1, "shot_bigboy");
  traceBeam(self, kBigboyBeam, &self->victim);
  return self;
}
void s1_shot_bigboy_start(o_shot_bigboy* self) { beamStep<o_shot_bigboy, kBigboyBeam>(self); }
int fC_shot_bigboy_get_damage(o_shot_bigboy* self, int) { return self->hitDamage; }
void fB_shot_bigboy__666exit(o_shot_bigboy* self) { self->victim = nullptr; }

o_hunter_part_shot* fE_hunter_part_shot__666init(o_hunter_part_shot* self, r_vector& position, r_vector& angles,
                                                 TXslObject* owner, int model) {
  beamInit(self, position, angles, owner, model);
  // Replaces the flags left by the base init instead of adding to them.
  self->flags = kBeamFlags;
  // Asked as every enemy shot asks (a missing owner is logged); the beam's own damage is fixed.
  GLenemyShotOwnerDamage(owner, 1, "hunter_part_shot");
  traceBeam(self, kHunterPartBeam, nullptr);
  return self;
}
void s1_hunter_part_shot_start(o_hunter_part_shot* self) { beamStep<o_hunter_part_shot, kHunterPartBeam>(self); }
// Answers those who ask through the slot; the trace itself deals kBeamHitDamage.
int fC_hunter_part_shot_get_damage(o_hunter_part_shot*, int) { return kHunterPartDamage; }

o_shot_crawler* fE_shot_crawler__666init(o_shot_crawler* self, r_vector& position, r_vector& angles, TXslObject* owner,
                                         int model) {
  beamInit(self, position, angles, owner, model);
  self->flags = kBeamFlags;
  // A hunter as owner gives a fixed 3 and is not asked for its weapon damage. This value serves
  // get_damage only, since the trace deals its own fixed amount.
  self->hitDamage = owner && GLslcppObjectIsA(owner, "e_hunter") ? 3 : GLenemyShotOwnerDamage(owner, 1, "shot_crawler");
  const CXvec3 end = traceBeam(self, kCrawlerBeam, nullptr);
  // The smoke appears at the end of the trace even when nothing was hit, then 100 units ahead of
  // the start.
  r_vector at = rv(end), drift{0.5f, -0.3f, 0.5f};
  SL_newByName<r_vector&, TXslObject*, int, float, r_vector&, int>("particle_rauch", at, self, 1, 0.2f, drift,
                                                                   0xFFFFFF);
  return self;
}
void s1_shot_crawler_start(o_shot_crawler* self) { beamStep<o_shot_crawler, kCrawlerBeam>(self); }
int fC_shot_crawler_get_damage(o_shot_crawler* self, int) { return self->hitDamage; }

// ---------------------------------------------------------------- muzzle lights

TXlightSource& lightSource(o_light* self) {
  // The light source lies 14 words, or 56 bytes, into the object. The offset is fixed here by
  // hand, so a change to the layout of o_light must be followed here.
  return *reinterpret_cast<TXlightSource*>(reinterpret_cast<int32_t*>(self) + 14);
}

void lightInit(o_enemy_shot_light* self, const r_vector& position, TXslObject* owner, const TXcolor& colour) {
  // The fields are integers but hold the bits of floats. A plain assignment would convert the
  // value instead, turning 1.5 into 1. The position is written again below for the light source.
  self->w7[0] = std::bit_cast<int32_t>(position.x);
  self->w7[1] = std::bit_cast<int32_t>(position.y);
  self->w7[2] = std::bit_cast<int32_t>(position.z);
  self->shooter = owner;
  TXlightSource& s = lightSource(self);
  s.position = cv(position);
  s.type = kShotLightKind;
  s.ambient = s.diffuse = s.specular = colour;
  s.attenuation[0] = 0.9f;
  s.attenuation[1] = 0.3f;
  s.range = 100.0f;
}

o_golem_shot_light2* fD_golem_shot_light2__666init(o_golem_shot_light2* self, r_vector& position, TXslObject* owner) {
  lightInit(self, position, owner, {0.4f, 0.2f, 0.1f});
  return self;
}
o_bigboy_shot_light* fD_bigboy_shot_light__666init(o_bigboy_shot_light* self, r_vector& position, TXslObject* owner) {
  lightInit(self, position, owner, {0.1f, 0.1f, 0.0f});
  return self;
}
// The caller picks the colour here, while the other two lights have fixed ones.
o_crawler_shot_light* fG_crawler_shot_light__666init(o_crawler_shot_light* self, r_vector& position, TXslObject* owner,
                                                     float red, float green, float blue) {
  lightInit(self, position, owner, {red, green, blue});
  return self;
}
void s1_enemy_shot_light_start(o_enemy_shot_light* self) {
  // A muzzle light lasts about a tenth of a second.
  if (self->stateTime > 0.1f) die(self);
}
void fB_enemy_shot_light__666exit(o_enemy_shot_light* self) {
  self->shooter = nullptr;
  self->ref = nullptr;
}

// The three lights differ only in class, name and init; they share the step and exit functions and
// the registered shooter field.
template <class T, auto Init>
void registerLight(const char* name) {
  SLclass<T, o_light>(name, 1)
      .template init<Init>()
      .template exit<&fB_enemy_shot_light__666exit>()
      .template state<nullptr, &s1_enemy_shot_light_start>("start")
      .fields(&o_enemy_shot_light::shooter)
      .add();
}

}  // namespace
}  // namespace sl_shots_enemy

// Positive pitch points down. Length 10 with pitch 30 and yaw 0 gives (0, -5, 8.66); length 35
// with pitch 0 and yaw 90 gives (35, 0, 0).
CXvec3 GLenemyShotAim(const CXvec3& angles, float length) {
  using namespace sl_shots_enemy;
  const float ax = angles.x * kDegToRad, ay = angles.y * kDegToRad;
  return {length * std::sin(ay) * std::cos(ax), -length * std::sin(ax), length * std::cos(ay) * std::cos(ax)};
}

int GLenemyShotOwnerDamage(TXslObject* owner, int kind, const char* shotClass) {
  using namespace sl_shots_enemy;
  // The slot belongs to "base", so the class test must pass before the call. An owner of another
  // class is treated like a missing one.
  if (owner && GLslcppObjectIsA(owner, "base")) return SL_call(owner, slot_base_getWeaponDamage, kind);
  const std::string line = std::string(shotClass) + ": kein Schuetze, Schaden 0\n";
  GLgameWriteLog(kLogChannel, line.c_str());
  return 0;
}

o_shot_bishop_gelb* fE_shot_bishop_gelb__666init(o_shot_bishop_gelb* self, r_vector& position, r_vector& angles,
                                                 TXslObject* owner, int model) {
  using namespace sl_shots_enemy;
  fE_quelm_shot__666init(self, model, position, owner);
  self->angles = cv(angles);
  // Derived from the angles, so they are stored first.
  self->velocity = GLenemyShotAim(self->angles, kEnemyShotSpeed);
  // Compared as unsigned, because the id does not fit a positive int and arrives as a negative
  // number.
  if (uint32_t(model) == kBishopSlowModel) self->animTime = 1.0f;
  self->hitDamage = GLenemyShotOwnerDamage(owner, 1, "shot_bishop_gelb");
  return self;
}

o_shot_grenade* fD_shot_grenade__666init(o_shot_grenade* self, r_vector& position, r_vector& velocity,
                                         TXslObject* owner) {
  using namespace sl_shots_enemy;
  fE_quelm_shot__666init(self, int(kGrenadeModel), position, owner);
  // Adds to the flags from the base init; coming to rest takes the same two away again.
  self->flags |= kShotBounce | kShotMedium;
  self->velocity = cv(velocity);
  self->animTime = 1.0f / 3.0f;
  // A missing owner is normal here and means a trap, so it gets a fixed 30 without the log line.
  // With an owner, the weapon damage of kind 2 is used.
  self->hitDamage = owner ? GLenemyShotOwnerDamage(owner, 2, "shot_grenade") : kTrapGrenadeDamage;
  return self;
}

o_shot_hunter_laser* fF_shot_hunter_laser__666init(o_shot_hunter_laser* self, r_vector& position, r_vector& angles,
                                                   TXslObject* owner, float speed, float lifetime) {
  using namespace sl_shots_enemy;
  fE_quelm_shot__666init(self, int(kHunterLaserModel), position, owner);
  // Three times the owner's weapon damage: 5 becomes 15.
  self->damage = 3.0f * float(GLenemyShotOwnerDamage(owner, 1, "shot_hunter_laser"));
  self->angles = cv(angles);
  // Must be worked out before the pitch is turned by 180 degrees below, which would reverse the
  // direction of flight.
  self->velocity = GLenemyShotAim(self->angles, speed);
  self->lifetime = lifetime;
  self->birthTime = GLfuncLevelTime();
  self->scale = {1.8f, 1.8f, 1.8f};
  // Bounce is the only flag left, and with the factor of 1.0 a reflection costs no speed.
  self->flags = kShotBounce;
  self->bounceFactor = 1.0f;
  self->angles.x += 180.0f;
  self->animTime = 1.0f;
  // Adds a light only when no object of that class exists, so rapid fire does not pile up lights.
  if (!fB_getfirstobject(kShotLightClassId)) {
    r_vector colour{0.4f, 0.4f, 0.3f};
    SL_new<o_shot_light, r_vector&, r_vector&>(position, colour);
  }
  return self;
}

o_shot_golem_rakete* fE_shot_golem_rakete__666init(o_shot_golem_rakete* self, r_vector& position, r_vector& angles,
                                                   TXslObject* owner, r_vector& target) {
  using namespace sl_shots_enemy;
  fF_quelm_rocket__666init(self, position, owner, nullptr, int(kRocketModel));
  self->angles = cv(angles);
  self->velocity = GLenemyShotAim(self->angles, kEnemyShotSpeed);
  self->w36 = 0;
  self->hitDamage = GLenemyShotOwnerDamage(owner, 2, "shot_golem_rakete");
  // Only stored; the flight follows the angles given above.
  self->w44[0] = target.x, self->w44[1] = target.y, self->w44[2] = target.z;
  // Created at the rocket's own position; the first start step then moves it 3 units ahead.
  self->smoke = SL_new<o_rauch_fx, int, r_vector&, r_vector&>(int(kRocketSmokeSprite), position, angles);
  return self;
}

void SLregisterShotsEnemy() {
  using namespace sl_shots_enemy;
  // Makes a second call harmless: if the first class is known, everything below has been
  // registered.
  if (GLslcppClassFind(GLcrc32("shot_bishop_gelb"))) return;
  // The rocket class registered by this call is the parent of the golem rocket, so it must exist
  // first.
  SLregisterQuelmRocket();
  SLregisterMoerserRakete();
  SLclass<o_shot_bishop_gelb, o_quelm_shot>("shot_bishop_gelb", 1)
      .init<&fE_shot_bishop_gelb__666init>()
      .method<&fC_shot_bishop_gelb_get_damage>(slot_quelm_shot_get_damage)
      .state<nullptr, &s1_shot_bishop_gelb_start>("start")
      .slots(kQuelmShotSlots)
      .add();
  SLclass<o_shot_hunter_laser, o_quelm_shot>("shot_hunter_laser", 1)
      .init<&fF_shot_hunter_laser__666init>()
      .method<&fC_shot_hunter_laser_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_shot_hunter_laser_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_shot_hunter_laser_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_shot_hunter_laser_calcEntityDamage>(slot_baseshot_calcEntityDamage)
      .method<&fC_shot_hunter_laser_get_damage>(slot_quelm_shot_get_damage)
      .method<&fB_shot_hunter_laser_s_target_killed>(slot_quelm_shot_s_target_killed)
      .state<nullptr, &s1_shot_hunter_laser_start>("start")
      .state<nullptr, &s1_shot_hunter_laser_death>("death")
      .state<&s_shot_hunter_laser_reflect_s, &s1_shot_hunter_laser_nothing>("reflect_s")
      .slots(kQuelmShotSlots + 1)
      .add();
  // One function sits in both the object and the entity slot. The count has to make room for the
  // grenade's own slots 16 and 17.
  SLclass<o_shot_grenade, o_quelm_shot>("shot_grenade", 1)
      .init<&fD_shot_grenade__666init>()
      .exit<&fB_shot_grenade__666exit>()
      .method<&fC_shot_grenade_touched>(slot_baseshot_touchedObject)
      .method<&fC_shot_grenade_touched>(slot_baseshot_touchedEntity)
      .method<&fB_shot_grenade_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_shot_grenade_get_damage>(slot_quelm_shot_get_damage)
      .method<&fB_shot_grenade_mache_aufprall>(slot_shot_grenade_mache_aufprall)
      .method<&fB_shot_grenade_halbiereSpeed>(slot_shot_grenade_halbiereSpeed)
      .state<nullptr, &s1_shot_grenade_start>("start")
      .state<nullptr, &s1_shot_grenade_wait_before_explode>("wait_before_explode")
      .state<nullptr, &s1_shot_grenade_explode>("explode")
      .slots(kQuelmShotSlots + 4)
      .add();
  SLclass<o_shot_golem_rakete, o_quelm_rocket>("shot_golem_rakete", 1)
      .init<&fE_shot_golem_rakete__666init>()
      .exit<&fB_shot_golem_rakete__666exit>()
      .method<&fC_shot_golem_rakete_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_shot_golem_rakete_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_shot_golem_rakete_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fC_shot_golem_rakete_get_damage>(slot_quelm_shot_get_damage)
      .state<nullptr, &s1_shot_golem_rakete_start>("start")
      .fields(&o_shot_golem_rakete::smoke)
      .slots(kQuelmRocketSlots)
      .add();
  SLclass<o_shot_bigboy, o_quelm_shot>("shot_bigboy", 1)
      .init<&fE_shot_bigboy__666init>()
      .exit<&fB_shot_bigboy__666exit>()
      .method<&fC_shot_bigboy_get_damage>(slot_quelm_shot_get_damage)
      .state<nullptr, &s1_shot_bigboy_start>("start")
      .fields(&o_shot_bigboy::victim)
      .slots(kQuelmShotSlots)
      .add();
  SLclass<o_hunter_part_shot, o_quelm_shot>("hunter_part_shot", 1)
      .init<&fE_hunter_part_shot__666init>()
      .method<&fC_hunter_part_shot_get_damage>(slot_quelm_shot_get_damage)
      .state<nullptr, &s1_hunter_part_shot_start>("start")
      .slots(kQuelmShotSlots)
      .add();
  SLclass<o_shot_crawler, o_quelm_shot>("shot_crawler", 1)
      .init<&fE_shot_crawler__666init>()
      .method<&fC_shot_crawler_get_damage>(slot_quelm_shot_get_damage)
      .state<nullptr, &s1_shot_crawler_start>("start")
      .slots(kQuelmShotSlots)
      .add();
  registerLight<o_golem_shot_light2, &fD_golem_shot_light2__666init>("golem_shot_light2");
  registerLight<o_bigboy_shot_light, &fD_bigboy_shot_light__666init>("bigboy_shot_light");
  registerLight<o_crawler_shot_light, &fG_crawler_shot_light__666init>("crawler_shot_light");
}
