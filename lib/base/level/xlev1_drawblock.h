// Level block drawing: one block (a room or an entity's geometry) transformed once into a vertex cache, lit by the
// dynamic lights, fogged per vertex and drawn in lightmap, texture and fog passes through the driver table; the
// level-wide water surface, the sky block, the fog query shared with model drawing and the fog volumes.
#pragma once

#include <cstdint>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xvector.h"

struct TXlightSource;
struct TXclipVec;

// Draw flags shared with the portal renderer.
inline constexpr unsigned kLev1DrawNoLightmaps = 0x1;
inline constexpr unsigned kLev1DrawNoTextures = 0x2;

inline constexpr int kLev1MaxDynamicLights = 12;
inline constexpr uint32_t kLev1DynamicLight = 0x20000000u;
inline constexpr int kLev1FogVolumes = 100;

// Per-frame counters of the block drawing.
struct TXlev1RenderStat {
  unsigned vertices;
  unsigned skipped;  // polygons not drawn (hidden group, facing away, no material)
  unsigned clipped;  // vertices made by clipping
  unsigned drawn;    // polygons drawn
  unsigned facingAway;
};
extern TXlev1RenderStat GLlev1RenderStat;

// A sphere of fog; density 0 marks a free record.
struct TXlev1FogVolume {
  float centre[3];
  float radius;
  float colour[3];
  float density;
};
static_assert(sizeof(TXlev1FogVolume) == 32);
extern TXlev1FogVolume GLlev1FogVolume[kLev1FogVolumes];
extern int GLlev1NrFogVolume;

// The vertex-transform variant chosen for the last block drawn: light 1 | clip 2 | distance fog 4 | volume fog 8;
// every combination beyond the single switches runs the general variant, reported as 15.
int GLlev1DrawBlockVariant();

// Draws block `block` of the loaded level. Flags: kLev1DrawNoLightmaps, kLev1DrawNoTextures. A null fog takes the
// block's medium when its content is not 0. Polygons whose group bit is not in groupMask are not drawn.
void GLlev1DrawBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, int block, TXlightSource** lights,
                     int lightCount, unsigned flags, const TXlev1FogDistance* fog, unsigned groupMask);
// The same for a block of another level-shaped view (an entity's geometry copy).
void GLlev1DrawBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, const CXlev1View& view, int block,
                     TXlightSource** lights, int lightCount, unsigned flags, const TXlev1FogDistance* fog,
                     unsigned groupMask);
// Draws the sky block: no lighting or fog, at the far end of the depth range.
void GLlev1DrawSkyBlock(const CXmatTransform3& transform, const TXlev1Loaded& loaded, int block);

// Fog between the eye and a point (world space): the amount 0..1 and its colour (0..1 per channel). Fog with
// end <= start is full from start on; a point at the eye gets no volume fog.
float GLlev1GetFogColor(const CXvec3& eye, const CXvec3& point, CXvec3& colour, const TXlev1FogDistance* fog);

// The 32-bit flag word of a texture entry (loaded when it exists), 0 when there is none.
uint32_t GLlev1TextureFlags(unsigned id);

// The view-space vertex the last block drawing left for level vertex `vertex`; null when that drawing rejected
// its block (the cache is stale) or the vertex lies outside the block.
const TXclipVec* GLlev1BlockViewVertex(const CXlev1View& view, int block, int vertex);
