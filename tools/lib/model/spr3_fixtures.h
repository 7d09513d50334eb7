// Tools: sample models built in code, shared by tests, fuzz seeds and benchmarks.
#pragma once

#include <cstdint>

#include "tools/lib/model/spr3_builder.h"

namespace tools {

inline constexpr uint32_t kSampleCrateId = 0x00300001;
inline constexpr uint32_t kSampleSphereId = 0x00300002;
inline constexpr uint32_t kSampleFigureId = 0x00300010;

// A textured crate (box of 64 units, y up from 0 to -64): two levels of detail sharing one block, two spheres.
// With wholeFaces every face has corners of its own and shows the whole texture; else the eight corners are
// shared and the side faces show a line of texels.
Obj3Builder spr3SampleCrate(uint32_t vertexFormat = 32, bool wholeFaces = false);
// The 1280-triangle icosphere of radius 50, in the given vertex format, one material "metal".
Obj3Builder spr3SampleSphere(uint32_t vertexFormat = 16);
// A small figure over mesh kSampleCrateId: body, head on the body, a check point on the head, a part callback,
// a motion root; four frames a second plus the closing one; sequences "idle" and "walk", shots and sounds.
Spr3Builder spr3SampleFigure();

}  // namespace tools
