// Moving entity geometry: builds each entity's private one-block copy of its level geometry, re-transforms it through
// the entity's parent chain when dirty, and keeps the table of copies that the collision queries and drawing read.
#include "level/xlev1_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "debug/lib/libmain.h"
#include "math/xgeo.h"
#include "script/xsl_cpp.h"

namespace xlev1_entity {
namespace {

// Pi / 180, since the angles are kept in degrees: 90 * 0.017453292 gives about 1.5708 radians.
constexpr float kDegToRad = 0.017453292f;
// A handle is the entry index in the low 20 bits and the entry's counter in the 12 bits above:
// 0x00300005 names entry 5 at counter 3.
constexpr uint32_t kHandleIndexMask = 0xFFFFF;
// Smallest class size, in 4-byte words, that can hold the record; it must follow the 120 bytes
// asserted in the header.
constexpr int kEntityWords = 30;

// One entry of the geometry table.
struct Copy {
  std::vector<uint32_t> words;  // the copy, 4-byte aligned
  // Laid over the bytes of `words`, so the two are set up and dropped together.
  CXlev1View view;
  int32_t blocks[1 + kLev1EntityMaxBlocks] = {};  // count, then block indices
  // Level block the copy was made from; a material change finds its copies by this number.
  int sourceBlock = -1;
  // Where the source ranges start in the level. Every re-transform reads the level's untouched
  // originals through them, so rounding errors do not pile up from one move to the next.
  int firstVertex = 0, planeCount = 0, firstPlane = 0, firstSolid = 0;
  // Address of the owning record, compared and never followed, so a record that has moved in
  // memory no longer owns the entry.
  const TXlev1EntityInfo* info = nullptr;
  const TXlev1Loaded* level = nullptr;
  // Value of the last handle given out for this entry; it outlives removal so that an old handle
  // stops matching once the entry is reused.
  uint32_t counter = 0;
  bool used = false;
};
// Entries stay where they are while the table grows: queries hold views of them. The table outlives every level
// record, also those destroyed at program exit.
std::vector<std::unique_ptr<Copy>>& copies = *new std::vector<std::unique_ptr<Copy>>();

// Looks the handle up without trusting it: index 0, an index past the table, a freed entry or a
// counter from an earlier use all give null. Handle 0x00200005 therefore stops working once entry
// 5 has been reused at counter 3.
Copy* entryOf(uint32_t handle) {
  const uint32_t i = handle & kHandleIndexMask;
  if (i == 0 || i >= copies.size()) return nullptr;
  Copy* c = copies[i].get();
  return c->used && c->counter == handle >> 20 ? c : nullptr;
}

// The entry a record owns: its handle word names a live entry that points back at this very record.
Copy* ownedBy(const TXlev1EntityInfo& info) {
  Copy* c = entryOf(info.geometry);
  return c && c->info == &info ? c : nullptr;
}

CXvec3 vec(const float* f) { return {f[0], f[1], f[2]}; }
void store(float* f, const CXvec3& v) { f[0] = v.x, f[1] = v.y, f[2] = v.z; }

// Each mulR adds a factor on the right, so a point meets them from last to first: pivot, turn
// about z, about x, about y, then position. Changing the order of these calls changes the pose.
CXmat4 ownMatrix(const TXlev1EntityInfo& e) {
  CXmat4 m = CXmat4::T(vec(e.position));
  m.mulR(CXmat4::Ry(e.angle[1] * kDegToRad));
  m.mulR(CXmat4::Rx(e.angle[0] * kDegToRad));
  m.mulR(CXmat4::Rz(e.angle[2] * kDegToRad));
  m.mulR(CXmat4::T(vec(e.pivot)));
  return m;
}

// The entity's own factors with each ancestor's in front; a parent chain that comes back on itself stops there.
CXmat4 chainMatrix(const TXlev1EntityInfo& e) {
  CXmat4 m = ownMatrix(e);
  std::vector<const TXlev1EntityInfo*> seen{&e};
  for (const TXlev1EntityInfo* p = GLlev1EntityResolve(e.parent); p; p = GLlev1EntityResolve(p->parent)) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) {
      D_safelog("lev1: parent chain of entity %i loops, stopped\n", e.index);
      break;
    }
    seen.push_back(p);
    // On the left, so the parent acts on what the child's own factors have already placed.
    m.mulL(ownMatrix(*p));
  }
  return m;
}

// The plane through three transformed points of the source plane, unit length; a degenerate result falls back to the
// turned normal through the turned foot point.
void transformPlane(const CXmat4& m, const TXlev1Border& src, TXlev1Border& out) {
  // Going through three moved points keeps normal and distance consistent under the whole matrix,
  // translation included.
  const CXgeoPlane plane{vec(src.normal), src.d, 0};
  CXvec3 a, b, c;
  plane.calcTri(a, b, c);
  CXgeoPlane moved;
  moved.initNN(m * a, m * b, m * c);
  float len = moved.n.length();
  // Written as a negated comparison so that a NaN length takes the fallback too.
  if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(moved.d)) {
    const float n2 = plane.n.length2();
    // The point of the plane nearest the origin, from n * p + d = 0. For n = (0, 0, 2) and d = -6
    // it is n * (6 / 4) = (0, 0, 3), and 2 * 3 - 6 is 0.
    const CXvec3 foot = n2 > 0.0f ? plane.n * (-plane.d / n2) : CXvec3{0, 0, 0};
    m.mulL3x3(moved.n, plane.n);
    moved.n.normalize();
    moved.d = -(moved.n * (m * foot));
    len = 1.0f;
  }
  // Normal and distance are divided by the same length, which leaves the plane where it is; a
  // length already within 0.0001 of 1 is left alone.
  if (len <= 0.9999f || len >= 1.0001f) {
    moved.n /= len;
    moved.d /= len;
  }
  store(out.normal, moved.n);
  out.d = moved.d;
  out.material = src.material;
}

// Samples the box centre and its eight corners and lists the distinct blocks they fall in. With
// the centre in block 5 and corners in 5, 7 and outside the level, the list becomes 2, 5, 7. Words
// past the count may hold rejected values, so readers must go by list[0].
void fillBlockList(const TXlev1Loaded& level, Copy& c, const CXvec3& centre, const CXvec3& lo, const CXvec3& hi) {
  int32_t* list = c.blocks;
  list[0] = 0;
  const int first = GLlev1FindBlock(level, centre);
  list[1] = first;
  if (first >= 0) list[0] = 1;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose the corner: k = 5 takes hi.x, lo.y and hi.z.
    const CXvec3 corner{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
    const int b = GLlev1FindBlock(level, corner);
    // Must come before the write below, which goes one past the counted entries and would leave
    // the array once the count is at its limit.
    if (list[0] >= kLev1EntityMaxBlocks) break;
    // Written first and counted afterwards: a negative or repeated block stays uncounted and the
    // next corner overwrites it.
    list[list[0] + 1] = b;
    if (b >= 0 && std::find(list + 1, list + 1 + list[0], b) == list + 1 + list[0]) ++list[0];
  }
}

// Rewrites vertices, solid centres and planes of the copy from the level's originals, then derives
// box, sphere and block list from the moved vertices. Polygons and texture vertices hold indices,
// which a move does not change, so they stay as build() left them.
void transform(TXlev1EntityInfo& e, const TXlev1Loaded& level, Copy& c) {
  const CXmat4 m = chainMatrix(e);
  const CXlev1View& v = c.view;
  TXlev1Block& block = v.blocks()[0];
  const auto src = level.level.vertices().range(c.firstVertex, block.vertexCount);
  const auto out = v.vertices();
  CXvec3 lo{0, 0, 0}, hi{0, 0, 0};
  for (uint32_t i = 0; i < src.size(); ++i) {
    const CXvec3 p = m * CXvec3{src[i].x, src[i].y, src[i].z};
    out[i] = {p.x, p.y, p.z};
    // The first vertex starts the box; starting from zero would pull the origin into it. Without
    // vertices the box stays at the origin.
    if (i == 0) lo = hi = p;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  store(block.boxMin, lo);
  store(block.boxMax, hi);
  const auto srcSolids = level.level.solids().range(c.firstSolid, block.solidCount);
  const auto solids = v.solids();
  for (uint32_t i = 0; i < srcSolids.size(); ++i) store(solids[i].centre, m * vec(srcSolids[i].centre));
  const auto srcPlanes = level.level.planes().range(c.firstPlane, c.planeCount);
  const auto planes = v.planes();
  for (uint32_t i = 0; i < srcPlanes.size(); ++i) transformPlane(m, srcPlanes[i], planes[i]);
  // The sphere surrounds the box, not the tightest fit of the vertices: a box from (0, 0, 0) to
  // (2, 4, 4) gives centre (1, 2, 2) and radius 3.
  const CXvec3 centre = (lo + hi) * 0.5f;
  store(e.centre, centre);
  e.radius = (centre - lo).length();
  fillBlockList(level, c, centre, lo, hi);
}

// Reserves room for `count` records at the end of the layout and returns their byte offset. An
// empty section gets 0, which cannot be a real offset because the header lies there.
template <class T>
uint32_t place(std::vector<uint8_t>& out, size_t count) {
  const uint32_t at = uint32_t(out.size());
  out.resize(out.size() + count * sizeof(T));
  return count ? at : 0;
}

// The index of the entity record whose geometry number names the block; the record count when none does.
int recordOf(const TXlev1Loaded& level, const CXlev1EntityView* entities, int block, int slot) {
  if (!entities || !entities->valid()) return slot;
  const int n = entities->count();
  // Geometry numbers count from 1 at the first block after the rooms: with 10 room blocks, block
  // 12 has number 3.
  const uint32_t number = uint32_t(block - level.level.header().roomBlocks + 1);
  for (int i = 0; i < n; ++i)
    if (entities->record(i).geometry == number) return i;
  return n;
}

// Fills a new copy of the source block: vertices, the block, polygons, texture vertices, solids and planes, each
// index made relative to the copy.
void build(TXlev1EntityInfo& e, const TXlev1Loaded& level, int blockIndex) {
  const CXlev1View& lv = level.level;
  const TXlev1Block& src = lv.blocks()[blockIndex];
  const auto polygons = lv.blockPolygons(src);
  const auto solids = lv.blockSolids(src);
  // [first, last) becomes the one run of level planes that covers all solids and polygons of the
  // block. Planes 20 to 25 from a solid and 27 from a polygon give 20 to 28, so plane 26 is copied
  // as well, and a single subtraction rebases every plane index.
  int first = solids.empty() ? 0 : solids[0].firstPlane, last = first;
  for (const TXlev1Solid& s : solids) {
    first = std::min(first, s.firstPlane);
    last = std::max(last, s.firstPlane + s.planeCount);
  }
  for (const TXlev1Polygon& p : polygons) {
    // Without solids the range has to start at a polygon's plane; left at 0 it would take in all
    // planes from the start of the level.
    if (solids.empty() && &p == polygons.begin()) first = last = p.plane;
    first = std::min(first, p.plane);
    last = std::max(last, p.plane + 1);
  }
  size_t texCount = 0;
  for (const TXlev1Polygon& p : polygons) texCount += lv.polygonTexVertices(p).size();

  // Serves to measure: the sections are laid out here to get their offsets and the total size,
  // while the data is written into the table entry's own words.
  std::vector<uint8_t> layout(sizeof(TXlev1));
  TXlev1 h = lv.header();
  // The level's offsets mean nothing in the copy, so sections that are not placed below must read
  // 0.
  std::fill(std::begin(h.section), std::end(h.section), 0u);
  h.section[kLev1Vertices] = place<TXlev1Vertex>(layout, size_t(src.vertexCount));
  h.section[kLev1Blocks] = place<TXlev1Block>(layout, 1);
  h.section[kLev1Polygons] = place<TXlev1Polygon>(layout, polygons.size());
  h.section[kLev1TexVertices] = place<TXlev1TexVertex>(layout, texCount);
  h.section[kLev1Solids] = place<TXlev1Solid>(layout, solids.size());
  h.section[kLev1Planes] = place<TXlev1Border>(layout, size_t(last - first));

  // The entry has to exist before entryOf() can find it. Both handle words get the same value,
  // since geometry and block list live in one entry.
  e.geometry = e.blockList = GLlev1GeometryAdd(e, level, layout.size());
  Copy& c = *entryOf(e.geometry);
  std::memcpy(c.words.data(), &h, sizeof h);
  c.view = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(c.words.data()), layout.size()));
  // Materials are not duplicated: the copy's view uses the level's, so the material numbers in its
  // planes stay valid.
  c.view.borrow(kLev1Materials, lv);
  c.sourceBlock = blockIndex;
  c.firstVertex = src.firstVertex;
  c.firstPlane = first;
  c.planeCount = last - first;
  c.firstSolid = src.firstSolid;

  // Only counts and indices are filled in from here on. Vertices, planes, solid centres and the
  // box remain zero until the first transform().
  const CXlev1View& v = c.view;
  TXlev1Block& block = v.blocks()[0];
  block.vertexCount = src.vertexCount;
  block.polygonCount = src.polygonCount;
  block.solidCount = src.solidCount;
  block.medium = -1;
  int tex = 0, i = 0;
  for (const TXlev1Polygon& p : polygons) {
    TXlev1Polygon& q = v.polygons()[i++];
    q.vertexCount = p.vertexCount;
    // Texture vertices of all polygons are packed one after another, so `tex` runs on across
    // polygons.
    q.firstTexVertex = tex;
    q.plane = p.plane - first;
    // Taken by value, so that rebasing the vertex index leaves the level's own record unchanged.
    for (TXlev1TexVertex t : lv.polygonTexVertices(p)) {
      t.vertex -= src.firstVertex;
      v.texVertices()[tex++] = t;
    }
  }
  i = 0;
  for (const TXlev1Solid& s : solids) {
    TXlev1Solid& q = v.solids()[i++];
    q.firstPlane = s.firstPlane - first;
    q.planeCount = s.planeCount;
  }
}

// Goes down the tree because a child's matrix contains those of its ancestors: moving a parent
// makes every descendant's copy stale.
void setDirtyTree(TXlev1EntityInfo& e, std::vector<const TXlev1EntityInfo*>& seen) {
  if (std::find(seen.begin(), seen.end(), &e) != seen.end()) {
    D_safelog("lev1: entity %i is its own descendant, stopped\n", e.index);
    return;
  }
  seen.push_back(&e);
  e.flags |= kLev1EntityDirty;
  for (TXlev1EntityInfo* c = GLlev1EntityResolve(e.firstChild); c; c = GLlev1EntityResolve(c->nextSibling)) {
    // A call on a new record adds at least that record to `seen`, so an unchanged size means it
    // had been visited; going on from there could circle for ever.
    const size_t before = seen.size();
    setDirtyTree(*c, seen);
    if (seen.size() == before) break;  // the sibling chain came back to a visited record
  }
}

// Visits children even below a clean entity, as a child may have moved alone. The matrix is
// rebuilt from the records up the parent chain, so a child does not depend on its parent's copy
// being current.
void updateTree(TXlev1EntityInfo& e, const TXlev1Loaded& level, std::vector<const TXlev1EntityInfo*>& seen) {
  if (std::find(seen.begin(), seen.end(), &e) != seen.end()) {
    D_safelog("lev1: entity %i is its own descendant, stopped\n", e.index);
    return;
  }
  seen.push_back(&e);
  Copy* c = ownedBy(e);
  // Without a copy the flag stays set, as there is nothing to bring up to date.
  if (c && (e.flags & kLev1EntityDirty)) {
    e.flags &= ~kLev1EntityDirty;
    transform(e, level, *c);
  }
  for (TXlev1EntityInfo* child = GLlev1EntityResolve(e.firstChild); child;
       child = GLlev1EntityResolve(child->nextSibling)) {
    const size_t before = seen.size();
    updateTree(*child, level, seen);
    if (seen.size() == before) break;  // the sibling chain came back to a visited record
  }
}

}  // namespace
}  // namespace xlev1_entity

// ---------------------------------------------------------------- the table

uint32_t GLlev1GeometryAdd(TXlev1EntityInfo& info, const TXlev1Loaded& level, size_t bytes) {
  using namespace xlev1_entity;
  if (copies.empty()) copies.push_back(std::make_unique<Copy>());  // index 0 stays unused: handle 0 is none
  size_t i = 1;
  while (i < copies.size() && copies[i]->used) ++i;
  if (i == copies.size()) copies.push_back(std::make_unique<Copy>());
  Copy& c = *copies[i];
  // Read before the entry is reset below, which would lose it. After 0xFFF the sum wraps to 0 and
  // 1 is used instead, so no handle carries counter 0.
  const uint32_t counter = (c.counter + 1) & 0xFFF;
  c = Copy{};
  // Rounded up to whole words: 10 bytes take 3 words.
  c.words.assign((bytes + 3) / 4, 0u);
  c.info = &info;
  c.level = &level;
  c.counter = counter == 0 ? 1 : counter;
  c.used = true;
  return uint32_t(i) | c.counter << 20;
}

void GLlev1GeometryRemove(TXlev1EntityInfo& info) {
  using namespace xlev1_entity;
  if (Copy* c = ownedBy(info)) {
    c->used = false;
    c->info = nullptr;
    c->level = nullptr;
    c->view = CXlev1View();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity in the
    // idle entry.
    std::vector<uint32_t>().swap(c->words);
  }
}

// The pointer leads into the table entry: growth of the table leaves it valid, but removing the
// copy empties the view behind it.
const CXlev1View* GLlev1GeometryGet(const TXlev1EntityInfo& info) {
  using namespace xlev1_entity;
  const Copy* c = ownedBy(info);
  return c ? &c->view : nullptr;
}

// The span shows the entry's own array, so the next transform changes its contents and possibly
// the count; fetch it again after an update.
std::span<const int32_t> GLlev1GeometryBlocks(const TXlev1EntityInfo& info) {
  using namespace xlev1_entity;
  const Copy* c = entryOf(info.blockList);
  if (!c || c->info != &info) return {};
  return {c->blocks + 1, size_t(c->blocks[0])};
}

// Does not touch the owning records, which may already be gone. Their handle words keep the old
// value and read as none from then on.
void GLlev1GeometryDestroyLevel(const TXlev1Loaded& level) {
  using namespace xlev1_entity;
  for (size_t i = 1; i < copies.size(); ++i) {
    Copy& c = *copies[i];
    if (!c.used || c.level != &level) continue;
    c.used = false;
    c.info = nullptr;
    c.level = nullptr;
    c.view = CXlev1View();
    std::vector<uint32_t>().swap(c.words);
  }
}

int GLlev1GeometryInUse() {
  using namespace xlev1_entity;
  int n = 0;
  for (size_t i = 1; i < copies.size(); ++i) n += copies[i]->used ? 1 : 0;
  return n;
}

void GLlev1GeometryCopyMaterials(const TXlev1Loaded& level, int block) {
  using namespace xlev1_entity;
  for (size_t i = 1; i < copies.size(); ++i) {
    Copy& c = *copies[i];
    if (!c.used || c.level != &level || c.sourceBlock != block) continue;
    // The copy's planes lie in the same order as this source range, so k names the same plane in
    // both. Normals and distances are left out because the copy holds them moved.
    const auto src = level.level.planes().range(c.firstPlane, c.planeCount);
    const auto out = c.view.planes();
    for (uint32_t k = 0; k < src.size(); ++k) out[k].material = src[k].material;
  }
}

TXlev1EntityInfo* GLlev1EntityResolve(uint32_t handle) {
  using namespace xlev1_entity;
  TXslObject* o = handle ? SL_resolve(handle) : nullptr;
  if (!o) return nullptr;
  const TXslClass* cls = GLslcppObjectClass(o);
  // An object of a smaller class would be read past its end through the record type.
  if (!cls || cls->size < uint32_t(kEntityWords)) return nullptr;
  return reinterpret_cast<TXlev1EntityInfo*>(o);
}

// ---------------------------------------------------------------- the record

void TXlev1EntityInfo::create(const TXlev1Loaded& level, const CXlev1EntityView* entities, int slot) {
  using namespace xlev1_entity;
  // Must run while `geometry` still holds the old handle; clearing the words first would leave the
  // old copy in the table without an owner.
  destroy();
  // The reference words go through the runtime so that a record inside a script object drops its back references.
  for (uint32_t* word : {&parent, &firstChild, &nextSibling, &owner, &nextSlave}) SL_objref_set(word, nullptr);
  touchMargin = 0;
  index = slot;
  geometry = blockList = 0;
  const auto table = level.level.entityBlocks();
  // A slot without a valid block ends here with both handle words 0, so later queries find no
  // copy.
  if (!table.has(slot) || table[slot] < 0 || !level.level.blocks().has(table[slot])) return;
  const int block = table[slot];
  index = recordOf(level, entities, block, slot);
  build(*this, level, block);

  const TXlev1Block& src = level.level.blocks()[block];
  const auto vertices = level.level.vertices().range(src.firstVertex, src.vertexCount);
  CXvec3 lo{0, 0, 0}, hi{0, 0, 0};
  for (uint32_t i = 0; i < vertices.size(); ++i) {
    const CXvec3 p{vertices[i].x, vertices[i].y, vertices[i].z};
    if (i == 0) lo = hi = p;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const CXvec3 c = (lo + hi) * 0.5f;
  // With no turn, pivot and position cancel out: for x from 10 to 14 the centre is 12, and 14 goes
  // to 2 and back to 14. The entity starts where the level has it, and later turns go about its
  // centre.
  store(pivot, -c);
  store(position, c);
  store(angle, {0, 0, 0});
  // Needed for the update below to do its work: build() leaves the vertices at zero, and a clean
  // record would be skipped.
  flags |= kLev1EntityDirty;
  update(level);
}

void TXlev1EntityInfo::destroy() {
  GLlev1GeometryRemove(*this);
  geometry = blockList = 0;
}

void TXlev1EntityInfo::update(const TXlev1Loaded& level) {
  using namespace xlev1_entity;
  std::vector<const TXlev1EntityInfo*> seen;
  updateTree(*this, level, seen);
}

// Measures the moved vertices as of the last update. The direction is normalized, so its length
// does not matter; projections of 3, -1 and 2 give 4.
float TXlev1EntityInfo::getVecSize(const CXvec3& direction) const {
  const CXlev1View* v = GLlev1GeometryGet(*this);
  if (!v) return 0.0f;
  const CXvec3 d = direction.normalized();
  float lo = 0, hi = 0;
  bool any = false;
  for (const TXlev1Vertex& p : v->vertices()) {
    const float t = d * CXvec3{p.x, p.y, p.z};
    lo = any ? std::min(lo, t) : t;
    hi = any ? std::max(hi, t) : t;
    any = true;
  }
  return hi - lo;
}

void TXlev1EntityInfo::setDirty() {
  using namespace xlev1_entity;
  std::vector<const TXlev1EntityInfo*> seen;
  setDirtyTree(*this, seen);
}
