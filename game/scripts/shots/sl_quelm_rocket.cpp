// `quelm_rocket`, `shot_light`, `aufprall`, `aufprall_rakete` and `fA_particlesAllowed`: the rocket base with its
// crack rule (breakable material is broken and flown through), the muzzle flash and the impact sprites.
#include "game/scripts/shots/sl_quelm_rocket.h"

#include <array>
#include <bit>
#include <span>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/shots/sl_particle_emitter.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/natives/sl_splitter.h"
#include "model/xlight.h"

namespace sl_quelm_rocket {
namespace {

// A rocket's touch methods either let it fly on or call the impact slot and switch to the state
// "death" inherited from `quelm_shot`. It flies on after touching its own owner, after breaking
// solids, and through plain level hits shortly after a break. The impact slot is reached through
// SL_call, so a descendant's effect runs from the touch code here. The flash and the impact
// sprites are separate objects that end themselves from their own "start" state. Registration adds
// the shot base first, then ties the methods to slots and state names.
constexpr uint32_t kDeathCrc = GLcrc32("death");
constexpr uint32_t kBloodWound = 0xE493AE4A;  // "blut_wunde"

[[noreturn]] void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// Where the splinters fly away from: the owner's place, the hit point once the owner is gone (enemy shots outlive
// their shooters).
r_vector splinterSource(const o_quelm_shot* self, const r_vector& hit) {
  // An owner that does not pass as `base` may itself be a shot; the second test then takes that
  // shot's position. Both pointers are only borrowed for this call.
  const TXslObject* owner = self->owner.get();
  if (owner && GLslcppObjectIsA(owner, "base")) {
    const CXvec3& p = static_cast<const o_base*>(owner)->position;
    return {p.x, p.y, p.z};
  }
  if (owner && GLslcppObjectIsA(owner, "baseshot")) {
    const CXvec3& p = static_cast<const o_baseshot*>(owner)->position;
    return {p.x, p.y, p.z};
  }
  return hit;
}

// The remainder is 0 to 19, so the result is 6 to 25. It is handed on as a function, not a number,
// so each broken solid gets its own draw.
int rocketPieces() { return int(GLrandom() % 20) + 6; }

// ---------------------------------------------------------------- quelm_rocket

void s_quelm_rocket_nothing(o_quelm_rocket*) {}

// A null `other` is not taken for the owner and counts as a hit. The state change comes last,
// after the blood, the impact effect and the report to the owner have used the live rocket.
void fC_quelm_rocket_touchedObject(o_quelm_rocket* self, TXslObject* other) {
  if (other && other == self->owner.get()) return;
  // The factory takes only the kind, so the place is written afterwards. A null or foreign result
  // is skipped and the hit carries on without blood.
  if (TXslObject* blood = fB_createParticle(int(kBloodWound)); blood && GLslcppObjectIsA(blood, "particle"))
    static_cast<o_particle*>(blood)->position = self->position;
  SL_call(self, slot_quelm_rocket_mache_aufprall);
  SL_call(self, slot_quelm_shot_s_target_killed);
  SL_stateset(self, kDeathCrc);
}

// Unlike a body hit, this makes no blood and does not call `s_target_killed`.
void fC_quelm_rocket_touchedEntity(o_quelm_rocket* self, TXslObject*) {
  SL_call(self, slot_quelm_rocket_mache_aufprall);
  SL_stateset(self, kDeathCrc);
}

void fB_quelm_rocket_touchedLevel(o_quelm_rocket* self) {
  const r_vector hit{self->position.x, self->position.y, self->position.z};
  const float now = GLfuncLevelTime();
  // Each break renews the pause. After one at time 10.0, plain level hits up to and including 10.5
  // are ignored, which keeps the rocket from ending on the remains of the wall it is passing
  // through.
  if (GLshotBreakSolidsNear(self, hit, kQuelmRocketSplitSize, &rocketPieces) > 0) {
    self->nextCrackTime = now + kQuelmRocketCrackPause;
    return;  // flies on through what it broke
  }
  // Reached only when nothing broke, so a breakable solid is still broken during the pause.
  if (!(now > self->nextCrackTime)) return;
  SL_call(self, slot_quelm_rocket_mache_aufprall);
  SL_stateset(self, kDeathCrc);
}

// Passes the news on to an owner of class "enemy"; for a player's rocket, or once the owner is
// gone, nothing happens.
void fB_quelm_rocket_s_target_killed(o_quelm_rocket* self) {
  TXslObject* owner = self->owner.get();
  if (owner && GLslcppObjectIsA(owner, "enemy")) SL_call(owner, slot_enemy_target_killed);
}

void fB_quelm_rocket_mache_aufprall(o_quelm_rocket*) {}

void fB_quelm_rocket__666exit(o_quelm_rocket* self) { self->target = nullptr; }

// ---------------------------------------------------------------- shot_light

TXlightSource& source(o_light* self) {
  // The light source has no named member here: it starts at word 14, right behind `ref`. The
  // static_assert below the namespace guards this offset, so a change to `o_light` has to keep
  // both in step.
  return *reinterpret_cast<TXlightSource*>(reinterpret_cast<int32_t*>(self) + 14);
}

void s1_shot_light_start(o_shot_light* self) {
  if (self->stateTime > kShotLightLife) die(self);
}

void fB_shot_light__666exit(o_shot_light* self) { self->ref = nullptr; }

// ---------------------------------------------------------------- aufprall, aufprall_rakete

template <class T>
void spriteInit(T* self, const r_vector& position, int sprite, float lifetime) {
  // A template because the two sprite classes each declare their own `lifetime`, which their
  // common base lacks.
  self->scale = {1, 1, 1};
  self->model = sprite;
  self->position = {position.x, position.y, position.z};
  self->frameSounds = 1;
  self->lifetime = lifetime;
}

void s1_aufprall_start(o_aufprall* self) {
  self->lifetime -= SL_curdeltatime;
  if (self->lifetime < 0) die(self);
}

void s1_aufprall_rakete_start(o_aufprall_rakete* self) {
  self->lifetime -= SL_curdeltatime;
  // `die` does not return, so the frame time advances only while the sprite lives. A lifetime of
  // exactly 0 still gets one more step.
  if (self->lifetime < 0) die(self);
  self->frameTime += SL_curdeltatime;
}

}  // namespace
}  // namespace sl_quelm_rocket

static_assert(offsetof(o_light, ref) == 13 * 4 && sizeof(o_light) == 14 * 4 + sizeof(TXlightSource));

int GLshotBreakSolidsNear(const o_quelm_shot* self, const r_vector& hit, float pieceSize, int (*count)()) {
  using namespace sl_quelm_rocket;
  // The array's size is the search limit, and the loop's second bound keeps the index inside it.
  std::array<r_splitter, kQuelmShotSplitMax> found{};
  r_vector at = hit;
  const int n = GLshotFindBreakables(at, kQuelmShotSplitRadius, std::span<r_splitter>(found));
  if (n <= 0) return 0;
  r_vector centre{found[0].x, found[0].y, found[0].z};
  r_vector still{0, 0, 0};
  fH_soundplay3dx(kQuelmShotSplitSound, centre, still, 5.0f, 150.0f, 0, 0);
  r_vector from = splinterSource(self, hit);
  for (int i = 0; i < n && i < kQuelmShotSplitMax; ++i)
    fH_createsplitter(found[size_t(i)].solid, from, at, 1, pieceSize, count(), kQuelmShotSplitFunction);
  return n;
}

o_quelm_rocket* fF_quelm_rocket__666init(o_quelm_rocket* self, r_vector position, TXslObject* owner, TXslObject* target,
                                         int model) {
  // The base init takes the model first, while this one takes it last; keep the two orders apart
  // when changing either.
  fE_quelm_shot__666init(self, model, position, owner);
  self->target = target;
  return self;
}

bool GLshotLightExists() {
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "shot_light")) return true;
  return false;
}

o_shot_light* fC_shot_light__666init(o_shot_light* self, r_vector& position, r_vector& colour) {
  using namespace sl_quelm_rocket;
  // bit_cast keeps the float's bits in the integer words, so 1.0 is stored as 0x3F800000; a plain
  // assignment would store 1.
  self->w7[0] = std::bit_cast<int32_t>(position.x);
  self->w7[1] = std::bit_cast<int32_t>(position.y);
  self->w7[2] = std::bit_cast<int32_t>(position.z);
  TXlightSource& s = source(self);
  s.position = {position.x, position.y, position.z};
  s.type = kShotLightKind;
  const TXcolor c{colour.x, colour.y, colour.z};
  s.ambient = s.diffuse = s.specular = c;
  s.attenuation[0] = 0.8f;
  s.attenuation[1] = 0.5f;
  s.range = 200.0f;
  return self;
}

o_aufprall* fD_aufprall__666init(o_aufprall* self, r_vector& position, int sprite, float lifetime) {
  using namespace sl_quelm_rocket;
  spriteInit(self, position, sprite, lifetime);
  return self;
}

o_aufprall_rakete* fC_aufprall_rakete__666init(o_aufprall_rakete* self, r_vector& position, float lifetime) {
  using namespace sl_quelm_rocket;
  spriteInit(self, position, int(kAufprallRaketeSprite), lifetime);
  return self;
}

int fA_particlesAllowed() { return 1; }

void SLregisterQuelmRocket() {
  using namespace sl_quelm_rocket;
  // A second call returns here, so several shot files can each ask for these classes. The shot
  // base is registered next because `quelm_rocket` names it as its parent.
  if (GLslcppClassFind(GLcrc32("quelm_rocket"))) return;
  SLregisterQuelmShot();
  SLclass<o_quelm_rocket, o_quelm_shot>("quelm_rocket", 1)
      .init<&fF_quelm_rocket__666init>()
      .exit<&fB_quelm_rocket__666exit>()
      .method<&fC_quelm_rocket_touchedObject>(slot_baseshot_touchedObject)
      .method<&fC_quelm_rocket_touchedEntity>(slot_baseshot_touchedEntity)
      .method<&fB_quelm_rocket_touchedLevel>(slot_baseshot_touchedLevel)
      .method<&fB_quelm_rocket_s_target_killed>(slot_quelm_shot_s_target_killed)
      .method<&fB_quelm_rocket_mache_aufprall>(slot_quelm_rocket_mache_aufprall)
      .state<nullptr, &s_quelm_rocket_nothing>("start")
      .state<nullptr, &s_quelm_rocket_nothing>("fly")
      .fields(&o_quelm_rocket::target)
      .slots(kQuelmRocketSlots)
      .add();
  SLclass<o_shot_light, o_light>("shot_light", 1)
      .init<&fC_shot_light__666init>()
      .exit<&fB_shot_light__666exit>()
      .state<nullptr, &s1_shot_light_start>("start")
      .add();
  SLclass<o_aufprall, o_basesprite>("aufprall", 1)
      .init<&fD_aufprall__666init>()
      .state<nullptr, &s1_aufprall_start>("start")
      .add();
  SLclass<o_aufprall_rakete, o_basesprite>("aufprall_rakete", 1)
      .init<&fC_aufprall_rakete__666init>()
      .state<nullptr, &s1_aufprall_rakete_start>("start")
      .add();
  SL_addfunction<&fA_particlesAllowed>();
}
