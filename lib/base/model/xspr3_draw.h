// Model drawing: static meshes and animated objects transformed, lit, culled, clipped and handed in batches of
// screen vertices and 16-bit indices to the render driver table; debug drawings of boxes and check spheres.
#pragma once

#include <cstdint>
#include <span>

#include "math/xvector.h"
#include "model/xspr3_format.h"
#include "model/xspr3_line.h"

// Batch room: the driver gets at most this many vertices and indices per DrawIndex call.
inline constexpr int kSpr3BatchVertices = 1024;
inline constexpr int kSpr3BatchIndices = 3072;

// Set by the host: the specular colour word (alpha, red, green, blue) of the following draws' materials without
// their own highlights, and the view's environment-mapping orientation.
extern uint32_t GLspr3ObjSpecular;
extern CXmat4 GLspr3EnvMatrix;
// Set by the host while it draws on a driver that blends nothing: the blocks of see-through materials (added onto
// the frame, or an alpha below half) are left out instead of filled opaque; mostly opaque blended ones are drawn.
extern bool GLspr3LeaveOutBlended;

// The animated object being drawn (its header) and its per-instance texture-animation phases; null outside
// GLspr3DrawSpr.
extern const TXspr3* GLspr3Current;
extern const float* GLspr3CurrentVal;

using TXspr3MergeCallback = void (*)(int key, const CXmatTransform3&, int arg);

// Draws sub-object sub of a static mesh at a placement (its camera set) with an object alpha 0..1. The texture set
// is the sub-object's set with textureKey (else set 0), or the given texture block: its 28-byte record followed by
// its coordinates. The id forms fetch the cached entry (kind 9) and hard-lock it for the draw; the view forms draw
// a validated entry's data or a GLspr3CreateObj3 buffer after its 12-byte entry header.
void GLspr3DrawObj(unsigned meshId, int sub, unsigned textureKey, const CXmatTransform3& placement, float alpha);
void GLspr3DrawObj(const CXobj3View& mesh, int sub, unsigned textureKey, const CXmatTransform3& placement, float alpha);
void GLspr3DrawObj(unsigned meshId, int sub, std::span<const uint8_t> textureSet, const CXmatTransform3& placement,
                   float alpha);
void GLspr3DrawObj(const CXobj3View& mesh, int sub, std::span<const uint8_t> textureSet,
                   const CXmatTransform3& placement, float alpha);
// As GLspr3DrawObj with the texture set's u and v scales multiplied by the two factors for this draw.
void GLspr3DrawObjScaleUV(unsigned meshId, int sub, unsigned textureKey, const CXmatTransform3& placement, float uScale,
                          float vScale, float alpha);
void GLspr3DrawObjScaleUV(const CXobj3View& mesh, int sub, unsigned textureKey, const CXmatTransform3& placement,
                          float uScale, float vScale, float alpha);

// Draws an animated object (kind 7) in the pose current at time: each mesh part as a static mesh with its part
// matrix, part markers (kind 2) to partCallback, merge markers (kind 3) to mergeCallback with byte 6. With the
// object's group flag, a part whose group g has bit g set in hideMask is not drawn. Callbacks may be null.
// phases: null or the 16 per-instance texture-animation phases, copied when the draw starts (a callback may grow or
// free the vector they come from).
void GLspr3DrawSpr(unsigned id, float time, const CXmatTransform3& placement, const float* phases, int varCount,
                   const TXspr3Var* vars, TXspr3PartCallback partCallback, TXspr3MergeCallback mergeCallback,
                   unsigned hideMask);
// The same with texture scale factors, every part drawn (no hide mask), not counted in the statistics.
void GLspr3DrawSprScaleUV(unsigned id, float time, const CXmatTransform3& placement, float uScale, float vScale,
                          const float* phases, int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback,
                          TXspr3MergeCallback mergeCallback);
// Debug: the object's header box as twelve white lines (alpha 128), depth test off.
void GLspr3DrawSprBound(unsigned id, float time, const CXmatTransform3& placement, int varCount, const TXspr3Var* vars);
// Debug: each check sphere (kind-1 marker with key k not masked by bit 0x10000 << k) as a camera-facing circle of
// 32 segments; part markers go to partCallback. Depth testing is restored to less-or-equal with writing on.
void GLspr3DrawSprCheck(unsigned id, float time, const CXmatTransform3& placement, int varCount, const TXspr3Var* vars,
                        TXspr3PartCallback partCallback, unsigned mask);
