// Stand-ins for the enemy shots (replaced by the drone and enemy shots issue): straight shots that hurt what they
// touch by their owner's far weapon damage, a grenade that falls, a rocket heading for its target point (both by
// the throw damage), and muzzle lights that go after 0.1 s. Only names not yet registered are made, so the real
// classes win whenever they are there.
#include <cmath>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_util.h"
#include "game/scripts/shots/sl_quelm_shot.h"

namespace {

constexpr float kLifetime = 4.0f;
constexpr float kLightTime = 0.1f;
// A bit mask, to be combined with OR so that bits already set by the base init survive.
constexpr uint32_t kFallsFlag = 2;

struct o_enemyshot_standin : o_quelm_shot {
  float lifetime;
};

// Asks the owner through its slot, so each enemy class answers with its own value: the straight
// shots pass kind 1, the grenade and the rocket kind 2. A shot without an owner does no damage.
float ownerDamage(TXslObject* owner, int kind) {
  return owner ? float(SL_call(owner, slot_base_getWeaponDamage, kind)) : 0.0f;
}

// The speed is a template argument because the init is itself bound at compile time: 35 and 30
// become two separate functions, with no speed passed at creation.
template <int Speed>
o_enemyshot_standin* fF_enemyshot_straight__666init(o_enemyshot_standin* self, r_vector& position, r_vector& angles,
                                                    TXslObject* owner, int model) {
  D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str());
  // The base init runs before the assignments below, so that the angles, velocity and damage set
  // here are the ones that stand.
  fE_quelm_shot__666init(self, model, position, owner);
  self->angles = GLenemyV(angles);
  self->velocity = GLenemyForward(angles.x, angles.y) * float(Speed);
  self->damage = ownerDamage(owner, 1);
  self->lifetime = kLifetime;
  return self;
}

// Takes a finished velocity from the thrower, not angles and a speed, and leaves the angles as the
// base init left them.
o_enemyshot_standin* fE_enemyshot_grenade__666init(o_enemyshot_standin* self, r_vector& position, r_vector& velocity,
                                                   TXslObject* owner) {
  D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str());
  fE_quelm_shot__666init(self, 0, position, owner);
  self->velocity = GLenemyV(velocity);
  self->flags |= kFallsFlag;
  self->damage = ownerDamage(owner, 2);
  self->lifetime = kLifetime;
  return self;
}

o_enemyshot_standin* fF_enemyshot_rocket__666init(o_enemyshot_standin* self, r_vector& position, r_vector& angles,
                                                  TXslObject* owner, r_vector& goal) {
  D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str());
  fE_quelm_shot__666init(self, 0, position, owner);
  self->angles = GLenemyV(angles);
  // The goal is used once, here. No later step in this class turns the rocket, so it flies towards
  // where the goal was at launch even if the target moves.
  CXvec3 d = GLenemyV(goal) - GLenemyV(position);
  const float length = std::sqrt(d * d);
  // Scales the offset to length 1. For an offset of (3, 0, 4) the length is 5, the direction (0.6,
  // 0, 0.8) and the velocity below (12, 0, 16). A goal within 0.01 of the start would mean
  // dividing by nearly zero, so the firing angles give the direction instead.
  d = length > 0.01f ? d / length : GLenemyForward(angles.x, angles.y);
  self->velocity = d * 20.0f;
  self->damage = ownerDamage(owner, 2);
  self->lifetime = kLifetime;
  return self;
}

// Bounds the life of a shot that meets nothing. The limit is read from the record, so an init can
// give its class a different one.
void s1_enemyshot_standin_start(o_enemyshot_standin* self) {
  if (self->stateTime > self->lifetime) SL_die(self);
}

struct o_enemyshot_light : o_loadsaveobject {
  CXvec3 position;
  SLref<> shooter;
  CXvec3 colour;
};
o_enemyshot_light* fD_enemyshot_light__666init(o_enemyshot_light* self, r_vector& at, TXslObject* owner) {
  self->position = GLenemyV(at);
  self->shooter = owner;
  self->colour = {0.4f, 0.2f, 0.1f};
  return self;
}
// Reuses the plain light's init for position and shooter; the colour has to be set afterwards, or
// the default would overwrite it.
o_enemyshot_light* fG_enemyshot_colourlight__666init(o_enemyshot_light* self, r_vector& at, TXslObject* owner, float r,
                                                     float g, float b) {
  fD_enemyshot_light__666init(self, at, owner);
  self->colour = {r, g, b};
  return self;
}
void s1_enemyshot_light_start(o_enemyshot_light* self) {
  if (self->stateTime > kLightTime) SL_die(self);
}

// One record type per class, so that each class has its own.
template <int N>
struct o_shot_standin : o_enemyshot_standin {};
template <int N>
struct o_light_standin : o_enemyshot_light {};

// N must differ between shots, since it makes the record type unique. Lights count separately
// because they use another template, so 0 can appear in both. Init is an auto parameter because
// the init functions take different arguments.
template <int N, auto Init>
void shot(const char* name) {
  if (GLslcppClassFind(GLcrc32(name))) return;
  SLclass<o_shot_standin<N>, o_quelm_shot>(name, 1)
      .template init<Init>()
      .template state<nullptr, &s1_enemyshot_standin_start>("start")
      .add();
}
// Lights have no base class here, unlike the shots, so nothing of o_quelm_shot applies to them.
template <int N, auto Init>
void light(const char* name) {
  if (GLslcppClassFind(GLcrc32(name))) return;
  SLclass<o_light_standin<N>, void>(name, 1)
      .template init<Init>()
      .template state<nullptr, &s1_enemyshot_light_start>("start")
      .fields(&o_enemyshot_light::shooter)
      .add();
}

}  // namespace

void SLregisterEnemyShotStandIns() {
  // Comes first because every shot below names o_quelm_shot as its base class.
  SLregisterQuelmShot();
  shot<0, &fF_enemyshot_straight__666init<35>>("shot_bishop_gelb");
  shot<1, &fF_enemyshot_straight__666init<30>>("shot_crawler");
  shot<2, &fF_enemyshot_straight__666init<30>>("shot_bigboy");
  shot<3, &fE_enemyshot_grenade__666init>("shot_grenade");
  shot<4, &fF_enemyshot_rocket__666init>("shot_golem_rakete");
  light<0, &fD_enemyshot_light__666init>("bigboy_shot_light");
  light<1, &fD_enemyshot_light__666init>("golem_shot_light2");
  light<2, &fG_enemyshot_colourlight__666init>("crawler_shot_light");
}
