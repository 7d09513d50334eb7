// The script library: vector and angle helpers, numbers, interpolation, object searches, water depth, entity
// lookup by target name and trigger-mode texts.
#include "game/scripts/root/gamelib/gamelib.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/root/sl_root.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_entity.h"
#include "render/xrender.h"

namespace {

// Helpers the scripts call: vector, angle and curve arithmetic on values passed by reference,
// screen rectangles for the renderer, and queries on objects and the level. The level queries
// share the loaded level `pLoaded`, check it first and give a neutral answer when there is none.
// Objects travel as handles, which are resolved before use and stored through the reference calls.
constexpr uint32_t kTargetNameKey = 0xDC584509u;
// Places counted in 32-bit words from the start of the object, read raw by fA_checkBlood; they
// must follow the layout of the world and options objects.
constexpr int kWorldOptionsWord = 8;
constexpr int kOptionsBloodWord = 154;

// The place in the table is the mode number ("touch" is 1), so an entry put in the middle
// renumbers all that follow.
constexpr const char* kModeTexts[] = {
    "def",           "touch",         "shot",      "use",       "open",      "close",     "unlock",    "lock",
    "weiche0",       "weiche1",       "isstop0",   "isstop1",   "pingpong0", "pingpong1", "autorun0",  "autorun1",
    "intermediate0", "intermediate1", "reverse",   "forward",   "backwards", "attack",    "attackfar", "attacknear",
    "attackthrow",   "walkpath",      "walkto1",   "walkto2",   "walkback",  "hide",      "callhelp",  "wander",
    "walkplayer",    "wait",          "gethealth", "getweapon", "getammo",   "activate",  "set0",      "set1",
    "set2",          "set3",          "clear0",    "clear1",    "clear2",    "clear3",    "flip0",     "flip1",
    "flip2",         "flip3"};

// The content of the block's medium; 0 for a bad medium.
int blockContent(const CXlev1View& level, int block) {
  const int medium = level.blocks()[block].medium;
  const auto media = level.media();
  return media.has(medium) ? media[medium].content : 0;
}

// Into 0..360 (a whole positive turn stays 360); an angle that is no number, or infinite, is 0. A remainder, not
// steps of 360: from 8.6e9 on, a - 360 is a again in floats.
float into360(float a) {
  if (!std::isfinite(a)) return 0;
  float r = std::fmod(a, 360.0f);
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here. 720 leaves 0 and is then
  // set to 360.
  if (r < 0) r += 360;
  if (r == 0 && a > 0) r = 360;
  return r;
}

}  // namespace

void fC_vecadd(r_vector& a, r_vector& b) { a = {a.x + b.x, a.y + b.y, a.z + b.z}; }
void fC_vecsub(r_vector& a, r_vector& b) { a = {a.x - b.x, a.y - b.y, a.z - b.z}; }
void fC_vecscale(r_vector& a, float k) { a = {a.x * k, a.y * k, a.z * k}; }
float fC_vecscalar(r_vector& a, r_vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The result is complete before it is assigned, so `out` may be the same vector as a or b.
void fD_veccross(r_vector& a, r_vector& b, r_vector& out) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// From 350 towards 10 with step 5, the difference -340 becomes 20, is cut to 5 and gives 355. The
// result is not wrapped again: 358 goes to 363, which the next call brings back to 3. Both inputs
// are made finite first, as an infinite difference would keep the loops running forever.
void fD_vecangleadjust(float& angle, float target, float step) {
  angle = into360(angle);
  float d = into360(target) - angle;
  while (d < -180) d += 360;
  while (d > 180) d -= 360;
  if (d > step) d = step;
  if (d < -step) d = -step;
  angle += d;
}

// Both ends can occur: 0 and, at 32767, exactly 1.
float fA_frandom() { return float(std::rand() % 32768) / 32767.0f; }
int fB_abs(int v) { return v < 0 ? -v : v; }
float fB_fabs(float v) { return std::fabs(v); }
int fB_round(float v) { return int(v); }
float fC_fmin(float a, float b) { return a >= b ? b : a; }
float fC_fmax(float a, float b) { return a > b ? a : b; }

void fF_catmullromsetup(float p0, float p1, float p2, float p3, r_catmullromparam& out) {
  // Coefficients of a cubic whose slope is (p2 - p0) / 2 at p1 and (p3 - p1) / 2 at p2, so
  // neighbouring pieces join smoothly. Points 0, 0, 10, 10 give -10, 15, 5, 0, and t = 0.5 yields
  // 5.
  out = {(3 * p1 - p0 - 3 * p2 + p3) / 2, (2 * p0 - 5 * p1 + 4 * p2 - p3) / 2, (p2 - p0) / 2, p1};
}

float fC_catmullromcalc(r_catmullromparam& p, float t) { return ((p.a * t + p.b) * t + p.c) * t + p.d; }

// Undoes the device part of fC_sigmakenum; a code with an empty top byte gives -1.
int fB_siggetdev(int code) { return (code >> 24) - 1; }

uint32_t fB_getfirstobject(uint32_t classId) {
  for (int i = 0; i < GLslcppObjectCount(); ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (o && GLslcppObjectIsA(o, classId)) return SL_handle(o);
  }
  return 0;
}

int fE_objlistfindradius(r_vector& centre, float radius, std::span<uint32_t> refs, int n) {
  n = std::min(n, int(std::min<size_t>(refs.size(), 1u << 30)));
  if (n <= 0) return 0;
  r_vector min{centre.x - radius, centre.y - radius, centre.z - radius};
  r_vector max{centre.x + radius, centre.y + radius, centre.z + radius};
  // The box around the sphere is searched first; the loop below then drops what lies in its
  // corners.
  const int found = fE_objlistfindarea(min, max, refs.data(), n);
  std::vector<float> distance;
  int kept = 0;
  for (int i = 0; i < found; ++i) {
    const auto* o = reinterpret_cast<const o_objlistentry*>(SL_resolve(refs[size_t(i)]));
    if (!o) continue;
    const CXvec3 c = (o->entry.min + o->entry.max) * 0.5f;
    const float dx = c.x - centre.x, dy = c.y - centre.y, dz = c.z - centre.z;
    const float d = dx * dx + dy * dy + dz * dz;
    // Both sides are squared, which spares a root and keeps the same order for the sort.
    if (d > radius * radius) continue;
    // Kept entries move down over dropped ones, so refs and `distance` share the same index.
    if (kept != i) SL_objref_set(&refs[size_t(kept)], SL_resolve(refs[size_t(i)]));
    distance.push_back(d);
    ++kept;
  }
  // Slots behind the kept ones are cleared, or they would go on naming objects outside the radius.
  for (int i = kept; i < found; ++i) SL_objref_set(&refs[size_t(i)], nullptr);
  for (int k = 1; k < kept; ++k)
    for (int l = 0; l < k; ++l)
      if (distance[size_t(k)] < distance[size_t(l)]) {
        std::swap(distance[size_t(k)], distance[size_t(l)]);
        // Through the reference calls, so each object's list of slots naming it stays right.
        TXslObject* a = SL_resolve(refs[size_t(k)]);
        SL_objref_set(&refs[size_t(k)], SL_resolve(refs[size_t(l)]));
        SL_objref_set(&refs[size_t(l)], a);
      }
  return kept;
}

// Each part must lie in 0..1, because the channels are added without clamping: a green of 2 gives
// 510 and carries into red. Fractions are cut off, so 0.5 becomes 127.
uint32_t fD_rendercolor(float r, float g, float b) {
  return 0xFF000000u + (uint32_t(int(255 * r)) << 16) + (uint32_t(int(255 * g)) << 8) + uint32_t(int(255 * b));
}

void fC_renderpointinit2d(r_renderpoint& point, uint32_t colour) {
  point.sz = 1;
  point.rhw = 1;
  point.color = colour;
  point.specular = 0;
}

void fG_renderpointinit2drect(r_renderpoint (&points)[4], float x, float y, float w, float h, uint32_t colour) {
  // The corners go round the edge, as the triangle fan needs; a crossed order would not fill the
  // rectangle.
  const float corner[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    // The zeros for depth, reciprocal w and the colours are placeholders that the next call fills
    // in; it leaves position and u, v alone.
    points[i] = {corner[i][0], corner[i][1], 0, 0, 0, 0, corner[i][2], corner[i][3]};
    fC_renderpointinit2d(points[i], colour);
  }
}

void fF_rendertexturerect(uint32_t texture, float x, float y, float w, float h) {
  r_renderpoint points[4];
  fG_renderpointinit2drect(points, x, y, w, h, 0xFFFFFFFFu);
  GLrenderFunc.StateTexture(texture, 0);
  GLrenderFunc.Draw(kPrimTriangleFan, points, 4);
}

// The device is stored one higher, so device 0 with object code 5 gives 0x01000005.
uint32_t fC_sigmakenum(int device, int object) {
  unsigned objectClass = 0, code = 0;
  if (!GLinputObjectEnum(device, object, objectClass, code)) code = 0;
  return (uint32_t(device + 1) << 24) + code;
}

float fC_tracelinesimple(r_vector& from, r_vector& delta) {
  if (!pLoaded || !pLoaded->level.valid()) return 1;
  int entity = -1;
  return GLlev1CDlineThroughLevel(*pLoaded, CXvec3(from.x, from.y, from.z), CXvec3(delta.x, delta.y, delta.z), 0,
                                  nullptr, &entity, nullptr);
}

void fA_preloadAllgBits() {}

void fD_checkWaterLevel(r_vector& position, float& depth, float step) {
  depth = 0;
  // A step of 0 would sample the same point forever, as the depth would never reach 3.
  if (step <= 0 || !pLoaded || !pLoaded->level.valid()) return;
  const float water = GLlev1GlobalWaterGetPos();
  // Samples go straight down from the point, and depth keeps the offset of the last one that did
  // not end the walk. With step 0.5 the loop ends at the latest after seven samples, at depth 3.
  for (int k = 0; depth < 3; ++k) {
    const CXvec3 p{position.x, position.y - float(k) * step, position.z};
    const int block = GLlev1FindBlock(*pLoaded, p);
    if (block < 0) return;
    if (!pLoaded->level.blocks().has(block)) D_crash("#1200/%i/%i", block, int(pLoaded->level.blocks().size()));
    if (p.y <= water && blockContent(pLoaded->level, block) == 0) return;
    depth = float(k) * step;
  }
}

// p only selects the block, while y alone is compared with the water, so the two heights may
// differ.
int GLgameContentAt(const CXvec3& p, float y) {
  if (!pLoaded || !pLoaded->level.valid()) return 0;
  const int block = GLlev1FindBlock(*pLoaded, p);
  if (block < 0) return 0;
  if (!pLoaded->level.blocks().has(block)) D_crash("#1200/%i/%i", block, int(pLoaded->level.blocks().size()));
  return y <= GLlev1GlobalWaterGetPos() ? blockContent(pLoaded->level, block) : 1;
}

int fA_checkBlood() {
  TXslObject* world = fA_getworldobject();
  if (!world) return 0;
  const TXslObject* options = SL_resolve(reinterpret_cast<const uint32_t*>(world)[kWorldOptionsWord]);
  const TXslClass* c = options ? GLslcppObjectClass(options) : nullptr;
  // An options object too short to hold the blood word answers 0 instead of being read past its
  // end.
  if (!c || c->size <= uint32_t(kOptionsBloodWord)) return 0;
  return reinterpret_cast<const int32_t*>(options)[kOptionsBloodWord];
}

int fC_lev1targetname(TXslString& name, r_vector& out) {
  out = {0, 0, 0};
  if (!pLoaded || !pLoaded->entities.valid()) return 0;
  const TXslCText wanted(name);
  for (int e = 0; e < pLoaded->entities.count(); ++e) {
    const char* text = GLslEntityProperty(e, kTargetNameKey);
    if (!text || std::strcmp(text, wanted) != 0) continue;
    const char* origin = GLslEntityProperty(e, GLcrc32("origin"));
    // An entity found without an "origin" still returns 1, with `out` left at zero. The first
    // matching entity wins.
    if (origin) GLslParseVector(origin, out);
    return 1;
  }
  return 0;
}

// Known modes return a table text and leave the buffer alone; otherwise the result points into the
// buffer and lasts only as long as it does.
const char* GLgameTriggerModeText(int mode, char (&buffer)[16]) {
  if (mode >= 0 && mode < int(std::size(kModeTexts))) return kModeTexts[mode];
  std::snprintf(buffer, sizeof buffer, "?%i", mode);
  return buffer;
}

void fC_trig2string(int mode, TXslString& out) {
  char buffer[16];
  SL_textback(out, GLgameTriggerModeText(mode, buffer));
}
