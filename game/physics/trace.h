// Traces against the models of script objects, the part-transform accumulator, and the shot flight simulation.
#pragma once

#include <cstdint>

#include "game/scripts/root/sl_root.h"
#include "math/xvector.h"

// t.O2W = t.O2W x the model matrix of a `base` object: its parent chain's first, then translation(position),
// Ry(yaw), Rx(pitch), Rz(roll), scale.
void getMatrix(CXmatTransform3& t, const tsl_base* object);

// Traces start .. start + delta against the models of the grid's `base` objects, skipping `ignore`; returns the
// hit fraction (1 none), the object hit (null none) and its part. While a shot moves, a touch-only object met
// is touched by it and passed.
float f_traceline_objects(const CXvec3& start, const CXvec3& delta, const TXslObject* ignore, tsl_base** hit,
                          unsigned* part);

// The part-transform accumulator shared by the basecheck and nocamcheck natives.
void f_basecheckinit();
void f_basecheckadd(const tsl_base* object, int part, int subPart);
void f_basecheckaddtop(const tsl_base* object, int part, int subPart);
void f_basecheckquery(CXvec3& point);
void f_nocamcheckadd(const tsl_base_nocam* object, int part, int subPart);
void f_nocamcheckaddtop(const tsl_base_nocam* object, int part, int subPart);
const CXmat4& GLtraceAccumulator();

// The world position of check point `key` of `target`, drawn merged below `root` (the root, an object merged on
// one of its merge points, one merged on that one's, and so on), placed the way the drawing places them: the merge
// marker's transform at its carrier's current frame, turned by the merged object's own angles. False when target
// is not found below root within the parent depth, or its figure lacks the point; `out` is then unchanged.
bool GLtraceMergedCheckPoint(const tsl_base* root, const tsl_base* target, unsigned key, CXvec3& out);
// The world origin of the first part of the object's figure that draws a mesh of mesh group `group`, at its current
// frame with its joint variables; false without such a part (`out` unchanged).
bool GLtraceMeshGroupOrigin(const tsl_base* object, int group, CXvec3& out);

// Flies a shot from start with velocity v for at most maxTime seconds, bouncing `bounces` times with the factor,
// under the medium and field forces when `media`; moves nothing and calls no script. Returns the time reached,
// the end point and the object hit (null none).
float f_baseshotsim(const CXvec3& start, CXvec3 v, const TXslObject* ignore, float maxTime, int bounces, float factor,
                    bool media, CXvec3& end, tsl_base** hit);

// Texture of the material of the first plane of the first solid of the entity's geometry; 0 without geometry.
int f_baseentity_getFirstSolidTexture(const tsl_baseentity* entity);
// Calls the script function (found by id with the signature void(int, vector&, vector&, vector&)) once per visible
// part of the object's model: part key, world position, position relative to the object, direction angles.
// Without such a function nothing is called and a log line written.
void f_base_getobj3(tsl_base* object, uint32_t function);

// Medium and force-field force at p; false outside every level block.
bool GLtraceForceAt(const CXvec3& p, CXvec3& force);
