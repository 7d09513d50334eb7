// The info line, countdown, cut scene, goal panel and flies entities.
#include "game/scripts/world/sl_event_entities.h"

#include <cmath>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_sound_entities.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_nat_entity.h"

namespace sl_event_entities {
namespace {

// Implements five small level entities on one pattern: loading reads the properties, and the
// trigger method handles the starting modes itself and passes other modes to the base class. The
// info line acts at once in its trigger. The countdown and the cut scene enter the state
// "aktivate", fire their targets when finished and then remove themselves. The goal panel and the
// flies merely set flags that their "start" state polls. Firing targets can remove the firing
// entity, so a handle is taken first and resolved afterwards.
constexpr uint32_t kSampleBase = 0x20000000u;

// The fallback goes in as the starting value, so it stays when the lookup writes nothing.
int fixed(int entity, const char* key, int fallback = 0) {
  int value = fallback;
  fD_lev1entityfixed(entity, GLcrc32(key), value);
  return value;
}
bool starts(int mode) { return mode == kTrigDef || mode == kTrigOpen; }
void enter(TXslObject* self, const char* state) { SL_stateset(self, GLcrc32(state)); }
// Ends the running script as well, so that no caller goes on with a removed object; put any other
// clean-up before the call.
void die(TXslObject* self) {
  SL_die(self);
  SL_exit();
}

// ---- func_info

o_func_info* fC_func_info__666init(o_func_info* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  fD_lev1entitystring(self->index, GLcrc32("text"), *self->text.s());
  self->infoSample = fixed(self->index, "sample");
  return self;
}

void fD_func_info_doTrigger(o_func_info* self, TXslObject* activator, int mode) {
  if (!starts(mode)) return fD_global_entity_doTrigger(self, activator, mode);
  // The text is meant for the one who set it off: without an activator, or with one that is not a
  // player, the trigger is dropped.
  if (!activator || !GLslcppObjectIsA(activator, "player")) return;
  GLeventHooks().writeInfo(activator, *self->text.s());
  // 0 means no sound and is tested before the base is added; sample 5 plays as 0x20000005.
  if (self->infoSample != 0) GLlevelFxSound().play2d(uint32_t(self->infoSample) + kSampleBase, 0);
}

// ---- func_countdown

o_func_countdown* fC_func_countdown__666init(o_func_countdown* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->sekunden = fixed(self->index, "start");
  // Bit 1 of the spawn flags hides the display; the time runs and the targets fire all the same.
  self->versteckt = self->spawnflags & 1;
  return self;
}

void fD_func_countdown_doTrigger(o_func_countdown* self, TXslObject* activator, int mode) {
  if (!starts(mode)) return fD_global_entity_doTrigger(self, activator, mode);
  enter(self, "aktivate");
}

void s_func_countdown_aktivate(o_func_countdown* self) {
  if (!self->versteckt) self->anzeige = SL_newByName<int, int, float, int>("countdown", self->sekunden, 0, 10.0f, 1);
  // The state's own clock measures the countdown, so it has to start from 0 here.
  self->stateTime = 0;
}
void s1_func_countdown_aktivate(o_func_countdown* self) {
  // trunc rounds towards zero, so a remainder of -0.5 still counts as 0. A start value of 10
  // therefore fires once stateTime reaches 11, leaving the 0 a full second.
  if (std::trunc(float(self->sekunden) - self->stateTime) >= 0) return;
  const uint32_t handle = SL_handle(self);
  fC_execTrigger(nullptr, self->targets);
  if (!SL_resolve(handle)) SL_exit();  // a target took the countdown with it
  // The display is a separate object and has to go first, because die does not come back.
  if (TXslObject* display = self->anzeige) SL_die(display);
  die(self);
}

// ---- func_cut_play

o_func_cut_play* fC_func_cut_play__666init(o_func_cut_play* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->cutNummer = GLeventIdProperty(self->index, GLcrc32("bit"));
  return self;
}

void fD_func_cut_play_doTrigger(o_func_cut_play* self, TXslObject* activator, int mode) {
  if (!starts(mode)) return fD_global_entity_doTrigger(self, activator, mode);
  enter(self, "aktivate");
}

void s1_func_cut_play_aktivate(o_func_cut_play* self) {
  // The mixer is held just for the cut and released before the targets fire, so they do not run
  // under this entity's hold.
  GLmixerHold(self, false);
  // Cut numbers are offset by 16: cutNummer 0 plays cut 16.
  GLeventHooks().playCut(uint32_t(self->cutNummer + 16));
  GLmixerRelease(self);
  const uint32_t handle = SL_handle(self);
  fC_execTrigger(nullptr, self->targets);
  // Removes the entity only if the targets have not done so already; the script ends in either
  // case.
  if (SL_resolve(handle)) die(self);
  SL_exit();
}

// Covers a removal while the cut still holds the mixer. It has no condition, so release is also
// called after a normal run and for an entity that was never triggered.
void fB_func_cut_play__666exit(o_func_cut_play* self) { GLmixerRelease(self); }

// ---- func_goal

o_func_goal* fC_func_goal__666init(o_func_goal* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  fD_lev1entitystring(self->index, GLcrc32("text"), *self->text.s());
  // Starts locked; a trigger has to set bereit and lift the lock before the panel can appear.
  self->gesperrt = 1;
  return self;
}

void fD_func_goal_doTrigger(o_func_goal* self, TXslObject* activator, int mode) {
  // The lock mode marks the goal as reached and then opens the panel like a start does, so the
  // state shows the "reached" text in place of the entity's own.
  if (mode == kTrigLock) self->erreicht = 1;
  if (!starts(mode) && mode != kTrigLock) return fD_global_entity_doTrigger(self, activator, mode);
  self->bereit = 1;
  self->gesperrt = 0;
}

// Walks the object list up to its null end and counts the panels on screen, whichever entity made
// them.
int goalPanels() {
  int n = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) n += GLslcppObjectIsA(o, "screen_goal_cursor") ? 1 : 0;
  return n;
}

void s1_func_goal_start(o_func_goal* self) {
  if (!self->bereit || self->gesperrt || self->gezeigt) return;
  const int panels = goalPanels();
  // Stacks the panels 14 apart: the first at 362, the second at 376; the third and any further
  // ones share 390.
  const float row = panels == 0 ? 362.0f : panels == 1 ? 376.0f : 390.0f;
  if (self->erreicht) {
    SLstr<32> reached;
    reached = "Teilziel erreicht!";
    SL_newByName<TXslString&, float, float, int>("screen_goal_cursor", *reached.s(), kGoalPanelX, row, 1);
  } else {
    r_vector origin{0, 0, 0};
    call_fF_world_insertSound(int(kGoalSound), 0, origin, 1);
    SL_newByName<TXslString&, float, float, int>("screen_goal_cursor", *self->text.s(), kGoalPanelX, row, 1);
  }
  // gezeigt is not cleared again here, so a later trigger may lift the lock but brings no second
  // panel.
  self->gesperrt = self->gezeigt = 1;
}

// ---- func_fliegen

o_func_fliegen* fC_func_fliegen__666init(o_func_fliegen* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int radius = fixed(self->index, "radius");
  // The property is divided by 32, so 64 gives a radius of 2. 0 gives 1, not an empty range.
  self->fliegenRadius = radius == 0 ? 1.0f : float(radius) / 32;
  return self;
}

void fD_func_fliegen_doTrigger(o_func_fliegen* self, TXslObject* activator, int mode) {
  if (!starts(mode)) return fD_global_entity_doTrigger(self, activator, mode);
  self->fliegenAktiv = 1;
}

// Does nothing until triggered, then tests the distance on every run. It only raises the player's
// fliegen flag and does not reset it when the player leaves.
void s1_func_fliegen_start(o_func_fliegen* self) {
  if (!self->fliegenAktiv) return;
  TXslObject* p = GLeventLevelSlot0();
  if (!p || !GLslcppObjectIsA(p, "player_beine")) return;
  auto* legs = static_cast<o_player_beine*>(p);
  const CXvec3 at = GLglobalEntityPosition(self);
  const CXvec3 d = legs->position - at;
  // Compares squares to spare the root. The cast drops the fraction: with radius 2, a squared
  // distance of 3.9 counts as 3 and is inside, while 4.0 is outside.
  self->abstandQuadrat = int(d.x * d.x + d.y * d.y + d.z * d.z);
  if (self->fliegenRadius * self->fliegenRadius > float(self->abstandQuadrat)) legs->fliegen = 1;
}

}  // namespace
}  // namespace sl_event_entities

void SLregisterEventEntities() {
  using namespace sl_event_entities;
  SLclass<o_func_info, o_global_entity>("func_info", 1)
      .init<&fC_func_info__666init>()
      .method<&fD_func_info_doTrigger>(slot_baseentity_doTrigger)
      .fields(&o_func_info::text)
      .slots(kGlobalEntitySlots)
      .add();
  SLclass<o_func_countdown, o_global_entity>("func_countdown", 1)
      .init<&fC_func_countdown__666init>()
      .method<&fD_func_countdown_doTrigger>(slot_baseentity_doTrigger)
      .state<&s_func_countdown_aktivate, &s1_func_countdown_aktivate>("aktivate")
      .fields(&o_func_countdown::text, &o_func_countdown::anzeige)
      .slots(kGlobalEntitySlots + 1)
      .add();
  SLclass<o_func_cut_play, o_global_entity>("func_cut_play", 1)
      .init<&fC_func_cut_play__666init>()
      .exit<&fB_func_cut_play__666exit>()
      .method<&fD_func_cut_play_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_cut_play_aktivate>("aktivate")
      .slots(kGlobalEntitySlots + 1)
      .add();
  // Uses the state "start", which nothing here enters explicitly, and adds no slot for it, unlike
  // the classes with a state "aktivate".
  SLclass<o_func_goal, o_global_entity>("func_goal", 1)
      .init<&fC_func_goal__666init>()
      .method<&fD_func_goal_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_goal_start>("start")
      .fields(&o_func_goal::text)
      .slots(kGlobalEntitySlots)
      .add();
  SLclass<o_func_fliegen, o_global_entity>("func_fliegen", 1)
      .init<&fC_func_fliegen__666init>()
      .method<&fD_func_fliegen_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_fliegen_start>("start")
      .slots(kGlobalEntitySlots)
      .add();
}
