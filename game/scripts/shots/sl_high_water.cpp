// `high_water`: switches the level-wide water surface on at its start height and, once started, moves it toward
// its end height at its speed; standing there, it fires its targets on every step and sets off again whenever
// something else moved the water.
#include "core/xcrc32.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"

namespace {

float levelUnits(int entity, const char* key) {
  int value = 0;
  fD_lev1entityfixed(entity, GLcrc32(key), value);
  return float(value) / 32;
}

o_high_water* fC_high_water__666init(o_high_water* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int entity = self->index;
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  self->pivot = {at.x, at.y, at.z};
  self->startLevel = levelUnits(entity, "start");
  self->endLevel = levelUnits(entity, "ende");
  self->speed = levelUnits(entity, "speed");
  int autoStart = 0;
  fD_lev1entityfixed(entity, kHighWaterAutoStartKey, autoStart);
  self->autoStart = autoStart;
  GLlev1GlobalWater(true);
  GLlev1GlobalWaterPos(self->startLevel);
  if (self->autoStart) SL_stateset(self, GLcrc32("start_water"));
  return self;
}

void fD_high_water_doTrigger(o_high_water* self, TXslObject* activator, int mode) {
  if (mode == kTrigDef || mode == kTrigOpen) return SL_stateset(self, GLcrc32("start_water"));
  fD_global_entity_doTrigger(self, activator, mode);
}

void s1_high_water_start(o_high_water* self) {
  if (self->autoStart) SL_stateset(self, GLcrc32("start_water"));
}

// One step toward the end height; there (or past it) the water snaps to it and the entity stands.
void s1_high_water_start_water(o_high_water* self) {
  const float h = GLlev1GlobalWaterGetPos();
  const bool rising = self->endLevel >= self->startLevel;
  if (rising && self->endLevel > h) return GLlev1GlobalWaterPos(h + self->speed * SL_curdeltatime);
  if (!rising && self->endLevel < h) return GLlev1GlobalWaterPos(h - self->speed * SL_curdeltatime);
  GLlev1GlobalWaterPos(self->endLevel);
  SL_stateset(self, GLcrc32("standing"));
}

void s1_high_water_standing(o_high_water* self) {
  fC_execTrigger(nullptr, self->targets);
  if (GLlev1GlobalWaterGetPos() != self->endLevel) SL_stateset(self, GLcrc32("start_water"));
}

// The surface is the level's, not the next one's: a level that has none must not start flooded.
void fB_high_water__666exit(o_high_water*) { GLlev1GlobalWater(false); }

// The height is not in the world image: a standing water stands at its end again, any other starts over.
void fB_high_water_initAfterLoad(o_high_water* self) {
  SL_callAs<o_global_entity>(self, slot_initAfterLoad);
  GLlev1GlobalWater(true);
  const bool standing = self->stateCrc == GLcrc32("standing");
  GLlev1GlobalWaterPos(standing ? self->endLevel : self->startLevel);
}

}  // namespace

void SLregisterHighWater() {
  SLclass<o_high_water, o_global_entity>("high_water", 1)
      .init<&fC_high_water__666init>()
      .exit<&fB_high_water__666exit>()
      .method<&fB_high_water_initAfterLoad>(slot_initAfterLoad)
      .method<&fD_high_water_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_high_water_start>("start")
      .state<nullptr, &s1_high_water_start_water>("start_water")  // a state's body runs on its entry too
      .state<nullptr, &s1_high_water_standing>("standing")
      .slots(kGlobalEntitySlots + 2)
      .add();
}
