// Decals: textured quads laid flat on the level surface (marks of impacts, blood, explosions, object shadows) in one
// fixed table, aged by the game clock; and the nearest solid face under a point, on which they are laid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/xlev1_format.h"
#include "math/xvector.h"

struct TXlev1Decal {
  uint32_t texture;  // 0: the slot is free
  uint32_t colour;   // red, green, blue in the low 24 bits
  CXvec3 corner[4];  // -a-b, +a-b, +a+b, -a+b around the centre
  int32_t life;      // remaining milliseconds; once negative, its magnitude is the time since expiry
  float fade;        // fade per millisecond after expiry
  int32_t block;     // block holding the centre, -1 none
};
static_assert(sizeof(TXlev1Decal) == 68 && offsetof(TXlev1Decal, life) == 56 && offsetof(TXlev1Decal, block) == 64);

inline constexpr int kLev1DecalSlots = 5100;
inline constexpr int kLev1DecalGeneral = 5000;  // slots 5000.. belong to the host's object shadows

extern TXlev1Decal GLlev1Decal[kLev1DecalSlots];
// General decals drawn per frame at most.
extern int GLlev1DecalLimit;
// The slot cursor of the general decals.
int GLlev1DecalCursor();

// The solid face nearest in front of a point whose projection lies on the face: the solid's index (-1 none), the
// face counted from its first plane, the projected point 0.004 inside the face.
int GLlev1FindSolidFromPoint(const CXlev1View& level, const CXvec3& pos, int& face, CXvec3& hit);
// Lays a decal 2 * size across on the face under pos, turned by angle (radians) about the face normal. Slot -1 lets
// the table choose; another slot outside 0..5099 is refused. Returns the slot written, -1 when none.
int GLlev1DecalAdd(const CXlev1View& level, const CXvec3& pos, uint32_t texture, uint32_t colour, float size,
                   float angle, int lifetime, float fade, int slot);
// Ages the general decals; a faded one is freed.
void GLlev1DecalStep(unsigned elapsed);
// Frees every slot; the cursor goes back to 0.
void GLlev1DecalFlush();

struct TXlev1BlockInfo;
struct TXlev1Loaded;
// Draws the decals of the visible blocks, sorted by block: faded by age and by the fog of the frame or the block;
// beyond the fog end neither drawn nor counted; at most GLlev1DecalLimit general decals, shadows always. A decal
// whose age fade is complete is freed. Returns the decals drawn.
int GLlev1DrawDecals(const TXlev1Loaded& loaded, int count, const TXlev1BlockInfo* blocks);
