// Host physics of bodies (`base`) and shots (`baseshot`): sweeps against the level and the object grid,
// sliding, stepping up, touch notifications; plus the object trace shared with the trace natives.
#pragma once

#include <cstdint>

#include "game/scripts/root/sl_root.h"
#include "math/xvector.h"

// Body flags (word 31) the physics reads and writes.
inline constexpr uint32_t kBaseFlying = 0x2;
inline constexpr uint32_t kBaseTouchOnly = 0x8;
inline constexpr uint32_t kBaseContact = 0x20000;
inline constexpr uint32_t kBaseAirborne = 0x40000;
// Shot flags (word 30).
inline constexpr uint32_t kShotBounces = 0x1;
inline constexpr uint32_t kShotGravity = 0x2;

// Word n of a script object read as a float or as the first of three floats.
inline float& GLwordFloat(TXslObject* o, int n) { return reinterpret_cast<float*>(o)[n]; }
inline CXvec3& GLwordVec(TXslObject* o, int n) { return *reinterpret_cast<CXvec3*>(reinterpret_cast<float*>(o) + n); }
// Velocity (words 33-35) and yaw speed (word 36) of a body; velocity of a shot (words 27-29).
CXvec3& GLbaseVelocity(tsl_base* body);
float& GLbaseYawSpeed(tsl_base* body);
CXvec3& GLshotVelocity(tsl_baseshot* shot);

// Moves a body for dt seconds (capped at 0.1) towards the target velocity under the given gravity.
void physicsMove(tsl_base* body, const CXvec3& targetVelocity, const CXvec3& gravity, float targetYawSpeed, float dt);
// Moves a shot for dt seconds under the given gravity, bouncing when its flags say so.
void physicsMove(tsl_baseshot* shot, const CXvec3& gravity, float dt);

// Moves the body's box along `move` with sliding (and stepping up when passes is 4); returns the fraction done.
float lowLevelMove(tsl_base* body, CXvec3 move, bool& collided, int passes);
// Moves the body's box by delta when its ellipsoid is free there; returns whether it moved.
bool tryMoveBase(tsl_base* body, const CXvec3& delta);
// True when contact between the entity and `other` starts now (records it in the entity's touched list).
bool canTouch(tsl_baseentity* entity, const TXslObject* other);
// v = v - 2 (v . n) n.
void reflect(CXvec3& v, const CXvec3& n);
// Position of a model whose box maximum is boxMax: boxMax minus the model's own box maximum.
void adjustPos(CXvec3& position, const CXvec3& boxMax, unsigned model);
// Bodies of this class (and its subclasses) collide with a grid box of their own, not their model's box: a move
// carries such a body's place with its box rather than placing it from its model's box.
void GLphysicsOwnExtent(uint32_t classId);
// Places a body after its box moved from the box maximum `maxBefore`: by its model's box (adjustPos), or, for a
// body with an extent of its own, by the box's displacement.
void GLphysicsPlaceBody(tsl_base* body, const CXvec3& maxBefore);
// True when the ellipsoid is free of the level, pass-through entities counting as free.
bool GLphysicsEllipseFree(const CXvec3& centre, const CXvec3& radii);

// The shot being moved now (touch-only objects a trace passes are touched by it); null outside shot moves.
tsl_baseshot* GLphysicsCurrentShot();
// While one lives no shot is current (shot simulation: no touch methods fire).
class GLphysicsNoShot {
 public:
  GLphysicsNoShot();
  ~GLphysicsNoShot();
  GLphysicsNoShot(const GLphysicsNoShot&) = delete;
  GLphysicsNoShot& operator=(const GLphysicsNoShot&) = delete;

 private:
  void* saved_;
};
