// Traces against the models of script objects, the part-transform accumulator, and the shot flight simulation.
//
// The grid's line check and the model's part callback take no user argument: a trace keeps its state in a context
// on the stack made current for its duration, so a trace started from a touch method leaves the outer one intact.
#include "trace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/xsl_id.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xforcefield.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"
#include "level/xobjlist.h"
#include "level/xobjlist_reach.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "model/xspr3_line.h"
#include "physics.h"

namespace {

// Finds where a segment meets the figures of script objects, composes part matrices for script
// checks and flies simulated shots. f_traceline_objects makes a TraceContext current and lets the
// object grid call tracelineCheck for its candidates, which places the object through getMatrix,
// tests its figure and merged children and leaves the part in the context. The basecheck and
// nocamcheck functions share gAccumulator, so an init has to come before the adds, and the adds
// before the query. f_baseshotsim combines the object trace with the level trace step by step and
// moves no object.
constexpr float kDegToRad = 0.017453292f;
// Bounds the walks up the parent chain and the recursion through merged children, so that a cycle
// of references ends after 32 links instead of hanging.
constexpr int kMaxParentDepth = 32;
constexpr int kMaxSimSteps = 1 << 16;
// How far a figure's check spheres may stand out of its grid box (arms held out, a wide hit sphere on a slim body):
// the object list searches that much around each box.
constexpr float kCheckReach = 1.0f;
// The object list takes answers below 1 as hits; a check sphere whose nearest point is the segment's end is one.
constexpr float kAtTheEnd = 0.99999994f;

// State of one running object trace. start and end are absolute points, and merge[i] holds a
// placement only while mergeSeen[i] is set; both are refilled for the entry being tested.
struct TraceContext {
  const TXslObject* ignore = nullptr;
  CXvec3 start, end;
  unsigned part = 0;
  // Merged-child placements reported by the part callback (index 0 and 1, first report each).
  bool mergeSeen[2] = {false, false};
  CXmatTransform3 merge[2];
  TraceContext* outer = nullptr;
};
TraceContext* pCurTrace = nullptr;

// The grid entry lies seven 32-bit words (28 bytes) into the script object, so stepping back that
// far gives the object. This holds only for entries embedded in a script object.
TXslObject* objectOfGridEntry(TXobjlistEntry* e) {
  return reinterpret_cast<TXslObject*>(reinterpret_cast<uint32_t*>(e) - 7);
}

int varCountOf(const tsl_base* o) { return o->vars.size(); }
const TXspr3Var* varsOf(const tsl_base* o) { return reinterpret_cast<const TXspr3Var*>(o->vars.data()); }

// Collects what the figure check of the carrier reports, for mergedHit to use afterwards. Reports
// outside a trace, or with an index other than 0 and 1, are dropped, which keeps the array access
// in range.
void mergeCallback(int index, const CXmatTransform3& t) {
  TraceContext* c = pCurTrace;
  if (!c || index < 0 || index > 1 || c->mergeSeen[index]) return;
  c->mergeSeen[index] = true;
  c->merge[index] = t;
}

// Only figures carry the check points a line meets: a base drawn as a plain mesh (a decoration) is passed by, where
// the figure lookup used to end the program as soon as a shot's line came near one.
bool isFigure(int model) {
  unsigned kind = 0, cls = 0;
  return model != 0 && GLbitGetType(unsigned(model), 0, &kind, &cls) && kind == kSpr3Kind && cls == kSpr3Class;
}

// The merged children (words 37, 38) tested in the placements their parent's parts reported; the first hit wins.
bool mergedHit(TraceContext& c, const tsl_base* o, unsigned& part, float& fraction) {
  for (int i = 0; i < 2; ++i) {
    if (!c.mergeSeen[i]) continue;
    const auto* child = static_cast<const tsl_base*>(o->objects[i].get());
    if (!child || !GLslcppObjectIsA(child, "base") || !isFigure(child->model)) continue;
    // The marker supplies the place, so only the child's angles are added, in the yaw, pitch, roll
    // order of getMatrix; its own position and scale play no part. The check below gets no
    // callback, so children merged onto this child are not tested here.
    CXmatTransform3 t = c.merge[i];
    t.rRy(child->angles.y * kDegToRad);
    t.rRx(child->angles.x * kDegToRad);
    t.rRz(child->angles.z * kDegToRad);
    float f = 2.0f;
    const unsigned hit =
        GLspr3CDlineSpriteCheck(unsigned(child->model), GLwordFloat(const_cast<tsl_base*>(child), 18), t, c.start,
                                c.end, varCountOf(child), varsOf(child), nullptr, &f, uint32_t(child->w40));
    if (hit != kSpr3NoHit) {
      part = hit;
      fraction = f;
      return true;
    }
  }
  return false;
}

float tracelineCheck(const CXvec3&, const CXvec3&, TXobjlistEntry* entry, void*) {
  TraceContext* c = pCurTrace;
  TXslObject* object = objectOfGridEntry(entry);
  // A result of 1 tells the grid that nothing was hit and the line goes on. Leaving out the
  // ignored object lets a trace start inside the one that sent it.
  if (!c || object == c->ignore || !GLslcppObjectIsA(object, "base")) return 1.0f;
  auto* o = static_cast<tsl_base*>(object);
  if (!isFigure(o->model)) return 1.0f;
  CXmatTransform3 t;
  // getMatrix multiplies onto what it finds, so the transform must start as the identity.
  t.init(CXmat4::_I, nullptr);
  getMatrix(t, o);
  // Cleared for this entry; otherwise a placement reported by the previous object would put this
  // one's children in the wrong place.
  c->mergeSeen[0] = c->mergeSeen[1] = false;
  float fraction = 2.0f;
  unsigned part = GLspr3CDlineSpriteCheck(unsigned(o->model), GLwordFloat(o, 18), t, c->start, c->end, varCountOf(o),
                                          varsOf(o), mergeCallback, &fraction, uint32_t(o->w40));
  unsigned mergedPart = 0;
  float mergedFraction = 2.0f;
  // A hit on a merged child replaces the carrier's own hit without comparing the fractions, so the
  // reported part then belongs to the child's figure.
  if (mergedHit(*c, o, mergedPart, mergedFraction)) {
    part = mergedPart;
    fraction = mergedFraction;
  }
  // Written as a negated comparison so that a NaN fraction is refused as well as the initial 2.
  if (part == kSpr3NoHit || !(fraction <= 1.0f)) return 1.0f;
  fraction = std::min(fraction, kAtTheEnd);
  if (tsl_baseshot* shot = GLphysicsCurrentShot(); shot && (o->flags & kBaseTouchOnly)) {
    // Both methods run script code that may delete either object, so handles are taken first and
    // resolved again before each call. Returning 1 afterwards lets the shot's line pass through.
    // With no current shot, a touch-only object is hit like any other.
    const uint32_t oh = SL_handle(o), sh = SL_handle(shot);
    SL_guarded([&] {
      if (TXslObject* other = SL_resolve(oh); other && SL_resolve(sh)) SL_call(other, slot_base_touchedShot, shot);
    });
    SL_guarded([&] {
      if (TXslObject* other = SL_resolve(oh); other && SL_resolve(sh))
        SL_call(shot, slot_baseshot_touchedObject, other);
    });
    return 1.0f;
  }
  c->part = part;
  return fraction;
}

CXmat4 gAccumulator = CXmat4::_I;

// Model 0 yields the identity, so an object without a model adds no part transform but still adds
// its angles and position.
CXmat4 partMatrix(int model, float time, int part, int subPart) {
  CXmat4 m = CXmat4::_I;
  if (model != 0) GLspr3GetMatrix(unsigned(model), time, m, part, subPart);
  return m;
}

// Rz(roll), Rx(pitch), Ry(yaw), each multiplied on the left.
CXmat4 turned(const CXvec3& degrees, const CXmat4& m) {
  return CXmat4::Ry(degrees.y * kDegToRad) *
         (CXmat4::Rx(degrees.x * kDegToRad) * (CXmat4::Rz(degrees.z * kDegToRad) * m));
}

}  // namespace

void getMatrix(CXmatTransform3& t, const tsl_base* object) {
  const tsl_base* chain[kMaxParentDepth];
  int n = 0;
  // The chain is gathered from the object upwards and replayed from the outermost ancestor down,
  // because the r-calls multiply on the right. For C on B on A it holds C, B, A and is applied as
  // A, B, C. A parent that is not a `base` ends it.
  for (const tsl_base* o = object; o && n < kMaxParentDepth;) {
    chain[n++] = o;
    const TXslObject* parent = o->parent.get();
    o = parent && GLslcppObjectIsA(parent, "base") ? static_cast<const tsl_base*>(parent) : nullptr;
  }
  for (int i = n - 1; i >= 0; --i) {
    const tsl_base* o = chain[i];
    t.rT(o->position);
    t.rRy(o->angles.y * kDegToRad);
    t.rRx(o->angles.x * kDegToRad);
    t.rRz(o->angles.z * kDegToRad);
    // Scale comes last at its own level but before the next level's translation, so a parent's
    // scale also stretches the offsets of its children.
    t.rS(o->scale);
  }
}

float f_traceline_objects(const CXvec3& start, const CXvec3& delta, const TXslObject* ignore, tsl_base** hit,
                          unsigned* part) {
  TraceContext c;
  c.ignore = ignore;
  c.start = start;
  c.end = start + delta;
  c.outer = pCurTrace;
  pCurTrace = &c;
  TXobjlistEntry* entry = nullptr;
  // Widens the grid search for as long as it lives, so it has to be constructed before CDline
  // runs.
  const GLobjlistLineReach reach(kCheckReach);
  const float f = GLobjlist.active() ? GLobjlist.CDline(start, delta, tracelineCheck, &entry, nullptr) : 1.0f;
  // The context is a local of this call; without restoring the outer one, later callbacks would
  // read a dead stack frame.
  pCurTrace = c.outer;
  if (hit) *hit = entry && f < 1.0f ? static_cast<tsl_base*>(objectOfGridEntry(entry)) : nullptr;
  if (part) *part = c.part;
  return entry ? f : 1.0f;
}

// ---------------------------------------------------------------- part-transform accumulator

void f_basecheckinit() { gAccumulator = CXmat4::_I; }

// Multiplies on the left, so a chain is added from the innermost object outwards. The position is
// left out here; f_basecheckaddtop applies it for the last object.
void f_basecheckadd(const tsl_base* o, int part, int subPart) {
  gAccumulator = partMatrix(o->model, GLwordFloat(const_cast<tsl_base*>(o), 18), part, subPart) * gAccumulator;
  gAccumulator = turned(o->angles, gAccumulator);
}

void f_basecheckaddtop(const tsl_base* o, int part, int subPart) {
  f_basecheckadd(o, part, subPart);
  gAccumulator = CXmat4::T(o->position) * gAccumulator;
  int depth = 0;
  // Parents contribute their angles and position, but neither a part matrix nor their scale,
  // unlike the chain in getMatrix.
  for (const TXslObject* p = o->parent.get(); p && GLslcppObjectIsA(p, "base") && depth < kMaxParentDepth; ++depth) {
    const auto* parent = static_cast<const tsl_base*>(p);
    gAccumulator = CXmat4::T(parent->position) * turned(parent->angles, gAccumulator);
    p = parent->parent.get();
  }
}

// Overwrites the point with its transformed place and leaves the accumulator as it is, so several
// points can be asked for after one chain of adds.
void f_basecheckquery(CXvec3& point) { point = gAccumulator * point; }

// The animation time of this class sits in word 8 rather than 18. Its angles are not applied here
// but in f_nocamcheckaddtop, which scales, then turns, then translates, and follows no parents.
void f_nocamcheckadd(const tsl_base_nocam* o, int part, int subPart) {
  gAccumulator = partMatrix(o->model, GLwordFloat(const_cast<tsl_base_nocam*>(o), 8), part, subPart) * gAccumulator;
}

void f_nocamcheckaddtop(const tsl_base_nocam* o, int part, int subPart) {
  f_nocamcheckadd(o, part, subPart);
  gAccumulator = CXmat4::T(o->position) * turned(o->angles, CXmat4::S(o->scale) * gAccumulator);
}

const CXmat4& GLtraceAccumulator() { return gAccumulator; }

// ---------------------------------------------------------------- points of merged figures

namespace {

// The placements of every part of figure view v, object o at its current frame placed at `base`: t[i + 1] is the
// placement of part parts[i]. Returns the number of parts.
int figurePartPlacements(const CXspr3View& v, const tsl_base* o, const CXmatTransform3& base,
                         std::vector<CXmatTransform3>& t, uint32_t (&parts)[kSpr3MaxParts]) {
  // One element more than the largest part count, because part placements begin at index 1.
  t.resize(kSpr3MaxParts + 1);
  return GLspr3CalcMatrix(v, GLspr3CurrentFrame(v, GLwordFloat(const_cast<tsl_base*>(o), 18)), varCountOf(o), varsOf(o),
                          base, t.data(), 0, parts);
}

// The placement of object o's merge marker `index` at o's current frame, o placed at `base`.
bool mergeMarkerPlacement(const tsl_base* o, const CXmatTransform3& base, int index, CXmatTransform3& out) {
  const CXspr3View v = GLspr3GetSpr3(unsigned(o->model));
  if (!v.valid()) return false;
  std::vector<CXmatTransform3> t;
  uint32_t parts[kSpr3MaxParts];
  const int n = figurePartPlacements(v, o, base, t, parts);
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj part = v.part(parts[i]);
    if (part.marker() && part.texKey == kSpr3MarkMerge && part.sub == index) {
      out = t[size_t(i) + 1];
      return true;
    }
  }
  return false;
}

// Depth-first search from the root's figure through its two merge slots, carrying the placement
// down. If the target is found but lacks the point, that branch fails and the remaining slots are
// still tried.
bool mergedCheckPoint(const tsl_base* o, const CXmatTransform3& placed, const tsl_base* target, unsigned key,
                      CXvec3& out, int depth) {
  if (!isFigure(o->model)) return false;
  const float time = GLwordFloat(const_cast<tsl_base*>(o), 18);
  if (o == target) {
    // Tested before the calculation so that a missing point leaves `out` as the caller had it.
    if (!GLspr3DoesCheckExist(unsigned(o->model), time, key)) return false;
    GLspr3CalcCheck(unsigned(o->model), time, placed, 1, &key, &out, varCountOf(o), varsOf(o));
    return true;
  }
  if (depth >= kMaxParentDepth) return false;
  for (int i = 0; i < 2; ++i) {
    const TXslObject* child = o->objects[i].get();
    if (!child || !GLslcppObjectIsA(child, "base")) continue;
    const auto* c = static_cast<const tsl_base*>(child);
    CXmatTransform3 at;
    if (!mergeMarkerPlacement(o, placed, i, at)) continue;
    at.rRy(c->angles.y * kDegToRad);
    at.rRx(c->angles.x * kDegToRad);
    at.rRz(c->angles.z * kDegToRad);
    if (mergedCheckPoint(c, at, target, key, out, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool GLtraceMeshGroupOrigin(const tsl_base* o, int group, CXvec3& out) {
  if (!o || !isFigure(o->model) || group < 0 || group > 15) return false;
  const CXspr3View v = GLspr3GetSpr3(unsigned(o->model));
  if (!v.valid() || !(v.flags() & kSpr3FlagGroups)) return false;
  CXmatTransform3 base;
  base.init(CXmat4::_I, nullptr);
  getMatrix(base, o);
  std::vector<CXmatTransform3> t;
  uint32_t parts[kSpr3MaxParts];
  const int n = figurePartPlacements(v, o, base, t, parts);
  for (int i = 0; i < n; ++i) {
    const TXspr3FrameObj part = v.part(parts[i]);
    // Markers are sorted out first, since their mesh field holds the marker value and not a mesh
    // whose group could be looked up.
    if (part.marker() || v.meshGroup(part.mesh) != uint32_t(group)) continue;
    out = t[size_t(i) + 1].O2W.translation();
    return true;
  }
  return false;
}

bool GLtraceMergedCheckPoint(const tsl_base* root, const tsl_base* target, unsigned key, CXvec3& out) {
  if (!root || !target) return false;
  CXmatTransform3 t;
  t.init(CXmat4::_I, nullptr);
  getMatrix(t, root);
  return mergedCheckPoint(root, t, target, key, out, 0);
}

// ---------------------------------------------------------------- shot simulation

bool GLtraceForceAt(const CXvec3& p, CXvec3& force) {
  if (!pLoaded) return false;
  const int block = GLlev1FindBlock(*pLoaded, p);
  if (block < 0) return false;
  const auto blocks = pLoaded->level.blocks();
  const auto media = pLoaded->level.media();
  int medium = blocks.has(block) ? blocks[block].medium : -1;
  // y grows downwards, so a larger y than the water level means the point is submerged. The first
  // medium with content 1 then takes the place of the block's own medium.
  if (GLlev1GlobalWaterGetPos() < p.y) {
    for (uint32_t i = 0; i < media.size(); ++i)
      if (media[i].content == 1) {
        medium = int(i);
        break;
      }
  }
  // Zeroed before the medium is read, so a block without a medium still starts from a defined
  // force. The field query comes last because the assignment from the medium would overwrite its
  // result.
  force = {0, 0, 0};
  if (media.has(medium)) force = {media[medium].fog.force[0], media[medium].fog.force[1], media[medium].fog.force[2]};
  GLforcefieldQuery(p, force);
  return true;
}

namespace {
bool checkEntityCollisionShotSim(void* entityObject) {
  return !(static_cast<TXlev1EntityInfo*>(entityObject)->flags & kLev1EntityPassThrough);
}
}  // namespace

float f_baseshotsim(const CXvec3& start, CXvec3 v, const TXslObject* ignore, float maxTime, int bounces, float factor,
                    bool media, CXvec3& end, tsl_base** hit) {
  const GLphysicsNoShot noShot;
  CXvec3 p = start;
  float t = 0;
  if (hit) *hit = nullptr;
  // Bounded, so that an endless max time with a resting shot ends too.
  for (int step = 0; pLoaded && step < kMaxSimSteps; ++step) {
    if (t >= maxTime) {
      t = maxTime;
      break;
    }
    const float speed2 = v * v;
    // A step covers about one unit: speed 4 gives 0.25 s. Above speed 10 the lower limit of 0.1 s
    // rules, so speed 50 flies 5 units per step, and a nearly resting shot advances by whole
    // seconds.
    const float dt = speed2 > 0.1f ? std::max(1.0f / std::sqrt(speed2), 0.1f) : 1.0f;
    if (GLlev1FindBlock(*pLoaded, p) < 0) break;
    if (media) {
      CXvec3 force;
      if (GLtraceForceAt(p, force)) v += force * dt;
    }
    CXvec3 move = v * dt;
    TXlev1Border plane{};
    int entity = -1;
    const float tL = GLlev1CDlineThroughLevel(*pLoaded, p, move, 0, &plane, &entity, checkEntityCollisionShotSim);
    tsl_base* object = nullptr;
    const float tO = f_traceline_objects(p, move, ignore, &object, nullptr);
    // The strict comparison gives a tie between object and level to the level, which then counts
    // as a bounce. An object hit ends the flight whatever bounces remain.
    if (tO < tL) {
      p += move * tO;
      end = p;
      if (hit) *hit = object;
      return t + dt * tO;
    }
    if (tL >= 1) {
      p += move;
      t += dt;
      continue;
    }
    // Stops a thousandth of the move short of the plane, so that the next trace does not start on
    // it and meet the same wall again.
    if (tL > 0.001f) {
      p += move * (tL - 0.001f);
      t += dt * (tL - 0.001f);
    }
    // With 0 bounces the first wall ends the flight; with 2, two walls reflect the shot and the
    // third ends it.
    if (--bounces < 0) break;
    const CXvec3 n{plane.normal[0], plane.normal[1], plane.normal[2]};
    const float n2 = n * n;
    // A plane with a zero normal cannot be normalised and is treated as facing straight up, which
    // is negative y.
    const CXvec3 unitN = n2 > 0 ? n / std::sqrt(n2) : CXvec3{0, -1, 0};
    reflect(move, unitN);
    reflect(v, unitN);
    v *= factor;
    if (v * v < 0.001f) break;
  }
  end = p;
  return t;
}

// ---------------------------------------------------------------- entity texture, model parts

int f_baseentity_getFirstSolidTexture(const tsl_baseentity* entity) {
  const CXlev1View* g = GLlev1GeometryGet(*GLentityInfo(const_cast<tsl_baseentity*>(entity)));
  if (!g) return 0;  // an entity without geometry has no texture
  const auto blocks = g->blocks();
  const auto solids = g->solids();
  const auto planes = g->planes();
  const auto materials = g->materials();
  if (blocks.empty() || blocks[0].solidCount <= 0 || !solids.has(blocks[0].firstSolid)) return 0;
  const TXlev1Solid& solid = solids[blocks[0].firstSolid];
  if (solid.planeCount <= 0 || !planes.has(solid.firstPlane)) return 0;
  const int32_t material = planes[solid.firstPlane].material;
  return materials.has(material) ? int(materials[material].texture) : 0;
}

using TXgetobj3Func = void(int key, r_vector& world, r_vector& relative, r_vector& direction);

// Works in two passes: the visible parts are first copied into a list, then the script function is
// called from that list alone.
void f_base_getobj3(tsl_base* object, uint32_t function) {
  TXgetobj3Func* fn = SL_getfunction<TXgetobj3Func>(function);
  if (!fn) {
    D_safelog("getobj3: keine Funktion %08x mit dieser Signatur\n", function);
    return;
  }
  struct Part {
    int key;
    CXvec3 world, direction;
  };
  std::vector<Part> parts;
  const uint32_t handle = SL_handle(object);
  const CXvec3 position = object->position;
  {
    const CXspr3View v = GLspr3GetSpr3(unsigned(object->model));
    if (!v.valid()) return;
    CXmatTransform3 base;
    // Built from the object's own position and angles; parents and scale are not included, unlike
    // getMatrix.
    base.init(CXmat4::T(position) * CXmat4::Ry(object->angles.y * kDegToRad) *
                  CXmat4::Rx(object->angles.x * kDegToRad) * CXmat4::Rz(object->angles.z * kDegToRad),
              nullptr);
    const float duration = v.duration();
    float time = GLwordFloat(object, 18);
    // Wraps a running time into the sequence: with a duration of 5, time 12 reads the frame at 2.
    // A duration of 0 is left out, as fmod would give NaN.
    if (duration > 0) time = std::fmod(time, duration);
    std::vector<CXmatTransform3> matrices(kSpr3MaxParts + 1);
    uint32_t offs[kSpr3MaxParts];
    const int n = GLspr3CalcMatrix(v, GLspr3CurrentFrame(v, time), varCountOf(object), varsOf(object), base,
                                   matrices.data(), 0, offs);
    const bool groups = v.flags() & kSpr3FlagGroups;
    for (int i = 0; i < n; ++i) {
      const TXspr3FrameObj o = v.part(offs[i]);
      if (o.mesh == kSpr3Marker) continue;
      // A set bit in w40 hides the mesh group of that number, so a value of 6 hides groups 1 and
      // 2. The mask with 15 keeps the shift in range.
      if (groups && (uint32_t(object->w40) & (1u << (v.meshGroup(o.mesh) & 15)))) continue;
      CXvec3 at, angles, scale;
      matrices[size_t(i) + 1].O2W.decompose(at, angles, scale, 0);
      parts.push_back({int(v.meshId(o.mesh)), at, angles});
    }
  }
  // The script runs after the model is read: it may drop cache entries or kill the object.
  for (const Part& p : parts) {
    if (!SL_resolve(handle)) return;
    r_vector world{p.world.x, p.world.y, p.world.z};
    // Uses the position saved at the start, because an earlier call may have moved the object
    // while the part places are still the old ones.
    const CXvec3 rel = p.world - position;
    r_vector relative{rel.x, rel.y, rel.z};
    // The script side turns things in degrees.
    const CXvec3 degrees = p.direction * (1.0f / kDegToRad);
    r_vector direction{degrees.x, degrees.y, degrees.z};
    fn(p.key, world, relative, direction);
  }
}
