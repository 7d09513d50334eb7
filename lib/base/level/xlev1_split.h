// Polygon splitter: breaks the face of a level solid that a ray hits into random triangular fragments, each handed
// to a callback as a small mesh description (for flying debris); optionally the solid then leaves the level.
#pragma once

#include <functional>

#include "level/xlev1_format.h"
#include "math/xvector.h"
#include "model/xspr3_create.h"

inline constexpr int kLev1SplitMaxFragments = 100;

using TXlev1SplitCallback = std::function<void(const CXvec3& centre, TXobj3Create& mesh)>;

// Splits the face of `solid` that the ray pos + t dir meets first into at most `count` fragments (capped at 100) drawn
// with the project random generator, calls back once per fragment (vertices relative to its centre), and with
// `remove` takes every face plane's material away. Returns the number of fragments; 0 when the ray misses the solid or
// the face has no polygon. `size` is not used.
int GLlev1GenPolySplitter(const CXlev1View& level, int solid, const CXvec3& pos, const CXvec3& dir, bool remove,
                          float size, int count, const TXlev1SplitCallback& callback);
