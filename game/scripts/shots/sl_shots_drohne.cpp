// The drone's shots: lifetimes and the oox laser's drift, trails, impacts (particle bursts and a scorch mark, or an
// impact sprite), the bolt builder and the drone's rockets (the launcher's own, with the drone's model).
#include "game/scripts/shots/sl_shots_drohne.h"

#include <algorithm>
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/shots/sl_quelm_rocket.h"
#include "game/scripts/shots/sl_shot_tally.h"
#include "math/xvector.h"

namespace sl_shots_drohne {
namespace {

// Hash of the state name that both touch handlers switch to once the impact is made.
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr float kRadToDeg = 57.2957795f;

// Ends the shot and leaves the running script. It does not return, so a caller has to finish its
// other work for the step first.
[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}
// `rv` and `cv` return copies. Script calls that take `r_vector&` can't bind to such a temporary,
// which is why callers put the result in a local first.
r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
CXvec3 cv(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector boxCentre(const o_baseshot* self) { return rv((self->entry.min + self->entry.max) * 0.5f); }

// Rotates about the y axis; positive degrees turn +z toward +x, so (0, 0, 1) by 90 becomes (1, 0,
// 0). `GLdroneBoltAngles` passes the negated yaw to undo a heading.
CXvec3 turnY(const CXvec3& v, float degrees) {
  const float a = degrees / kRadToDeg;
  return {std::cos(a) * v.x + std::sin(a) * v.z, v.y, std::cos(a) * v.z - std::sin(a) * v.x};
}

// Shared constructor body of the three shots that move. `direction` is not normalised here, so its
// length multiplies the speed: a direction of length 2 at speed 30 flies at 60.
template <class T>
void flyingInit(T* self, int model, r_vector& position, r_vector& angles, r_vector& direction, TXslObject* owner,
                float damage, float speed, float lifetime) {
  fE_quelm_shot__666init(self, model, position, owner);
  self->damage = damage;
  self->angles = cv(angles);
  self->velocity = cv(direction) * speed;
  self->lifetime = lifetime;
}

// Counts the lifetime down; the shot goes at the step it is no longer above 0.
template <class T>
void ageStep(T* self) {
  // With 0.05 s left and steps of 0.02 the shot goes on the third step, at -0.01. Running out of
  // time makes no impact: the impact slot is called from the touch handlers only.
  self->lifetime -= SL_curdeltatime;
  if (!(self->lifetime > 0)) die(self);
}

// The two lasers' impact: two bursts and a scorch mark on the level at the point.
void laserImpact(r_vector at) {
  SL_newByName<r_vector&>("pLaserPartikelWeissBlau1", at);
  SL_newByName<r_vector&>("pLaserPartikelWeissBlau2", at);
  // The size starts at 0.3 and grows by half the random fraction, so 0.4 gives 0.5. The random
  // size and turn keep repeated marks from looking alike.
  const float size = 0.3f + 0.5f * SLrandomFraction();
  fH_lev1decaladd(at, kDroneLaserDecal, 0x1F1F1F, size, float(GLrandom() % 360), 100000, 0.0001f);
}

// Places the sprite at the low corner of the shot's box, not at its centre as `boxCentre` would.
void impactSprite(const o_baseshot* self, uint32_t sprite, float lifetime) {
  r_vector at = rv(self->entry.min);
  SL_new<o_aufprall, r_vector&, int, float>(at, int(sprite), lifetime);
}

// Any touch but an entity's (the base's: straight to "death") makes the impact first; the owner is not spared.
void fC_drohne_shot_touchedObject(o_quelm_shot* self, TXslObject* other) {
  // The hit is tallied while the shot is still intact, then the impact goes through the slot so
  // that each class makes its own. The impact reads the shot's position or box, so it comes before
  // the switch to "death".
  GLshotTallyHit(self->owner.get(), other);
  SL_call(self, slot_drohne_shot_mache_aufprall);
  SL_stateset(self, kDeathCrc);
}
// Same as the object touch without the tally, since there is no struck object to count.
void fB_drohne_shot_touchedLevel(o_quelm_shot* self) {
  SL_call(self, slot_drohne_shot_mache_aufprall);
  SL_stateset(self, kDeathCrc);
}

// ---------------------------------------------------------------- the body's laser "oox"

void s1_drohne_shot_ul_laser_start(o_drohne_shot_ul_laser* self) {
  // Written as the drift toward +z grows with the time in the state: the shot speeds up along +z.
  self->velocity.z += (self->stateTime + 1.0f) * SL_curdeltatime;
  r_vector at = boxCentre(self);
  SL_newByName<r_vector&>("pLaserPartikelWeissBlau3", at);
  // Comes last because it may not return; the trail burst is thus left on the final step as well.
  ageStep(self);
}
void fB_drohne_shot_ul_laser_mache_aufprall(o_drohne_shot_ul_laser* self) { laserImpact(boxCentre(self)); }

// ---------------------------------------------------------------- the head's laser "ox"

o_drohne_shot_or_laser* fH_drohne_shot_or_laser__666init(o_drohne_shot_or_laser* self, r_vector& position,
                                                         r_vector& angles, r_vector& direction, TXslObject* owner,
                                                         float damage, float speed, float) {
  // The unnamed last parameter is ignored: fired with a lifetime of 10, the shot still flies for
  // `kDroneHeadLaserLife`, 4 seconds.
  flyingInit(self, kDroneLaserModel, position, angles, direction, owner, damage, speed, kDroneHeadLaserLife);
  return self;
}
void s1_drohne_shot_or_laser_start(o_drohne_shot_or_laser* self) { ageStep(self); }
void fB_drohne_shot_or_laser_mache_aufprall(o_drohne_shot_or_laser* self) { laserImpact(rv(self->position)); }

// ---------------------------------------------------------------- the photon shot "xoo"

o_drohne_shot_ur_photonen* fH_drohne_shot_ur_photonen__666init(o_drohne_shot_ur_photonen* self, r_vector& position,
                                                               r_vector& angles, r_vector& direction, TXslObject* owner,
                                                               float damage, float speed, float lifetime) {
  flyingInit(self, kDronePhotonModel, position, angles, direction, owner, damage, speed, lifetime);
  return self;
}
void s1_drohne_shot_ur_photonen_start(o_drohne_shot_ur_photonen* self) { ageStep(self); }
void fB_drohne_shot_ur_photonen_mache_aufprall(o_drohne_shot_ur_photonen* self) {
  impactSprite(self, kDronePhotonHitSprite, 0.15f);
}

// ---------------------------------------------------------------- the lightning bolt "oxo"

// The bolt stays until the drone replaces or removes it, or a touch ends it.
void s1_drohne_shot_um_blitz_start(o_drohne_shot_um_blitz*) {}
void fB_drohne_shot_um_blitz_mache_aufprall(o_drohne_shot_um_blitz* self) {
  impactSprite(self, kDroneBoltHitSprite, 0.1f);
}

// ---------------------------------------------------------------- the rockets

o_drohne_moerser_rakete* fK_drohne_moerser_rakete__666init(o_drohne_moerser_rakete* self, r_vector& position,
                                                           r_vector& angles, r_vector& direction, TXslObject* owner,
                                                           TXslObject* target, float damage, float blastDamage,
                                                           float speed, float flightTime) {
  // This parent constructor takes the model as an argument, so it is chosen here; the guided
  // rocket's has no such parameter.
  fL_moerser_rakete__666init(self, position, angles, direction, owner, target, int(kRocketModel), damage, blastDamage,
                             speed, flightTime);
  return self;
}

o_drohne_moerser_lenkrakete* fK_drohne_moerser_lenkrakete__666init(o_drohne_moerser_lenkrakete* self,
                                                                   r_vector& position, r_vector& angles,
                                                                   r_vector& direction, TXslObject* owner,
                                                                   TXslObject* target, float damage, float blastDamage,
                                                                   float speed, float flightTime) {
  fK_moerser_lenkrakete__666init(self, position, angles, direction, owner, target, damage, blastDamage, speed,
                                 flightTime);
  return self;
}

// Registers one shot class. The touch handlers are shared and written for `o_quelm_shot`; what
// differs is the constructor, the "start" step and the impact they reach through the slot. The
// table is one slot larger than the parent's to hold that impact.
template <class T, auto Init, auto Start, auto Impact>
void registerFlying(const char* name) {
  SLclass<T, o_quelm_shot>(name, 1)
      .template init<Init>()
      .template method<&fC_drohne_shot_touchedObject>(slot_baseshot_touchedObject)
      .template method<&fB_drohne_shot_touchedLevel>(slot_baseshot_touchedLevel)
      .template method<Impact>(slot_drohne_shot_mache_aufprall)
      .template state<nullptr, Start>("start")
      .slots(kQuelmShotSlots + 1)
      .add();
}

}  // namespace
}  // namespace sl_shots_drohne

o_drohne_shot_ul_laser* fH_drohne_shot_ul_laser__666init(o_drohne_shot_ul_laser* self, r_vector& position,
                                                         r_vector& angles, r_vector& direction, TXslObject* owner,
                                                         float damage, float speed, float lifetime) {
  using namespace sl_shots_drohne;
  flyingInit(self, kDroneLaserModel, position, angles, direction, owner, damage, speed, lifetime);
  return self;
}

o_drohne_shot_um_blitz* fE_drohne_shot_um_blitz__666init(o_drohne_shot_um_blitz* self, r_vector& position,
                                                         r_vector& angles, TXslObject* owner, float damage) {
  using namespace sl_shots_drohne;
  // Skips `flyingInit`, as the bolt has neither a flight direction nor a lifetime. `boltLength` is
  // not set here either: whoever creates a bolt must set it before `GLdroneBoltLengthen` reads it.
  fE_quelm_shot__666init(self, kDroneBoltModel, position, owner);
  self->damage = damage;
  self->angles = cv(angles);
  return self;
}

CXvec3 GLdroneBoltAngles(const CXvec3& from, const CXvec3& to) {
  using namespace sl_shots_drohne;
  CXvec3 d = to - from;
  const float length = std::sqrt(d * d);
  // Coinciding ends leave `d` at zero instead of dividing by zero.
  if (length > 0) d = d * (1.0f / length);
  const float yaw = CXvec2{d.z, d.x}.angle() * kRadToDeg;
  // Turning the heading back out puts the direction in the y-z plane, where pitch can be measured
  // alone. For (1, 0, 0) and a yaw of 90 this gives (0, 0, 1), which has no slope.
  const CXvec3 back = turnY(d, -yaw);
  const float pitch = -CXvec2{back.z, back.y}.angle() * kRadToDeg;
  return {pitch, yaw, 0};
}

TXslObject* fD_erzeugeDrohnenBlitz(TXslObject* drone, r_vector& from, r_vector& to) {
  using namespace sl_shots_drohne;
  // An owner that is not a drone still gets a bolt, but no reference is kept and no earlier bolt
  // is removed; the caller has only the returned pointer.
  auto* d = drone && GLslcppObjectIsA(drone, "drohne_defs") ? static_cast<o_drohne_defs*>(drone) : nullptr;
  // Done before the distance test, so a call with coinciding ends still removes the old bolt and
  // leaves the drone without one.
  if (d && d->blitz.get()) {
    GLslcppDestroyObject(d->blitz.get());
    d->blitz = nullptr;
  }
  const CXvec3 a = cv(from), b = cv(to);
  const CXvec3 span = b - a;
  const float length = std::sqrt(span * span);
  if (!(length > 0)) return nullptr;
  r_vector angles = rv(GLdroneBoltAngles(a, b));
  auto* bolt = SL_new<o_drohne_shot_um_blitz, r_vector&, r_vector&, TXslObject*, float>(from, angles, drone, 0.0f);
  // Ends 5 apart give 10. This is only the target; the z scale itself is changed by the two
  // functions below.
  bolt->boltLength = 2.0f * length;
  if (d) d->blitz = bolt;
  return bolt;
}

namespace {
// Guards both stretch functions: the class check makes the cast valid, and a time above 0 keeps
// their division by `time` defined.
o_drohne_shot_um_blitz* droneBolt(TXslObject* o, float time) {
  return o && time > 0 && GLslcppObjectIsA(o, "drohne_shot_um_blitz") ? static_cast<o_drohne_shot_um_blitz*>(o)
                                                                      : nullptr;
}
}  // namespace

void GLdroneBoltLengthen(TXslObject* o, float time, float dt) {
  // Grows by equal steps and reaches full length in half of `time` when starting from 0. With
  // `boltLength` 10, time 0.5 and dt 0.1 each step adds 4: 4, 8, then capped at 10.
  if (o_drohne_shot_um_blitz* bolt = droneBolt(o, time))
    bolt->scale.z = std::min(bolt->boltLength, bolt->scale.z + 2.0f * bolt->boltLength * dt / time);
}
void GLdroneBoltShorten(TXslObject* o, float time, float dt) {
  // Takes a share of what is left, so the steps shrink: from 10 with time 0.5 and dt 0.1 it goes
  // 8, 6.4, 5.12. After the full `time` about a third remains, so the bolt does not vanish by
  // itself. The lower bound stops a dt longer than `time` from turning the scale negative.
  if (o_drohne_shot_um_blitz* bolt = droneBolt(o, time))
    bolt->scale.z = std::max(0.0f, bolt->scale.z - bolt->scale.z * dt / time);
}

void SLregisterShotsDrohne() {
  using namespace sl_shots_drohne;
  // The first class registered below stands for the whole set, so a repeated call does nothing.
  if (GLslcppClassFind(GLcrc32("drohne_shot_ul_laser"))) return;
  // The parent classes go in before the classes that derive from them.
  SLregisterQuelmRocket();
  SLregisterMoerserRakete();
  registerFlying<o_drohne_shot_ul_laser, &fH_drohne_shot_ul_laser__666init, &s1_drohne_shot_ul_laser_start,
                 &fB_drohne_shot_ul_laser_mache_aufprall>("drohne_shot_ul_laser");
  registerFlying<o_drohne_shot_ur_photonen, &fH_drohne_shot_ur_photonen__666init, &s1_drohne_shot_ur_photonen_start,
                 &fB_drohne_shot_ur_photonen_mache_aufprall>("drohne_shot_ur_photonen");
  registerFlying<o_drohne_shot_or_laser, &fH_drohne_shot_or_laser__666init, &s1_drohne_shot_or_laser_start,
                 &fB_drohne_shot_or_laser_mache_aufprall>("drohne_shot_or_laser");
  registerFlying<o_drohne_shot_um_blitz, &fE_drohne_shot_um_blitz__666init, &s1_drohne_shot_um_blitz_start,
                 &fB_drohne_shot_um_blitz_mache_aufprall>("drohne_shot_um_blitz");
  // The rockets replace only the constructor; flight and blast come from the launcher's classes.
  SLclass<o_drohne_moerser_rakete, o_moerser_rakete>("drohne_moerser_rakete", 6)
      .init<&fK_drohne_moerser_rakete__666init>()
      .add();
  SLclass<o_drohne_moerser_lenkrakete, o_moerser_lenkrakete>("drohne_moerser_lenkrakete", 6)
      .init<&fK_drohne_moerser_lenkrakete__666init>()
      .add();
  SL_addfunction<&fD_erzeugeDrohnenBlitz>();
}
