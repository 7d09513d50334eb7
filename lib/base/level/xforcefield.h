// Force fields: up to 100 boxes or spheres placed by scripts that add to, or replace, the force of the medium on
// bodies and shots inside them; kept in a grid of their own over the level box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/xvector.h"

// A field as the caller describes it (14 words).
struct TXforcefield {
  float centre[3];
  float radius;      // sphere
  int32_t sphere;    // non-zero: sphere, 0: box
  int32_t radial;    // non-zero: the force points away from the centre, strength force[2]
  int32_t additive;  // 0: the field first clears the force gathered so far
  float half[3];     // box half extents
  float force[3];
  float falloff;  // weight lost per unit of distance from the centre
};
static_assert(sizeof(TXforcefield) == 56 && offsetof(TXforcefield, sphere) == 16 &&
              offsetof(TXforcefield, half) == 28 && offsetof(TXforcefield, force) == 40 &&
              offsetof(TXforcefield, falloff) == 52);

inline constexpr int kForcefieldSlots = 100;

// Sets the grid up over the level box, all slots free.
void GLforcefieldInit(const CXvec3& min, const CXvec3& max);
// Releases the grid, all slots free.
void GLforcefieldExit();
// Empties the grid (kept), all slots free.
void GLforcefieldClear();
// Stores the field in the first free slot and returns it; -1 (and a log line) when all are in use.
int GLforcefieldAdd(const TXforcefield& field);
// Bad or free slots: Get, Set and Remove do nothing.
void GLforcefieldGet(int slot, TXforcefield& out);
// Stores the field; its grid box is rebuilt when the centre, shape or size changed by 0.001 or more.
void GLforcefieldSet(int slot, const TXforcefield& field);
void GLforcefieldRemove(int slot);
// Adds the fields at the position to the force, in the order of the position's grid cell.
void GLforcefieldQuery(const CXvec3& p, CXvec3& force);
// Whether the position lies inside the field of that slot (false for a bad or free slot).
bool GLforcefieldIn(int slot, const CXvec3& p);
// Slot of the strongest field at the position, -1 when none.
int GLforcefieldFind(const CXvec3& p);
