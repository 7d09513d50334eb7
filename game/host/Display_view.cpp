// Camera view drawing: view set-up, script lights, the level's room views, overlays, script objects with fog,
// lights and shadows, then decals, particles, lens flares and the navigation graph.
#include "game/host/Display_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/xtime.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/host/Display.h"
#include "game/host/Gamemain.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_drawblock.h"
#include "level/xlev1_flare.h"
#include "level/xlev1_load.h"
#include "level/xnav_draw.h"
#include "model/xclip.h"
#include "model/xspr3_draw.h"
#include "model/xspr3_material.h"
#include "natives/xsl_natives.h"
#include "render/xrender.h"
#include "script/xsl_cpp.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr unsigned kKindAnimated = 7;
constexpr float kFixedNear = 0.1f;      // the camera-relative view's largest near distance
constexpr uint32_t kHaltedMask = 0xFF;  // an object header's low byte: not stepped

struct ViewState {
  CXmatCamera camera{};       // the camera's view
  CXmatCamera fixedCamera{};  // identity view of the camera-relative objects
  CXmatTransform3 current{};
  TXviewCurrent objects;
  std::vector<TXlightSource*> lights;
  std::vector<TXlightSource*> chosen;
  TXlightSource leafLights[kObjectMaxLights]{};
  std::vector<TXlev1BlockInfo> rooms;
  bool chainLogged = false;
  bool mergeLogged = false;
  int mergeDepth = 0;
};

ViewState& view() {
  static ViewState s;
  return s;
}

float word(const TXslObject* o, int n) { return reinterpret_cast<const float*>(o)[n]; }

void placement(CXmatTransform3& t, const CXvec3& position, const CXvec3& angles, const CXvec3& scale) {
  t.rT(position);
  t.rRy(angles.y * kDegToRad);
  t.rRx(angles.x * kDegToRad);
  t.rRz(angles.z * kDegToRad);
  t.rS(scale);
}

// A base's full placement: its parent chain first; a chain longer than kMaxParentChain (a cycle) is cut there.
void basePlacement(CXmatTransform3& t, const tsl_base* object) {
  const tsl_base* chain[kMaxParentChain];
  int n = 0;
  const tsl_base* o = object;
  while (o && n < kMaxParentChain) {
    chain[n++] = o;
    const TXslObject* parent = o->parent.get();
    o = parent && GLslcppObjectIsA(parent, "base") ? static_cast<const tsl_base*>(parent) : nullptr;
  }
  if (o && !view().chainLogged) {
    view().chainLogged = true;
    D_safelog("view: parent chain longer than %d cut\n", kMaxParentChain);
  }
  for (int i = n - 1; i >= 0; --i) placement(t, chain[i]->position, chain[i]->angles, chain[i]->scale);
}

const TXlev1Loaded* drawnLevel() { return GLhost().bDrawLevel && GLhostHooks().levelLoaded() ? pLoaded : nullptr; }

bool isAnimated(unsigned id) {
  unsigned kind = 0, cls = 0;
  return GLbitGetType(id, 0, &kind, &cls) && kind == kKindAnimated;
}

// A model the content lacks is left out of the view with one log line per id: the debris of a crumble asks for
// piece models by number, and a missing piece must not end the game.
bool modelPresent(unsigned id) {
  if (GLbitExist(id, 0)) return true;
  static std::set<unsigned> logged;
  if (logged.insert(id).second) D_safelog("Modell #%08x fehlt: nicht gezeichnet\n", id);
  return false;
}

int varCount(const tsl_base* o) { return o->vars.size(); }
const TXspr3Var* vars(const tsl_base* o) { return reinterpret_cast<const TXspr3Var*>(o->vars.data()); }
const float* phases(const tsl_base* o) {
  return o->textureAnimation.size() ? reinterpret_cast<const float*>(o->textureAnimation.data()) : nullptr;
}
void setMaterial(const tsl_base* o) {
  if (o->materials.size())
    GLspr3SetMaterial(o->materials.size(), o->materials.data());
  else
    GLspr3SetMaterial(0, nullptr);
}

int particleCall(TXslObject* o, SLslot<int(int, r_vector&, float)> slot, int index, const CXmatTransform3& t,
                 float value) {
  if (!o) return 0;
  int result = 0;
  const CXvec3 p = t.O2W.translation();
  r_vector point{p.x, p.y, p.z};
  SL_guarded([&] { result = SL_call(o, slot, index, point, value); });
  return result;
}

void drawerParticleBase(int index, const CXmatTransform3& t) { particleCbBase(index, t, 0); }
void drawerParticleShot(int index, const CXmatTransform3& t) { particleCbShot(index, t, 0); }
void drawerParticleSprite(int index, const CXmatTransform3& t) { particleCbSprite(index, t, 0); }

// The room (block) holding p; -1 outside every block.
int roomOf(const TXlev1Loaded& level, const CXvec3& p) { return GLlev1FindBlock(level, p); }

bool roomVisible(int room) {
  if (room < 0) return false;
  for (const TXlev1BlockInfo& r : view().rooms)
    if (r.block == room) return true;
  return false;
}

// The world's depth lies in [0.2, 1] (the camera set-up compresses it so); camera-relative objects in play take the
// share before it.
constexpr float kFixedDepthShare = 0.2f, kWorldDepthShare = 0.8f;

// Fixed camera of the camera-relative objects: identity view, projection plane at word 21 spanning the view
// width and height of words 19 and 20. The zoom narrows only the camera's own view (its field-of-view factor), so
// what stands before the camera keeps its size and place. A player's camera (an eye distance below a unit) keeps
// the near distance at or below the zoomed one so the zoom's cross-hair just ahead of the camera is kept; a camera
// whose eye distance is a unit or more (the menu's) has nothing before it nearer than that and keeps its own near
// distance, so both views measure depth alike where they meet (the menu's lines in the camera's view, its shield
// before the camera).
void setupFixedCamera(const o_camera* cam, const TXviewport& vp) {
  CXmatCamera& c = view().fixedCamera;
  const float plane = cam->w21 > 0 ? cam->w21 : kFixedNear;
  const float nearDistance = plane >= 1 ? plane : std::min(plane, kFixedNear);
  const float farDistance = cam->w22 > nearDistance ? cam->w22 : 1000;
  GLvectorCameraSetup(c, CXvec3{0, 0, 0}, CXvec3{0, 0, 0}, vp, nearDistance, farDistance);
  if (cam->w19 > 0) c[CXmatCamera::kScaleX] = vp.width * plane / cam->w19;
  if (cam->w20 > 0) c[CXmatCamera::kScaleY] = vp.height * plane / cam->w20;
  // In play the held weapon and the HUD stand before the world whatever lies near the eye: their depth goes into
  // [0, 0.2), before the world's [0.2, 1], so that a wall within reach does not hide them. The menu's two views
  // measure depth alike (its shield stands behind the page's lines).
  if (plane < 1) {
    c[CXmatCamera::kDepthScale] *= kFixedDepthShare / kWorldDepthShare;
    c[CXmatCamera::kDepthOffset] =
        (c[CXmatCamera::kDepthOffset] - kFixedDepthShare) * kFixedDepthShare / kWorldDepthShare;
  }
}

// The camera's own view: its field-of-view factor (word 18; 1 normal, below 1 narrower) magnifies it.
void setupMainCamera(CXmatCamera& c, const o_camera* cam, const CXvec3& eye, const CXvec3& angles,
                     const TXviewport& vp) {
  GLvectorCameraSetup(c, eye, angles, vp, cam->w21, cam->w22);
  const float factor = cam->w16.z > 0 ? cam->w16.z : 1.0f;
  c[CXmatCamera::kScaleX] /= factor;
  c[CXmatCamera::kScaleY] /= factor;
}

void gatherLights(const CXmatTransform3& viewTransform) {
  std::vector<TXlightSource*>& lights = view().lights;
  lights.clear();
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (int(lights.size()) >= kViewMaxLights) break;
    if (!GLslcppObjectIsA(o, "light")) continue;
    auto* l = static_cast<o_light*>(o);
    CXmatTransform3 t = viewTransform;
    const TXslObject* owner = l->ref.get();
    if (owner && GLslcppObjectIsA(owner, "base")) basePlacement(t, static_cast<const tsl_base*>(owner));
    const CXvec3 local{word(o, 7), word(o, 8), word(o, 9)};
    t.rT(local);
    const CXvec3 a{word(o, 10), word(o, 11), word(o, 12)};
    if (GLslcppObjectIsA(o, "light_dest")) {
      // Words 10..12 hold the target point: yaw from x and z, then pitch.
      const CXvec3 d = a - local;
      const float yaw = std::atan2(d.x, d.z);
      const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
      t.rRy(yaw);
      t.rRx(pitch);
    } else {
      t.rRy(a.y * kDegToRad);
      t.rRx(a.x * kDegToRad);
      t.rRz(a.z * kDegToRad);
    }
    auto* source = reinterpret_cast<TXlightSource*>(reinterpret_cast<int32_t*>(o) + 14);
    source->position = t.O2W.translation();
    CXvec3 dir;
    t.O2W.mulL3x3(dir, CXvec3{0, 0, 1});
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    source->direction = len > 0 ? dir * (1.0f / len) : CXvec3{0, 0, 1};
    lights.push_back(source);
  }
}

struct LeafPick {
  const TXlev1Light* light;
  CXvec3 u;
  float strength;
};

}  // namespace

// ---------------------------------------------------------------------------------------------- placements
void getMatrix(CXmatTransform3& t, const tsl_basesprite* o) { placement(t, o->position, o->angles, o->scale); }
void getMatrix(CXmatTransform3& t, const tsl_base_nocam* o) { placement(t, o->position, o->angles, o->scale); }
void getMatrix(CXmatTransform3& t, const tsl_baseshot* o) { placement(t, o->position, o->angles, o->scale); }
void getMatrix(CXmatTransform3& t, const tsl_particle* o) {
  const TXslObject* owner = o->parent.get();
  if (owner && GLslcppObjectIsA(owner, "base")) basePlacement(t, static_cast<const tsl_base*>(owner));
  placement(t, o->position, o->angles, o->scale);
}

CXmatTransform3& GLviewCurrentTransform() { return view().current; }
TXviewCurrent& GLviewCurrent() { return view().objects; }
std::vector<TXlightSource*>& GLviewLights() { return view().lights; }
const std::vector<TXlightSource*>& GLviewChosenLights() { return view().chosen; }
const std::vector<TXlev1BlockInfo>& GLviewRooms() { return view().rooms; }

void EXT_initTransform(CXmatTransform3& t) {
  t = view().current;
  t.flags = 0;
}

// ---------------------------------------------------------------------------------------------- callbacks
namespace {
// Enters one more level of merged-object drawing; past the depth limit nothing is drawn (logged once).
bool enterMerge(ViewState& s) {
  if (s.mergeDepth >= kMaxParentChain) {
    if (!s.mergeLogged) D_safelog("view: merged objects nest deeper than %d\n", kMaxParentChain);
    s.mergeLogged = true;
    return false;
  }
  ++s.mergeDepth;
  return true;
}

// The base object merged at index 0 or 1 of the base being drawn, when it has a model.
tsl_base* mergedBase(const tsl_base* cur, int index) {
  if (index < 0 || index > 1 || !cur) return nullptr;
  TXslObject* merged = cur->objects[index].get();
  if (!merged || !GLslcppObjectIsA(merged, "base") || static_cast<tsl_base*>(merged)->model == 0) return nullptr;
  return static_cast<tsl_base*>(merged);
}

// A merged base object's placement: the part's transform turned by the object's own angles.
CXmatTransform3 mergedPlacement(const CXmatTransform3& t, const tsl_base* m) {
  CXmatTransform3 mt = t;
  mt.rRy(m->angles.y * kDegToRad);
  mt.rRx(m->angles.x * kDegToRad);
  mt.rRz(m->angles.z * kDegToRad);
  return mt;
}
}  // namespace

void mergeCbBase(int index, const CXmatTransform3& t, int) {
  ViewState& s = view();
  tsl_base* cur = s.objects.base;
  tsl_base* m = mergedBase(cur, index);
  if (!m || !enterMerge(s)) return;
  s.objects.base = m;
  setMaterial(m);
  GLspr3DrawSpr(unsigned(m->model), word(m, 18), mergedPlacement(t, m), phases(m), varCount(m), vars(m), nullptr,
                &mergeCbBase, uint32_t(m->w40));
  s.objects.base = cur;
  setMaterial(cur);
  --s.mergeDepth;
}

void mergeCbBaseCheck(int index, const CXmatTransform3& t) {
  ViewState& s = view();
  tsl_base* cur = s.objects.base;
  tsl_base* m = mergedBase(cur, index);
  if (!m || !enterMerge(s)) return;
  s.objects.base = m;
  GLspr3DrawSprCheck(unsigned(m->model), word(m, 18), mergedPlacement(t, m), varCount(m), vars(m), &mergeCbBaseCheck,
                     0);
  s.objects.base = cur;
  --s.mergeDepth;
}

void mergeCbNocam(int index, const CXmatTransform3& t, int) {
  ViewState& s = view();
  tsl_base_nocam* cur = s.objects.nocam;
  if (index < 0 || index > 1 || !cur) return;
  auto* merged = reinterpret_cast<SLref<>*>(reinterpret_cast<int32_t*>(cur) + 18 + index)->get();
  if (!merged || !GLslcppObjectIsA(merged, "base_nocam") || static_cast<tsl_base_nocam*>(merged)->model == 0) return;
  if (!enterMerge(s)) return;
  auto* m = static_cast<tsl_base_nocam*>(merged);
  s.objects.nocam = m;
  auto applyMaterial = [](tsl_base_nocam* o) {
    if (o && GLslcppObjectIsA(o, "base_nocam_material")) {
      auto* mm = static_cast<tsl_base_nocam_material*>(o);
      GLspr3SetMaterial(mm->materials.size(), mm->materials.data());
    } else {
      GLspr3SetMaterial(0, nullptr);
    }
  };
  applyMaterial(m);
  GLspr3DrawSpr(unsigned(m->model), word(m, 8), t, nullptr, 0, nullptr, nullptr, &mergeCbNocam, 0);
  s.objects.nocam = cur;
  applyMaterial(cur);
  --s.mergeDepth;
}

int particleCbBase(int index, const CXmatTransform3& t, float value) {
  return particleCall(view().objects.base, slot_base_particle, index, t, value);
}
int particleCbShot(int index, const CXmatTransform3& t, float value) {
  return particleCall(view().objects.shot, slot_baseshot_particle, index, t, value);
}
int particleCbSprite(int index, const CXmatTransform3& t, float value) {
  return particleCall(view().objects.sprite, slot_basesprite_particle, index, t, value);
}

// ---------------------------------------------------------------------------------------------- shadows
int addShadow(int slot, const CXvec3& position, float size, float lift) {
  const TXlev1Loaded* level = drawnLevel();
  if (slot >= kShadowEndSlot || slot < 0 || !level) return slot;
  const CXvec3 down{0, 3, 0};
  const float fraction = GLlev1CDlineThroughLevel(*level, position, down, 0xFFFFFFFFu, nullptr, nullptr, nullptr);
  if (!(fraction < 1.0f)) return slot;
  const CXvec3 hit = position + CXvec3{0, 3 * fraction, 0};
  if (GLlev1DecalAdd(level->level, hit, kShadowTexture, 0xFFFFFF, size, 0, 0, 0, slot) < 0) return slot;
  TXlev1Decal& d = GLlev1Decal[slot];
  d.life = -1;
  d.fade = fraction + lift;
  return slot + 1;
}

// ---------------------------------------------------------------------------------------------- lights
int findLight(const CXvec3& position, const CXmatTransform3& viewTransform) {
  ViewState& s = view();
  s.chosen.clear();
  const TXlev1Loaded* level = drawnLevel();
  if (!level) {
    for (size_t i = 0; i < s.lights.size() && i < size_t(kObjectMaxLights); ++i) s.chosen.push_back(s.lights[i]);
    GLlightSet(s.chosen.data(), int(s.chosen.size()), viewTransform);
    return int(s.chosen.size());
  }
  // Script lights: switched on and in range, the two nearest.
  std::vector<std::pair<float, TXlightSource*>> near;
  for (TXlightSource* l : s.lights) {
    if (l->type & kLightOff) continue;
    const CXvec3 d = l->position - position;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 <= l->range * l->range) near.emplace_back(d2, l);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < near.size() && i < 2; ++i) s.chosen.push_back(near[i].second);

  // Level lights of the position's leaf: cone, falloff, intensity; the 8 strongest.
  std::vector<LeafPick> picks;
  const CXlev1View& v = level->level;
  const int leaf = GLlev1GetLeafIndex(v, position);
  if (leaf >= 0 && v.leaves().has(leaf)) {
    for (int32_t li : v.leafLightsOf(v.leaves()[leaf])) {
      if (!v.lights().has(li)) continue;
      const TXlev1Light& L = v.lights()[li];
      const CXvec3 lp{L.pos[0], L.pos[1], L.pos[2]};
      CXvec3 u = position - lp;
      const float d = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      if (!(L.range > d)) continue;
      u = d > 0 ? u * (1.0f / d) : CXvec3{0, 0, 0};
      float spot = 1;
      if (L.cone > 0.001f) {
        // Kept when the object lies inside the cone about the light's axis.
        const float dot = L.dir[0] * u.x + L.dir[1] * u.y + L.dir[2] * u.z;
        if (dot < L.cone) continue;
        spot = L.cone < 1 ? (dot - L.cone) / (1 - L.cone) : 1;
      }
      const float strength = std::min(1.0f, std::pow(1 - d / L.range, L.exponent) * L.intensity * spot);
      if (!(strength > 0)) continue;
      picks.push_back({&L, u, strength});
    }
  }
  std::stable_sort(picks.begin(), picks.end(),
                   [](const LeafPick& a, const LeafPick& b) { return a.strength > b.strength; });
  if (picks.size() > 8) picks.resize(8);
  for (size_t i = 0; i < picks.size() && s.chosen.size() < size_t(kObjectMaxLights); ++i) {
    TXlightSource& rec = s.leafLights[i];
    const LeafPick& p = picks[i];
    rec = TXlightSource{};
    rec.type = kLightDirectional;
    rec.position = CXvec3{p.light->pos[0], p.light->pos[1], p.light->pos[2]};
    rec.direction = p.u;
    rec.diffuse =
        TXcolor{p.light->colour[0] * p.strength, p.light->colour[1] * p.strength, p.light->colour[2] * p.strength};
    const float* c2 = p.light->colour2;
    if (c2[0] != 0 || c2[1] != 0 || c2[2] != 0) {
      rec.specular = TXcolor{c2[0] * p.strength, c2[1] * p.strength, c2[2] * p.strength};
      rec.type |= kLightSpecular;
    }
    rec.range = 1e30f;
    s.chosen.push_back(&rec);
  }
  GLlightSet(s.chosen.data(), int(s.chosen.size()), viewTransform);
  return int(s.chosen.size());
}

// ---------------------------------------------------------------------------------------------- the view
namespace {

struct ObjectDraw {
  TXslObject* object;
  CXvec3 position;  // where its lights, fog and shadow are looked up
  float shadowSize;
  int room;  // the visible room of the point that was seen (-1 without a drawn level)
};

void clearShadowSlots() {
  for (int i = kShadowFirstSlot; i < kShadowEndSlot; ++i) GLlev1Decal[i].texture = 0;
}

// Whether an object at p is seen in a view of the drawn level (its room into room); without a level everything is.
bool seen(const TXlev1Loaded* level, const CXvec3& p, int& room) {
  room = level ? roomOf(*level, p) : -1;
  return !level || roomVisible(room);
}

// Stretched shots: points along the length (word 26) turned by the shot's angles about x and z, n = length / 4
// steps (at most 10); seen when any lies in a visible room (the first such room into room).
bool stretchedShotSeen(const TXlev1Loaded& level, const tsl_baseshot* shot, int& room) {
  const float length = word(shot, 26);
  const int n = std::min(10, int(length * 0.25f));
  if (n <= 0) return false;
  CXmat4 r = CXmat4::Rx(shot->angles.x * kDegToRad) * CXmat4::Rz(shot->angles.z * kDegToRad);
  CXvec3 extent;
  r.mulL3x3(extent, CXvec3{0, 0, length});
  for (int k = 1; k <= n; ++k) {
    room = roomOf(level, shot->position + extent * (float(k) / float(n)));
    if (roomVisible(room)) return true;
  }
  return false;
}

// Fog of the object's room and the fog volumes before it; on or off, the specular word, and the shadow.
void fogAndShadow(const TXlev1Loaded* level, const CXvec3& eye, const ObjectDraw& d, int& shadowSlot) {
  float amount = 0;
  CXvec3 colour{0, 0, 0};
  if (level) {
    const int room = d.room;
    const CXlev1View& v = level->level;
    const TXlev1FogDistance* fog = nullptr;
    if (room >= 0 && v.blocks()[room].medium >= 0) fog = &v.media()[v.blocks()[room].medium].fog;
    // Fog volumes on the line of sight count in rooms without distance fog too.
    amount = GLlev1GetFogColor(eye, d.position, colour, fog);
  }
  if (amount <= 0.01f) {
    GLrenderFunc.StateFog(0);
    GLspr3ObjSpecular = 0xFF000000u;
    if (d.shadowSize > 0) shadowSlot = addShadow(shadowSlot, d.position, d.shadowSize, 0);
    return;
  }
  GLrenderFunc.StateFog(2);
  GLrenderFunc.StateFogColor(unsigned(colour.x * 255), unsigned(colour.y * 255), unsigned(colour.z * 255));
  if (amount < 1) {
    GLspr3ObjSpecular = uint32_t(255 - amount * 255) << 24;
    if (d.shadowSize > 0) shadowSlot = addShadow(shadowSlot, d.position, d.shadowSize, amount);
  } else {
    GLspr3ObjSpecular = 0;
  }
}

void drawBase(tsl_base* b, const CXmatTransform3& roomTransform) {
  if (!modelPresent(unsigned(b->model))) return;
  ViewState& s = view();
  s.current = roomTransform;
  basePlacement(s.current, b);
  s.objects.base = b;
  const unsigned model = unsigned(b->model);
  if (isAnimated(model)) {
    setMaterial(b);
    GLspr3DrawSpr(model, word(b, 18), s.current, phases(b), varCount(b), vars(b), &drawerParticleBase, &mergeCbBase,
                  uint32_t(b->w40));
    GLspr3SetMaterial(0, nullptr);
    if (b->flags & kBaseDrawCheck)
      GLspr3DrawSprCheck(model, word(b, 18), s.current, varCount(b), vars(b), &mergeCbBaseCheck, 0);
    if (b->flags & kBaseDrawBound) GLspr3DrawSprBound(model, word(b, 18), s.current, varCount(b), vars(b));
  } else {
    GLspr3DrawObj(model, 0, 0u, s.current, 1.0f);
  }
  s.objects.base = nullptr;
}

void drawSprite(tsl_basesprite* o, const CXmatTransform3& roomTransform) {
  if (!modelPresent(unsigned(o->model))) return;
  ViewState& s = view();
  s.current = roomTransform;
  getMatrix(s.current, o);
  s.objects.sprite = o;
  const unsigned model = unsigned(o->model);
  if (isAnimated(model))
    GLspr3DrawSpr(model, word(o, 8), s.current, nullptr, 0, nullptr, &drawerParticleSprite, nullptr, 0);
  else
    GLspr3DrawObj(model, 0, 0u, s.current, 1.0f);
  s.objects.sprite = nullptr;
}

void drawShot(tsl_baseshot* o, const CXmatTransform3& roomTransform) {
  if (!modelPresent(unsigned(o->model))) return;
  ViewState& s = view();
  s.current = roomTransform;
  getMatrix(s.current, o);
  s.objects.shot = o;
  const unsigned model = unsigned(o->model);
  const bool stretched = o->flags & kShotStretched;
  const float uScale = word(o, 26);
  if (isAnimated(model)) {
    if (stretched)
      GLspr3DrawSprScaleUV(model, o->animTime, s.current, 1, uScale, nullptr, 0, nullptr, &drawerParticleShot, nullptr);
    else
      GLspr3DrawSpr(model, o->animTime, s.current, nullptr, 0, nullptr, &drawerParticleShot, nullptr, 0);
  } else if (stretched) {
    GLspr3DrawObjScaleUV(model, 0, 0u, s.current, 1, uScale, 1.0f);
  } else {
    GLspr3DrawObj(model, 0, 0u, s.current, 1.0f);
  }
  GLspr3SetMaterial(0, nullptr);
  s.objects.shot = nullptr;
}

void drawInRooms(const ObjectDraw& d, const TXlev1Loaded* level) {
  for (const TXlev1BlockInfo& r : view().rooms) {
    if (level && r.block != d.room) continue;
    GLclipSetCamera(r.transform.camera);
    if (GLslcppObjectIsA(d.object, "base"))
      drawBase(static_cast<tsl_base*>(d.object), r.transform);
    else if (GLslcppObjectIsA(d.object, "basesprite"))
      drawSprite(static_cast<tsl_basesprite*>(d.object), r.transform);
    else
      drawShot(static_cast<tsl_baseshot*>(d.object), r.transform);
  }
}

// What stands before the camera on a driver that blends nothing: its see-through parts (the screen overlay's tint,
// the lens) are left out, as the level leaves out its fog there, instead of covering the view; the mostly opaque
// ones (the HUD's pictures) are drawn opaque.
class CameraRelativeBlends {
 public:
  CameraRelativeBlends() {
    const TXrenderInfo* info = GLrenderInfo();
    GLspr3LeaveOutBlended = info && !info->vertexAlpha && !info->textureAlpha;
  }
  ~CameraRelativeBlends() { GLspr3LeaveOutBlended = false; }
  CameraRelativeBlends(const CameraRelativeBlends&) = delete;
  CameraRelativeBlends& operator=(const CameraRelativeBlends&) = delete;
};

void drawNocam(tsl_base_nocam* o) {
  if (!modelPresent(unsigned(o->model))) return;
  const CameraRelativeBlends blends;
  ViewState& s = view();
  CXmatTransform3 fixed;
  fixed.init(CXmat4::_I, &s.fixedCamera);
  if (unsigned(o->model) == kNoLightModel) {
    s.chosen.clear();
    GLlightSet(nullptr, 0, fixed);
  } else {
    findLight(o->position, fixed);
  }
  s.current = fixed;
  getMatrix(s.current, o);
  GLclipSetCamera(&s.fixedCamera);
  GLrenderFunc.StateFog(0);
  s.objects.nocam = o;
  const unsigned model = unsigned(o->model);
  if (isAnimated(model)) {
    const bool material = GLslcppObjectIsA(o, "base_nocam_material");
    if (material) {
      auto* m = static_cast<tsl_base_nocam_material*>(o);
      GLspr3SetMaterial(m->materials.size(), m->materials.data());
    }
    GLspr3DrawSpr(model, word(o, 8), s.current, nullptr, 0, nullptr, nullptr, &mergeCbNocam, 0);
    if (material) GLspr3SetMaterial(0, nullptr);
  } else {
    GLspr3DrawObj(model, 0, 0u, s.current, 1.0f);
  }
  s.objects.nocam = nullptr;
}

// A particle object with a texture and its record vector (the first field after the particle's 27 words). The
// vector's header gives the record count and the stride: records begin with x, y, z, then a colour word when the
// colour is 0xFFFFFFFF and a size when the size is negative; further words of a record are the owner's own. Draw
// flag bit 1 draws it in the camera's own block instead of the block of its position.
void drawParticle(tsl_particle* p, const TXlev1Loaded* level) {
  const TXslClass* c = GLslcppObjectClass(p);
  const uint32_t texture = uint32_t(p->texture);
  if (!c || c->size < 28 || texture == 0) return;
  const auto* records = reinterpret_cast<const SLvec<float>*>(reinterpret_cast<const int32_t*>(p) + 27);
  const uint32_t colour = p->colour;
  const int count = SL_vector_size(records->off);
  if (count <= 0) return;
  const int stride = int(SL_vector_header(records->off)->stride);
  const int drawn = 3 + (colour == 0xFFFFFFFFu ? 1 : 0) + (p->size < 0 ? 1 : 0);
  if (stride < drawn) return;  // records too short for the fields drawn
  CXmatTransform3 own;
  own.init(CXmat4::_I, nullptr);
  getMatrix(own, p);
  const bool ownBlock = p->drawFlags & 2;
  const int room = level ? roomOf(*level, own.O2W.translation()) : -1;
  const std::vector<TXlev1BlockInfo>& rooms = view().rooms;
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (level && (ownBlock ? i != 0 : rooms[i].block != room)) continue;
    CXmatTransform3 t = rooms[i].transform;
    getMatrix(t, p);
    GLparticleDraw(texture, p->size, colour, p->drawFlags, t, count, records->data(), stride);
  }
}

}  // namespace

void drawCamView(uint32_t cameraHandle, bool isFirst, unsigned subTick) {
  ViewState& s = view();
  auto* cam = static_cast<o_camera*>(SL_resolve(cameraHandle));
  if (!cam) return;
  clearShadowSlots();
  const TXcamBase& base = GLdisplayCamBase();
  const TXviewport vp{base.centreX - base.halfWidth, base.centreY - base.halfHeight, base.halfWidth * 2,
                      base.halfHeight * 2};
  const CXvec3 angles{word(cam, 7) * kDegToRad, word(cam, 8) * kDegToRad, word(cam, 9) * kDegToRad};
  const CXvec3 eye{word(cam, 10), word(cam, 11), word(cam, 12)};
  setupMainCamera(s.camera, cam, eye, angles, vp);
  GLspr3EnvMatrix = CXmat4::Rz(angles.z) * CXmat4::Rx(angles.x) * CXmat4::Ry(angles.y) * CXmat4::T(eye * -0.02f);
  setupFixedCamera(cam, vp);
  CXmatTransform3 viewTransform;
  viewTransform.init(CXmat4::_I, &s.camera);

  gatherLights(viewTransform);
  GLlightSet(s.lights.data(), int(s.lights.size()), viewTransform);

  const TXlev1Loaded* level = drawnLevel();
  s.rooms.clear();
  if (level) {
    GLclipSetCamera(&s.camera);
    s.rooms.resize(kViewMaxRooms);
    const int n =
        GLlev1Draw(*level, viewTransform, eye, s.lights.data(), int(s.lights.size()), s.rooms.data(), kViewMaxRooms, 0);
    s.rooms.resize(size_t(std::max(0, n)));
  } else {
    TXlev1BlockInfo only{};
    only.block = -1;
    only.transform = viewTransform;
    only.camera = s.camera;
    s.rooms.push_back(only);
  }

  const unsigned gameTime = GLtimeGet() - subTick;
  std::vector<tsl_particle*> particles;
  std::vector<tsl_base_nocam*> nocams;
  int shadowSlot = kShadowFirstSlot;
  // Objects stepped in this pass draw 3D text with the script transform in this view.
  GLslcppTransform().init(CXmat4::_I, &s.camera);
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    const TXslClass* cls = GLslcppObjectClass(o);
    if (cls && cls->priority == 8) {
      const bool isBase = GLslcppObjectIsA(o, "base");
      if (isBase) {
        auto* b = static_cast<tsl_base*>(o);
        b->flags &= ~kBaseVisible;
        int room = -1;
        if ((b->flags & kBaseHidden) || !seen(level, b->position, room)) continue;
        b->flags |= kBaseVisible;
        s.current = viewTransform;
        basePlacement(s.current, b);
      } else if (GLslcppObjectIsA(o, "base_nocam")) {
        s.current.init(CXmat4::_I, &s.fixedCamera);
        getMatrix(s.current, static_cast<tsl_base_nocam*>(o));
        GLrenderFunc.StateFog(0);
        const CameraRelativeBlends blends;
        GLslcppStepObject(o, gameTime);
        continue;
      }
      GLrenderFunc.StateFog(0);
      GLslcppStepObject(o, gameTime);
      continue;
    }
    // The level halted for a menu over it, with its drawing off: its objects stay unseen (objects near the origin
    // would stand before the menu's camera).
    if (!GLhost().bDrawLevel && (o->flags & kHaltedMask)) continue;
    ObjectDraw d{o, {}, 0, -1};
    if (GLslcppObjectIsA(o, "particle")) {
      if (GLhost().bDrawLevel) particles.push_back(static_cast<tsl_particle*>(o));
      continue;
    }
    if (GLslcppObjectIsA(o, "base")) {
      auto* b = static_cast<tsl_base*>(o);
      if (b->model == 0) continue;
      b->flags &= ~kBaseVisible;
      if (b->flags & kBaseHidden) continue;
      d.position = b->position;
      if (!seen(level, d.position, d.room)) {
        const CXvec3 second{b->position.x, word(b, 8), b->position.z};
        if (!seen(level, second, d.room)) continue;
      }
      d.shadowSize = float(b->w46);
      b->flags |= kBaseVisible;
    } else if (GLslcppObjectIsA(o, "basesprite")) {
      auto* sp = static_cast<tsl_basesprite*>(o);
      if (sp->model == 0) continue;
      d.position = sp->position + CXvec3{word(sp, 12), word(sp, 13), word(sp, 14)};
      if (!seen(level, d.position, d.room)) continue;
    } else if (GLslcppObjectIsA(o, "baseshot")) {
      auto* sh = static_cast<tsl_baseshot*>(o);
      if (sh->model == 0) continue;
      d.position = sh->position;
      d.shadowSize = float(sh->w33);
      if (!seen(level, d.position, d.room) && !((sh->flags & kShotStretched) && stretchedShotSeen(*level, sh, d.room)))
        continue;
    } else if (GLslcppObjectIsA(o, "base_nocam")) {
      if (isFirst && static_cast<tsl_base_nocam*>(o)->model != 0) nocams.push_back(static_cast<tsl_base_nocam*>(o));
      continue;
    } else {
      continue;
    }
    findLight(d.position, viewTransform);
    fogAndShadow(level, eye, d, shadowSlot);
    drawInRooms(d, level);
  }
  for (tsl_base_nocam* o : nocams) drawNocam(o);

  GLrenderFunc.StateFog(0);
  if (level) GLlev1DrawDecals(*level, int(s.rooms.size()), s.rooms.data());
  for (tsl_particle* p : particles) drawParticle(p, level);
  if (level) GLlev1DrawLensflares(*level, s.rooms.data(), int(s.rooms.size()));
  if (GLhost().bNavDraw) GLnavDraw(viewTransform);
  GLclipSetCamera(&s.camera);
}
