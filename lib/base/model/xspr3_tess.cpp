// The model normal tables: built once by subdividing the icosahedron, new vertices appended in face order.
#include "model/xspr3_tess.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Builds the shared normal table and the face lists of five subdivision levels in one pass, on
// first use, and answers lookups from that constant result. Each level only appends vertices,
// giving 12, 42, 162, 642 and 2562, so the small table is a plain prefix of the large one and the
// indices of coarser faces stay valid.
struct Tables {
  std::vector<CXvec3> normals;
  std::vector<std::vector<std::array<uint16_t, 3>>> faces;
};

struct Dvec {
  double x, y, z;
};

Tables build() {
  std::vector<Dvec> v;
  v.push_back({0, 1, 0});
  v.push_back({0, -1, 0});
  // Height and radius of the two five-corner rings; y² + r² = 0.2 + 0.8 = 1 puts them on the unit
  // sphere. Even k lies on the upper ring, odd k on the lower.
  const double y = 1.0 / std::sqrt(5.0), r = 2.0 / std::sqrt(5.0);
  for (int k = 0; k < 10; ++k) {
    const double a = k * M_PI / 5.0;
    v.push_back({r * std::sin(a), (k % 2) ? -y : y, r * std::cos(a)});
  }
  // The 20 faces: every triple of corners at edge length from each other, in index order, wound outwards.
  auto dist2 = [&](int a, int b) {
    const double dx = v[a].x - v[b].x, dy = v[a].y - v[b].y, dz = v[a].z - v[b].z;
    return dx * dx + dy * dy + dz * dz;
  };
  // Corners 2 and 3 are neighbours on opposite rings, squared distance about 1.106. The next
  // larger distance squared is about 2.894, so the tolerance cannot confuse them.
  const double edge2 = dist2(2, 3);
  auto isEdge = [&](int a, int b) { return std::fabs(dist2(a, b) - edge2) < 1e-6; };
  Tables t;
  std::vector<std::array<uint16_t, 3>> faces;
  for (int a = 0; a < 12; ++a)
    for (int b = a + 1; b < 12; ++b)
      for (int c = b + 1; c < 12; ++c)
        if (isEdge(a, b) && isEdge(b, c) && isEdge(a, c)) {
          const Dvec &p = v[a], &q = v[b], &s = v[c];
          const Dvec u{q.x - p.x, q.y - p.y, q.z - p.z}, w{s.x - p.x, s.y - p.y, s.z - p.z};
          const Dvec n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
          // A normal pointing against corner p means inward winding; swapping b and c turns it
          // round.
          if (n.x * p.x + n.y * p.y + n.z * p.z < 0)
            faces.push_back({uint16_t(a), uint16_t(c), uint16_t(b)});
          else
            faces.push_back({uint16_t(a), uint16_t(b), uint16_t(c)});
        }
  t.faces.push_back(faces);
  for (int level = 1; level <= 4; ++level) {
    std::map<std::pair<int, int>, uint16_t> mid;
    auto middle = [&](int a, int b) -> uint16_t {
      // The sorted pair lets both faces at an edge find the same midpoint. Without this, shared
      // vertices would be duplicated and the table sizes would no longer hold.
      const auto key = std::minmax(a, b);
      const auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      Dvec m{v[a].x + v[b].x, v[a].y + v[b].y, v[a].z + v[b].z};
      const double len = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
      v.push_back({m.x / len, m.y / len, m.z / len});
      return mid[key] = uint16_t(v.size() - 1);
    };
    std::vector<std::array<uint16_t, 3>> next;
    for (const auto& f : faces) {
      const uint16_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
      next.push_back({f[0], ab, ca});
      next.push_back({ab, f[1], bc});
      next.push_back({ca, bc, f[2]});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
    t.faces.push_back(faces);
  }
  for (const Dvec& d : v) t.normals.push_back(CXvec3(float(d.x), float(d.y), float(d.z)));
  return t;
}

const Tables& tables() {
  static const Tables t = build();
  return t;
}

}  // namespace

std::span<const CXvec3> GLspr3tess4() { return tables().normals; }
std::span<const CXvec3> GLspr3tess2() { return GLspr3tess4().first(kSpr3Tess2Count); }

const std::vector<std::array<uint16_t, 3>>& GLspr3tessFaces(int level) {
  return tables().faces.at(size_t(level < 0 ? 0 : level > 4 ? 4 : level));
}

int GLspr3tessNearest(const CXvec3& n, int count) {
  const auto table = GLspr3tess4();
  if (count > int(table.size())) count = int(table.size());
  int best = 0;
  float bestDot = -INFINITY;
  // The length of n does not matter, as it scales every product alike. A zero vector gives index
  // 0.
  for (int i = 0; i < count; ++i) {
    const float d = table[size_t(i)] * n;
    if (d > bestDot) bestDot = d, best = i;
  }
  return best;
}
