// The power cube: lock, reprogramming, its three poses and its hum.
#include "game/scripts/player/sl_machtkube.h"

#include "core/xcrc32.h"
#include "data/xbit.h"
#include "game/natives/sl_func.h"
#include "game/physics/physics.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_world.h"
#include "model/xspr3_anim.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace sl_machtkube {
namespace {

constexpr uint32_t kNoPhysics = 0x40;
constexpr uint32_t kReprogramKey = GLcrc32("umprogrammieren");

float random01() { return float(fB_random(10000)) / 10000.0f; }
float now() { return GLfuncLevelTime(); }

// The kind and class test comes first, so the sequence lookup runs only on a real sprite model; a
// model of another type simply has no sequence.
bool hasSequence(const o_machtkube* self, uint32_t key) {
  unsigned kind = 0, cls = 0;
  float start = 0, end = 0;
  unsigned flags = 0;
  return GLbitGetType(unsigned(self->model), 0, &kind, &cls) && kind == kSpr3Kind && cls == kSpr3Class &&
         GLspr3GetSequence(unsigned(self->model), key, start, end, flags);
}
// A pose: the sequence held on its first frame (a model without it keeps its time).
void pose(o_machtkube* self, uint32_t key) {
  if (!hasSequence(self, key)) return;
  // Words 18, 19 and 20 are the animation's time, start and end. setAnim selects the sequence,
  // then the next line pulls time and end back to the start; with an empty range the figure stays
  // on the first frame.
  SL_call(self, slot_baseanim_setAnim, key);
  GLwordFloat(self, 18) = GLwordFloat(self, 20) = GLwordFloat(self, 19);
}
void hum(o_machtkube* self, int sample) {
  const float t = now();
  // The next time is counted from the current time, not from the missed one, so a late hum is not
  // followed by a burst. It is also set before the world test: without a world object this hum is
  // dropped, not retried on each run.
  if (t < self->ton_zeit) return;
  self->ton_zeit = GLpowerCubeNextHum(t, random01());
  if (!fA_getworldobject()) return;
  r_vector at{self->position.x, self->position.y, self->position.z};
  call_fF_world_insertSound(sample, 0, at, 0);
}

o_machtkube* fC_machtkube__666init(o_machtkube* self, TXslObject* level) {
  const int entity = GLglobalCurrentEntity(level);
  r_vector origin{0, 0, 0}, angles{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), origin);
  fE_baseanim__666init(self, kPowerCubeModel, origin, 0);
  SL_call(self, slot_baseanim_clear_shtFrames);
  self->lastShotFrame = -1;
  self->entity = entity;
  SLstr<64> name;
  if (fD_lev1entitystring(entity, GLcrc32("name"), *name.s())) self->nameId = int32_t(GLcrc32(name.str()));
  int flags = 0;
  fD_lev1entityfixed(entity, GLcrc32("spawnflags"), flags);
  self->flags_entity = flags;
  if (fD_lev1entityvector(entity, GLcrc32("angles"), angles)) self->angles = {angles.x, angles.y, angles.z};
  fB_preloadadd(uint32_t(kPowerCubeModel));
  // Placed, it falls until it meets the floor: the fall mode's landing is what reports its contact.
  self->flags |= kBaseAirborne;
  // The clock starts here, but only the off and done states hum. If falling or reprogramming
  // outlasts the wait, the hum comes on the first run of the next humming state.
  self->ton_zeit = now() + 10 + random01() * 5;
  return self;
}

// Other modes change nothing. The lock is read only when reprogramming is requested, so locking
// does not stop one already running.
void fD_machtkube_doTrigger(o_machtkube* self, TXslObject*, int mode) {
  if (mode == 0 || mode == 4) self->flags_entity &= ~kPowerCubeLocked;
  if (mode == 7) self->flags_entity |= kPowerCubeLocked;
}

void fB_machtkube_aktiviereProgrammierung(o_machtkube* self) {
  if (self->umprogrammiert || (self->flags_entity & kPowerCubeLocked)) return;
  SL_stateset(self, GLcrc32("umprogrammieren"));
}

// The cube falls with the motion pass until it lands; then it switches off (and stops moving).
void s1_machtkube_start(o_machtkube* self) {
  // Targets are looked up once, on landing, and kept in ziele until done fires them; a cube
  // without a target string leaves the list as it was.
  if (!(self->flags & kBaseContact)) return;
  SLstr<254> target;
  if (fD_lev1entitystring(self->entity, GLcrc32("target"), *target.s()))
    fD_getTargetByString(self, *target.s(), self->ziele);
  SL_stateset(self, GLcrc32("off"));
}

void s_machtkube_off(o_machtkube* self) {
  pose(self, kPowerCubeOff);
  self->flags |= kNoPhysics;
}
void s1_machtkube_off(o_machtkube* self) { hum(self, kPowerCubeHumOff); }

void s_machtkube_umprogrammieren(o_machtkube* self) {
  // Set on entry, before the animation ends, so a second request during playback is already
  // refused.
  self->umprogrammiert = 1;
  if (hasSequence(self, kReprogramKey)) {
    SL_call(self, slot_baseanim_setAnim, kReprogramKey);
    GLwordFloat(self, 18) = GLwordFloat(self, 19);
  } else {
    // Without the sequence, start and end collapse onto the current time and the cube keeps its
    // present frame.
    GLwordFloat(self, 19) = GLwordFloat(self, 20) = GLwordFloat(self, 18);
  }
  self->flags |= kBaseHoldAtEnd;
  // An end flag left over from earlier would send the run function to done before the sequence had
  // played.
  self->flags &= ~kBaseSequenceEnded;
}
void s1_machtkube_umprogrammieren(o_machtkube* self) {
  // A model without the sequence goes on to done at the first run instead of waiting for an end
  // flag.
  if (self->flags & kBaseSequenceEnded || !hasSequence(self, kReprogramKey)) SL_stateset(self, GLcrc32("done"));
}

void s_machtkube_done(o_machtkube* self) {
  pose(self, kPowerCubeDone);
  // A fired target may remove the cube itself. The handle, taken beforehand, shows whether it
  // still exists; if not, SL_exit leaves without touching self again.
  const uint32_t handle = SL_handle(self);
  fC_execTrigger(nullptr, self->ziele);
  if (!SL_resolve(handle)) SL_exit();
}
void s1_machtkube_done(o_machtkube* self) { hum(self, kPowerCubeHumDone); }

}  // namespace
}  // namespace sl_machtkube

// With t = 100 and u = 0.5 the next hum is due at 112.5.
float GLpowerCubeNextHum(float t, float u) { return t + 10 + u * 5; }

void SLregisterMachtkube() {
  using namespace sl_machtkube;
  if (GLslcppClassFind(GLcrc32("machtkube"))) return;
  SLclass<o_machtkube, o_baseanim>("machtkube", 3)
      .init<&fC_machtkube__666init>()
      .method<&fD_machtkube_doTrigger>(slot_basetrigger_doTrigger)
      .method<&fB_machtkube_aktiviereProgrammierung>(slot_machtkube_aktiviereProgrammierung)
      .state<nullptr, &s1_machtkube_start>("start")
      .state<&s_machtkube_off, &s1_machtkube_off>("off")
      .state<&s_machtkube_umprogrammieren, &s1_machtkube_umprogrammieren>("umprogrammieren")
      .state<&s_machtkube_done, &s1_machtkube_done>("done")
      .fields(&o_machtkube::ziele)
      .add();
}
