// Level collision internals shared by the queries, the sweep, their tests and benchmarks: the sphere set that
// stands for an ellipsoid, the sweep of spheres against one convex solid, and the entity candidates of the sweeps.
#pragma once

#include <cstdint>

#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "math/xvector.h"

inline constexpr int kLev1MaxSpheres = 5;

// The spheres standing for the ellipsoid (tall: 3, nearly round: 2, wide: 5); returns the count.
int GLlev1EllipseSpheres(const CXvec3& centre, const CXvec3& radii, CXvec3* centres, float* radii_out);
// Box and enclosing radius that bound every sphere of a set.
void GLlev1SpheresBound(const CXvec3& centre, const CXvec3* centres, const float* radii, int n, CXvec3& min,
                        CXvec3& max, float& enclosing);

// Earliest fraction in [0, 1) at which one of the spheres moved by `move` enters the convex solid; 1.0 for no
// contact. Each sphere enters at its latest plane entry, unless it stays in front of some plane or leaves one
// before it has entered all. A sphere resting on a face (clearance in (-0.001, 0]) and moving into it touches at 0;
// a sphere deeper inside is let out.
float checkCollide(const TXlev1Border* planes, int count, const CXvec3& solidCentre, const CXvec3* centres,
                   const float* radii, int spheres, const CXvec3& move, int* face);

// An entity solid a sweep met, held by indices: the sweeps' filters run touch methods, which may kill the entity
// (its geometry copy is freed at once) or move it, so a candidate is looked up again after every filter call.
struct TXlev1EntityCandidate {
  int entity;
  int solid;  // index among the solids of the entity's geometry block
  int face;   // plane index within the solid
  float t;
  uint32_t geometry;  // the entity's geometry handle when met
};
// Keeps the nearest `capacity` candidates.
void GLlev1CandidateKeep(TXlev1EntityCandidate* list, int& count, int capacity, const TXlev1EntityCandidate& c);
// Sorts by fraction (equal ones in entity order) and offers each candidate whose entity still has the geometry it
// was met with to the filter (none: the first one wins). The first accepted that still has it afterwards wins:
// its index is returned and its plane written to `plane`; -1 when none wins.
int GLlev1CandidatePick(const TXlev1Loaded& level, TXlev1EntityCandidate* list, int count, bool (*filter)(void*),
                        TXlev1Border& plane);
