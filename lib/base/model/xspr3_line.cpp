// Line tests against models: spheres in table order, triangles in stream order, parts in record order; callers rely
// on that order, so the first hit wins, not the nearest.
#include "model/xspr3_line.h"

#include <algorithm>
#include <cmath>

#include "math/xgeo.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_lock.h"
#include "model/xspr3_tess.h"

namespace {

// One table shared by the sprite tests here, so each pose overwrites the last. Slot 0 is apart
// from the records: record i has its transform in slot i + 1, which is why the size is
// kSpr3MaxParts + 1.
CXmatTransform3* work() {
  static std::vector<CXmatTransform3> table(kSpr3MaxParts + 1);
  return table.data();
}

// Visitor for GLobj3WalkStream that keeps the material key of the first triangle hit, with 0
// meaning none. It holds references to the view, the sub-object and the positions, so all three
// must outlive the walk.
class TriangleHit {
 public:
  TriangleHit(const CXobj3View& v, const TXobj3Sub& sub, const std::vector<CXvec3>& pos, const CXvec3& start,
              const CXvec3& end)
      : v_(v), sub_(sub), pos_(pos), start_(start), dir_(end - start), normals_(GLspr3tess4()) {}

  bool block(const TXobj3BlockInfo& info) {
    // The walker can't be stopped early. Refusing further blocks makes it decode the rest of the
    // stream without forming triangles.
    if (key_) return false;
    current_ = v_.material(info.material).key;
    // A material with key 0 can't be told from a miss, so its triangles are left out.
    return current_ != 0;
  }
  void code(const TXobj3Code&) {}
  void triangle(const TXobj3Code& a, const TXobj3Code& b, const TXobj3Code& c) {
    // The face cursor of the last corner names the triangle's normal; -1 means the stream has not
    // taken one yet.
    if (key_ || c.face < 0) return;
    // The 16-bit indices start 2 bytes into the list, so face 3 is read at faceNormals + 8.
    const uint16_t n = v_.bytes().u16(uint64_t(sub_.faceNormals) + 2 + 2ull * uint32_t(c.face));
    if (n >= normals_.size()) return;
    const CXvec3& normal = normals_[n];
    const CXvec3 &pa = pos_[a.vertex], &pb = pos_[b.vertex], &pc = pos_[c.vertex];
    const float s0 = normal * (start_ - pa), s1 = normal * (start_ + dir_ - pa);
    // s0 and s1 are the heights of both ends over the triangle's plane. Nearly equal heights mean
    // the line runs along the plane, and the division below would blow up. Heights 3 and -1 put
    // the crossing at 3/4 of dir.
    if (std::fabs(s0 - s1) < 0.0001f) return;
    const CXvec3 p = start_ + dir_ * (s0 / (s0 - s1));
    // The inside test runs in 2D on the two axes left after dropping this one: 0 leaves 1 and 2, 1
    // leaves 0 and 2, 2 leaves 0 and 1.
    const int axis = GLgeoDominantAxis(normal);
    const int u = axis == 0 ? 1 : 0, w = axis == 2 ? 1 : 2;
    auto edge = [&](const CXvec3& e0, const CXvec3& e1) {
      return (e1[u] - e0[u]) * (p[w] - e0[w]) - (e1[w] - e0[w]) * (p[u] - e0[u]);
    };
    const float e0 = edge(pa, pb), e1 = edge(pb, pc), e2 = edge(pc, pa);
    // Either sign is accepted because winding alternates along a strip and can flip in the
    // projection. A point exactly on an edge gives 0 and counts as inside.
    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) key_ = current_;
  }
  unsigned key() const { return key_; }

 private:
  const CXobj3View& v_;
  const TXobj3Sub& sub_;
  const std::vector<CXvec3>& pos_;
  CXvec3 start_, dir_;
  std::span<const CXvec3> normals_;
  unsigned current_ = 0, key_ = 0;
};

// Brings both ends into the part's own space. The inverse is computed on first use and flagged in
// the table entry, so it must not outlive a change to that entry's O2W.
void toPart(CXmatTransform3& t, const CXvec3& start, const CXvec3& end, CXvec3& s, CXvec3& e) {
  if (!(t.flags & CXmatTransform3::kW2O)) {
    t.updateW2O();
    t.flags |= CXmatTransform3::kW2O;
  }
  t.W2O.mulL(s, start);
  t.W2O.mulL(e, end);
}

// Walks the mesh parts of the current pose; test(meshView, s, e) returns the answer or miss.
template <class Test>
unsigned forEachPart(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start, const CXvec3& end,
                     int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback, unsigned miss, Test test) {
  const void* entry = nullptr;
  const CXspr3View v = GLspr3GetSpr3(id, &entry);
  if (!v.valid()) return miss;
  // Held until return, because test fetches mesh entries while v still reads this one in place.
  CXspr3EntryLock lock(entry);
  CXmatTransform3* t = work();
  uint32_t offs[kSpr3MaxParts];
  const int n = GLspr3CalcMatrix(v, GLspr3CurrentFrame(v, time), varCount, vars, placement, t, 0, offs);
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj o = v.part(offs[i]);
    // Markers carry 0xFF as mesh, which is no slot, so they must be skipped before meshId. Since a
    // hit returns at once, part markers after the hit record are not reported to the callback.
    if (o.marker()) {
      if (o.texKey == kSpr3MarkPart && partCallback) partCallback(o.sub, t[i + 1]);
      continue;
    }
    CXvec3 s, e;
    toPart(t[i + 1], start, end, s, e);
    const unsigned r = test(v.meshId(o.mesh), s, e);
    if (r != miss) return r;
  }
  return miss;
}

}  // namespace

void GLobj3UnpackVertices(const CXobj3View& v, const TXobj3Sub& sub, std::vector<CXvec3>& out) {
  const TXobj3VertexSet vs = v.vertexSet(sub);
  const CXspr3Bytes& b = v.bytes();
  const uint64_t at = uint64_t(sub.vertexSet) + kObj3PositionsAt;
  out.resize(vs.count);
  for (uint32_t i = 0; i < vs.count; ++i) {
    if (vs.format == 32) {
      out[i] = b.get<CXvec3>(at + 12ull * i);
      continue;
    }
    float q[3];
    if (vs.format == 16) {
      for (int k = 0; k < 3; ++k) q[k] = b.u16(at + 6ull * i + 2 * k);
    } else {
      // Three 10-bit fields, x lowest; the top two bits are ignored. 0x00300801 unpacks to 1, 2,
      // 3.
      const uint32_t w = b.u32(at + 4ull * i);
      for (int k = 0; k < 3; ++k) q[k] = float((w >> (10 * k)) & 0x3FF);
    }
    // Packed values are unsigned steps from the offset: 30 with scale 0.5 and offset -10 gives 5.
    out[i] =
        CXvec3(q[0] * vs.scale[0] + vs.offset[0], q[1] * vs.scale[1] + vs.offset[1], q[2] * vs.scale[2] + vs.offset[2]);
  }
}

unsigned GLobj3CDlineObject(const CXobj3View& v, const CXvec3& start, const CXvec3& end, float* distance) {
  const uint32_t count = v.header().sphereCount;
  const CXvec3 lo(std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z));
  const CXvec3 hi(std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z));
  const CXvec3 dir = end - start;
  for (uint32_t i = 0; i < count; ++i) {
    const TXobj3Sphere s = v.sphere(i);
    const CXvec3 c(s.centre[0], s.centre[1], s.centre[2]);
    bool overlap = true;
    // Cheap rejection against the segment's bounding box, grown by the radius on each axis.
    for (int k = 0; k < 3; ++k) overlap = overlap && c[k] + s.radius >= lo[k] && c[k] - s.radius <= hi[k];
    if (!overlap || !(GLgeoLinePointDist(start, dir, c) < s.radius)) continue;
    // Written on a hit only; after a miss the caller's value is unchanged. It is measured to the
    // point nearest the sphere's centre, not to the sphere's surface.
    if (distance) {
      CXvec3 nearest;
      float t;
      GLgeoLinePointPoint(start, dir, c, nearest, &t);
      *distance = t * dir.length();
    }
    return s.id;
  }
  return kSpr3NoHit;
}

unsigned GLobj3CDlineObjectMaterial(const CXobj3View& v, const CXvec3& start, const CXvec3& end) {
  // Reused between calls to save allocations; each call overwrites it, so calls must not overlap.
  static std::vector<CXvec3> positions;
  if (v.header().subCount == 0) return 0;
  // Only the first sub-object of detail level 0 is tested.
  const TXobj3Sub sub = v.sub(0, 0);
  GLobj3UnpackVertices(v, sub, positions);
  TriangleHit hit(v, sub, positions, start, end);
  GLobj3WalkStream(v, sub, hit);
  return hit.key();
}

unsigned GLspr3CDlineObject(unsigned meshId, const CXvec3& start, const CXvec3& end, float* distance) {
  const CXobj3View v = GLspr3GetObj3(meshId);
  // A mesh that can't be fetched counts as a miss.
  return v.valid() ? GLobj3CDlineObject(v, start, end, distance) : kSpr3NoHit;
}

unsigned GLspr3CDlineObjectMaterial(unsigned meshId, const CXvec3& start, const CXvec3& end) {
  const CXobj3View v = GLspr3GetObj3(meshId);
  return v.valid() ? GLobj3CDlineObjectMaterial(v, start, end) : 0;
}

unsigned GLspr3CDlineSprite(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                            const CXvec3& end, int varCount, const TXspr3Var* vars, TXspr3PartCallback partCallback,
                            float* distance) {
  // The ends reach each mesh in part space, so distance is in that part's units too.
  return forEachPart(
      id, time, placement, start, end, varCount, vars, partCallback, kSpr3NoHit,
      [distance](unsigned mesh, const CXvec3& s, const CXvec3& e) { return GLspr3CDlineObject(mesh, s, e, distance); });
}

unsigned GLspr3CDlineSpriteMaterial(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                                    const CXvec3& end, int varCount, const TXspr3Var* vars) {
  // 0 can serve as the miss value because TriangleHit never reports a material with key 0.
  return forEachPart(
      id, time, placement, start, end, varCount, vars, nullptr, 0u,
      [](unsigned mesh, const CXvec3& s, const CXvec3& e) { return GLspr3CDlineObjectMaterial(mesh, s, e); });
}

unsigned GLspr3CDlineSpriteCheck(unsigned id, float time, const CXmatTransform3& placement, const CXvec3& start,
                                 const CXvec3& end, int varCount, const TXspr3Var* vars,
                                 TXspr3PartCallback partCallback, float* fraction, unsigned mask) {
  // Fractions run from 0 to 1, so 2 lies beyond any hit and is what the caller gets on a miss.
  // Unlike the other tests, this one visits every record and keeps the smallest fraction.
  float best = 2.0f;
  unsigned answer = kSpr3NoHit;
  const CXspr3View v = GLspr3GetSpr3(id);
  if (v.valid()) {
    CXmatTransform3* t = work();
    uint32_t offs[kSpr3MaxParts];
    const int n = GLspr3CalcMatrix(v, GLspr3CurrentFrame(v, time), varCount, vars, placement, t, 0, offs);
    const CXvec3 dir = end - start;
    const float dd = dir * dir;
    for (int i = 0; i < n; ++i) {
      const TXspr3FrameObj o = v.part(offs[i]);
      if (!o.marker()) continue;
      const CXmat4& m = t[i + 1].O2W;
      if (o.texKey == kSpr3MarkPart && partCallback) partCallback(o.sub, t[i + 1]);
      if (o.texKey != kSpr3MarkCheck) continue;
      // Mask bits 16 to 31 switch off check keys 0 to 15: key 3 is skipped when 0x80000 is set.
      // Higher keys can't be masked.
      if (o.sub <= 15 && (mask & (0x10000u << o.sub))) continue;
      const CXvec3 c = m.translation();
      // The marker's scale sets the sphere's size: the squared radius is the squared length of one
      // matrix axis.
      const float r2 = m.m[2] * m.m[2] + m.m[6] * m.m[6] + m.m[10] * m.m[10];
      // Projects the centre onto the segment. From (0,0,0) to (10,0,0) with centre (4,1,0), f is
      // 40/100 = 0.4 and the squared distance is 1. A segment of zero length tests its start
      // point.
      float f = dd > 0 ? (dir * (c - start)) / dd : 0.0f;
      if (!(f > 0)) f = 0;
      if (f > 1) f = 1;
      const CXvec3 near = start + dir * f;
      // The strict comparison keeps the earlier record when two spheres give the same fraction.
      if ((near - c).length2() <= r2 && f < best) {
        best = f;
        answer = o.sub;
      }
    }
  }
  if (fraction) *fraction = best;
  return answer;
}
