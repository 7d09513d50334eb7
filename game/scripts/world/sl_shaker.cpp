// The geometry shaker (random offsets within its amplitude, start and stop sounds and target lists) and the
// screen shaker (one timed shake of a player's view).
#include "game/scripts/world/sl_shaker.h"

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_nat_entity.h"

namespace sl_shaker {
namespace {

// Two level entities read their settings from the level once, at spawn, and are then switched
// between states by triggers. The geometry shaker flips between start and stop, and in start each
// step puts the brush at a fresh random offset. The screen shaker waits until a trigger stores a
// victim in opfer, then repeats the view shake each step, weakens it in the second half and
// destroys itself at the end.
int fixed(int entity, uint32_t key) {
  int value = 0;
  fD_lev1entityfixed(entity, key, value);
  return value;
}
// A level value below 256 means no sample and gives 0; a larger one is moved up into a full id. So
// 255 gives 0 and 300 (0x12C) gives 0x2000012C.
int sampleOf(int entity, uint32_t key) {
  const int n = fixed(entity, key);
  return n < 256 ? 0 : n + int(0x20000000u);
}
float randomSigned() { return 2.0f * (float(GLrandom() % 32768) / 32767.0f) - 1.0f; }
bool stopped(const o_global_entity* self) { return self->stateCrc == GLcrc32("stop"); }

// ---- func_shaker

o_func_shaker* fC_func_shaker__666init(o_func_shaker* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int e = self->index;
  // A level value of 64 becomes an amplitude of 2.0; a 0 keeps that axis still, as the random
  // factor is multiplied by it.
  self->amplitude = {float(fixed(e, kShakerAmplitudeKeys[0])) / 32, float(fixed(e, kShakerAmplitudeKeys[1])) / 32,
                     float(fixed(e, kShakerAmplitudeKeys[2])) / 32};
  self->startSound = sampleOf(e, GLcrc32("sounds"));
  self->stopSound = sampleOf(e, kShakerStopSoundKey);
  self->startLoop = sampleOf(e, kShakerStartLoopKey);
  self->stopLoop = sampleOf(e, kShakerStopLoopKey);
  if (self->spawnflags & 1) SL_stateset(self, GLcrc32("stop"));
  return self;
}

// The brush sits at -pivot when at rest: the offset is added to that place, as doors and platforms do.
void moveTo(o_func_shaker* self, r_vector offset) {
  r_vector place{-self->pivot.x + offset.x, -self->pivot.y + offset.y, -self->pivot.z + offset.z};
  r_vector turn{self->angle.x, self->angle.y, self->angle.z};
  SL_call(self, slot_baseentity_moveEntity, place, turn, 0);
}

// Only while the level draws it: an unseen shaker costs nothing.
void fB_func_shaker_timeStep(o_func_shaker* self) {
  if (!(self->flags & kLev1EntityDrawnNow)) return;
  const r_vector& a = self->amplitude;
  // Each offset is taken from the rest place and not from the last offset, so the brush cannot
  // drift away. With amplitude 2.0 an axis stays within 2.0 either side of rest.
  moveTo(self, {a.x * randomSigned(), a.y * randomSigned(), a.z * randomSigned()});
}

void fD_func_shaker_doTrigger(o_func_shaker* self, TXslObject* activator, int mode) {
  if (mode > kTrigClose) return fD_global_entity_doTrigger(self, activator, mode);
  const bool isStopped = stopped(self);
  // Open only starts, close only stops, and the remaining modes up to kTrigClose toggle. Opening a
  // running shaker leaves both flags false, so no targets fire and the state is not set again.
  const bool start = mode == kTrigOpen ? isStopped : mode == kTrigClose ? false : isStopped;
  const bool stop = mode == kTrigClose ? !isStopped : mode == kTrigOpen ? false : !isStopped;
  if (start) {
    fC_execTrigger(activator, self->targets);
    SL_stateset(self, GLcrc32("start"));
  } else if (stop) {
    fC_execTrigger(activator, self->targets2);
    SL_stateset(self, GLcrc32("stop"));
  }
}

void s_func_shaker_start(o_func_shaker* self) {
  SL_call(self, slot_global_updateSoundNonRep, self->startSound);
  SL_call(self, slot_global_updateSound, self->startLoop);
}
void s1_func_shaker_start(o_func_shaker* self) { SL_call(self, slot_func_shaker_timeStep); }
void s_func_shaker_stop(o_func_shaker* self) {
  // The stop state's step is empty, so without this move the brush would stay at its last random
  // offset.
  moveTo(self, {0, 0, 0});
  SL_call(self, slot_global_updateSoundNonRep, self->stopSound);
  SL_call(self, slot_global_updateSound, self->stopLoop);
}
void s1_func_shaker_stop(o_func_shaker*) {}

// ---- func_screen_shaker

o_func_screen_shaker* fC_func_screen_shaker__666init(o_func_screen_shaker* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int e = self->index;
  self->dauer = float(fixed(e, GLcrc32("dauer"))) * 0.1f;
  self->staerke = fixed(e, GLcrc32("staerke"));
  self->aktuelleStaerke = float(self->staerke);
  self->sound = GLeventIdProperty(e, kScreenShakerSoundKey);
  SL_stateset(self, GLcrc32("wait"));
  return self;
}

void fD_func_screen_shaker_doTrigger(o_func_screen_shaker* self, TXslObject* activator, int mode) {
  if (mode == kTrigDef || mode == kTrigOpen) {
    if (!activator || !GLslcppObjectIsA(activator, "player")) return;
    self->opfer = activator;
    return SL_stateset(self, GLcrc32("start"));
  }
  if (mode == kTrigClose) {
    // Close starts a shake too, but on the level's player and not on the activator, which may be
    // null here.
    self->opfer = GLeventLevelPlayer();
    if (self->opfer) SL_stateset(self, GLcrc32("start"));
    return;
  }
  fD_global_entity_doTrigger(self, activator, mode);
}

void fB_func_screen_shaker_erstelle_Effect(o_func_screen_shaker* self) {
  TXslObject* victim = self->opfer;
  if (!victim) return;
  GLeventHooks().viewShake(victim, self->staerke);
  r_vector at{0, 0, 0};
  if (GLslcppObjectIsA(victim, "base")) {
    const CXvec3& p = static_cast<o_base*>(victim)->position;
    at = {p.x, p.y, p.z};
  }
  call_fF_world_insertSound(self->sound, 0, at, 0);
}

void s_func_screen_shaker_start(o_func_screen_shaker* self) {
  // The effect call gives the first shake and the sound; the step below repeats only the shake, so
  // the sound is inserted once per start.
  SL_call(self, slot_func_screen_shaker_erstelle_Effect);
  self->stateTime = 0;
}
void s1_func_screen_shaker_start(o_func_screen_shaker* self) {
  TXslObject* victim = self->opfer;
  if (!victim) {  // the player went: nothing left to shake
    SL_die(self);
    SL_exit();
  }
  GLeventHooks().viewShake(victim, self->staerke);
  // Past half time the strength drops by 1 a step, whatever the step's length, down to a floor of
  // 1. With dauer 2.5 and strength 10, the steps after 1.25 seconds leave 9, 8, 7 and so on in
  // staerke for the next shake.
  if (self->stateTime > self->dauer * 0.5f) self->aktuelleStaerke -= 1;
  if (self->aktuelleStaerke < 1) self->aktuelleStaerke = 1;
  self->staerke = int(self->aktuelleStaerke);
  if (self->stateTime > self->dauer) {
    SL_die(self);
    SL_exit();
  }
}
void s1_func_screen_shaker_wait(o_func_screen_shaker*) {}

}  // namespace
}  // namespace sl_shaker

// slot_func_shaker_timeStep and slot_func_screen_shaker_erstelle_Effect share the index
// kGlobalEntitySlots, so each may only be called on an object of its own class.
void SLregisterShakers() {
  using namespace sl_shaker;
  SLclass<o_func_shaker, o_global_entity>("func_shaker", 1)
      .init<&fC_func_shaker__666init>()
      .method<&fD_func_shaker_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_shaker_timeStep>(slot_func_shaker_timeStep)
      .state<&s_func_shaker_start, &s1_func_shaker_start>("start")
      .state<&s_func_shaker_stop, &s1_func_shaker_stop>("stop")
      .slots(kGlobalEntitySlots + 2)
      .add();
  SLclass<o_func_screen_shaker, o_global_entity>("func_screen_shaker", 1)
      .init<&fC_func_screen_shaker__666init>()
      .method<&fD_func_screen_shaker_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_screen_shaker_erstelle_Effect>(slot_func_screen_shaker_erstelle_Effect)
      .state<&s_func_screen_shaker_start, &s1_func_screen_shaker_start>("start")
      .state<nullptr, &s1_func_screen_shaker_wait>("wait")
      .fields(&o_func_screen_shaker::opfer)
      .slots(kGlobalEntitySlots + 2)
      .add();
}
