// The drone benchmarks' level and figures: a stone hall of a given size and box figures whose frames span the
// drone's whole timeline (sequences up to 31.2 s).
#pragma once

#include <cstdint>
#include <vector>

#include "math/xvector.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/model/spr3_builder.h"

namespace dronebench {

// A hall `width` x 16 x `depth`.
inline tools::Lev1Builder hall(float width, float depth) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001, .friction = 1.0f, .sound = 1});
  b.addMedium({.name = "air", .content = 0, .force = {0, 10, 0}});
  b.addRoom({.name = "hall",
             .planes = tools::lev1BoxPlanes({0, -16, 0}, {width, 0, depth}),
             .wall = 0.5f,
             .material = "stone",
             .medium = "air"});
  return b;
}

inline std::vector<uint8_t> timelineBox(const CXvec3& lo, const CXvec3& hi) {
  tools::Spr3Builder m;
  m.box(lo, hi);
  for (int i = 0; i <= 32; ++i) m.frame({float(i), {}});
  return m.build();
}

}  // namespace dronebench
