// Level collision internals shared by the queries, the sweep, their tests and benchmarks: the sphere set that
// stands for an ellipsoid, and the sweep of spheres against one convex solid.
#pragma once

#include "level/xlev1_format.h"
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
