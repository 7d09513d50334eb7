// Tools: the sample models.
#include "tools/lib/model/spr3_fixtures.h"

#include <limits>

#include "core/xcrc32.h"

namespace tools {

// Assembles the sample models in code and hands them back as builders, so a caller can still
// change one before building it. The figure draws the crate by its id and repeats the crate's
// corner points by hand, so a new crate size has to be entered in both functions. The sphere
// stands alone.
Obj3Builder spr3SampleCrate(uint32_t vertexFormat, bool wholeFaces) {
  Obj3Builder b;
  b.material(obj3Material("crate", 0x00200001));
  b.textureSet({.key = 0, .packed = false});
  Obj3Geometry box = wholeFaces ? obj3BoxFaces(CXvec3(-32, -64, -32), CXvec3(32, 0, 32))
                                : obj3Box(CXvec3(-32, -64, -32), CXvec3(32, 0, 32));
  box.vertexFormat = vertexFormat;
  const int first = b.lod(std::numeric_limits<float>::infinity(), {box});
  b.shareLod(first);
  b.sphere(1, CXvec3(0, -32, 0), 40);
  b.sphere(2, CXvec3(0, -80, 0), 20);
  return b;
}

Obj3Builder spr3SampleSphere(uint32_t vertexFormat) {
  Obj3Builder b;
  b.material(obj3Material("metal"));
  Obj3Geometry s = obj3Sphere(50, 3);
  s.vertexFormat = vertexFormat;
  b.lod(std::numeric_limits<float>::infinity(), {s});
  b.sphere(7, CXvec3(0, 0, 0), 50);
  return b;
}

Spr3Builder spr3SampleFigure() {
  Spr3Builder b;
  b.duration(1.0f);
  b.mesh(kSampleCrateId, std::array<CXvec3, 2>{CXvec3(-32, -64, -32), CXvec3(32, 0, 32)});
  // Five frames at 0, 0.25, 0.5, 0.75 and 1 s. f % 4 is 0 again for f = 4, so the closing frame
  // repeats the first pose and the loop has no jump.
  for (int f = 0; f <= 4; ++f) {
    const float t = 0.25f * float(f);
    Spr3FrameSpec frame{t, {}};
    frame.records.push_back(Spr3Record::marker(0, kSpr3MarkRoot, 0, {spr3Translate(2, 10.0f * float(f % 4))}));
    frame.records.push_back(Spr3Record::part(0, 0, 0, {spr3Translate(2, 10.0f * float(f % 4))}));
    // Parents count the records of the frame from 1, with 0 the object itself: 2 is the body
    // pushed just before, and 3 below is this head. Reordering the pushes changes what these
    // numbers mean.
    frame.records.push_back(
        Spr3Record::part(2, 0, 0, {spr3Translate(1, -64), spr3Scale(0, 0.5f), spr3Scale(1, 0.5f), spr3Scale(2, 0.5f)}));
    frame.records.push_back(Spr3Record::marker(3, kSpr3MarkCheck, 1, {spr3Translate(1, -32), spr3Scale(2, 24)}));
    frame.records.push_back(Spr3Record::marker(2, kSpr3MarkPart, 4, {spr3Translate(1, -32)}));
    b.frame(frame);
  }
  b.sequence(GLslIdGetCRC32Fast("idle"), 0.0f, 0.5f);
  b.sequence(GLslIdGetCRC32Fast("walk"), 0.5f, 1.0f, 1);
  b.shot(0.25f);
  b.shot(0.75f);
  b.sound(0.5f, 0x00400001, 1.0f, 0);
  b.sound(0.75f, 0x00400002, 0.5f, 2);
  return b;
}

}  // namespace tools
