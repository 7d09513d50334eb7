// Stand-ins for the enemies issues (subsystem 8), which replace this file: `enemy` (the ambient creatures' base)
// below `person`, with what the player reaches: the warning at its slot, hit points with their dead rule and
// shots; and the classes the enemy definitions name that are not written yet (the hunter, the bosses, the
// hostage), each a plain `baseenemy`. The fighting enemies' base `baseenemy`, the kinds, the factory and the
// generator are real (game/scripts/enemies).
#include <cmath>
#include <iterator>
#include <utility>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemygen.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "model/xspr3_anim.h"

namespace {

constexpr uint32_t kEnemyFlags = 0x100050;
constexpr uint32_t kAirborne = 0x40000;
constexpr int kTargetKindEnemy = 1;

// The damage a shot asks to be done; 0 for anything that is not a shot of ours.
float shotDamage(TXslObject* shot, int kind) {
  return shot && GLslcppObjectIsA(shot, "quelm_shot") ? float(SL_call(shot, slot_quelm_shot_get_damage, kind)) : 0;
}
TXslObject* shotOwner(TXslObject* shot) {
  return shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
}
bool inState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }

// ---------------------------------------------------------------- enemy

o_enemy* fF_enemy__666init(o_enemy* self, int model, r_vector& origin, r_vector& angles) {
  D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str());
  fE_person__666init(self, model, origin, 0);
  self->angles = {angles.x, angles.y, angles.z};
  self->flags |= kEnemyFlags;
  self->treffer = kEnemyStartTreffer;
  return self;
}

void fE_enemy_inflictDamage(o_enemy* self, TXslObject* source, float, int) { self->angreifer = source; }

void fC_enemy_touchedShot(o_enemy* self, TXslObject* shot) {
  TXslObject* owner = shotOwner(shot);
  self->angreifer = owner;
  SL_call(self, slot_base_inflictDamage, owner, shotDamage(shot, kTargetKindEnemy), -1);
  self->flags &= ~kEnemyAsleep;
}

void fB_enemy_nothing(o_enemy*) {}

void fC_enemy_informNearEnemysAboutThePlayerOrDrohne(o_enemy* self, TXslObject* who) {
  if (inState(self, "start")) {
    self->ziel = who;
    self->flags &= ~kEnemyAsleep;
    SL_stateset(self, GLcrc32("start_falling"));
  } else if (inState(self, "z_wait")) {
    self->ziel = who;
    SL_call(self, slot_enemy_searchEnemyAndStartRun);
  } else if (!self->ziel.get()) {
    self->ziel = who;
  }
}

void s1_enemy_start_falling(o_enemy* self) {
  if (self->flags & kAirborne) return;
  SL_stateset(self, GLcrc32("z_wait"));
}
void s1_enemy_z_wait(o_enemy*) {}

bool enemyDead(const TXslObject* o) { return static_cast<const o_enemy*>(o)->treffer <= 0; }

// The creature's methods before the warning, held by placeholders until the enemies issue writes them.
template <int... N>
void placeholders(SLclass<o_enemy, o_person>& c, std::integer_sequence<int, N...>) {
  (c.template method<&fB_enemy_nothing>(SLslot<void()>{kPersonSlots + N}), ...);
}

// ---------------------------------------------------------------- the definitions' classes

// One record type per stand-in, so that each class has its own.
template <int N>
struct o_enemy_standin : o_baseenemy {};

o_baseenemy* fE_enemy_standin__666init(o_baseenemy* self, r_vector& position, int model, int armour) {
  fD_baseenemy__666init(self, position, model);
  self->armourClass = armour;
  return self;
}
o_baseenemy* fE_enemy_standin_hostage__666init(o_baseenemy* self, r_vector& position, int model, r_vector&) {
  return fD_baseenemy__666init(self, position, model);
}

// Until the kinds are written, a stand-in falls with its model's "sterben" (or at once, holding its pose), stands
// up with "aufstehen", attacks near with "treten" and its near shot hurts the target by its near weapon damage.
bool standinHas(const o_baseenemy* self, uint32_t id) {
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLspr3GetSequence(unsigned(self->model), id, start, end, flags);
}
void fD_enemy_standin_playDyingAnimation(o_baseenemy* self, r_vector&, float) {
  if (standinHas(self, GLcrc32("sterben")) && SL_call(self, slot_baseanim_setAnim, GLcrc32("sterben"))) return;
  self->flags |= kBaseHoldAtEnd | kBaseSequenceEnded;
}
void fB_enemy_standin_playStandupAnimation(o_baseenemy* self) {
  if (standinHas(self, GLcrc32("aufstehen"))) SL_call(self, slot_baseanim_setAnim, GLcrc32("aufstehen"));
}
void fB_enemy_standin_playNearAttackAnimation(o_baseenemy* self) {
  if (standinHas(self, GLcrc32("treten"))) SL_call(self, slot_baseanim_setAnim, GLcrc32("treten"));
}
void fB_enemy_standin_createShotNear(o_baseenemy* self) {
  TXslObject* target = self->target.get();
  if (!target) return;
  const float damage = float(SL_call(self, slot_base_getWeaponDamage, 0));
  SL_call(target, slot_base_inflictDamage, static_cast<TXslObject*>(self), damage > 0 ? damage : 10.0f, 0);
}

// A killed stand-in falls and stays dead (the kinds choose their own death).
void fE_enemy_standin_inflictDamage(o_baseenemy* self, TXslObject* attacker, float damage, int part) {
  const uint32_t me = SL_handle(self);
  SL_callAs<o_baseenemy>(self, slot_base_inflictDamage, attacker, damage, part);
  if (!SL_resolve(me) || self->status != 1) return;
  for (const char* s : {"dying", "dead", "death", "lookdead"})
    if (inState(self, s)) return;
  r_vector from{self->position.x, self->position.y, self->position.z};
  SL_call(self, slot_baseenemy_playDyingAnimation, from, damage);
  SL_stateset(self, GLcrc32("dying"));
}

template <size_t... N>
void registerStandIns(std::index_sequence<N...>) {
  const auto one = [](auto tag) {
    constexpr size_t i = decltype(tag)::value;
    const TXenemyClassRow& row = kEnemyClasses[i];
    if (GLslcppClassFind(GLcrc32(row.className))) return;
    using C = o_enemy_standin<int(i)>;
    SLclass<C, o_baseenemy> c(row.className, 3);
    if (row.armour == kEnemyArmourIsAngles)
      c.template init<&fE_enemy_standin_hostage__666init>();
    else
      c.template init<&fE_enemy_standin__666init>();
    c.template method<&fE_enemy_standin_inflictDamage>(slot_base_inflictDamage)
        .template method<&fD_enemy_standin_playDyingAnimation>(slot_baseenemy_playDyingAnimation)
        .template method<&fB_enemy_standin_playStandupAnimation>(slot_baseenemy_playStandupAnimation)
        .template method<&fB_enemy_standin_playNearAttackAnimation>(slot_baseenemy_playNearAttackAnimation)
        .template method<&fB_enemy_standin_createShotNear>(slot_baseenemy_createShotNear);
    c.add();
  };
  (one(std::integral_constant<size_t, N>{}), ...);
}

}  // namespace

void SLregisterEnemyStubs() {
  if (GLslcppClassFind(GLcrc32("enemy"))) return;
  SLregisterPerson();
  SLclass<o_enemy, o_person> enemy("enemy", 3);
  enemy.init<&fF_enemy__666init>()
      .method<&fE_enemy_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_enemy_touchedShot>(slot_base_touchedShot);
  placeholders(
      enemy, std::make_integer_sequence<int, slot_enemy_informNearEnemysAboutThePlayerOrDrohne.index - kPersonSlots>());
  enemy.method<&fC_enemy_informNearEnemysAboutThePlayerOrDrohne>(slot_enemy_informNearEnemysAboutThePlayerOrDrohne)
      .method<&fB_enemy_nothing>(SLslot<void()>{45})
      .method<&fB_enemy_nothing>(SLslot<void()>{46})
      .state<nullptr, &s1_enemy_start_falling>("start_falling")
      .state<nullptr, &s1_enemy_z_wait>("z_wait")
      .fields(&o_enemy::ziel, &o_enemy::angreifer)
      .add();
  GLisDeadAddRule("enemy", &enemyDead);

  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  registerStandIns(std::make_index_sequence<std::size(kEnemyClasses)>());
  SLregisterEnemyFactory();
  SLregisterEnemygen();
}
