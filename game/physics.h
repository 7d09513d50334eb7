// Host physics of bodies (`base`) and shots (`baseshot`): sweeps against the level and the object grid,
// sliding, stepping up, touch notifications; plus the object trace shared with the trace natives.
#pragma once

#include <cstdint>

#include "math/xvector.h"
#include "scripts/sl_root.h"

// Moves a body for dt seconds (capped at 0.1) towards the target velocity under the given gravity.
void physicsMove(tsl_base* body, const CXvec3& targetVelocity, const CXvec3& gravity, float targetYawSpeed, float dt);
// Moves a shot for dt seconds under the given gravity, bouncing when its flags say so.
void physicsMove(tsl_baseshot* shot, const CXvec3& gravity, float dt);

// Moves the body's box by delta when its ellipsoid is free there; returns whether it moved.
bool tryMoveBase(tsl_base* body, const CXvec3& delta);
// True when contact between the entity and `other` starts now (records it in the entity's touched list).
bool canTouch(tsl_baseentity* entity, const TXslObject* other);
// v = v - 2 (v . n) n.
void reflect(CXvec3& v, const CXvec3& n);
// Position of a model whose box maximum is boxMax: boxMax minus the model's own box maximum.
void adjustPos(CXvec3& position, const CXvec3& boxMax, unsigned model);

// Traces start .. start + delta against the models of the grid's objects, skipping `ignore`; returns the hit
// fraction (1 none) and, when given, the object and part hit.
float GLphysicsTraceObjects(const CXvec3& start, const CXvec3& delta, const TXslObject* ignore, tsl_base** hit,
                            unsigned* part);
