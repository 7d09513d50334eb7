// Polygon splitter: finds the hit face of a solid, fans its polygon from the hit point, splits the largest fragment
// again and again at random fractions of its edges, and hands each fragment out as a one-triangle mesh.
#include "level/xlev1_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/xrandom.h"
#include "math/xgeo.h"

namespace xlev1_split {
namespace {

constexpr float kParallel = 1e-10f;
constexpr float kBehind = 0.0001f;
constexpr float kEdgeTolerance = 0.001f;
constexpr float kShortEdge = 1e-4f;
// Compared with Fragment::area, which is a squared cross product: the limit means a cross length
// of 0.005, a triangle of 0.0025 square units.
constexpr float kMinArea = 0.000025f;
constexpr float kFractionScale = 0.000023382514f;
constexpr uint32_t kFragmentFlags = 0x100022, kBlendFlags = 0x1032E2, kTwoSidedFlags = 0x1012E2;

struct Fragment {
  CXvec3 a, b, c;
  float area;  // |(b - a) x (c - a)|², four times the squared area
};

CXvec3 vec(const TXlev1Vertex& v) { return {v.x, v.y, v.z}; }
CXvec3 normalOf(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }
float distance(const TXlev1Border& b, const CXvec3& p) { return normalOf(b) * p + b.d; }

Fragment fragment(const CXvec3& a, const CXvec3& b, const CXvec3& c) {
  // Leaving the length squared saves a root and still ranks the fragments by size.
  return {a, b, c, (b - a).cross(c - a).length2()};
}

// The face of the solid the ray meets first inside the solid; -1 when none.
int hitFace(const CXlev1Table<TXlev1Border>& planes, const CXvec3& pos, const CXvec3& dir) {
  int best = -1;
  float bestT = 0;
  for (uint32_t f = 0; f < planes.size(); ++f) {
    const float nd = normalOf(planes[f]) * dir;
    // The negated test also skips a NaN product.
    if (!(std::fabs(nd) > kParallel)) continue;
    // Solves for zero distance along the ray: a distance of 4 with nd -2 gives t = 2.
    const float t = -distance(planes[f], pos) / nd;
    const CXvec3 p = pos + dir * t;
    bool inside = std::isfinite(t);
    // The face's own plane is tested too; its distance is only about zero after rounding, which is
    // why a tolerance is needed.
    for (const TXlev1Border& b : planes) inside = inside && distance(b, p) <= kBehind;
    // The smallest t wins, so a ray from outside gets the face where it enters, not the one where
    // it leaves. Equal t keeps the earlier face.
    if (inside && (best < 0 || t < bestT)) best = int(f), bestT = t;
  }
  return best;
}

// 2D coordinates of a point with the dominant axis dropped.
CXvec2 flat(const CXvec3& p, int axis) {
  // Dropping the axis the normal mostly follows keeps the polygon from collapsing to a line.
  // Dropping y mirrors the winding, which insidePolygon tolerates.
  return axis == 0 ? CXvec2{p.y, p.z} : axis == 1 ? CXvec2{p.x, p.z} : CXvec2{p.x, p.y};
}

bool insidePolygon(const std::vector<CXvec3>& poly, const CXvec3& p, int axis) {
  const CXvec2 q = flat(p, axis);
  int sign = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    // Each edge runs from the previous corner; adding the size first keeps i = 0 from wrapping
    // below zero, so in a quad it pairs with corner 3.
    const CXvec2 a = flat(poly[(i + poly.size() - 1) % poly.size()], axis), b = flat(poly[i], axis);
    const CXvec2 e = b - a;
    const float len = e.length();
    if (len < kShortEdge) continue;
    // Dividing by the edge length makes this a distance, so kEdgeTolerance is in level units
    // whatever the edge length.
    const float side = (e.x * (q.y - a.y) - e.y * (q.x - a.x)) / len;
    if (std::fabs(side) <= kEdgeTolerance) continue;
    const int s = side > 0 ? 1 : -1;
    // Inside a convex polygon all edges see the point on the same side, whichever way it winds;
    // two different signs mean outside.
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

CXvec3 nearestOnBorder(const std::vector<CXvec3>& poly, const CXvec3& p) {
  // Remains the answer if every edge is too short to measure.
  CXvec3 best = poly[0];
  float bestD = INFINITY;
  for (size_t i = 0; i < poly.size(); ++i) {
    const CXvec3 a = poly[(i + poly.size() - 1) % poly.size()], e = poly[i] - a;
    const float len2 = e.length2();
    if (len2 < kShortEdge * kShortEdge) continue;
    // Clamping holds the foot point on the edge: 13 along an edge of length 10 gives 1.3, so the
    // end corner.
    const float t = std::clamp((p - a) * e / len2, 0.0f, 1.0f);
    const CXvec3 q = a + e * t;
    if ((q - p).length2() < bestD) bestD = (q - p).length2(), best = q;
  }
  return best;
}

// The offset keeps cuts away from the edge's start: a random value of 0 gives about 0.117, and
// 32767 about 0.883.
float fraction() { return float(GLrandom() + 5000) * kFractionScale; }

// Splits the largest fragment into three by the table of the four cut patterns.
void splitLargest(std::vector<Fragment>& s) {
  size_t k = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i].area > s[k].area) k = i;
  // A copy, because slot k is overwritten and push_back may move the vector while a, b and c are
  // still being read.
  const Fragment f = s[k];
  const int r = GLrandom() & 3;
  // Odd patterns cut edge a-b, even ones a-c; p2 is on b-c in all four.
  const CXvec3 x = r & 1 ? f.b : f.c;
  const CXvec3 p1 = f.a + (x - f.a) * fraction();
  const CXvec3 p2 = f.b + (f.c - f.b) * fraction();
  const CXvec3 &a = f.a, &b = f.b, &c = f.c;
  switch (r) {
    case 0:
      // As in the other patterns, the three pieces cover f exactly and keep its winding. One
      // reuses slot k, so each split adds two fragments.
      s[k] = fragment(a, b, p2), s.push_back(fragment(a, p2, p1)), s.push_back(fragment(p1, p2, c));
      break;
    case 1:
      s[k] = fragment(a, p1, p2), s.push_back(fragment(a, p2, c)), s.push_back(fragment(p1, b, p2));
      break;
    case 2:
      s[k] = fragment(a, b, p1), s.push_back(fragment(p1, b, p2)), s.push_back(fragment(p1, p2, c));
      break;
    default:
      s[k] = fragment(a, p1, c), s.push_back(fragment(c, p1, p2)), s.push_back(fragment(p1, b, p2));
      break;
  }
}

// Texture coordinates that vary along the polygon's first-to-third-vertex edge only.
struct EdgeMapping {
  CXvec3 origin, w;
  CXvec2 ta, tb;
  CXvec2 at(const CXvec3& p) const {
    // Since w is the edge divided by its squared length, s is 0 at the first corner and 1 at the
    // third; 5 along an edge of 10 gives 0.5.
    const float s = w * (p - origin);
    return {ta.x + s * (tb.x - ta.x), ta.y + s * (tb.y - ta.y)};
  }
};

TXobj3Material fragmentMaterial(const CXlev1View& level, int32_t m) {
  TXobj3Material mat{};
  mat.light[0] = mat.light[1] = mat.light[2] = 1;
  mat.flags = kFragmentFlags;
  if (!level.materials().has(m)) return mat;
  const TXlev1Material& lm = level.materials()[m];
  mat.texture = lm.texture;
  // Bit 0 takes precedence when both flag bits are set.
  if (lm.flags & 1)
    mat.flags = kBlendFlags;
  else if (lm.flags & 2)
    mat.flags = kTwoSidedFlags;
  return mat;
}

}  // namespace
}  // namespace xlev1_split

int GLlev1GenPolySplitter(const CXlev1View& level, int solid, const CXvec3& pos, const CXvec3& dir, bool remove, float,
                          int count, const TXlev1SplitCallback& callback) {
  using namespace xlev1_split;
  if (!level.solids().has(solid)) return 0;
  const TXlev1Solid& s = level.solids()[solid];
  const auto planes = level.planes().range(s.firstPlane, s.planeCount);
  // The index counts within this solid while a polygon's plane counts across the level, hence the
  // added firstPlane below: 40 + 2 matches plane 42.
  const int face = hitFace(planes, pos, dir);
  if (face < 0) return 0;
  // The first drawn polygon of a room block on that face.
  const TXlev1Polygon* polygon = nullptr;
  const auto blocks = level.blocks();
  const int rooms = int(std::min<int64_t>(level.header().roomBlocks, blocks.size()));
  for (int b = 0; b < rooms && !polygon; ++b)
    for (const TXlev1Polygon& p : level.blockPolygons(blocks[b]))
      if (p.plane == s.firstPlane + face && p.vertexCount >= 3) {
        polygon = &p;
        break;
      }
  if (!polygon) return 0;
  const TXlev1Border& plane = planes[face];
  const CXvec3 n = normalOf(plane);
  const float nd = dir * n;
  if (std::fabs(nd) < kParallel) return 0;
  CXvec3 hit = pos + dir * (-distance(plane, pos) / nd);

  const auto tex = level.polygonTexVertices(*polygon);
  std::vector<CXvec3> corners;
  for (const TXlev1TexVertex& t : tex) corners.push_back(vec(level.vertices()[t.vertex]));
  const int axis = GLgeoDominantAxis(n);
  // The solid's face can reach beyond the drawn polygon. Fanning from a point outside would make
  // triangles that overlap and leave the polygon, so the hit is pulled to the border.
  if (!insidePolygon(corners, hit, axis)) hit = nearestOnBorder(corners, hit);

  // Reading index 2 relies on the search having accepted only polygons with at least three
  // vertices.
  EdgeMapping map{corners[0], {0, 0, 0}, {tex[0].u, tex[0].v}, {tex[2].u, tex[2].v}};
  const CXvec3 e = corners[2] - corners[0];
  // If the two corners coincide, w stays zero and the whole polygon takes the first corner's
  // coordinates.
  if (e.length2() > 0) map.w = e / e.length2();

  std::vector<Fragment> frags;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Fragment f = fragment(hit, corners[(i + corners.size() - 1) % corners.size()], corners[i]);
    // A hit on an edge or corner makes flat triangles, which are dropped here.
    if (f.area > kMinArea && frags.size() < size_t(kLev1SplitMaxFragments)) frags.push_back(f);
  }
  // A split happens only if two more fragments fit: a fan of 4 with limit 9 grows to 6, then 8,
  // and stops. A fan already above the limit is not reduced.
  const int limit = std::min(count, kLev1SplitMaxFragments);
  while (!frags.empty() && int(frags.size()) + 1 < limit) splitLargest(frags);

  const TXobj3Material material = fragmentMaterial(level, plane.material);
  for (const Fragment& f : frags) {
    // Vertices are stored relative to the centroid, so the callback can place or spin each piece
    // about its own centre.
    const CXvec3 centre = (f.a + f.b + f.c) / 3.0f;
    TXobj3Create mesh;
    mesh.materials.push_back(material);
    TXobj3CreateTriangle t{};
    t.normal = n;
    const CXvec3 pts[3] = {f.a, f.b, f.c};
    for (int k = 0; k < 3; ++k) {
      t.vertex[k] = mesh.addVertex(pts[k] - centre);
      // Mapped from the level position, not the centred one, because the mapping's origin is a
      // level vertex.
      t.tex[k] = mesh.addTex(map.at(pts[k]));
    }
    mesh.triangles.push_back(t);
    if (callback) callback(centre, mesh);
  }
  // Clears every plane of the solid, not just the hit one, and must follow the read of
  // plane.material above.
  if (remove)
    for (TXlev1Border& b : planes) b.material = -1;
  return int(frags.size());
}
