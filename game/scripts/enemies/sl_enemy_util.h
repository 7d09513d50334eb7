// Helpers every enemy shares (the base, the kinds, the hunter, turrets, bosses and creatures): the upward
// water-depth probe, facing and aiming arithmetic, the hit direction in the victim's frame, level lines, the
// reduced-gore switch, speech events and the count of attackers the player keeps.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/enemies/sl_baseenemy.h"
#include "math/xvector.h"

// The enemies' developer output: the text goes to the game log's "debug" channel and, while the world's status
// log is allowed (`xstatus`), to the status log as a new line (level 0) or added to the last one (level 1). The
// status log's filters match a line's first two letters, so the enemies' lines there start "en " (filter "en"); an
// added text loses those two letters as every added text does.
inline constexpr const char* kEnemyStatusPrefix = "en ";
void GLenemyDebug(int level, const char* text);
// A level-0 line through the enemy's own `debug` slot.
void GLbaseenemyDebug(o_baseenemy* self, const std::string& text);

// Depth of water above `origin`: from 0.2 above it upwards in steps of 0.1 while the point lies in water (below the
// global surface or in a block whose medium is not dry); stops at the first dry point, outside the level or at 3.
float GLenemyWaterDepth(const CXvec3& origin);
// 1 when the point is below the global water surface (y grows downwards).
bool GLenemyBelowSurface(const CXvec3& p);
// The content of the level at `p`: 1 (water) below the global surface, else the block medium's content; -1 outside.
int GLenemyContentAt(const CXvec3& p);

// The forward axis (0, 0, 1) turned by pitch, then yaw (degrees).
CXvec3 GLenemyForward(float pitch, float yaw);
// Heading (yaw, degrees) from `from` to `to`.
float GLenemyHeading(const CXvec3& from, const CXvec3& to);
// The angle brought into (-180, 180].
float GLenemyWrap180(float angle);
// Turns `angle` towards `goal` by at most `step` degrees the shorter way round.
float GLenemyTurnTowards(float angle, float goal, float step);

// Facing test of the attacks: the forward axis against the unit vector to the target.
inline constexpr float kEnemyFacing = 0.0495f;
inline constexpr float kEnemyFacingThrow = 0.0475f;
bool GLenemyFaces(float pitch, float yaw, const CXvec3& from, const CXvec3& to, float limit);

// The direction from the victim to `from` in the victim's own frame (turned back by its yaw): +z ahead, +x right,
// y < 0 above.
CXvec3 GLenemyHitDirection(const CXvec3& victim, float victimYaw, const CXvec3& from);

// Aiming with lead: everything the angles depend on, so the arithmetic can be checked without objects.
struct TXenemyAim {
  CXvec3 from{0, 0, 0};
  CXvec3 target{0, 0, 0};
  CXvec3 targetVelocity{0, 0, 0};  // in the target's own frame
  float targetYaw = 0;
  bool targetCollided = false;  // the target's collision flag: no lead
  float weaponSpeed = 0;        // 0: no lead
  float aimError = 0;
  float yawShare = 0.125f;  // share of the spread that goes to the yaw (the pitch takes a quarter)
};
// Pitch, yaw (degrees) and 0; `shotsFired` counts up when there is an aim error; rand01 is drawn once then.
CXvec3 GLenemyAimAngles(const TXenemyAim& aim, float& shotsFired, float (*rand01)());
// The aim at a target body from `from`: its place, heading and velocity (in its own frame), no lead while its
// collision flag 0x20000 is set, and the shooter's weapon speed and aim error.
TXenemyAim GLenemyAimAt(const o_base* target, const r_vector& from, float weaponSpeed, float aimError);

// Free fraction of the level line start .. end (1 without a level).
float GLenemyLevelLine(const CXvec3& start, const CXvec3& end);
// The eye point of the enemy AI: 1.8 above `p`.
inline CXvec3 GLenemyEye(const CXvec3& p) { return {p.x, p.y - 1.8f, p.z}; }

// The options' reduced-gore switch (nonzero non-index version): blood and gore give way to neutral effects.
bool GLenemyReducedGore();

// A speech event of the enemy to the world's speech channels (1 seen, 4 shot at long range, 7 hit, 9 wakes from
// looking dead, 10 heard). Goes to the script function "enemySpeech" when one is registered.
using TXenemySpeechFn = void(int event, r_vector& position, TXslObject* speaker);
void GLenemySpeech(o_baseenemy* self, int event);

// The player's count of attackers: an enemy counts itself once when it turns on `who` (the player or the drone) and
// once off when it drops it, dies, crumbles or goes.
void GLenemyAngry(o_baseenemy* self, TXslObject* who);
void GLenemyCalm(o_baseenemy* self);

// The player of the running level (slot 0) and that player's drone; null when none.
TXslObject* GLenemyPlayer();
TXslObject* GLenemyDrone();
// Objects of the grid whose boxes reach into min .. max, at most `max`, into `out`; returns how many.
int GLenemyObjectsInBox(const CXvec3& min, const CXvec3& max, TXslObject** out, int maxCount);

// Whether the banks hold a figure under `model` (asking a figure's size or sequences of a missing one ends the game).
bool GLenemyHasFigure(int model);
inline CXvec3 GLenemyPos(const TXslObject* o) { return static_cast<const o_base*>(o)->position; }
inline r_vector GLenemyR(const CXvec3& v) { return {v.x, v.y, v.z}; }
inline CXvec3 GLenemyV(const r_vector& v) { return {v.x, v.y, v.z}; }
bool GLenemyTargetLives(const o_baseenemy* self);
void GLenemySetState(TXslObject* o, const char* state);
bool GLenemyInState(const TXslObject* o, const char* state);
