// Stand-ins until their classes are written: the classes the enemy definitions name,
// each a plain `baseenemy` until its kind is written. The fighting enemies' base `baseenemy`, the kinds, the
// bosses, the factory, the generator, the turrets, the hunter and the creatures' `enemy` are real
// (game/scripts/enemies).
#include <cmath>
#include <iterator>
#include <utility>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_e_boss.h"
#include "game/scripts/enemies/sl_e_hunter.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/enemies/sl_enemygen.h"
#include "game/scripts/player/sl_hostage.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "model/xspr3_anim.h"

namespace {

bool inState(const TXslObject* o, const char* state) { return o->stateCrc == GLcrc32(state); }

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
  SLregisterCritters();
  if (GLslcppClassFind(GLcrc32("func_enemygen"))) return;  // the rest registers as one block
  SLregisterBaseenemy();
  SLregisterEnemyKinds();
  SLregisterBaseTurret();
  SLregisterHunter();
  SLregisterBosses();
  // The hostage is a kind of the factory's table too: its own class, never a stand-in that would later keep the
  // real one from registering.
  SLregisterHostage();
  registerStandIns(std::make_index_sequence<std::size(kEnemyClasses)>());
  SLregisterEnemyFactory();
  SLregisterEnemygen();
}
