// Moving level entities (doors, lifts, platforms): the move of an entity's geometry that carries the bodies and
// shots standing on it, pushes those it runs into, and goes back (crushing them) when one cannot be placed.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "math/xvector.h"

inline constexpr int kMaxEntityObjects = 100;

// One body or shot an entity move affects.
struct tEntityObj {
  uint32_t object = 0;  // handle
  bool body = false;    // class `base`; else `baseshot`
  bool standsOn = false;
  bool movable = false;
  CXvec3 position;
  CXvec3 displacement;
};

// Moves the entity to the new pivot, angles and position; true when it moved (or had nothing to do), false when
// an object stood in the way and the entity went back.
bool f_baseentity_moveEntity(tsl_baseentity* entity, const CXvec3& pivot, const CXvec3& angles, const CXvec3& position);
// The bodies and shots whose boxes meet the entity's polygons, at most max; `fresh` starts a new grid report
// (else objects the previous report gave are skipped). Returns the count.
int findEntityObjects(tsl_baseentity* entity, tEntityObj* out, int max, bool fresh);
// Widens the box by the bounding spheres (radius + 0.1) of the entity, its siblings and all their children.
void calcMinMax(const TXlev1EntityInfo* first, CXvec3& min, CXvec3& max);
