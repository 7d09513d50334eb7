// Level builder: rooms become blocks with wall solids along their faces, openings become portal polygons,
// everything is laid out as the stored level and entity entries, with an octree and optional lightmaps.
#include "tools/lib/level/lev1_builder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/xcrc32.h"
#include "level/xlev1_format.h"

namespace tools {
namespace {

// Geometry is built in double precision and stored as float.
struct D3 {
  double x = 0, y = 0, z = 0;
  D3 operator+(const D3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  D3 operator-(const D3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  D3 operator*(double s) const { return {x * s, y * s, z * s}; }
  D3 operator-() const { return {-x, -y, -z}; }
  double dot(const D3& b) const { return x * b.x + y * b.y + z * b.z; }
  D3 cross(const D3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  double length() const { return std::sqrt(dot(*this)); }
  double operator[](int a) const { return a == 0 ? x : a == 1 ? y : z; }
};
D3 d3(const CXvec3& v) { return {v.x, v.y, v.z}; }

struct DPlane {
  D3 n;
  double d;
  double dist(const D3& p) const { return n.dot(p) + d; }
  DPlane flipped() const { return {-n, -d}; }
};
DPlane normalised(const Lev1Plane& p) {
  const D3 n = d3(p.n);
  const double len = n.length();
  if (!(len > 1e-9)) throw Lev1Error("a plane has a zero normal");
  return {n * (1 / len), p.d / len};
}

using Poly = std::vector<D3>;
constexpr double kEps = 1e-4;

// Newell normal: points along the right-hand winding.
D3 newell(const Poly& p) {
  D3 n;
  for (size_t i = 0; i < p.size(); ++i) {
    const D3& a = p[i];
    const D3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}
double area(const Poly& p) { return p.size() < 3 ? 0 : newell(p).length() * 0.5; }

// Winds a polygon so that the plane through v0, v1, v2 with normal (v0 - v1) × (v2 - v1) faces along n.
void orient(Poly& p, const D3& n) {
  if (newell(p).dot(n) > 0) std::reverse(p.begin(), p.end());
}

int dominantAxis(const D3& n) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int a = ay > ax ? 1 : 0;
  if (az > (a == 1 ? ay : ax)) a = 2;
  return a;
}

Poly bigQuad(const DPlane& p) {
  const D3 c = p.n * -p.d;
  const D3 helper = std::fabs(p.n.y) < 0.9 ? D3{0, 1, 0} : D3{1, 0, 0};
  const D3 u = p.n.cross(helper) * (1 / p.n.cross(helper).length());
  const D3 v = p.n.cross(u);
  const double r = 1e6;
  Poly q{c + (u + v) * r, c + (v - u) * r, c - (u + v) * r, c + (u - v) * r};
  orient(q, p.n);
  return q;
}

// Keeps the part behind the plane (n·p + d <= 0).
Poly clip(const Poly& poly, const DPlane& plane) {
  Poly out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const D3& a = poly[i];
    const D3& b = poly[(i + 1) % poly.size()];
    const double da = plane.dist(a), db = plane.dist(b);
    if (da <= kEps) out.push_back(a);
    if ((da < -kEps && db > kEps) || (da > kEps && db < -kEps)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out.size() >= 3 ? out : Poly{};
}

// The face of a convex brush on plane i, wound to face out of the brush.
Poly face(const std::vector<DPlane>& planes, size_t i, const std::vector<DPlane>& extra = {}) {
  Poly p = bigQuad(planes[i]);
  for (size_t j = 0; j < planes.size() && !p.empty(); ++j)
    if (j != i) p = clip(p, planes[j]);
  for (const DPlane& e : extra)
    if (!p.empty()) p = clip(p, e);
  return area(p) > 1e-3 ? p : Poly{};
}

// A convex brush with a tag per plane saying where it came from.
enum Tag { kOuter, kInner, kSide, kCut };
struct Brush {
  std::vector<DPlane> planes;
  std::vector<Tag> tags;
  void add(const DPlane& p, Tag t) {
    planes.push_back(p);
    tags.push_back(t);
  }
  // Drops planes without a face; an empty brush keeps none.
  void clean() {
    Brush kept;
    for (size_t i = 0; i < planes.size(); ++i)
      if (!face(planes, i).empty()) kept.add(planes[i], tags[i]);
    *this = kept.planes.size() >= 4 ? kept : Brush{};
  }
  bool empty() const { return planes.empty(); }
};

// An opening: edge planes perpendicular to a face, facing out of the opening's outline.
struct Opening {
  std::vector<DPlane> edges;
  Poly outline;
};

// The convex pieces of a brush outside an opening (one per edge, empty ones dropped).
std::vector<Brush> subtract(const Brush& b, const Opening& o) {
  std::vector<Brush> pieces;
  for (size_t m = 0; m < o.edges.size(); ++m) {
    Brush piece = b;
    for (size_t k = 0; k < m; ++k) piece.add(o.edges[k], kCut);
    piece.add(o.edges[m].flipped(), kCut);
    piece.clean();
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}
std::vector<Poly> subtract(const Poly& p, const Opening& o) {
  std::vector<Poly> pieces;
  for (size_t m = 0; m < o.edges.size(); ++m) {
    Poly piece = p;
    for (size_t k = 0; k < m && !piece.empty(); ++k) piece = clip(piece, o.edges[k]);
    if (!piece.empty()) piece = clip(piece, o.edges[m].flipped());
    if (area(piece) > 1e-3) pieces.push_back(piece);
  }
  return pieces;
}

struct Box {
  D3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  void add(const D3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  void add(const Box& b) {
    if (b.lo.x <= b.hi.x) add(b.lo), add(b.hi);
  }
  // Touching counts: the lists of a cell must hold every block a point of the cell can lie in.
  bool meets(const Box& c) const {
    constexpr double t = 1e-3;
    for (int a = 0; a < 3; ++a)
      if (lo[a] > c.hi[a] + t || c.lo[a] > hi[a] + t) return false;
    return true;
  }
  // The boxes share a volume, not just a face.
  bool overlaps(const Box& c) const {
    constexpr double t = 1e-3;
    for (int a = 0; a < 3; ++a)
      if (lo[a] >= c.hi[a] - t || c.lo[a] >= hi[a] - t) return false;
    return true;
  }
};
Box brushBox(const std::vector<DPlane>& planes) {
  Box b;
  for (size_t i = 0; i < planes.size(); ++i)
    for (const D3& v : face(planes, i)) b.add(v);
  return b;
}

float f(double v) { return float(v); }

}  // namespace

std::vector<Lev1Plane> lev1BoxPlanes(const CXvec3& min, const CXvec3& max) {
  return {{{-1, 0, 0}, min.x}, {{1, 0, 0}, -max.x}, {{0, -1, 0}, min.y},
          {{0, 1, 0}, -max.y}, {{0, 0, -1}, min.z}, {{0, 0, 1}, -max.z}};
}

std::vector<Lev1Plane> lev1WedgePlanes(const CXvec3& min, const CXvec3& max, int axis, bool upper) {
  // The slope runs from the floor (max y) at one side of `axis` up to the ceiling (min y) at the other.
  std::vector<Lev1Plane> planes = lev1BoxPlanes(min, max);
  const float a0 = upper ? max[axis] : min[axis], a1 = upper ? min[axis] : max[axis];
  // Points (a0, max.y) and (a1, min.y) in the (axis, y) plane; the cut keeps the side below the line.
  const float da = a1 - a0, dy = min.y - max.y;
  CXvec3 n{0, 0, 0};
  n[axis] = dy;
  n.y = -da;
  if (n.y > 0) n = -n;  // face upwards (towards smaller y), out of the solid part below the slope
  const CXvec3 p0 = [&] {
    CXvec3 p{0, max.y, 0};
    p[axis] = a0;
    return p;
  }();
  const float len = n.length();
  n /= len;
  planes.push_back({n, -(n * p0)});
  return planes;
}

int Lev1Builder::addMaterial(Lev1Material material) {
  materials_.push_back(std::move(material));
  return int(materials_.size()) - 1;
}
int Lev1Builder::addMedium(Lev1Medium medium) {
  media_.push_back(std::move(medium));
  return int(media_.size()) - 1;
}
int Lev1Builder::addRoom(Lev1Room room) {
  rooms_.push_back(std::move(room));
  return int(rooms_.size()) - 1;
}
int Lev1Builder::addLight(Lev1Light light) {
  lights_.push_back(light);
  return int(lights_.size()) - 1;
}
int Lev1Builder::addEntity(Lev1Entity entity) {
  entities_.push_back(std::move(entity));
  return int(entities_.size()) - 1;
}
void Lev1Builder::addNavLink(const std::string& a, const std::string& b, int32_t valueA, int32_t valueB) {
  navLinks_.push_back({a, b, valueA, valueB});
}
void Lev1Builder::addNavEdge(const std::string& from, const std::string& to, uint32_t flags, float width) {
  navLinks_.push_back({from, to, int32_t(flags), std::bit_cast<int32_t>(width), true});
}
void Lev1Builder::bakeLightmaps(uint32_t idBase, bool halfIntensity, float texel) {
  bake_ = true;
  lightmapBase_ = idBase;
  halfIntensity_ = halfIntensity;
  texel_ = texel > 0 ? texel : 16.0f;
}

// Lays out one build: blocks with their vertices, polygons, solids and portals, then the tables.
class Lev1Assembler {
 public:
  explicit Lev1Assembler(const Lev1Builder& b) : b_(b) {}

  Lev1Output run() {
    prepareRooms();
    for (const Lev1Mirror& m : b_.mirrors_) buildMirror(m);
    for (size_t r = 0; r < b_.rooms_.size(); ++r) buildRoom(r);
    for (const Lev1Solid& s : b_.solids_) buildExtraSolid(s);
    for (size_t e = 0; e < b_.entities_.size(); ++e) buildEntityBlock(e);
    placeFlares();
    Lev1Output out;
    layout(out);
    out.entities = entityEntry();
    return out;
  }

 private:
  struct Poly3 {
    Poly points;
    int plane;  // the solid face it lies on, encodeSolidFace(solid of the block, face), or encodeOwnPlane(entry)
    bool lightmap;
    uint8_t group = 0;
  };
  struct SolidOut {
    std::vector<DPlane> planes;
    int material;
    Box box;
    uint8_t group = 0;
  };
  struct PortalOut {
    Poly points;
    int plane;  // >= 0 an entry of planes_; -1 - k the block's bounding plane k
    int target;
    int door;
  };
  struct BlockOut {
    uint32_t key = 0;
    int medium = -1;
    std::vector<DPlane> bounds;   // room: the brush; entity: its solid's planes
    std::vector<Poly3> polygons;  // drawn
    std::vector<PortalOut> portals;
    std::vector<SolidOut> solids;
    std::vector<int> flares;  // light indices
    Box box;
  };
  struct Room {
    Brush brush;                                 // cleaned, all kOuter
    std::vector<std::vector<Opening>> through;   // per face: openings through the wall
    std::vector<std::vector<Opening>> cosmetic;  // per face: openings of the drawn face only (mirrors)
    float wall;
    int material;
  };

  int material(const std::string& name, const std::string& what) const {
    if (name.empty()) return -1;
    for (size_t i = 0; i < b_.materials_.size(); ++i)
      if (b_.materials_[i].name == name) return int(i);
    throw Lev1Error(what + ": unknown material '" + name + "'");
  }
  int roomIndex(const std::string& name, const std::string& what) const {
    for (size_t i = 0; i < b_.rooms_.size(); ++i)
      if (b_.rooms_[i].name == name) return int(i);
    throw Lev1Error(what + ": unknown room '" + name + "'");
  }
  int addPlane(const DPlane& p, int material) {
    planes_.push_back({{f(p.n.x), f(p.n.y), f(p.n.z)}, f(p.d), material});
    return int(planes_.size()) - 1;
  }

  void prepareRooms() {
    for (const Lev1Room& r : b_.rooms_) {
      Room room;
      for (const Lev1Plane& p : r.planes) room.brush.add(normalised(p), kOuter);
      room.brush.clean();
      if (room.brush.empty()) throw Lev1Error("room '" + r.name + "': the brush is empty");
      room.through.resize(room.brush.planes.size());
      room.cosmetic.resize(room.brush.planes.size());
      room.wall = r.wall;
      if (!(r.wall > 0)) throw Lev1Error("room '" + r.name + "': wall thickness must be positive");
      room.material = material(r.material, "room '" + r.name + "'");
      rooms_.push_back(room);
      BlockOut block;
      block.key = GLcrc32(r.name);
      block.medium = -1;
      if (!r.medium.empty()) {
        for (size_t i = 0; i < b_.media_.size(); ++i)
          if (b_.media_[i].name == r.medium) block.medium = int(i);
        if (block.medium < 0) throw Lev1Error("room '" + r.name + "': unknown medium '" + r.medium + "'");
      }
      block.bounds = room.brush.planes;
      block.box = brushBox(block.bounds);
      blocks_.push_back(block);
    }
    for (const Lev1Portal& p : b_.portals_) cutPortal(p);
  }

  // Tangents of a face: u horizontal where it can be, v = n × u.
  static void tangents(const D3& n, D3& u, D3& v) {
    const D3 helper = std::fabs(n.y) < 0.9 ? D3{0, 1, 0} : D3{1, 0, 0};
    u = helper.cross(n);
    u = u * (1 / u.length());
    v = n.cross(u);
  }

  // A rectangle on a face plane around a centre: edge planes and outline.
  static Opening rectangle(const DPlane& plane, const D3& centre, const D3& u, const D3& v, double hw, double hh) {
    Opening o;
    const D3 c = centre - plane.n * plane.dist(centre);
    o.outline = {c + u * hw + v * hh, c - u * hw + v * hh, c - u * hw - v * hh, c + u * hw - v * hh};
    const D3 axes[4] = {u, -u, v, -v};
    const double half[4] = {hw, hw, hh, hh};
    for (int k = 0; k < 4; ++k) o.edges.push_back({axes[k], -(axes[k].dot(c) + half[k])});
    return o;
  }

  void cutPortal(const Lev1Portal& p) {
    const std::string what = "portal '" + p.roomA + "'-'" + p.roomB + "'";
    const int a = roomIndex(p.roomA, what), b = roomIndex(p.roomB, what);
    if (a == b) throw Lev1Error(what + ": a portal joins two different rooms");
    const Brush& A = rooms_[a].brush;
    const Brush& B = rooms_[b].brush;
    for (size_t i = 0; i < A.planes.size(); ++i)
      for (size_t j = 0; j < B.planes.size(); ++j) {
        const DPlane& pa = A.planes[i];
        const DPlane& pb = B.planes[j];
        if (pa.n.dot(pb.n) > -0.9999 || std::fabs(pa.d + pb.d) > 1e-3) continue;
        // Overlap of the two faces in the face's tangent frame.
        D3 u, v;
        tangents(pa.n, u, v);
        const Poly fa = face(A.planes, i), fb = face(B.planes, j);
        double u0 = -1e30, u1 = 1e30, v0 = -1e30, v1 = 1e30;
        for (const Poly* fp : {&fa, &fb}) {
          double lo = 1e30, hi = -1e30, vlo = 1e30, vhi = -1e30;
          for (const D3& q : *fp) {
            lo = std::min(lo, q.dot(u)), hi = std::max(hi, q.dot(u));
            vlo = std::min(vlo, q.dot(v)), vhi = std::max(vhi, q.dot(v));
          }
          u0 = std::max(u0, lo), u1 = std::min(u1, hi), v0 = std::max(v0, vlo), v1 = std::min(v1, vhi);
        }
        const double wall = std::max(rooms_[a].wall, rooms_[b].wall);
        double cu = (u0 + u1) / 2, cv = (v0 + v1) / 2;
        const double hw = p.width / 2, hh = p.height / 2;
        if (std::fabs(pa.n.y) < 0.9) {
          // Vertical face: the opening stands on the inner floor (the largest y of the overlap, less the wall).
          const double sign = v.y >= 0 ? 1 : -1;  // v's direction along engine y
          const double floorV = sign > 0 ? v1 - wall : v0 + wall;
          cv = floorV - sign * hh;
        }
        if (hw * 2 > u1 - u0 - 2 * wall + 1e-3 || hh * 2 > v1 - v0 - 2 * wall + 1e-3)
          throw Lev1Error(what + ": the opening does not fit the shared wall");
        const D3 centre = u * cu + v * cv - pa.n * pa.d;
        const Opening o = rectangle(pa, centre, u, v, hw, hh);
        rooms_[a].through[i].push_back(o);
        rooms_[b].through[j].push_back(o);
        addPortalPolygon(a, i, o, b, p.door);
        addPortalPolygon(b, j, o, a, p.door);
        return;
      }
    throw Lev1Error(what + ": the rooms do not touch face to face");
  }

  void addPortalPolygon(int room, size_t faceIndex, const Opening& o, int target, int door) {
    if (door >= int(b_.entities_.size())) throw Lev1Error("portal: door entity out of range");
    PortalOut portal;
    portal.points = o.outline;
    orient(portal.points, rooms_[room].brush.planes[faceIndex].n);
    portal.plane = -1 - int(faceIndex);  // the block's bounding plane, resolved at layout
    portal.target = target;
    portal.door = door;
    blocks_[room].portals.push_back(portal);
  }

  void buildRoom(size_t r) {
    Room& room = rooms_[r];
    BlockOut& block = blocks_[r];
    const auto& P = room.brush.planes;
    std::vector<DPlane> shrunk;
    for (const DPlane& p : P) shrunk.push_back({p.n, p.d + room.wall});
    for (size_t i = 0; i < P.size(); ++i) {
      Brush slab;
      slab.add(P[i], kOuter);
      slab.add({-P[i].n, -P[i].d - room.wall}, kInner);
      for (size_t j = 0; j < P.size(); ++j)
        if (j != i) slab.add(P[j], kSide);
      slab.clean();
      if (slab.empty()) continue;
      std::vector<Brush> pieces{slab};
      for (const Opening& o : room.through[i]) {
        std::vector<Brush> next;
        for (const Brush& piece : pieces)
          for (Brush& part : subtract(piece, o)) next.push_back(std::move(part));
        pieces = std::move(next);
      }
      // The drawn inner face: the wall's inner side inside the room's free space, less every opening.
      std::vector<DPlane> others;
      for (size_t j = 0; j < P.size(); ++j)
        if (j != i) others.push_back(shrunk[j]);
      std::vector<DPlane> innerBrush{{-P[i].n, -P[i].d - room.wall}, P[i]};
      for (const DPlane& o : others) innerBrush.push_back(o);
      std::vector<Poly> inner{face(innerBrush, 0)};
      if (inner[0].empty()) inner.clear();
      for (const auto* list : {&room.through[i], &room.cosmetic[i]})
        for (const Opening& o : *list) {
          std::vector<Poly> next;
          for (const Poly& p : inner)
            for (Poly& part : subtract(p, o)) next.push_back(std::move(part));
          inner = std::move(next);
        }
      for (const Brush& piece : pieces) addWall(block, piece, room.material, inner);
    }
  }

  // A wall piece: its solid, its share of the drawn inner face and its faces inside openings.
  void addWall(BlockOut& block, const Brush& piece, int mat, const std::vector<Poly>& inner) {
    SolidOut solid{piece.planes, mat, brushBox(piece.planes)};
    const int solidIndex = int(block.solids.size());
    block.solids.push_back(solid);
    for (size_t k = 0; k < piece.planes.size(); ++k) {
      if (piece.tags[k] == kInner) {
        for (const Poly& p : inner)
          if (insideBrush(piece.planes, p)) addDrawn(block, p, solidIndex, int(k));
      } else if (piece.tags[k] == kCut) {
        const Poly p = face(piece.planes, k);
        if (!p.empty()) addDrawn(block, p, solidIndex, int(k));
      }
    }
  }
  static bool insideBrush(const std::vector<DPlane>& planes, const Poly& p) {
    D3 c;
    for (const D3& q : p) c = c + q;
    c = c * (1.0 / double(p.size()));
    for (const DPlane& pl : planes)
      if (pl.dist(c) > 1e-2) return false;
    return true;
  }
  // Polygon planes are resolved at layout, when the solids' planes get their table indices.
  void addDrawn(BlockOut& block, Poly p, int solid, int faceIndex) {
    const DPlane& pl = block.solids[solid].planes[faceIndex];
    orient(p, pl.n);
    block.polygons.push_back({p, encodeSolidFace(solid, faceIndex), true, block.solids[solid].group});
  }
  static int encodeSolidFace(int solid, int faceIndex) { return 1 << 30 | solid << 10 | faceIndex; }
  static int encodeOwnPlane(int entry) { return 1 << 29 | entry; }

  void buildMirror(const Lev1Mirror& m) {
    const std::string what = "mirror in '" + m.room + "'";
    const int r = roomIndex(m.room, what);
    Room& room = rooms_[r];
    const D3 facing = d3(m.facing);
    size_t best = 0;
    for (size_t i = 1; i < room.brush.planes.size(); ++i)
      if (room.brush.planes[i].n.dot(facing) > room.brush.planes[best].n.dot(facing)) best = i;
    const DPlane outer = room.brush.planes[best];
    const DPlane surface{outer.n, outer.d + room.wall};  // the wall's inner surface, facing out of the room
    D3 u, v;
    tangents(surface.n, u, v);
    const Poly fc = face(room.brush.planes, best);
    D3 c;
    for (const D3& q : fc) c = c + q;
    c = c * (1.0 / double(fc.size()));
    const Opening o = rectangle(surface, c, u, v, m.width / 2, m.height / 2);
    // Mirrors are cut into the drawn face; buildRoom runs after the mirrors are known.
    room.cosmetic[best].push_back(o);
    PortalOut portal;
    portal.points = o.outline;
    orient(portal.points, surface.n);
    const int mat = material(m.material, what);
    portal.plane = addPlane(surface, mat);
    portal.target = r;
    portal.door = -1;
    blocks_[r].portals.push_back(portal);
    // The mirror itself: a polygon in the opening on its own plane record (the wall's face, facing into the room).
    Poly glass = o.outline;
    orient(glass, -surface.n);
    blocks_[r].polygons.push_back({glass, encodeOwnPlane(addPlane({-surface.n, -surface.d}, mat)), false});
  }

  void buildExtraSolid(const Lev1Solid& s) {
    const std::string what = "solid in '" + s.room + "'";
    const int r = roomIndex(s.room, what);
    Brush brush;
    for (const Lev1Plane& p : s.planes) brush.add(normalised(p), kOuter);
    brush.clean();
    if (brush.empty()) throw Lev1Error(what + ": the brush is empty");
    BlockOut& block = blocks_[r];
    const int index = int(block.solids.size());
    if (s.group > 31) throw Lev1Error(what + ": visibility group above 31");
    block.solids.push_back({brush.planes, material(s.material, what), brushBox(brush.planes), s.group});
    for (size_t k = 0; k < brush.planes.size(); ++k) addDrawn(block, face(brush.planes, k), index, int(k));
  }

  void buildEntityBlock(size_t e) {
    const Lev1Entity& entity = b_.entities_[e];
    entityBlock_.push_back(-1);
    if (entity.geometry.empty()) return;
    const std::string what = "entity " + std::to_string(e) + " (" + entity.className + ")";
    Brush brush;
    for (const Lev1Plane& p : entity.geometry) brush.add(normalised(p), kOuter);
    brush.clean();
    if (brush.empty()) throw Lev1Error(what + ": the geometry brush is empty");
    BlockOut block;
    block.key = Lev1ClassKey(entity.className);
    block.bounds = brush.planes;
    block.box = brushBox(brush.planes);
    block.solids.push_back({brush.planes, material(entity.material, what), block.box});
    for (size_t k = 0; k < brush.planes.size(); ++k) {
      Poly p = face(brush.planes, k);
      orient(p, entity.inward ? -brush.planes[k].n : brush.planes[k].n);
      block.polygons.push_back({p, encodeSolidFace(0, int(k)), false});
    }
    // Inward: the planes face the inside too, so the faces are seen from within and nothing is behind them all.
    if (entity.inward)
      for (DPlane& pl : block.solids[0].planes) pl = pl.flipped();
    entityBlock_.back() = int(blocks_.size());
    blocks_.push_back(block);
  }

  void placeFlares() {
    for (size_t l = 0; l < b_.lights_.size(); ++l) {
      const Lev1Light& light = b_.lights_[l];
      if (light.style < 0 || light.style > 255) throw Lev1Error("light " + std::to_string(l) + ": style not 0..255");
      if (!light.flare) continue;
      const int r = roomOf(d3(light.pos));
      if (r < 0) throw Lev1Error("light " + std::to_string(l) + ": its flare lies in no room");
      blocks_[r].flares.push_back(int(l));
    }
  }
  int roomOf(const D3& p) const {
    for (size_t r = 0; r < rooms_.size(); ++r) {
      bool inside = true;
      for (const DPlane& pl : rooms_[r].brush.planes) inside = inside && pl.dist(p) <= 1e-3;
      if (inside) return int(r);
    }
    return -1;
  }

  // Vertex table of one block, merged by position.
  struct VertexSet {
    std::vector<D3> points;
    std::map<std::tuple<int64_t, int64_t, int64_t>, int> index;
    int add(const D3& p) {
      const auto key = std::make_tuple(std::llround(p.x * 256), std::llround(p.y * 256), std::llround(p.z * 256));
      const auto it = index.find(key);
      if (it != index.end()) return it->second;
      points.push_back(p);
      return index[key] = int(points.size()) - 1;
    }
  };

  struct Lightmap {
    uint32_t id = 0;
    double s0 = 0, t0 = 0;
    int w = 0, h = 0;
    int sa = 0, ta = 1;
    float texel = 16;
  };

  void layout(Lev1Output& out);
  void addPolygon(const Poly& p, const DPlane& plane, int planeIndex, VertexSet& verts, int firstVertex,
                  const Lightmap* lm);
  std::vector<uint8_t> entityEntry() const;
  int octreeNode(const Box& cell, int depth, const std::vector<int>& blocks, const std::vector<int>& solids,
                 const std::vector<int>& lights);
  bool bake(int block, const Poly& p, const DPlane& plane, Lightmap& lm);
  DPlane planeAt(int index) const {
    const TXlev1Border& b = planes_[index];
    return {{b.normal[0], b.normal[1], b.normal[2]}, b.d};
  }

  const Lev1Builder& b_;
  std::vector<Room> rooms_;
  std::vector<BlockOut> blocks_;
  std::vector<int> entityBlock_;
  std::vector<TXlev1Border> planes_;
  // Tables of the entry.
  std::vector<TXlev1Block> blockRecs_;
  std::vector<TXlev1Vertex> vertices_;
  std::vector<TXlev1Polygon> polygons_;
  std::vector<TXlev1TexVertex> texVertices_;
  std::vector<TXlev1Solid> solids_;
  std::vector<TXlev1Portal> portals_;
  std::vector<int32_t> order_;
  std::vector<TXlev1Flare> flares_;
  std::vector<TXlev1VisGroup> visGroups_;
  std::vector<TXlev1OctNode> nodes_;
  std::vector<TXlev1Leaf> leaves_;
  std::vector<int32_t> leafSolids_, leafBlocks_, leafLights_;
  std::vector<Box> solidBoxes_;  // room solids by table index
  std::vector<int> roomSolids_;
  uint32_t nextLightmap_ = 0;
  std::vector<Lev1Lightmap> lightmaps_;
};

namespace {

template <class T>
void put(std::vector<uint8_t>& out, const T& value) {
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}
template <class T>
uint32_t putTable(std::vector<uint8_t>& out, const std::vector<T>& table) {
  if (table.empty()) return 0;
  const uint32_t at = uint32_t(out.size());
  for (const T& t : table) put(out, t);
  return at;
}

}  // namespace

void Lev1Assembler::addPolygon(const Poly& p, const DPlane& plane, int planeIndex, VertexSet& verts, int firstVertex,
                               const Lightmap* lm) {
  if (p.size() > size_t(kLev1MaxPolygonVertices)) throw Lev1Error("a polygon has more than 90 vertices");
  TXlev1Polygon poly{};
  poly.vertexCount = int32_t(p.size());
  poly.firstTexVertex = int32_t(texVertices_.size());
  poly.lightmap = lm ? lm->id : 0;
  poly.plane = planeIndex;
  const int a = dominantAxis(plane.n);
  const int sa = a == 0 ? 2 : 0, ta = a == 1 ? 2 : 1;
  for (const D3& q : p) {
    TXlev1TexVertex t{};
    t.vertex = firstVertex + verts.add(q);
    t.u = f(q[sa] / 64), t.v = f(q[ta] / 64);
    t.colour = 0xFFFFFF;
    if (lm) {
      t.lu = f(((q[lm->sa] - lm->s0) / lm->texel + 0.5) / lm->w);
      t.lv = f(((q[lm->ta] - lm->t0) / lm->texel + 0.5) / lm->h);
    }
    texVertices_.push_back(t);
  }
  polygons_.push_back(poly);
}

bool Lev1Assembler::bake(int block, const Poly& p, const DPlane& plane, Lightmap& lm) {
  const int a = dominantAxis(plane.n);
  lm.sa = a == 0 ? 2 : 0, lm.ta = a == 1 ? 2 : 1;
  lm.texel = b_.texel_;
  double s1 = -1e30, t1 = -1e30;
  lm.s0 = lm.t0 = 1e30;
  for (const D3& q : p) {
    lm.s0 = std::min(lm.s0, q[lm.sa]), s1 = std::max(s1, q[lm.sa]);
    lm.t0 = std::min(lm.t0, q[lm.ta]), t1 = std::max(t1, q[lm.ta]);
  }
  lm.w = std::clamp(int(std::ceil((s1 - lm.s0) / lm.texel)) + 1, 1, 256);
  lm.h = std::clamp(int(std::ceil((t1 - lm.t0) / lm.texel)) + 1, 1, 256);
  const uint64_t id = uint64_t(b_.lightmapBase_) + nextLightmap_;
  if (id < kLev1LightmapFirst || id > kLev1LightmapLast)
    throw Lev1Error("lightmap ids run out of 0xC0000000..0xC3FFFFFF");
  lm.id = uint32_t(id);
  ++nextLightmap_;
  const double scale = b_.halfIntensity_ ? 0.5 : 1.0;
  const size_t n = size_t(lm.w) * size_t(lm.h);
  std::vector<double> rgb(3 * n, 0.0);
  std::map<int, std::vector<double>> layers;
  for (const Lev1Light& light : b_.lights_) {
    const D3 lp = d3(light.pos);
    if (roomOf(lp) != block) continue;
    std::vector<double>* layer = nullptr;
    if (light.style > 0) {
      layer = &layers[light.style];
      layer->resize(n, 0.0);
    }
    for (int j = 0; j < lm.h; ++j)
      for (int i = 0; i < lm.w; ++i) {
        D3 q;
        double c[3];
        c[lm.sa] = lm.s0 + i * lm.texel;
        c[lm.ta] = lm.t0 + j * lm.texel;
        c[a] = -(plane.n[lm.sa] * c[lm.sa] + plane.n[lm.ta] * c[lm.ta] + plane.d) / plane.n[a];
        q = {c[0], c[1], c[2]};
        const D3 l = lp - q;
        const double dist = l.length();
        if (!(dist > 1e-6) || dist >= light.range) continue;
        const double k = light.intensity * std::max(0.0, plane.n.dot(l) / dist) * (1 - dist / light.range);
        const size_t t = size_t(j) * size_t(lm.w) + size_t(i);
        if (layer) {
          (*layer)[t] += k;
        } else {
          rgb[3 * t] += k * light.colour.x, rgb[3 * t + 1] += k * light.colour.y, rgb[3 * t + 2] += k * light.colour.z;
        }
      }
  }
  Lev1Lightmap raw{lm.id, {}};
  put(raw.raw, uint16_t(lm.w));
  put(raw.raw, uint16_t(lm.h));
  put(raw.raw, uint8_t(layers.size()));
  auto five = [&](double c) { return uint16_t(std::lround(std::min(1.0, c * scale) * 31)); };
  for (size_t t = 0; t < n; ++t)
    put(raw.raw, uint16_t(0x8000 | five(rgb[3 * t]) << 10 | five(rgb[3 * t + 1]) << 5 | five(rgb[3 * t + 2])));
  for (const auto& [style, values] : layers) {
    put(raw.raw, uint8_t(style));
    for (const double v : values) put(raw.raw, uint8_t(std::lround(std::min(1.0, v * scale) * 255)));
  }
  lightmaps_.push_back(std::move(raw));
  return true;
}

void Lev1Assembler::layout(Lev1Output& out) {
  const int roomCount = int(b_.rooms_.size());
  Box levelBox;
  for (size_t bi = 0; bi < blocks_.size(); ++bi) {
    const BlockOut& block = blocks_[bi];
    const bool room = int(bi) < roomCount;
    levelBox.add(block.box);
    TXlev1Block rec{};
    rec.key = block.key;
    rec.medium = block.medium;
    rec.firstPlane = int32_t(planes_.size());
    if (room)
      for (const DPlane& p : block.bounds) addPlane(p, -1);
    rec.planeCount = int32_t(planes_.size()) - rec.firstPlane;
    rec.firstSolid = int32_t(solids_.size());
    std::vector<int> solidFirstPlane;
    for (const SolidOut& s : block.solids) {
      TXlev1Solid solid{};
      solid.firstPlane = int32_t(planes_.size());
      solid.planeCount = int32_t(s.planes.size());
      solidFirstPlane.push_back(solid.firstPlane);
      for (const DPlane& p : s.planes) addPlane(p, s.material);
      const D3 c = (s.box.lo + s.box.hi) * 0.5;
      solid.centre[0] = f(c.x), solid.centre[1] = f(c.y), solid.centre[2] = f(c.z);
      if (room) {
        roomSolids_.push_back(int(solids_.size()));
        solidBoxes_.push_back(s.box);
      }
      solids_.push_back(solid);
    }
    rec.solidCount = int32_t(solids_.size()) - rec.firstSolid;
    if (!room) rec.firstPlane = solidFirstPlane[0], rec.planeCount = int32_t(block.solids[0].planes.size());
    // Polygons: the drawn ones, then the portal polygons outside the block's range.
    VertexSet verts;
    const int firstVertex = int(vertices_.size());
    rec.firstPolygon = int32_t(polygons_.size());
    for (const Poly3& p : block.polygons) {
      const int solid = (p.plane >> 10) & 0xFFFFF, faceIndex = p.plane & 0x3FF;
      const int planeIndex = p.plane & 1 << 30 ? solidFirstPlane[size_t(solid)] + faceIndex : p.plane & ((1 << 29) - 1);
      const DPlane plane = planeAt(planeIndex);
      Lightmap lm;
      const bool lit = b_.bake_ && room && p.lightmap && bake(int(bi), p.points, plane, lm);
      addPolygon(p.points, plane, planeIndex, verts, firstVertex, lit ? &lm : nullptr);
      polygons_.back().group = p.group;
    }
    rec.polygonCount = int32_t(polygons_.size()) - rec.firstPolygon;
    rec.firstPortal = int32_t(portals_.size());
    for (const PortalOut& p : block.portals) {
      const int planeIndex = p.plane < 0 ? rec.firstPlane + (-1 - p.plane) : p.plane;
      TXlev1Portal portal{int32_t(polygons_.size()), p.target, p.door};
      addPolygon(p.points, planeAt(planeIndex), planeIndex, verts, firstVertex, nullptr);
      portals_.push_back(portal);
    }
    rec.portalCount = int32_t(portals_.size()) - rec.firstPortal;
    rec.firstFlare = int32_t(flares_.size());
    for (const int l : block.flares) {
      const Lev1Light& light = b_.lights_[size_t(l)];
      flares_.push_back(
          {firstVertex + verts.add(d3(light.pos)), light.flareTexture, light.flareSize1, light.flareSize10});
    }
    rec.flareCount = int32_t(flares_.size()) - rec.firstFlare;
    if (verts.points.size() > size_t(kLev1MaxBlockVertices)) throw Lev1Error("a block has more than 10240 vertices");
    rec.firstVertex = firstVertex;
    rec.vertexCount = int32_t(verts.points.size());
    for (const D3& v : verts.points) vertices_.push_back({f(v.x), f(v.y), f(v.z)});
    // Drawing order: grouped by material so that one state change serves a run.
    rec.firstOrder = int32_t(order_.size());
    std::vector<int32_t> order(size_t(rec.polygonCount));
    for (int32_t k = 0; k < rec.polygonCount; ++k) order[size_t(k)] = k;
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
      return planes_[size_t(polygons_[size_t(rec.firstPolygon + x)].plane)].material <
             planes_[size_t(polygons_[size_t(rec.firstPolygon + y)].plane)].material;
    });
    order_.insert(order_.end(), order.begin(), order.end());
    rec.boxMin[0] = f(block.box.lo.x), rec.boxMin[1] = f(block.box.lo.y), rec.boxMin[2] = f(block.box.lo.z);
    rec.boxMax[0] = f(block.box.hi.x), rec.boxMax[1] = f(block.box.hi.y), rec.boxMax[2] = f(block.box.hi.z);
    blockRecs_.push_back(rec);
  }
  if (levelBox.lo.x > levelBox.hi.x) levelBox = Box{{0, 0, 0}, {0, 0, 0}};

  // Octree: room blocks, room solids and light ranges per cell.
  std::vector<int> rooms, roomSolids, lightIndices;
  for (int r = 0; r < roomCount; ++r) rooms.push_back(r);
  for (size_t s = 0; s < roomSolids_.size(); ++s) roomSolids.push_back(int(s));
  for (size_t l = 0; l < b_.lights_.size(); ++l) lightIndices.push_back(int(l));
  octreeNode(levelBox, 0, rooms, roomSolids, lightIndices);

  TXlev1 h{};
  h.version = kLev1Version;
  h.flags = b_.bake_ && b_.halfIntensity_ ? kLev1FlagHalfIntensity : 0;
  h.boxMin[0] = f(levelBox.lo.x), h.boxMin[1] = f(levelBox.lo.y), h.boxMin[2] = f(levelBox.lo.z);
  h.boxMax[0] = f(levelBox.hi.x), h.boxMax[1] = f(levelBox.hi.y), h.boxMax[2] = f(levelBox.hi.z);
  h.entitySlots = int32_t(b_.entities_.size());
  h.roomBlocks = roomCount;
  h.lightCount = int32_t(b_.lights_.size());
  h.materialCount = int32_t(b_.materials_.size());
  h.navCount = int32_t(b_.navPoints_.size());

  std::vector<TXlev1Material> materials;
  for (const Lev1Material& m : b_.materials_) {
    const int replacement = material(m.replacement, "material '" + m.name + "'");
    materials.push_back({m.texture, m.flags, m.groupMask, GLcrc32(m.name), m.friction, m.sound, m.alpha, replacement});
  }
  std::vector<TXlev1Medium> media;
  for (const Lev1Medium& m : b_.media_) {
    TXlev1Medium rec{};
    rec.content = m.content;
    rec.fog = {{m.fogColour.x, m.fogColour.y, m.fogColour.z},
               m.fogStart,
               m.fogEnd,
               m.fogEnd != m.fogStart ? 1.0f / (m.fogEnd - m.fogStart) : 0.0f,
               {m.force.x, m.force.y, m.force.z},
               m.rain,
               m.sample,
               m.param1,
               m.param2};
    media.push_back(rec);
  }
  std::vector<TXlev1NavPoint> nav;
  std::vector<TXlev1NavLink> links;
  auto navIndex = [&](const std::string& name) {
    for (size_t i = 0; i < b_.navPoints_.size(); ++i)
      if (b_.navPoints_[i].name == name) return int32_t(i);
    throw Lev1Error("navigation link: unknown point '" + name + "'");
  };
  for (const Lev1Builder::Link& l : b_.navLinks_) navIndex(l.a), navIndex(l.b);
  for (const Lev1NavPoint& p : b_.navPoints_) {
    if (p.name.size() > 15) throw Lev1Error("navigation point '" + p.name + "': name longer than 15 characters");
    TXlev1NavPoint rec{};
    rec.value1 = p.value1 ? *p.value1 : int32_t(GLcrc32(p.name));
    std::memcpy(rec.name, p.name.data(), p.name.size());
    rec.pos[0] = p.pos.x, rec.pos[1] = p.pos.y, rec.pos[2] = p.pos.z;
    rec.value2 = p.value2;
    rec.firstLink = int32_t(links.size());
    for (const Lev1Builder::Link& l : b_.navLinks_) {
      if (l.a == p.name) links.push_back({navIndex(l.b), l.va, l.vb});
      if (l.b == p.name && !l.oneWay) links.push_back({navIndex(l.a), l.vb, l.va});
    }
    rec.linkCount = int32_t(links.size()) - rec.firstLink;
    nav.push_back(rec);
  }
  std::vector<TXlev1Light> lights;
  for (const Lev1Light& l : b_.lights_) {
    lights.push_back({{l.pos.x, l.pos.y, l.pos.z},
                      {l.dir.x, l.dir.y, l.dir.z},
                      l.cone,
                      l.range,
                      l.exponent,
                      l.intensity,
                      {l.colour.x, l.colour.y, l.colour.z},
                      {l.colour2.x, l.colour2.y, l.colour2.z},
                      l.style == 0 ? -1 : l.style});
  }

  std::vector<uint8_t>& o = out.level;
  o.resize(sizeof(TXlev1));
  h.section[kLev1OctNodes] = putTable(o, nodes_);
  h.section[kLev1Leaves] = putTable(o, leaves_);
  h.section[kLev1Vertices] = putTable(o, vertices_);
  h.section[kLev1Materials] = putTable(o, materials);
  h.section[kLev1Blocks] = putTable(o, blockRecs_);
  h.section[kLev1Polygons] = putTable(o, polygons_);
  h.section[kLev1Solids] = putTable(o, solids_);
  h.section[kLev1LeafSolids] = putTable(o, leafSolids_);
  h.section[kLev1LeafBlocks] = putTable(o, leafBlocks_);
  h.section[kLev1Planes] = putTable(o, planes_);
  h.section[kLev1Portals] = putTable(o, portals_);
  h.section[kLev1TexVertices] = putTable(o, texVertices_);
  h.section[kLev1NavPoints] = putTable(o, nav);
  h.section[kLev1EntityBlocks] = putTable(o, entityBlock_);
  h.section[kLev1NavLinks] = putTable(o, links);
  h.section[kLev1Lights] = putTable(o, lights);
  h.section[kLev1LightList] = putTable(o, leafLights_);
  h.section[kLev1PolyOrder] = putTable(o, order_);
  h.section[kLev1Flares] = putTable(o, flares_);
  h.section[kLev1VisGroups] = putTable(o, visGroups_);
  h.section[kLev1Media] = putTable(o, media);
  std::memcpy(o.data(), &h, sizeof h);
  out.lightmaps = std::move(lightmaps_);
}

int Lev1Assembler::octreeNode(const Box& cell, int depth, const std::vector<int>& blocks,
                              const std::vector<int>& solids, const std::vector<int>& lights) {
  const int index = int(nodes_.size());
  nodes_.emplace_back();
  // Axes much shorter than the longest are not split: the split lies at the cell's low side, so every point
  // takes the upper half and the lower cells stay empty.
  const double extent = std::max({cell.hi.x - cell.lo.x, cell.hi.y - cell.lo.y, cell.hi.z - cell.lo.z});
  D3 split = (cell.lo + cell.hi) * 0.5;
  bool flat[3];
  for (int a = 0; a < 3; ++a) flat[a] = cell.hi[a] - cell.lo[a] < extent * 0.5;
  if (flat[0]) split.x = cell.lo.x;
  if (flat[1]) split.y = cell.lo.y;
  if (flat[2]) split.z = cell.lo.z;
  nodes_[size_t(index)].split[0] = f(split.x), nodes_[size_t(index)].split[1] = f(split.y);
  nodes_[size_t(index)].split[2] = f(split.z);
  for (int k = 0; k < 8; ++k) {
    if ((flat[0] && !(k & 1)) || (flat[1] && !(k & 2)) || (flat[2] && !(k & 4))) {
      nodes_[size_t(index)].child[k] = 0;
      continue;
    }
    Box sub;
    sub.lo = {k & 1 ? split.x : cell.lo.x, k & 2 ? split.y : cell.lo.y, k & 4 ? split.z : cell.lo.z};
    sub.hi = {k & 1 ? cell.hi.x : split.x, k & 2 ? cell.hi.y : split.y, k & 4 ? cell.hi.z : split.z};
    std::vector<int> b, s, l;
    size_t inside = 0;
    for (const int x : blocks)
      if (blocks_[size_t(x)].box.meets(sub)) {
        b.push_back(x);
        inside += blocks_[size_t(x)].box.overlaps(sub);
      }
    int32_t child = 0;
    if (inside > 0) {
      for (const int x : solids)
        if (solidBoxes_[size_t(x)].meets(sub)) s.push_back(x);
      for (const int x : lights) {
        const Lev1Light& light = b_.lights_[size_t(x)];
        double d2 = 0;
        for (int a = 0; a < 3; ++a) {
          const double c = d3(light.pos)[a];
          const double e = c < sub.lo[a] ? sub.lo[a] - c : c > sub.hi[a] ? c - sub.hi[a] : 0;
          d2 += e * e;
        }
        if (d2 <= double(light.range) * light.range) l.push_back(x);
      }
      const double size = std::max({sub.hi.x - sub.lo.x, sub.hi.y - sub.lo.y, sub.hi.z - sub.lo.z});
      if (depth < 7 && (inside > 2 || depth == 0) && size > 8) {
        child = octreeNode(sub, depth + 1, b, s, l);
      } else {
        TXlev1Leaf leaf{};
        leaf.firstSolid = int32_t(leafSolids_.size()), leaf.solidCount = int32_t(s.size());
        for (const int x : s) leafSolids_.push_back(roomSolids_[size_t(x)]);
        leaf.firstBlock = int32_t(leafBlocks_.size()), leaf.blockCount = int32_t(b.size());
        leafBlocks_.insert(leafBlocks_.end(), b.begin(), b.end());
        leaf.firstLight = int32_t(leafLights_.size()), leaf.lightCount = int32_t(l.size());
        leafLights_.insert(leafLights_.end(), l.begin(), l.end());
        leaf.firstGroup = int32_t(visGroups_.size());
        for (const Lev1VisGroup& g : b_.visGroups_)
          if (std::find(b.begin(), b.end(), roomIndex(g.viewer, "visibility group")) != b.end())
            visGroups_.push_back({roomIndex(g.room, "visibility group"), g.mask});
        leaf.groupCount = int32_t(visGroups_.size()) - leaf.firstGroup;
        child = int32_t(0x80000000u | uint32_t(leaves_.size()));
        leaves_.push_back(leaf);
      }
    }
    nodes_[size_t(index)].child[k] = child;
  }
  return index;
}

std::vector<uint8_t> Lev1Assembler::entityEntry() const {
  const auto& entities = b_.entities_;
  const uint32_t n = uint32_t(entities.size());
  uint32_t propUnits = 0;
  for (const Lev1Entity& e : entities) propUnits += uint32_t(e.props.size());
  std::vector<uint8_t> out;
  put(out, n);
  uint32_t unit = 2 * n;
  uint32_t stringAt = 8 * (2 * n + propUnits);  // counted from byte 4
  std::vector<uint8_t> props, strings;
  for (size_t i = 0; i < entities.size(); ++i) {
    const Lev1Entity& e = entities[i];
    const int block = entityBlock_[i];
    put(out, Lev1ClassKey(e.className));
    put(out, unit);
    put(out, uint32_t(e.props.size()));
    put(out, uint32_t(block < 0 ? 0 : block - int(b_.rooms_.size()) + 1));
    for (const auto& [key, value] : e.props) {
      put(props, Lev1PropertyKey(key));
      put(props, stringAt + uint32_t(strings.size()));
      strings.insert(strings.end(), value.begin(), value.end());
      strings.push_back(0);
    }
    unit += uint32_t(e.props.size());
  }
  out.insert(out.end(), props.begin(), props.end());
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

namespace {

// "#" and exactly 8 hex digits: the key itself; any other text: its CRC-32.
uint32_t keyOf(const std::string& text) {
  if (text.size() == 9 && text[0] == '#') {
    uint32_t key = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data() + 1, end, key, 16);
    if (r.ec == std::errc() && r.ptr == end) return key;
  }
  return GLcrc32(text);
}

}  // namespace

uint32_t Lev1ClassKey(const std::string& className) { return keyOf(className); }

uint32_t Lev1PropertyKey(const std::string& key) { return keyOf(key); }

const char* Lev1KnownPropertyText(uint32_t key) {
  // Keys the game reads by value whose texts the levels of this project use.
  static constexpr struct {
    uint32_t key;
    const char* text;
  } known[] = {{0x97601F83u, "template"}, {0x2A361BF1u, "verschiebbar"}};
  static_assert(GLcrc32("template") == 0x97601F83u && GLcrc32("verschiebbar") == 0x2A361BF1u);
  for (const auto& k : known)
    if (k.key == key) return k.text;
  return nullptr;
}

Lev1Output Lev1Builder::build() const { return Lev1Assembler(*this).run(); }

}  // namespace tools
