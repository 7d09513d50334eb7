// Doors and buttons: construction from the level's properties, positions eased into brush moves through the engine's
// entity move (which carries, pushes and crushes), the trigger answers and the waiting, opening and closing states.
#include "game/scripts/world/sl_func_door.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_func_rules.h"
#include "game/scripts/world/sl_func_support.h"
#include "level/xlev1_entity.h"
#include "natives/xsl_natives.h"

namespace {

constexpr uint32_t kSoundOpenKey = 0xF12306F1u;
constexpr uint32_t kSoundCloseKey = 0x74928FB0u;
constexpr uint32_t kSoundOpenLoopKey = 0xEA343B3Fu;
constexpr uint32_t kSoundClosedLoopKey = 0x53C86BCFu;
constexpr uint32_t kStartFractionKey = 0x5F958B2Fu;
constexpr uint32_t kEndFractionKey = 0xA66B3AFDu;
constexpr uint32_t kCurveKey = 0xF312CD9Bu;
constexpr uint32_t kPowerKey = 0x3148B329u;
constexpr uint32_t kAxisKey = 0x1F08FFC3u;
constexpr uint32_t kNegateKey = 0xEE865EDBu;
constexpr uint32_t kCentreKey = 0xF3D74898u;
constexpr uint32_t kMaterial1Key = 0x25EFAE9Au;
constexpr uint32_t kMaterial2Key = 0xAEF5341Cu;
constexpr uint32_t kShootableKey = 0x2F48676Fu;
constexpr uint32_t kMaterialShotKey = 0x0DD56109u;
constexpr uint32_t kButtonUnusedKey = 0x8A8689E1u;
constexpr float kInfinite = std::numeric_limits<float>::infinity();

// The explosion a shot button makes.
constexpr int kButtonExplosionModel = int(0xA000FC00u);
constexpr int kButtonExplosionSound = 0x20001006;

// Built anew from the fields on each call, so the curve needs no update when a field changes.
TXdoorCurve curveOf(const o_func_door* d) { return {d->startFraction, d->endFraction, d->curve, d->power}; }

TXdoorState stateOf(const o_func_door* d) { return GLdoorStateOf(d->stateCrc); }

// The state's name is hashed here, so the names `GLdoorStateName` gives must match those
// `SLregisterDoors` registers, "closeing" included.
void enter(o_func_door* d, TXdoorState s) { SL_stateset(d, GLcrc32(GLdoorStateName(s))); }

// ---------------------------------------------------------------- construction

o_func_door* fC_func_door__666init(o_func_door* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->spawnflags = GLfuncPropInt(level, GLcrc32("spawnflags"), 0);
  self->delay = GLfuncPropFloat(level, GLcrc32("delay"), 0);
  // The sign of `wait` matters later: from 0 up the opened door rests in "open" and closes by
  // itself, below 0 it goes to "stay_open".
  self->wait = GLfuncPropFloat(level, GLcrc32("wait"), 4);
  self->soundOpen = GLfuncSoundId(GLfuncPropInt(level, kSoundOpenKey, 1027), 768);
  self->soundClose = GLfuncSoundId(GLfuncPropInt(level, kSoundCloseKey, 1027), 768);
  self->soundOpenLoop = GLfuncSoundId(GLfuncPropInt(level, kSoundOpenLoopKey, 0), 0);
  self->soundClosedLoop = GLfuncSoundId(GLfuncPropInt(level, kSoundClosedLoopKey, 0), 0);
  self->startFraction = float(GLfuncPropInt(level, kStartFractionKey, 0)) * 0.01f;
  self->endFraction = float(GLfuncPropInt(level, kEndFractionKey, 100)) * 0.01f;
  self->curve = GLfuncPropInt(level, kCurveKey, 0);
  self->power = GLfuncPropFloat(level, kPowerKey, 20);
  r_vector direction = GLfuncVectorFromAngle(GLfuncPropInt(level, GLcrc32("angle"), 0));
  // The way is the brush's size along the direction, less the lip. With size 4 and lip 32 it is 4
  // - 32/32 = 3, and speed 100 then gives 100/32/3, about 1.04 ways per second. A lip as large as
  // the brush leaves a length of 0.
  const float size = SL_call(self, slot_entity_getvecsize, direction);
  float length = size - GLfuncPropFloat(level, GLcrc32("lip"), 0) / 32;
  if (!(length > 0)) length = 0;
  self->move = {direction.x * length, direction.y * length, direction.z * length};
  // No way to go: at the end at once, never a division by 0 (a frame time of 0 then makes no NaN either).
  self->speed = length > 0 ? GLfuncPropFloat(level, GLcrc32("speed"), 100) / 32 / length : kInfinite;
  if (!GLfuncHasProp(level, GLcrc32("master"))) self->speed *= self->endFraction - self->startFraction;
  // Where there is a way to go, a speed that is not finite becomes 0, which keeps infinities and
  // NaN out of `position`. The infinity chosen above for a door without a way is meant to stay.
  if (!std::isfinite(self->speed) && length > 0) self->speed = 0;
  return self;
}

// The axis of a rotating door as the index of the entity's angle it turns.
int angleIndex(int axis) { return axis == 2 ? 0 : axis == 3 ? 2 : 1; }

// The door's construction runs first and reads "angle" as a slide direction. Here the same
// property is the turn in degrees, and `speed` is replaced; the `move` it left behind is not used
// by the rotating version of `reallySetPosition`.
o_func_door_rotation* fC_func_door_rotation__666init(o_func_door_rotation* self, TXslObject* level) {
  fC_func_door__666init(self, level);
  self->axis = GLfuncPropInt(level, kAxisKey, 1);
  self->angle = GLfuncPropFloat(level, GLcrc32("angle"), 180);
  if (GLfuncPropInt(level, kNegateKey, 0) != 0) self->angle = -self->angle;
  // The speed is worked out from the size of the turn, so a negated door still counts its position
  // upwards while opening. Speed 90 over a turn of 180 gives 0.5 of the turn per second.
  const float turn = std::abs(self->angle);
  self->speed = turn > 0 ? GLfuncPropFloat(level, GLcrc32("speed"), 100) / turn : kInfinite;
  if (!std::isfinite(self->speed) && turn > 0) self->speed = 0;
  std::string centre;
  if (GLfuncPropText(level, kCentreKey, centre)) {
    // The centre entity may come later in the file: its place is read from the level, not from its object.
    const r_vector mid = GLfuncEntityMid(GLfuncEntityIndexByName(centre));
    const float at[3] = {mid.x, mid.y, mid.z};
    // The rotation centre moves across the axis; along it, it stays.
    const int keep = angleIndex(self->axis);
    // `c` is the closed place, the negated pivot, and `sum` is how far the entity stands from it.
    // With pivot (-10, -2, -5), position (10, 2, 5), the default axis and a centre at (14, 9, 5),
    // `c` becomes (14, 2, 5): y is kept, the pivot turns to (-14, -2, -5) and the position to (14,
    // 2, 5).
    float c[3] = {-self->pivot.x, -self->pivot.y, -self->pivot.z};
    const CXvec3& place = self->o_entity::position;
    const float sum[3] = {self->pivot.x + place.x, self->pivot.y + place.y, self->pivot.z + place.z};
    for (int i = 0; i < 3; ++i)
      if (i != keep) c[i] = at[i];
    self->pivot = {-c[0], -c[1], -c[2]};
    self->o_entity::position = {c[0] + sum[0], c[1] + sum[1], c[2] + sum[2]};
    // The position was written directly instead of through the entity move, so the entity must be
    // marked dirty before its update is called.
    GLentityInfo(self)->setDirty();
    SL_call(self, slot_entity_update);
  }
  return self;
}

// A material key from the level: a number is the key itself, other text the CRC-32 of its upper-cased name.
int materialKey(TXslObject* level, uint32_t key, bool numbersAreKeys) {
  std::string text;
  // 0 stands for no material; `swapMaterials` and the shot handling leave the block alone when a
  // key they need is 0.
  if (!GLfuncPropText(level, key, text) || text.empty()) return 0;
  if (numbersAreKeys) {
    char* end = nullptr;
    // Base 0 accepts decimal and "0x" numbers, and the text must be a number to its end: "0x10"
    // gives 16, while "12a" is hashed as "12A".
    const long v = std::strtol(text.c_str(), &end, 0);
    if (end && *end == '\0') return int(v);
  }
  // The cast keeps letters above 127 from reaching `toupper` as negative values, for which its
  // result is undefined.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return int(GLcrc32(text));
}

o_func_button* fC_func_button__666init(o_func_button* self, TXslObject* level) {
  fC_func_door__666init(self, level);
  self->material1 = materialKey(level, kMaterial1Key, false);
  self->material2 = materialKey(level, kMaterial2Key, false);
  self->entityBlock = self->index;
  self->shootable = GLfuncPropInt(level, kShootableKey, 0);
  self->materialShot = materialKey(level, kMaterialShotKey, false);
  self->unused = GLfuncPropInt(level, kButtonUnusedKey, 0);
  // 0x403 is 1027, the number the door's construction takes when the level names no sound. A
  // button swaps that sound for another one, also when the level asked for 1027 itself.
  if (self->soundOpen == 0x20000403) self->soundOpen = 0x20000303;
  if (self->soundClose == 0x20000403) self->soundClose = 0x20000303;
  return self;
}

o_func_button_rotation* fC_func_button_rotation__666init(o_func_button_rotation* self, TXslObject* level) {
  fC_func_door_rotation__666init(self, level);
  // Unlike the sliding button, numbers are taken as keys here. The shot properties are not read,
  // since this class registers no answer to shots of its own.
  self->material1 = materialKey(level, kMaterial1Key, true);
  self->material2 = materialKey(level, kMaterial2Key, true);
  self->entityBlock = self->index;
  return self;
}

// ---------------------------------------------------------------- positions

float fC_func_door_adjustN(o_func_door* self, float x) { return GLdoorAdjustN(curveOf(self), x); }

// The brush's displacement from its closed place is move x n.
int fC_func_door_reallySetPosition(o_func_door* self, float n) {
  // The negated pivot is the closed place, and the target is counted from there, not from where
  // the brush is now, so steps add up no error. With `move` (0, 0, 3) and n 0.5 the brush stands
  // 1.5 above it.
  r_vector position{-self->pivot.x + self->move.x * n, -self->pivot.y + self->move.y * n,
                    -self->pivot.z + self->move.z * n};
  r_vector angles{self->o_entity::angle.x, self->o_entity::angle.y, self->o_entity::angle.z};
  return SL_call(self, slot_baseentity_moveEntity, position, angles, 0);
}

int fC_func_door_rotation_reallySetPosition(o_func_door_rotation* self, float n) {
  const CXvec3& place = self->o_entity::position;
  r_vector position{place.x, place.y, place.z};
  r_vector angles{self->o_entity::angle.x, self->o_entity::angle.y, self->o_entity::angle.z};
  const float turn = n * self->angle;
  // Axis 1, the default, turns y, 2 turns x and 3 turns z; other numbers fall back to y. The angle
  // is set outright, not added to: a turn of -90 at n 0.5 gives -45.
  switch (angleIndex(self->axis)) {
    case 0:
      angles.x = turn;
      break;
    case 2:
      angles.z = turn;
      break;
    default:
      angles.y = turn;
      break;
  }
  return SL_call(self, slot_baseentity_moveEntity, position, angles, 0);
}

void markClosed(o_func_door* self, bool closed) {
  if (closed)
    self->flags |= kLev1EntityPortalsClosed;
  else
    self->flags &= ~kLev1EntityPortalsClosed;
}

int fC_func_door_setPosition(o_func_door* self, float x) {
  // Written as a negated comparison so that NaN ends at 0 along with negative values. The clamps
  // give exactly 0 or 1 at the ends, which the states and `swapMaterials` rely on when they
  // compare with ==.
  if (!(x > 0)) {
    x = 0;
    if (self->spawnflags & kDoorClosedMarker) markClosed(self, true);
  } else {
    x = std::min(x, 1.0f);
    markClosed(self, false);
  }
  // Nothing moves when the position stays the same, and the slave is not called either.
  if (x == self->position) return 1;
  const float old = self->position;
  self->position = x;
  // The position is set before the move and put back when the move fails. Both steps go through
  // slots, so a rotating door turns here where a plain one slides.
  if (!SL_call(self, slot_func_door_reallySetPosition, SL_call(self, slot_func_door_adjustN, x))) {
    self->position = old;
    return 0;
  }
  TXslObject* slave = self->nextSlave;
  // The slave's own `setPosition` is called, so it hands the position on to its next slave in
  // turn. When one fails, each door before it goes back too and returns 0. A slave that is no
  // `func_door` is passed over.
  if (slave && GLslcppObjectIsA(slave, "func_door") && !SL_call(slave, slot_func_door_setPosition, x)) {
    // The master's brush goes back with its position, so both stand where `position` says.
    self->position = old;
    SL_call(self, slot_func_door_reallySetPosition, SL_call(self, slot_func_door_adjustN, old));
    return 0;
  }
  return 1;
}

// Swaps the block's materials at the ends: closed shows material2, open material1.
template <class B>
void swapMaterials(B* self) {
  // Both materials are needed for a swap. Between the ends nothing is changed, so the block keeps
  // the look of the end it left last.
  if (self->material1 == 0 || self->material2 == 0) return;
  if (self->position == 0)
    fD_lev1entitysetmaterial(self->entityBlock, uint32_t(self->material1), uint32_t(self->material2));
  else if (self->position == 1)
    fD_lev1entitysetmaterial(self->entityBlock, uint32_t(self->material2), uint32_t(self->material1));
}

int fC_func_button_setPosition(o_func_button* self, float x) {
  // The materials change only after the move has succeeded. As a master calls this through the
  // slot, a button that is a slave changes its look as well.
  if (!fC_func_door_setPosition(self, x)) return 0;
  swapMaterials(self);
  return 1;
}
int fC_func_button_rotation_setPosition(o_func_button_rotation* self, float x) {
  if (!fC_func_door_setPosition(self, x)) return 0;
  swapMaterials(self);
  return 1;
}

// ---------------------------------------------------------------- linking and triggers

void fB_func_door_fixup(o_func_door* self) {
  SL_callAs<o_global_entity>(self, slot_global_fixup);
  // Starting open wins over the closed marker when both flags are set, as moving to 1 clears the
  // portal flag. With `wait` 4 such a door closes after 4 seconds; with -1 it stays open.
  if (self->spawnflags & kDoorStartsOpen) {
    SL_call(self, slot_func_door_setPosition, 1.0f);
    enter(self, self->wait >= 0 ? TXdoorState::kOpen : TXdoorState::kStayOpen);
  } else if (self->spawnflags & kDoorClosedMarker) {
    markClosed(self, true);
  }
}

void fD_func_door_doTrigger(o_func_door* self, TXslObject* activator, int mode) {
  GLfuncTrigLog("Triggere T\xFCr...\n");
  // The rules decide from mode, state, flags and delay; this method only carries the answer out.
  // An answer to pass on goes to the parent alone. Otherwise targets are fired before the state
  // changes, and `kOther` means that the door keeps its state.
  const TXdoorAction a = GLdoorTriggerAction(mode, stateOf(self), uint32_t(self->spawnflags), self->delay);
  if (a.passOn) {
    SL_callAs<o_global_entity>(self, slot_baseentity_doTrigger, activator, mode);
    return;
  }
  if (a.fire) GLfuncFire(self, a.fire, activator);
  if (a.next != TXdoorState::kOther) enter(self, a.next);
}

void fC_func_button_touchedShot(o_func_button* self, TXslObject* shot) {
  GLfuncTrigLog("Triggere durch Schu\xDF....\n");
  if (self->shootable == 0) {
    SL_callAs<o_global_entity>(self, slot_baseentity_touchedShot, shot);
    return;
  }
  // Cleared at once, so the button answers one shot only; later ones go to the parent's method.
  self->shootable = 0;
  if (self->material2 != 0 && self->materialShot != 0) {
    fD_lev1entitysetmaterial(self->entityBlock, uint32_t(self->material2), uint32_t(self->materialShot));
    // The shot material takes the place of `material2`, so later swaps at the ends work with the
    // shot look instead of bringing the whole one back.
    self->material2 = self->materialShot;
  }
  GLfuncExplosion(GLfuncBrushCentreBelow(self, 0.3f), kButtonExplosionModel, kButtonExplosionSound, 30, 15);
  TXslObject* owner =
      shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
  // The shooter counts as the activator. A shot without an owner, or an object that is no
  // `baseshot`, still triggers, with a null activator.
  SL_call(self, slot_baseentity_trigger, owner, 2);
}

// ---------------------------------------------------------------- states

float dt() { return SL_curdeltatime; }

void s_func_door_start(o_func_door* self) { GLfuncUpdateSound(self, self->soundClosedLoop); }
void s1_func_door_start(o_func_door*) {}

void s_func_door_wait_opening(o_func_door* self) { self->timer = self->delay; }
void s1_func_door_wait_opening(o_func_door* self) {
  // A delay of 0 opens on the first step in this state, since the timer is then already at or
  // below 0.
  self->timer -= dt();
  if (self->timer <= 0) enter(self, TXdoorState::kOpening);
}

void s_func_door_opening(o_func_door* self) { GLfuncUpdateSoundNonRep(self, self->soundOpen); }
void s1_func_door_opening(o_func_door* self) {
  GLfuncUpdateSound(self, self->soundOpenLoop);
  // A failed move tries again next frame.
  if (SL_call(self, slot_func_door_setPosition, self->position + GLdoorStep(self->speed, dt())) && self->position == 1)
    enter(self, self->wait >= 0 ? TXdoorState::kOpen : TXdoorState::kStayOpen);
}

void s_func_door_open(o_func_door* self) {
  // The opening loop goes on while the door stands open; the closed loop takes over once it starts
  // closing.
  GLfuncUpdateSound(self, self->soundOpenLoop);
  self->timer = self->wait;
}
void s1_func_door_open(o_func_door* self) {
  self->timer -= dt();
  if (self->timer < 0) {
    // The targets are fired a second time from here, with no activator because time and not an
    // object closes the door.
    GLfuncFire(self, 2, nullptr);
    enter(self, TXdoorState::kClosing);
  }
}

// Has no timer, so nothing in this state closes the door; only a state change from outside, such
// as a trigger's, does.
void s1_func_door_stay_open(o_func_door* self) { GLfuncUpdateSound(self, self->soundOpenLoop); }

void s_func_door_closeing(o_func_door* self) { GLfuncUpdateSoundNonRep(self, self->soundClose); }
void s1_func_door_closeing(o_func_door* self) {
  GLfuncUpdateSound(self, self->soundClosedLoop);
  // Unlike opening, a failed closing move is not tried again: the door turns round and opens, so
  // whatever blocks it gets free. A step past the end is clamped: 0.02 - 0.05 gives 0 and the door
  // rests.
  if (!SL_call(self, slot_func_door_setPosition, self->position - GLdoorStep(self->speed, dt())))
    enter(self, TXdoorState::kOpening);
  else if (self->position == 0)
    enter(self, TXdoorState::kStart);
}

}  // namespace

void SLregisterDoors() {
  // Parents are registered before the classes derived from them.
  SLclass<o_func_door, o_global_entity>("func_door", 1)
      .init<&fC_func_door__666init>()
      .method<&fB_func_door_fixup>(slot_global_fixup)
      .method<&fD_func_door_doTrigger>(slot_baseentity_doTrigger)
      .method<&fC_func_door_adjustN>(slot_func_door_adjustN)
      .method<&fC_func_door_reallySetPosition>(slot_func_door_reallySetPosition)
      .method<&fC_func_door_setPosition>(slot_func_door_setPosition)
      .state<&s_func_door_start, &s1_func_door_start>("start")
      .state<&s_func_door_wait_opening, &s1_func_door_wait_opening>("wait_opening")
      .state<&s_func_door_opening, &s1_func_door_opening>("opening")
      .state<&s_func_door_open, &s1_func_door_open>("open")
      .state<nullptr, &s1_func_door_stay_open>("stay_open")
      .state<&s_func_door_closeing, &s1_func_door_closeing>("closeing")
      .add();
  // Only the placing of the brush differs; the clamping, slaves, triggers and states come from
  // `func_door`.
  SLclass<o_func_door_rotation, o_func_door>("func_door_rotation", 1)
      .init<&fC_func_door_rotation__666init>()
      .method<&fC_func_door_rotation_reallySetPosition>(slot_func_door_reallySetPosition)
      .add();
  SLclass<o_func_button, o_func_door>("func_button", 1)
      .init<&fC_func_button__666init>()
      .method<&fC_func_button_touchedShot>(slot_baseentity_touchedShot)
      .method<&fC_func_button_setPosition>(slot_func_door_setPosition)
      .add();
  SLclass<o_func_button_rotation, o_func_door_rotation>("func_button_rotation", 1)
      .init<&fC_func_button_rotation__666init>()
      .method<&fC_func_button_rotation_setPosition>(slot_func_door_setPosition)
      .add();
}
