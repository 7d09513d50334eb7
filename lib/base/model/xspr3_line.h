// Line tests against models: the collision spheres of static meshes, their triangles (for the surface key at a
// hit), the mesh parts of animated objects in their current pose, and the check spheres their markers carry.
#pragma once

#include <cstdint>
#include <vector>

#include "math/xvector.h"
#include "model/xspr3_format.h"

inline constexpr unsigned kSpr3NoHit = 0xFFFFFFFFu;

using TXspr3PartCallback = void (*)(int key, const CXmatTransform3&);

// Positions of a vertex set unpacked (any of the three formats) into out.
void GLobj3UnpackVertices(const CXobj3View& v, const TXobj3Sub& sub, std::vector<CXvec3>& out);

// The first collision sphere the line meets (table order, not nearest), kSpr3NoHit when none. distance receives
// the signed distance from start of the line's point nearest to the sphere's centre. Mesh space.
unsigned GLobj3CDlineObject(const CXobj3View& v, const CXvec3& start, const CXvec3& end, float* distance);
// Surface key of the first triangle (stream order) the whole line crosses, in the first sub-object of the first
// level of detail; blocks of key 0 are skipped; 0 when none. Mesh space.
unsigned GLobj3CDlineObjectMaterial(const CXobj3View& v, const CXvec3& start, const CXvec3& end);

// The same by BIT id.
unsigned GLspr3CDlineObject(unsigned meshId, const CXvec3& start, const CXvec3& end, float* distance);
unsigned GLspr3CDlineObjectMaterial(unsigned meshId, const CXvec3& start, const CXvec3& end);

// The mesh parts of an animated object in the pose current at time, in record order; the first part hit answers.
// partCallback (may be null) gets each kind-2 marker visited before the hit.
unsigned GLspr3CDlineSprite(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                            const CXvec3& end, int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback,
                            float* distance);
unsigned GLspr3CDlineSpriteMaterial(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                                    const CXvec3& end, int varCount, const TXspr3Var* vars);
// Key of the check sphere nearest along the segment, kSpr3NoHit when none; fraction gets its position (2.0 when
// none). Check points with key k <= 15 are skipped when mask has bit 0x10000 << k.
unsigned GLspr3CDlineSpriteCheck(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                                 const CXvec3& end, int varCount, const TXspr3Var* vars,
                                 TXspr3PartCallback partCallback, float* fraction, unsigned mask);
