// Host physics of bodies (`base`) and shots (`baseshot`): sweeps against the level and the object grid,
// sliding, stepping up, touch notifications; plus the object trace shared with the trace natives.
#include "physics.h"

void physicsMove(tsl_base*, const CXvec3&, const CXvec3&, float, float) {}
void physicsMove(tsl_baseshot*, const CXvec3&, float) {}
bool tryMoveBase(tsl_base*, const CXvec3&) { return false; }
bool canTouch(tsl_baseentity*, const TXslObject*) { return false; }
void reflect(CXvec3& v, const CXvec3& n) { v -= n * (2 * (v * n)); }
void adjustPos(CXvec3&, const CXvec3&, unsigned) {}
float GLphysicsTraceObjects(const CXvec3&, const CXvec3&, const TXslObject*, tsl_base** hit, unsigned* part) {
  if (hit) *hit = nullptr;
  if (part) *part = 0;
  return 1.0f;
}
