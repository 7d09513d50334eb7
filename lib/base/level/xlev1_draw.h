// Level portal renderer: draws the loaded level for one camera from the eye's block outwards through the visible
// portals (mirrors as reflected views), the moving entities of every block reached and the sky; leaves a record
// per block drawn for decals, flares and object visibility.
#pragma once

#include <cstdint>

#include "level/xlev1_load.h"
#include "math/xvector.h"

struct TXlightSource;

// One block drawn, with its transform for this view; the transform's camera is the caller's, or `camera` below
// for a mirrored view.
struct TXlev1BlockInfo {
  int32_t block;
  CXmatTransform3 transform;
  CXmatCamera camera;
};

// Flags of GLlev1Draw (1 and 2 are the block drawing's).
inline constexpr unsigned kLev1DrawNoEntities = 0x4;
inline constexpr unsigned kLev1DrawSkyOnly = 0x8;
inline constexpr unsigned kLev1DrawNoPortals = 0x10;
inline constexpr unsigned kLev1DrawOutlines = 0x20;

inline constexpr int kLev1MaxMirrorDepth = 8;
inline constexpr int kLev1MaxDrawnEntities = 200;
inline constexpr uint32_t kLev1OutlineOpen = 0x5000FF00u;
inline constexpr uint32_t kLev1OutlineClosed = 0x50FF0000u;

// Draws the level seen through `camera` from `eye`; writes at most `capacity` block infos and returns how many.
// An eye outside every block draws nothing and returns 0.
int GLlev1Draw(const TXlev1Loaded& loaded, const CXmatTransform3& camera, const CXvec3& eye, TXlightSource** lights,
               int lightCount, TXlev1BlockInfo* infos, int capacity, unsigned flags);

// The fog record of the last frame drawn: the water medium while the eye is below the global water, else null.
const TXlev1FogDistance* GLlev1DrawFrameFog();
// Screen rectangle (min x, min y, max x, max y) and mirror depth of the n-th block info of the last frame.
struct TXlev1DrawReach {
  float rect[4];
  int mirrors;
};
TXlev1DrawReach GLlev1DrawReachOf(int n);
