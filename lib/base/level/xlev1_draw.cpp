// Level portal renderer: the todo list of blocks waiting to be drawn, portal rectangles and mirrors, the entities of
// each block and the sky.
#include "level/xlev1_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/xcrc32.h"
#include "core/xprofile_stat.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_entity.h"
#include "math/xgeo.h"
#include "model/xclip.h"
#include "render/xrender.h"

namespace xlev1_draw {
namespace {

// A block waiting to be drawn.
struct TXlev1Todo {
  TXlev1BlockInfo* info = nullptr;
  float rect[4] = {};
  CXgeoPlane cone[6] = {};
  // Portals that may still widen this entry. The block is best drawn once this is 0, when its
  // rectangle has taken in the views through its other portals.
  int pending = 0;
  int mirrorCount = 0;
  // The mirrors looked through to get here, outermost first. The same block seen through another
  // chain is a separate entry.
  const TXlev1Portal* mirrors[kLev1MaxMirrorDepth] = {};
  const TXlev1VisGroup* groups = nullptr;
  int groupCount = 0;

  // The visibility-group records of the eye's octree leaf; none outside the level.
  void findVis(const CXlev1View& level, const CXvec3& eye) {
    groups = nullptr, groupCount = 0;
    const int leaf = GLlev1FindLeaf(level, eye);
    if (leaf < 0) return;
    const TXlev1Leaf& l = level.leaves()[leaf];
    if (l.groupCount <= 0) return;
    const auto range = level.visGroups().range(l.firstGroup, l.groupCount);
    groups = range.begin(), groupCount = int(range.size());
  }
  // The group mask of the entry's block; all groups without a record for it.
  unsigned getGroup() const {
    for (int k = 0; k < groupCount; ++k)
      if (groups[k].block == info->block) return groups[k].mask;
    return 0xFFFFFFFFu;
  }
  bool sameMirrors(const TXlev1Todo& o) const {
    // Compares the portals by address and in order, so two mirrors passed in the opposite order
    // make different views.
    return mirrorCount == o.mirrorCount && std::equal(mirrors, mirrors + mirrorCount, o.mirrors);
  }
};

// An entity drawn in one view. The mirror chain is part of the key, because an entity seen
// directly must be drawn again in its reflection.
struct DoneEntity {
  int slot;
  int mirrorCount;
  const TXlev1Portal* mirrors[kLev1MaxMirrorDepth];
};

// The state of one GLlev1Draw call.
struct Frame {
  // Set afresh by GLlev1Draw and read by the helpers below. reach runs parallel to infos: entry n
  // of one describes entry n of the other, so both must grow together.
  const TXlev1Loaded* loaded = nullptr;
  CXvec3 eye{0, 0, 0};
  TXlightSource** lights = nullptr;
  int lightCount = 0;
  unsigned flags = 0;
  TXlev1BlockInfo* infos = nullptr;
  int used = 0, capacity = 0;
  const TXlev1FogDistance* fog = nullptr;
  std::vector<TXlev1Todo> todo;
  std::vector<DoneEntity> done;
  std::vector<TXlev1DrawReach> reach;
};
Frame frame;

int statId(const char* name) { return GLprofileStat ? GLprofileStatNamed(name) : -1; }

// Corner table of the six cone planes.
constexpr int kConeCorners[6][3] = {{1, 0, 2}, {4, 5, 7}, {5, 1, 3}, {0, 4, 6}, {5, 4, 0}, {7, 3, 2}};

void calcViewCone(TXlev1Todo& e, const CXmatTransform3& t) {
  CXvec3 c[8];
  for (int k = 0; k < 8; ++k) c[k] = t.C2O * CXvec3{k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : 0.0f};
  for (int k = 0; k < 6; ++k) {
    const CXvec3& a = c[kConeCorners[k][0]];
    const CXvec3& b = c[kConeCorners[k][1]];
    const CXvec3& d = c[kConeCorners[k][2]];
    const CXvec3 n = (a - b).cross(d - b);
    e.cone[k] = CXgeoPlane(n, -(n * b), GLgeoDominantAxis(n));
  }
}

// Signed distance of the eye from the polygon's plane. A portal can be looked through from the
// negative side.
float planeSide(const CXlev1View& v, const TXlev1Polygon& p, const CXvec3& eye) {
  const TXlev1Border& b = v.planes()[p.plane];
  return b.normal[0] * eye.x + b.normal[1] * eye.y + b.normal[2] * eye.z + b.d;
}

// The portal polygon's view-space vertices from the block drawing's cache; false when the cache is stale.
bool portalVertices(const TXlev1Todo& e, const TXlev1Polygon& p, TXclipVec* out) {
  const CXlev1View& v = frame.loaded->level;
  int k = 0;
  for (const TXlev1TexVertex& tv : v.polygonTexVertices(p)) {
    // The cache holds one block, the last one drawn, so this works until another block or an
    // entity goes through the block drawing.
    const TXclipVec* c = GLlev1BlockViewVertex(v, e.info->block, tv.vertex);
    if (!c) return false;
    out[k] = *c;
    // The copy goes to the clipper, which is to see clip bits alone and not the mark for an
    // already projected vertex.
    out[k].outcode &= ~kClipProjected;
    ++k;
  }
  return true;
}

// The clipped portal polygon, or null.
const TXclipPoly* clippedPortal(const TXlev1Todo& e, const TXlev1Polygon& p, TXclipVec* store, TXclipPoly& poly) {
  // The count is tested first because store has room for kLev1MaxPolygonVertices and no more.
  if (p.vertexCount > kLev1MaxPolygonVertices || !portalVertices(e, p, store)) return nullptr;
  poly.n = p.vertexCount;
  for (int k = 0; k < poly.n; ++k) poly.v[k] = &store[k];
  GLclipSetCamera(e.info->transform.camera);
  return GLclipPoly(&poly, kClipHaveOutcodes);
}

void renderPortal(const TXlev1Todo& e, const TXlev1Polygon& p, bool open) {
  TXclipVec store[kLev1MaxPolygonVertices];
  TXclipPoly poly;
  const TXclipPoly* r = clippedPortal(e, p, store, poly);
  if (!r) return;
  D3DTLVERTEX out[kClipPolyCapacity];
  for (int k = 0; k < r->n; ++k) {
    r->v[k]->toD3D(&out[k], e.info->transform.camera, 0);
    out[k].color = open ? kLev1OutlineOpen : kLev1OutlineClosed;
    out[k].specular = 0, out[k].tu = out[k].tv = 0;
  }
  GLrenderFunc.StateTexture(0, 0);
  GLrenderFunc.StateVertexAlpha(true);
  GLrenderFunc.StateAlphaBlend(5, 6);
  GLrenderFunc.StateZRead(8);
  GLrenderFunc.StateZWrite(false);
  GLrenderFunc.Draw(kPrimTriangleFan, out, unsigned(r->n));
}

// The screen rectangle a portal covers; false when it covers nothing.
bool portalRect(const TXlev1Todo& e, const TXlev1Polygon& p, float side, float* rect) {
  const CXmatCamera& cam = *e.info->transform.camera;
  TXclipVec store[kLev1MaxPolygonVertices];
  // More than two near distances from the plane, the portal is clipped and projected. Closer than
  // that, near clipping could cut away a portal the eye is just passing through, so the coarse
  // test further down is used.
  if (side < -2.0f * cam[CXmatCamera::kNear]) {
    TXclipPoly poly;
    const TXclipPoly* r = clippedPortal(e, p, store, poly);
    if (!r) return false;
    rect[0] = rect[1] = 1e30f, rect[2] = rect[3] = -1e30f;
    for (int k = 0; k < r->n; ++k) {
      const CXvec3& q = r->v[k]->p;
      const float x = q.x / q.z * cam[CXmatCamera::kScaleX] + cam[CXmatCamera::kOffsetX];
      const float y = q.y / q.z * cam[CXmatCamera::kScaleY] + cam[CXmatCamera::kOffsetY];
      rect[0] = std::min(rect[0], x), rect[1] = std::min(rect[1], y);
      rect[2] = std::max(rect[2], x), rect[3] = std::max(rect[3], y);
    }
    return true;
  }
  if (p.vertexCount > kLev1MaxPolygonVertices || !portalVertices(e, p, store)) return false;
  bool front = false, l = false, r = false, t = false, b = false;
  for (int k = 0; k < p.vertexCount; ++k) {
    const CXvec3& q = store[k].p;
    // Each flag says that some vertex lies on the inner side of one view edge. A portal with all
    // its vertices beyond the same edge leaves that flag false and is rejected.
    front |= q.z >= 0, l |= q.x<q.z, r |= q.x> - q.z, t |= q.y<q.z, b |= q.y> - q.z;
  }
  if (!front || !(l && r && t && b)) return false;
  // Stands for the whole screen; checkPortals cuts it down to the rectangle of the block looked
  // from.
  rect[0] = rect[1] = 0, rect[2] = rect[3] = 100000;
  return true;
}

// Pending count of a new entry: the target's further portals that may still widen it.
int pendingOf(int target, const CXvec3& eye) {
  const CXlev1View& v = frame.loaded->level;
  int n = 0;
  for (const TXlev1Portal& q : v.blockPortals(v.blocks()[target]))
    if (planeSide(v, v.polygons()[q.polygon], eye) >= 0.0f) ++n;
  return std::max(n - 1, 0);
}

// Reflects the entry's camera copy across the mirror polygon's plane.
void reflectCamera(TXlev1BlockInfo& info, const CXmatTransform3& from, const TXlev1Polygon& p) {
  const TXlev1Border& b = frame.loaded->level.planes()[p.plane];
  const CXgeoPlane plane({b.normal[0], b.normal[1], b.normal[2]}, b.d, 0);
  CXvec3 a, c, d;
  // Three points of the plane are carried into view space and the plane is built again from them,
  // so the normal needs no transform of its own.
  plane.calcTri(a, c, d);
  CXgeoPlane cam;
  cam.initNN(from.O2C * a, from.O2C * c, from.O2C * d);
  const float len = cam.n.length();
  if (len > 0.0f && (len <= 0.9999f || len >= 1.0001f)) cam.n /= len, cam.d /= len;
  // Identity minus twice the normal's outer product, with -2dn as the translation. For n = (0, 0,
  // 1) and d = -5 a depth z becomes 10 - z: the mirror at 5 stays where it is and the eye at 0
  // goes to 10.
  CXmat4 reflect = CXmat4::_I;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) reflect(r, k) -= 2.0f * cam.n[r] * cam.n[k];
    reflect(r, 3) = -2.0f * cam.d * cam.n[r];
  }
  info.camera.setW2c(reflect * info.camera.w2c());
}

void addEntry(TXlev1Todo& e, const TXlev1Portal& portal, const TXlev1Polygon& p, const float* rect, bool mirror) {
  TXlev1Todo n;
  // The caller has checked that a record is left. Taking one here goes with exactly one push to
  // reach below, which keeps the two indices equal.
  n.info = &frame.infos[frame.used++];
  n.info->block = portal.target;
  n.info->transform = e.info->transform;
  n.info->transform.flags = 0;
  std::copy(rect, rect + 4, n.rect);
  n.mirrorCount = e.mirrorCount;
  std::copy(e.mirrors, e.mirrors + e.mirrorCount, n.mirrors);
  n.groups = e.groups, n.groupCount = e.groupCount;
  std::copy(e.cone, e.cone + 6, n.cone);
  const CXvec3 eye = e.info->transform.C2O.translation();
  if (!mirror) {
    n.pending = pendingOf(portal.target, eye);
  } else {
    n.mirrors[n.mirrorCount++] = &portal;
    // The reflection changes the camera, so the view gets a copy inside its own record. Entries
    // reached later through this view copy the pointer to it, so the record must outlive them.
    n.info->camera = *e.info->transform.camera;
    reflectCamera(*n.info, e.info->transform, p);
    n.info->transform.camera = &n.info->camera;
    n.info->transform.update(CXmatTransform3::kO2C | CXmatTransform3::kC2O);
    calcViewCone(n, n.info->transform);
    // The visibility groups depend on where the eye is, so a reflected eye needs its own lookup;
    // entries through plain portals inherit the record of their parent.
    n.findVis(frame.loaded->level, n.info->transform.O2W * n.info->transform.C2O.translation());
    n.pending = pendingOf(portal.target, n.info->transform.C2O.translation());
  }
  frame.reach.push_back({{rect[0], rect[1], rect[2], rect[3]}, n.mirrorCount});
  frame.todo.push_back(n);
}

// A portal without a target is closed. One without a door, or whose door index has no loaded
// entity, counts as open.
bool closedPortal(const TXlev1Portal& portal) {
  if (portal.target < 0) return true;
  if (portal.door < 0 || size_t(portal.door) >= frame.loaded->infos.size()) return false;
  const TXlev1EntityInfo* door = frame.loaded->infos[size_t(portal.door)];
  return door && (door->flags & kLev1EntityPortalsClosed);
}

void checkPortals(size_t entry) {
  const CXlev1View& v = frame.loaded->level;
  TXlev1Todo e = frame.todo[entry];
  const TXlev1Block& block = v.blocks()[e.info->block];
  if (!GLlev1BlockViewVertex(v, e.info->block, block.firstVertex)) return;  // rejected by its box: stale cache
  const CXvec3 eye = e.info->transform.C2O.translation();
  const unsigned mask = e.getGroup();
  const bool outline = GLrenderFunc.GetViewMode() != 0 || (frame.flags & kLev1DrawOutlines);
  for (const TXlev1Portal& portal : v.blockPortals(block)) {
    const TXlev1Polygon& p = v.polygons()[portal.polygon];
    const float side = planeSide(v, p, eye);
    if (!(mask & (1u << (p.group & 31))) || side >= 0.0f) continue;
    float rect[4];
    // A portal that leads back into its own block is a mirror.
    const bool mirror = portal.target == e.info->block;
    bool open = !closedPortal(portal) && portalRect(e, p, side, rect);
    if (open) {
      rect[0] = std::max(rect[0], e.rect[0]), rect[1] = std::max(rect[1], e.rect[1]);
      rect[2] = std::min(rect[2], e.rect[2]), rect[3] = std::min(rect[3], e.rect[3]);
      // An empty overlap, a full record array or a mirror chain of 8 ends the walk here, which
      // also bounds the recursion between two facing mirrors.
      open = rect[0] < rect[2] && rect[1] < rect[3] && frame.used < frame.capacity &&
             !(mirror && e.mirrorCount >= kLev1MaxMirrorDepth);
    }
    if (!open) {
      if (outline) renderPortal(e, p, false);
      continue;
    }
    // The mirror is added to a copy of the chain first, so the search below compares the view as
    // it will be behind this portal.
    TXlev1Todo probe = e;
    if (mirror) probe.mirrors[probe.mirrorCount++] = &portal;
    bool merged = false;
    for (TXlev1Todo& t : frame.todo) {
      if (t.info->block != portal.target || !t.sameMirrors(probe)) continue;
      // The waiting entry grows to the box around both rectangles: x from 10 to 50 and from 40 to
      // 90 become 10 to 90. One expected portal has now been seen, so pending drops by one.
      t.rect[0] = std::min(t.rect[0], rect[0]), t.rect[1] = std::min(t.rect[1], rect[1]);
      t.rect[2] = std::max(t.rect[2], rect[2]), t.rect[3] = std::max(t.rect[3], rect[3]);
      t.pending = std::max(t.pending - 1, 0);
      frame.reach[size_t(t.info - frame.infos)] = {{t.rect[0], t.rect[1], t.rect[2], t.rect[3]}, t.mirrorCount};
      merged = true;
      break;
    }
    if (outline) renderPortal(e, p, true);
    if (!merged) addEntry(e, portal, p, rect, mirror);
  }
}

bool alreadyDrawn(int slot, const TXlev1Todo& e) {
  for (const DoneEntity& d : frame.done)
    if (d.slot == slot && d.mirrorCount == e.mirrorCount && std::equal(e.mirrors, e.mirrors + e.mirrorCount, d.mirrors))
      return true;
  return false;
}

// The medium of the block at the point goes before the fog of the frame.
const TXlev1FogDistance* fogAt(const CXvec3& p) {
  const CXlev1View& v = frame.loaded->level;
  const int b = GLlev1FindBlock(*frame.loaded, p);
  if (b >= 0 && v.blocks()[b].medium >= 0) return &v.media()[v.blocks()[b].medium].fog;
  return frame.fog;
}

void drawEntities(const TXlev1Todo& e) {
  const TXlev1Loaded& loaded = *frame.loaded;
  for (size_t slot = 0; slot < loaded.infos.size(); ++slot) {
    TXlev1EntityInfo* info = loaded.infos[slot];
    if (!info) continue;
    const auto blocks = GLlev1GeometryBlocks(*info);
    if (std::find(blocks.begin(), blocks.end(), e.info->block) == blocks.end()) continue;
    if (alreadyDrawn(int(slot), e)) continue;
    // At the limit the rest of the entities of this block are left out.
    if (frame.done.size() >= size_t(kLev1MaxDrawnEntities)) return;
    DoneEntity d{int(slot), e.mirrorCount, {}};
    std::copy(e.mirrors, e.mirrors + e.mirrorCount, d.mirrors);
    // Recorded before the tests below, so an entity flagged as not drawn also counts as reached
    // and is not looked at again in this view.
    frame.done.push_back(d);
    info->flags |= kLev1EntityDrawnNow;
    if (info->flags & kLev1EntityNotDrawn) continue;
    // The copy must be brought up to date before its geometry is fetched.
    if (info->flags & kLev1EntityDirty) info->update(loaded);
    const CXlev1View* geometry = GLlev1GeometryGet(*info);
    if (!geometry) continue;
    // The copy's vertices are already placed in the world: it is drawn with the room's transform.
    CXmatTransform3 t = e.info->transform;
    t.flags = 0;
    t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
    // The geometry copy is a view of its own whose single block has index 0; room visibility
    // groups do not apply to it, hence the full mask.
    GLlev1DrawBlock(t, loaded, *geometry, 0, frame.lights, frame.lightCount, frame.flags,
                    fogAt({info->centre[0], info->centre[1], info->centre[2]}), 0xFFFFFFFFu);
    _GLprofileStatCount(statId("lev1: visible entities"), 1);
  }
}

// When portals wait on each other in a ring no entry reaches 0; the first is then taken so that
// the loop goes on. The list must not be empty.
size_t nextEntry() {
  for (size_t k = 0; k < frame.todo.size(); ++k)
    if (frame.todo[k].pending == 0) return k;
  return 0;
}

void drawSky(const CXmatTransform3& camera, const CXvec3& eye) {
  const TXlev1Loaded& loaded = *frame.loaded;
  if (!loaded.entities.valid()) return;
  static const uint32_t kSky = GLcrc32("sky");
  const int n = loaded.entities.count();
  for (int k = 0; k < n; ++k) {
    const TXlev1EntityRecord r = loaded.entities.record(k);
    if (r.classKey != kSky || r.geometry == 0) continue;
    // Geometry numbers count from 1 after the room blocks: with 40 rooms, geometry 3 is block 42.
    const int block = loaded.level.header().roomBlocks + int(r.geometry) - 1;
    if (!loaded.level.blocks().has(block)) return;
    CXmatCamera cam = *camera.camera;
    const float nearDistance = cam[CXmatCamera::kNear];
    constexpr float kFar = 1000.0f;
    cam[CXmatCamera::kFar] = kFar;
    // These two fit the depth formula scale / z + offset: it gives 0 at the near distance and 1 at
    // the new far distance.
    cam[CXmatCamera::kDepthScale] = -nearDistance * kFar / (kFar - nearDistance);
    cam[CXmatCamera::kDepthOffset] = kFar / (kFar - nearDistance);
    CXmatTransform3 t = camera;
    t.camera = &cam;
    // Moves the box along with the eye, so walking does not bring its walls nearer.
    t.lT(eye);
    t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
    GLlev1DrawSkyBlock(t, loaded, block);
    // The clipper was pointed at the local camera copy, which ends with this call.
    GLclipSetCamera(camera.camera);
    return;
  }
}

const TXlev1FogDistance* waterFog(const CXlev1View& v, const CXvec3& eye) {
  // The y axis points down here: the eye is under water when its y is greater than the water's.
  if (!(GLlev1GlobalWaterGetPos() < eye.y)) return nullptr;
  for (const TXlev1Medium& m : v.media())
    if (m.content == 1) return &m.fog;
  return nullptr;
}

}  // namespace
}  // namespace xlev1_draw

const TXlev1FogDistance* GLlev1DrawFrameFog() {
  using namespace xlev1_draw;
  return frame.fog;
}

TXlev1DrawReach GLlev1DrawReachOf(int n) {
  using namespace xlev1_draw;
  if (n < 0 || size_t(n) >= frame.reach.size()) return {{0, 0, 0, 0}, -1};
  return frame.reach[size_t(n)];
}

// Starts with the eye's block covering the whole screen, then draws waiting entries until none is
// left, while their portals add or widen others. The returned count is also the number of valid
// reach records.
int GLlev1Draw(const TXlev1Loaded& loaded, const CXmatTransform3& camera, const CXvec3& eye, TXlightSource** lights,
               int lightCount, TXlev1BlockInfo* infos, int capacity, unsigned flags) {
  using namespace xlev1_draw;
  GLrenderFunc.StateFog(0);
  for (TXlev1EntityInfo* info : loaded.infos)
    if (info) info->flags &= ~kLev1EntityDrawnNow;
  frame.loaded = &loaded;
  frame.eye = eye;
  frame.lights = lights, frame.lightCount = lightCount;
  frame.flags = flags;
  frame.infos = infos;
  frame.used = 0, frame.capacity = std::max(capacity, 0);
  frame.todo.clear(), frame.done.clear(), frame.reach.clear();
  frame.fog = waterFog(loaded.level, eye);
  unsigned width = 0, height = 0;
  GLrenderFunc.Size(width, height);
  GLlev1RenderStat = {};
  if (!(flags & kLev1DrawSkyOnly)) {
    const int block = GLlev1FindBlock(loaded, eye);
    if (block < 0 || frame.capacity == 0) return 0;
    TXlev1Todo first;
    first.info = &infos[frame.used++];
    first.info->block = block;
    first.info->transform = camera;
    first.info->transform.flags = 0;
    first.info->transform.update(CXmatTransform3::kO2C | CXmatTransform3::kC2O);
    first.rect[2] = float(width), first.rect[3] = float(height);
    calcViewCone(first, first.info->transform);
    first.findVis(loaded.level, eye);
    frame.todo.push_back(first);
    frame.reach.push_back({{0, 0, float(width), float(height)}, 0});
  }
  // Without a depth buffer the sky drawn last would cover the rooms: it goes first, and the rooms over it.
  const bool skyFirst = !GLrenderInfo()->zBuffer;
  if (skyFirst) drawSky(camera, eye);
  size_t most = frame.todo.size();
  while (!frame.todo.empty()) {
    const size_t k = nextEntry();
    TXlev1Todo& e = frame.todo[k];
    e.info->transform.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V | CXmatTransform3::kC2O);
    GLlev1DrawBlock(e.info->transform, loaded, e.info->block, lights, lightCount, flags, frame.fog, e.getGroup());
    _GLprofileStatCount(statId("lev1: visible rooms"), 1);
    // Portals come before entities: they read the view vertices of the block just drawn, and
    // drawing an entity replaces those.
    if (!(flags & kLev1DrawNoPortals)) checkPortals(k);
    // The entry is indexed again, because checkPortals may have moved the list and left e
    // dangling.
    if (!(flags & kLev1DrawNoEntities)) drawEntities(frame.todo[k]);
    // The last entry fills the gap. The drawn entry had to stay in the list until now, as its
    // index was still in use.
    frame.todo[k] = frame.todo.back();
    frame.todo.pop_back();
    most = std::max(most, frame.todo.size());
  }
  _GLprofileStatMax(statId("lev1: todo entries"), int(most));
  if (!skyFirst) drawSky(camera, eye);
  return frame.used;
}
