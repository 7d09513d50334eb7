// The launcher's rockets and their tail smoke. A rocket turns each component of its unit direction at most 0.6 a
// second toward its target's body centre and keeps its speed; its impact blast goes where the step began. The
// guided rocket follows the player's view until a search (every 0.3 s) finds the nearest living enemy within 11.
#include "game/scripts/shots/sl_moerser_rakete.h"

#include <cmath>
#include <span>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_func_support.h"

namespace sl_moerser_rakete {
namespace {

// A rocket is set up by rocketInitSteps and then lives in its start and fly states, whose bodies
// run once a logic step. A step notes the position, steers by changing the velocity alone, moves
// the smoke to the tail and hands over to the shared step of the base. Steering passes through
// slots, from lenken to navigateToTarget to navigateToPos, so the guided rocket reuses it once its
// search has filled `target`. The smoke is a separate object with states of its own: the rocket
// places it, asks it to end at the impact and otherwise leaves it to run out.
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kRepeatCrc = GLcrc32("repeat");
constexpr uint32_t kEndeCrc = GLcrc32("ende");
constexpr float kDegrees = 3.14159265f / 180.0f;

// The creatures of the scenery a guided rocket never locks on.
constexpr const char* kAmbientCreatures[] = {"kxx_fisch", "kxx_hase", "kxx_moewe", "kxx_qualle", "kxx_schabe"};

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// Normalised when any component reaches 0.001 in magnitude; left as it is otherwise.
CXvec3 unitOrSelf(const CXvec3& v) {
  // Guards the division below: a zero or nearly zero vector has no direction and comes back
  // unchanged, so callers must not count on length 1.
  if (std::fabs(v.x) < 0.001f && std::fabs(v.y) < 0.001f && std::fabs(v.z) < 0.001f) return v;
  return v * (1.0f / std::sqrt(v * v));
}

// The clamp stops at `to` and never passes it: from 0.9 toward 1.0 with step 0.2 gives 1.0, not
// 1.1. The step must not be negative.
float toward(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

// False for an empty owner reference too, so a rocket that has lost its owner matches no class and
// is no longer steered.
bool ownerIs(const o_quelm_shot* self, const char* className) {
  const TXslObject* o = self->owner.get();
  return o && GLslcppObjectIsA(o, className);
}

// ---------------------------------------------------------------- moerser_rakete

void placeSmoke(o_moerser_rakete* self) {
  // The cast needs no class check because rocketInitSteps stores nothing but a rauch_fx here. The
  // null check matters: the smoke can run out while the rocket still flies.
  auto* fx = static_cast<o_rauch_fx*>(self->smokeEffect.get());
  if (!fx) return;
  const float p = self->angles.x * kDegrees, y = self->angles.y * kDegrees;
  // A point 1.5 from the rocket, set by its angles and not its velocity: pitch 0 and yaw 0 give
  // {0, 0, 1.5}, yaw 90 gives {1.5, 0, 0}.
  const CXvec3 tail{1.5f * std::cos(p) * std::sin(y), -1.5f * std::sin(p), 1.5f * std::cos(p) * std::cos(y)};
  fx->position = self->position + tail;
}

// Only rockets of a player or a drohne are steered; those of other owners keep their course. The
// drohne branch needs no target check, since navigateToTarget returns on an empty one.
void fB_moerser_rakete_lenken(o_moerser_rakete* self) {
  if (ownerIs(self, "player")) {
    if (self->target.get()) SL_call(self, slot_moerser_rakete_navigateToTarget);
  } else if (ownerIs(self, "drohne")) {
    SL_call(self, slot_moerser_rakete_navigateToTarget);
  }
}

void fB_moerser_rakete_navigateToTarget(o_moerser_rakete* self) {
  TXslObject* target = self->target.get();
  if (!target || !GLslcppObjectIsA(target, "base")) return;
  CXvec3 aim = static_cast<o_base*>(target)->position;
  // The aim is raised by `augen` only when shooter and target are both persons; in other cases the
  // target's plain position is used.
  if (ownerIs(self, "person") && GLslcppObjectIsA(target, "person")) aim += static_cast<o_person*>(target)->augen;
  r_vector point{aim.x, aim.y, aim.z};
  SL_call(self, slot_moerser_rakete_navigateToPos, point);
}

void fC_moerser_rakete_navigateToPos(o_moerser_rakete* self, r_vector& point) {
  GLrocketTurnToward(self->velocity, self->position, {point.x, point.y, point.z}, SL_curdeltatime);
}

void fB_moerser_rakete_mache_aufprall(o_moerser_rakete* self) {
  // Only a request: the smoke reads it in its repeat state, so one made during its start state
  // waits until that is over.
  if (auto* fx = static_cast<o_rauch_fx*>(self->smokeEffect.get())) fx->endRequested = 1;
  // The blast carries a third of blastDamage, so 90 becomes 30, while `damage` goes in whole.
  GLnewExplosion(self->lastPosition, kMoerserBlastSprite, kMoerserBlastSound, self->damage,
                 self->blastDamage * (1.0f / 3.0f), self->owner.get());
}

void s1_moerser_rakete_start(o_moerser_rakete* self) {
  // Must come before the shared step, since an impact found there places its blast at
  // lastPosition.
  self->lastPosition = self->position;
  SL_call(self, slot_moerser_rakete_lenken);
  placeSmoke(self);
  GLmoerserRocketStartStep(self);
}

void s1_moerser_rakete_fly(o_moerser_rakete* self) {
  self->lastPosition = self->position;
  SL_call(self, slot_moerser_rakete_lenken);
  SL_call(self, slot_moerser_partikelFlugbahn);
  placeSmoke(self);
  GLmoerserRocketFlyStep(self);
}

// Drops the reference without ending the smoke; a rocket that goes without an impact leaves it to
// finish after kRauchFxRepeatTime.
void fB_moerser_rakete__666exit(o_moerser_rakete* self) { self->smokeEffect = nullptr; }

// ---------------------------------------------------------------- moerser_lenkrakete

bool lockable(TXslObject* o) {
  if (!o || !(GLslcppObjectIsA(o, "enemy") || GLslcppObjectIsA(o, "baseenemy"))) return false;
  for (const char* creature : kAmbientCreatures)
    if (GLslcppObjectIsA(o, creature)) return false;
  // The "base" test is what makes the cast to o_base in searchTarget valid.
  return GLslcppObjectIsA(o, "base") && !fB_isDEAD(o);
}

void steerByView(o_moerser_lenkrakete* self, const o_player_beine* player) {
  const float dt = SL_curdeltatime;
  const CXvec3 flat{self->velocity.x, 0, self->velocity.z};
  const float hs = std::sqrt(flat * flat);
  CXvec3 h = unitOrSelf(flat);
  const float yaw = player->angles.y * kDegrees;
  // The unit direction moves by component and is not made unit length again, so a turn costs a
  // little speed: with step 0.02, {0, 1} turning toward {1, 0} becomes {0.02, 0.98}, and a
  // horizontal speed of 20 drops to about 19.6.
  h.x = toward(h.x, std::sin(yaw), kRocketTurnRate * dt);
  h.z = toward(h.z, std::cos(yaw), kRocketTurnRate * dt);
  self->velocity.x = h.x * hs;
  self->velocity.z = h.z * hs;
  // A rocket with next to no horizontal speed (fired straight up) has no climb to share out: the division
  // would make its speed infinite.
  if (hs < 0.001f) return;
  // climbOffset remembers what the last step took off velocity.y. Adding it back before taking off
  // the new amount keeps the view's share from piling up: at speed 20 a pitch change of 10 lowers
  // velocity.y by 0.5 once, and a view held still changes nothing more.
  const float climb = (self->launchPitch - player->blickwinkel) / hs;
  self->velocity.y = self->velocity.y + self->climbOffset - climb;
  self->climbOffset = climb;
}

void searchTarget(o_moerser_lenkrakete* self) {
  const float now = GLfuncLevelTime();
  if (!(now > self->nextSearchTime)) return;
  // Set before the query, so a search that finds nothing also waits for the full pause.
  self->nextSearchTime = now + kGuidedSearchPause;
  r_vector centre{self->position.x, self->position.y, self->position.z};
  // The query writes raw handles straight into the references, which works because each SLref<> is
  // one 32-bit word and they lie side by side.
  auto refs = std::span<uint32_t>(&self->candidates.e[0].h, size_t(self->candidates.size()));
  const int n = fE_objlistfindradius(centre, kGuidedSearchRadius, refs, self->candidates.size());
  // Starting at the lock distance makes one comparison do both jobs, the limit and the choice of
  // the nearest: of 12, 9 and 10 the first fails, 9 locks and 10 no longer beats it.
  float best = kGuidedLockDistance;
  for (int i = 0; i < n; ++i) {
    TXslObject* o = self->candidates[i].get();
    if (!lockable(o)) continue;
    const CXvec3 d = static_cast<o_base*>(o)->position - self->position;
    const float distance = std::sqrt(d * d);
    if (distance < best) {
      self->target = o;
      best = distance;
    }
  }
}

// A target ends both the view steering and the searching; should the reference become empty again,
// both resume. The owner test comes first because the cast below depends on it.
void fB_moerser_lenkrakete_suchen(o_moerser_lenkrakete* self) {
  if (!ownerIs(self, "player") || self->target.get()) return;
  steerByView(self, static_cast<o_player_beine*>(self->owner.get()));
  searchTarget(self);
}

void guidedStep(o_moerser_lenkrakete* self) {
  SL_call(self, slot_moerser_lenkrakete_suchen);
  // Steering runs twice a step, here and after the position is noted, so a locked guided rocket
  // turns about twice as fast as a plain one: in 0.1 s about 0.12 per component instead of 0.06.
  SL_call(self, slot_moerser_rakete_lenken);
  self->lastPosition = self->position;
  SL_call(self, slot_moerser_rakete_lenken);
}

void s1_moerser_lenkrakete_start(o_moerser_lenkrakete* self) {
  guidedStep(self);
  placeSmoke(self);
  GLmoerserRocketStartStep(self);
}

void s1_moerser_lenkrakete_fly(o_moerser_lenkrakete* self) {
  guidedStep(self);
  SL_call(self, slot_moerser_partikelFlugbahn);
  placeSmoke(self);
  GLmoerserRocketFlyStep(self);
}

// ---------------------------------------------------------------- rauch_fx

void s1_rauch_fx_start(o_rauch_fx* self) {
  // Counts steps, not seconds: from the 1.0 of the init it takes about ten steps to reach the
  // loop.
  self->frameTime += 0.1f;
  if (self->frameTime >= 2.0f) SL_stateset(self, kRepeatCrc);
}

void s1_rauch_fx_repeat(o_rauch_fx* self) {
  self->frameTime += 1.0f / 30.0f;
  // The loop runs from 2.0 to 3.1667, about 35 steps of 1/30, and then jumps back.
  if (self->frameTime >= 3.1667f) self->frameTime = 2.0f;
  if (self->stateTime > kRauchFxRepeatTime || self->endRequested) SL_stateset(self, kEndeCrc);
}

void s1_rauch_fx_ende(o_rauch_fx* self) {
  self->frameTime += 7.0f / 30.0f;
  SL_stateset(self, kDeathCrc);
}

void s1_rauch_fx_death(o_rauch_fx* self) { die(self); }

// ---------------------------------------------------------------- inits

void countShot(int32_t o_quelm_counter::*word) { GLmoerserCountShot(word); }

// Shared by both rocket inits. The base init has to run first, because the speed is multiplied
// into the velocity it leaves behind.
void rocketInitSteps(o_moerser_rakete* self, r_vector& position, r_vector& angles, r_vector& direction,
                     TXslObject* owner, TXslObject* target, int model, float damage, float blastDamage, float speed,
                     float flightTime) {
  fG_moerser_rocket__666init(self, position, direction, owner, target, model, flightTime);
  self->damage = damage;
  self->blastDamage = blastDamage;
  self->flags &= ~2u;  // no gravity
  self->angles = {angles.x, angles.y, angles.z};
  self->velocity *= speed;
  // Gives an impact before the first step a valid place for its blast.
  self->lastPosition = self->position;
  countShot(&o_quelm_counter::firedRaketen);
  self->smokeEffect = SL_new<o_rauch_fx, int, r_vector&, r_vector&>(int(kRocketSmokeSprite), position, angles);
}

}  // namespace
}  // namespace sl_moerser_rakete

void GLrocketTurnToward(CXvec3& velocity, const CXvec3& position, const CXvec3& point, float frameTime) {
  using namespace sl_moerser_rakete;
  const CXvec3 d = unitOrSelf(point - position);
  const float s = std::sqrt(velocity * velocity);
  CXvec3 u = unitOrSelf(velocity);
  const float step = kRocketTurnRate * frameTime;
  // With step 0.06, {0, 0, 1} turning toward {1, 0, 0} becomes {0.06, 0, 0.94}, whose length is
  // about 0.94.
  u = {toward(u.x, d.x, step), toward(u.y, d.y, step), toward(u.z, d.z, step)};
  velocity = u * s;
}

o_moerser_rakete* fL_moerser_rakete__666init(o_moerser_rakete* self, r_vector& position, r_vector& angles,
                                             r_vector& direction, TXslObject* owner, TXslObject* target, int model,
                                             float damage, float blastDamage, float speed, float flightTime) {
  using namespace sl_moerser_rakete;
  rocketInitSteps(self, position, angles, direction, owner, target, model, damage, blastDamage, speed, flightTime);
  return self;
}

o_moerser_lenkrakete* fK_moerser_lenkrakete__666init(o_moerser_lenkrakete* self, r_vector& position, r_vector& angles,
                                                     r_vector& direction, TXslObject* owner, TXslObject* target,
                                                     float damage, float blastDamage, float speed, float flightTime) {
  using namespace sl_moerser_rakete;
  rocketInitSteps(self, position, angles, direction, owner, target, int(kRocketModel), damage, blastDamage, speed,
                  flightTime);
  // Only a player's rocket needs this, as the view steering that reads it is skipped for other
  // owners.
  if (owner && GLslcppObjectIsA(owner, "player")) self->launchPitch = static_cast<o_player_beine*>(owner)->blickwinkel;
  // Comes on top of the firedRaketen count in rocketInitSteps, so a guided rocket counts in both.
  countShot(&o_quelm_counter::firedLenkraketen);
  return self;
}

o_rauch_fx* fE_rauch_fx__666init(o_rauch_fx* self, int sprite, r_vector& position, r_vector& angles) {
  self->model = sprite;
  self->scale = {4.0f, 4.0f, 5.0f};
  self->frameTime = 1.0f;
  self->frameSounds = 1;
  self->angles = {angles.x, angles.y, angles.z};
  self->position = {position.x, position.y, position.z};
  return self;
}

void SLregisterMoerserRakete() {
  using namespace sl_moerser_rakete;
  // Makes repeated calls harmless. Below, a parent class is registered before the class built on
  // it.
  if (GLslcppClassFind(GLcrc32("moerser_rakete"))) return;
  SLregisterMoerserBase();
  SLclass<o_rauch_fx, o_basesprite>("rauch_fx", 1)
      .init<&fE_rauch_fx__666init>()
      .state<nullptr, &s1_rauch_fx_start>("start")
      .state<nullptr, &s1_rauch_fx_repeat>("repeat")
      .state<nullptr, &s1_rauch_fx_ende>("ende")
      .state<nullptr, &s1_rauch_fx_death>("death")
      .slots(9)
      .add();
  SLclass<o_moerser_rakete, o_moerser_rocket>("moerser_rakete", 6)
      .init<&fL_moerser_rakete__666init>()
      .exit<&fB_moerser_rakete__666exit>()
      .method<&fB_moerser_rakete_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .method<&fB_moerser_rakete_lenken>(slot_moerser_rakete_lenken)
      .method<&fB_moerser_rakete_navigateToTarget>(slot_moerser_rakete_navigateToTarget)
      .method<&fC_moerser_rakete_navigateToPos>(slot_moerser_rakete_navigateToPos)
      .state<nullptr, &s1_moerser_rakete_start>("start")
      .state<nullptr, &s1_moerser_rakete_fly>("fly")
      .fields(&o_moerser_rakete::smokeEffect)
      .slots(23)
      .add();
  // Only the search and the two states are its own; steering, impact and exit come from
  // moerser_rakete, which is why guidedStep can call lenken by slot.
  SLclass<o_moerser_lenkrakete, o_moerser_rakete>("moerser_lenkrakete", 6)
      .init<&fK_moerser_lenkrakete__666init>()
      .method<&fB_moerser_lenkrakete_suchen>(slot_moerser_lenkrakete_suchen)
      .state<nullptr, &s1_moerser_lenkrakete_start>("start")
      .state<nullptr, &s1_moerser_lenkrakete_fly>("fly")
      .fields(&o_moerser_lenkrakete::candidates)
      .slots(24)
      .add();
}
