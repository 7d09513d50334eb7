// The level exit's states (resting, locked or open, unfolding, standing, leaving) and its sound companion.
#include "game/scripts/world/sl_event_exit.h"

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_nat_entity.h"

namespace sl_event_exit {
namespace {

constexpr uint32_t kExitFalling = 0x40000;  // the physics' airborne bit: the next step lands the body

void enter(TXslObject* self, const char* state) { SL_stateset(self, GLcrc32(state)); }
bool in(const TXslObject* self, const char* state) { return self->stateCrc == GLcrc32(state); }

// A model without the sequence counts as at its end, so the exit does not wait for ever.
void play(o_func_exit* self, uint32_t sequence) {
  if (!SL_call(self, slot_baseanim_setAnim, sequence)) self->flags |= kBaseSequenceEnded;
}

o_func_exit* fC_func_exit__666init(o_func_exit* self, TXslObject* level) {
  const int e = GLglobalCurrentEntity(level);
  r_vector at{0, 0, 0};
  fD_lev1entityvector(e, GLcrc32("origin"), at);
  fE_baseanim__666init(self, kExitModel, at, 0);
  SLstr<32> name;
  fD_lev1entitystring(e, GLcrc32("name"), *name.s());
  self->nameCrc = int32_t(GLcrc32(name.str()));
  // Found by its name in a target list too (a gate's unlock), as every named trigger object is.
  if (name.length > 0) self->nameId = int32_t(GLslIdGetCRC32(GLslIdAdd(name.str().c_str())));
  self->ambientHandle = -1;
  fD_lev1entityfixed(e, kExitLevelKey, self->zielLevel);
  int spawnflags = 0;
  fD_lev1entityfixed(e, GLcrc32("spawnflags"), spawnflags);
  self->gesperrt = (spawnflags & int(kExitLockedFlag)) ? 1 : 0;
  // It starts falling, so that it lands where it stands and rests: a body walking on the floor never rests, and an
  // exit that never rests never opens.
  self->flags |= 0x8 | kExitFalling;
  SL_newByName("test_sound");
  return self;
}

void fB_func_exit__666exit(o_func_exit* self) {
  if (self->ambientHandle >= 0) fB_soundambientremove(self->ambientHandle);
  self->ambientHandle = -1;
}

void fD_func_exit_doTrigger(o_func_exit* self, TXslObject*, int mode) {
  if (mode == kTrigUnlock && self->gesperrt) enter(self, "active");
  if (mode == kTrigLock && !self->gesperrt) enter(self, "inactive");
}

void fC_func_exit_touchedObject(o_func_exit* self, TXslObject* other) {
  if (!other || !GLslcppObjectIsA(other, "player") || !in(self, "stehen")) return;
  D_safelog("exit: the player (health %d) leaves for level %d\n", static_cast<o_player_beine*>(other)->a_plasma,
            self->zielLevel);
  enter(self, "waitexit");
}

void s1_func_exit_start(o_func_exit* self) {
  if (!(self->flags & kBaseResting)) return;
  self->flags |= 0x40;
  enter(self, self->gesperrt ? "inactive" : "active");
}
void s_func_exit_inactive(o_func_exit* self) { self->gesperrt = 1; }
void s1_func_exit_inactive(o_func_exit*) {}
void s_func_exit_active(o_func_exit* self) { self->gesperrt = 0; }
void s1_func_exit_active(o_func_exit* self) {
  if (!(self->flags & kBaseVisible)) return;
  play(self, GLcrc32("aufklappen"));
  enter(self, "aufklappen");
}
void s1_func_exit_aufklappen(o_func_exit* self) {
  if (!(self->flags & kBaseSequenceEnded)) return;
  play(self, kExitStandSequence);
  enter(self, "stehen");
}
void s1_func_exit_stehen(o_func_exit* self) {
  if (self->flags & kBaseSequenceEnded) play(self, GLcrc32("stehen"));
}
// An exit to a level goes on to it; the last level's exit (no level named) ends the game, and the world plays its
// end sequence.
void s1_func_exit_waitexit(o_func_exit* self) {
  if (self->stateTime < 0.5f) return;
  if (TXslObject* w = fA_getworldobject(); w && GLslcppObjectIsA(w, "world")) {
    auto* world = static_cast<o_world*>(w);
    world->nextLevel = self->zielLevel;
    if (self->zielLevel == 0) {
      world->gameCompleted = 1;
      world->running = 0;
    }
  }
  if (TXslObject* l = GLrunningLevel(); l && GLslcppObjectIsA(l, "levelNetwork"))
    static_cast<o_levelNetwork*>(l)->teardownRequested = 1;
}

// ---- test_sound

void s1_test_sound_start(o_test_sound* self) {
  if (self->abspielen) enter(self, "play");
}
void s1_test_sound_play(o_test_sound* self) {
  self->abspielen = 0;
  GLlevelFxSound().play2d(uint32_t(self->testSample), 0);
  enter(self, "start");
}

}  // namespace
}  // namespace sl_event_exit

void SLregisterExit() {
  using namespace sl_event_exit;
  SLclass<o_func_exit, o_baseanim>("func_exit", 1)
      .init<&fC_func_exit__666init>()
      .exit<&fB_func_exit__666exit>()
      .method<&fD_func_exit_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fC_func_exit_touchedObject>(slot_base_touchedObject)
      .state<nullptr, &s1_func_exit_start>("start")
      .state<&s_func_exit_inactive, &s1_func_exit_inactive>("inactive")
      .state<&s_func_exit_active, &s1_func_exit_active>("active")
      .state<nullptr, &s1_func_exit_aufklappen>("aufklappen")
      .state<nullptr, &s1_func_exit_stehen>("stehen")
      .state<nullptr, &s1_func_exit_waitexit>("waitexit")
      .resetOnLoad(&o_func_exit::ambientHandle, 0xFFFFFFFFu)
      .slots(kBaseanimSlots + 5)
      .add();
  SLclass<o_test_sound, void>("test_sound", 1)
      .state<nullptr, &s1_test_sound_start>("start")
      .state<nullptr, &s1_test_sound_play>("play")
      .slots(5)
      .add();
}
