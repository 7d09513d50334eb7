// Stand-in for the enemies issues (subsystem 8), which replace this file: `enemy` (the ambient creatures' base)
// and `baseenemy` (the fighting enemies' base) below `person`, with what the player reaches: the warning at its
// slot, hit points and health with their dead rules, shots and direct hits, the mood and the parked states.
#include <cmath>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_entity_helpers.h"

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

// ---------------------------------------------------------------- baseenemy

o_baseenemy* fD_baseenemy__666init(o_baseenemy* self, r_vector& position, int model) {
  D_safelog("stub: %s\n", GLslcppObjectClass(self)->name.c_str());
  fE_person__666init(self, model, position, 0);
  self->health = kBaseenemyStartHealth;
  return self;
}

void fE_baseenemy_inflictDamage(o_baseenemy* self, TXslObject*, float amount, int) {
  if (!std::isfinite(amount) || amount <= 0 || self->health <= 0) return;
  self->health -= amount;
  if (self->health <= 0) self->status = 1;
}

void fC_baseenemy_touchedShot(o_baseenemy* self, TXslObject* shot) {
  SL_call(self, slot_base_inflictDamage, shotOwner(shot), shotDamage(shot, kTargetKindEnemy), kTargetKindEnemy);
}

int fB_baseenemy_get_status(o_baseenemy* self) { return self->status; }
void s1_baseenemy_wander(o_baseenemy*) {}
void s1_baseenemy_nothing(o_baseenemy*) {}

bool baseenemyDead(const TXslObject* o) { return static_cast<const o_baseenemy*>(o)->health <= 0; }

// The creature's methods before the warning, held by placeholders until the enemies issue writes them.
template <int... N>
void placeholders(SLclass<o_enemy, o_person>& c, std::integer_sequence<int, N...>) {
  (c.template method<&fB_enemy_nothing>(SLslot<void()>{kPersonSlots + N}), ...);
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

  SLclass<o_baseenemy, o_person>("baseenemy", 3)
      .init<&fD_baseenemy__666init>()
      .method<&fE_baseenemy_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_baseenemy_touchedShot>(slot_base_touchedShot)
      .method<&fB_baseenemy_get_status>(slot_person_get_status)
      .state<nullptr, &s1_baseenemy_wander>("wander")
      .state<nullptr, &s1_baseenemy_nothing>("nothing")
      .add();
  GLisDeadAddRule("baseenemy", &baseenemyDead);
}
