// The enemy generator: its level keys, switching by trigger, and each second's wave of enemies placed in free
// spots of its box (the enemy stands where its box was tested).
#include "game/scripts/enemies/sl_enemygen.h"

#include <string>
#include <string_view>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "core/xsl_id.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_enemy_factory.h"
#include "game/scripts/world/sl_entity_helpers.h"

namespace {

int fixed(int entity, uint32_t key, int fallback) {
  // The fallback is put in first and stays unless the lookup writes a value.
  int value = fallback;
  fD_lev1entityfixed(entity, key, value);
  return value;
}

// The names of "enemies", split at '/' from the end.
void readNames(o_func_enemygen* self, int entity) {
  SLstr<254> text;
  fD_lev1entitystring(entity, GLcrc32("enemies"), *text.s());
  std::string_view rest(text.chars, text.length);
  // Works from the last name to the first and drops empty ones: "a/b//c" stores c, b, a.
  while (!rest.empty()) {
    const size_t slash = rest.rfind('/');
    const std::string name(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    if (!name.empty()) self->definitionNames.push() = int32_t(GLslIdGetCRC32(GLslIdAdd(name.c_str())));
  }
  if (self->definitionNames.size() == 0) SL_refuse("func_enemygen: keine Gegner angegeben");
}

o_func_enemygen* fC_func_enemygen__666init(o_func_enemygen* self, TXslObject* levelObject) {
  // Must run first, as the index read on the next line belongs to the base entity.
  fB_global_entity__666init(self, levelObject);
  const int e = self->index;
  self->genFlags = fixed(e, GLcrc32("spawnflags"), 0);
  fD_lev1entityvector(e, GLcrc32("origin"), self->centre);
  readNames(self, e);
  // Level units are divided by 32 to get world units, so a key of 64 gives a half size of 2.
  self->boxHalfSize = {float(fixed(e, kEnemygenHalfSizeKeys[0], 0)) / 32,
                       float(fixed(e, kEnemygenHalfSizeKeys[1], 0)) / 32,
                       float(fixed(e, kEnemygenHalfSizeKeys[2], 0)) / 32};
  self->countPerRound = fixed(e, GLcrc32("count"), 1);
  self->interval = float(fixed(e, GLcrc32("delay"), 60));
  self->remaining = fixed(e, GLcrc32("maxCount"), 0);
  // A total of 0, or none given, means no limit. It is stored as -1 because 0 later means that
  // nothing is left to make.
  if (self->remaining == 0) self->remaining = -1;
  self->minDist = float(fixed(e, GLcrc32("minDist"), 0)) / 32;
  // Tracking adds 1 to remaining for each dead enemy. On an unlimited generator that would turn -1
  // into 0 and stop it, so the flag is cleared, and only after the line above has settled the
  // value.
  if (self->remaining < 0) self->genFlags &= ~kEnemygenTracks;
  // A random start spreads the one-second steps of several generators over different frames.
  self->stateTime = GLbaseenemyRand01();
  return self;
}

void switchOn(o_func_enemygen* self, TXslObject* activator) {
  fC_execTrigger(activator, self->targets);
  self->genFlags |= kEnemygenOn;
  // Anything from 1 up lets the start state act on its next step, and a nextSpawnTime of 0 makes
  // the first wave due at once.
  self->stateTime = 2.0f;
  self->nextSpawnTime = 0;
}
// Leaves remaining and spawned as they are, so switching on again carries on with the old count.
void switchOff(o_func_enemygen* self, TXslObject* activator) {
  fC_execTrigger(activator, self->targets2);
  self->genFlags &= ~kEnemygenOn;
}

void fD_func_enemygen_doTrigger(o_func_enemygen* self, TXslObject* activator, int mode) {
  // Modes above kTrigClose are no switching modes and go to the base entity.
  if (mode > kTrigClose) return fD_global_entity_doTrigger(self, activator, mode);
  const TXswitchStep step = GLtriggerSwitchStep(mode, self->genFlags & kEnemygenOn);
  if (step == TXswitchStep::on) switchOn(self, activator);
  if (step == TXswitchStep::off) switchOff(self, activator);
}

// Puts the enemy at a free spot of the box: its origin and its grid box move together. False (the enemy gone)
// when no try found one.
bool place(o_func_enemygen* self, o_baseenemy* enemy) {
  return GLplaceAtFreeSpot(enemy, self->centre, self->boxHalfSize, &GLbaseenemyRand01);
}

// Gives each dead enemy's place back to remaining: with 0 remaining and two of three dead, two
// more can be made.
void forgetTheDead(o_func_enemygen* self) {
  for (int i = 0; i < self->spawned.size();) {
    if (!fB_isDEAD(self->spawned[i].get())) {
      ++i;
      continue;
    }
    // The last entry fills the gap and has not been tested yet, so i does not advance after a
    // removal.
    self->spawned[i] = self->spawned[self->spawned.size() - 1].get();
    self->spawned.shrink(1);
    ++self->remaining;
  }
}

void makeWave(o_func_enemygen* self) {
  int n = self->countPerRound;
  // The last wave may be smaller: with 5 per round and 3 remaining it makes 3. At -1 the full
  // number is made.
  if (self->remaining >= 0 && self->remaining < n) n = self->remaining;
  for (int i = 0; i < n; ++i) {
    // The modulo needs at least one name; readNames calls SL_refuse when it found none.
    const int pick = int(GLrandom() % self->definitionNames.size());
    TXslObject* made = fD_createEnemy(self->centre, 0, uint32_t(self->definitionNames[pick]));
    auto* enemy = static_cast<o_baseenemy*>(made);
    // One enemy without a free spot ends the whole wave. It is neither counted nor tracked, so its
    // place stays for a later wave.
    if (!place(self, enemy)) return;
    // The generator's fourth list fires when the enemy's health falls below 0.
    enemy->thresholdTargets[0] = self->unlockTargets;
    enemy->healthThreshold[0] = 0;
    // Only a positive count goes down, which keeps the -1 of an unlimited generator.
    if (self->remaining > 0) --self->remaining;
    if (self->genFlags & kEnemygenTracks) self->spawned.push() = made;
  }
}

void s1_func_enemygen_start(o_func_enemygen* self) {
  // Resetting stateTime makes the rest run about once a second, so a wave can come up to about a
  // second after it is due.
  if (self->stateTime < 1.0f) return;
  self->stateTime = 0;
  if (!(self->genFlags & kEnemygenOn)) return;
  // Runs before the wave so that places freed by the dead can be filled in the same step.
  if (self->genFlags & kEnemygenTracks) forgetTheDead(self);
  const float now = GLbaseenemyNow();
  if (now < self->nextSpawnTime) return;
  // Counted from now and not from the planned time, so a late wave is not followed by others to
  // catch up.
  self->nextSpawnTime = now + self->interval;
  makeWave(self);
}

}  // namespace

void SLregisterEnemygen() {
  // A repeated call finds the class and does nothing.
  if (GLslcppClassFind(GLcrc32("func_enemygen"))) return;
  SLclass<o_func_enemygen, o_global_entity>("func_enemygen", 1)
      .init<&fC_func_enemygen__666init>()
      .method<&fD_func_enemygen_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_enemygen_start>("start")
      .fields(&o_func_enemygen::definitionNames, &o_func_enemygen::spawned)
      .add();
}
