// Reduced `blaster_shot` and `pLaser_shot`: straight flight, the hit protocol of `quelm_shot`, gone after their
// lifetime (the laser one second later). "Player gun shots and the lightning gun" replaces this file.
#include "game/scripts/stubs/shots.h"

#include "core/xcrc32.h"
#include "game/scripts/world/sl_func_support.h"

namespace {

void fly(o_quelm_shot* self, const r_vector& direction, const r_vector& angles, float damage, float speed) {
  self->damage = damage;
  self->velocity = {direction.x * speed, direction.y * speed, direction.z * speed};
  self->angles = {angles.x, angles.y, angles.z};
}

void s1_blaster_shot_start(o_blaster_shot* self) {
  if (self->stateTime > self->lifetime) SL_stateset(self, GLcrc32("death"));
}

void fC_blaster_shot_mache_aufprall(o_blaster_shot*, r_vector&) {}

void s_pLaser_shot_start(o_pLaser_shot* self) { self->savedVelocity = self->velocity; }
void s1_pLaser_shot_start(o_pLaser_shot* self) {
  if (GLfuncLevelTime() - self->createTime > self->lifetime + kPLaserShotAfterLife) SL_stateset(self, GLcrc32("death"));
}

}  // namespace

o_blaster_shot* fH_blaster_shot__666init(o_blaster_shot* self, r_vector& position, r_vector& direction,
                                         r_vector& angles, TXslObject* owner, float damage, float speed,
                                         float lifetime) {
  fE_quelm_shot__666init(self, kBlasterShotModel, position, owner);
  fly(self, direction, angles, damage, speed);
  self->lifetime = lifetime;
  return self;
}

o_pLaser_shot* fH_pLaser_shot__666init(o_pLaser_shot* self, r_vector& position, r_vector& angles, r_vector& direction,
                                       TXslObject* owner, float damage, float speed, float lifetime) {
  fE_quelm_shot__666init(self, kPLaserShotModel, position, owner);
  fly(self, direction, angles, damage, speed);
  self->lifetime = lifetime;
  self->createTime = GLfuncLevelTime();
  self->scale = {1.8f, 1.8f, 1.8f};
  self->angles.x += 180.0f;
  return self;
}

void SLregisterShotStubs() {
  if (GLslcppClassFind(GLcrc32("blaster_shot"))) return;
  SLregisterQuelmShot();
  SLclass<o_blaster_shot, o_quelm_shot>("blaster_shot", 1)
      .init<&fH_blaster_shot__666init>()
      .method<&fC_blaster_shot_mache_aufprall>(SLslot<void(r_vector&)>{kQuelmShotSlots})
      .state<nullptr, &s1_blaster_shot_start>("start")
      .slots(kQuelmShotSlots + 1)
      .add();
  SLclass<o_pLaser_shot, o_quelm_shot>("pLaser_shot", 6)
      .init<&fH_pLaser_shot__666init>()
      .state<&s_pLaser_shot_start, &s1_pLaser_shot_start>("start")
      .add();
}
