// Fuzz target: a level entry with its entity entry through the validation pass; a level that passes is then
// listed, checked, queried, walked for preloading and changed at run time (entity turns, face finds, decals,
// splits, border moves, mirrors, material swaps) and asked through the script natives (entity properties as text,
// numbers and vectors; point, line and ellipsoid tests; breakable solids; materials) with arguments drawn from the
// input, a bounded number of operations per input, none of which may touch anything outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "lev1_fuzz_support.h"
#include "level/xlev1_change.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "level/xlev1_split.h"
#include "level/xpreload.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"
#include "tools/lib/level/lev1_info.h"

namespace {

using lev1fuzz::quiet;
using lev1fuzz::validated;

// Bounds the run time of one input: change() makes this many draws of an operation, whatever the
// input's length.
constexpr int kOperations = 24;

// Arguments drawn from the input: points mostly inside the level box.
class Args : public lev1fuzz::Stream {
 public:
  // Only a reference to the header is kept, so the level bytes must outlive the Args object.
  Args(const uint8_t* data, size_t size, const TXlev1& h) : Stream(data, size), h_(h) {}
  // Reaches one step past both ends on purpose: for n = 10, next() % 12 is 0 to 11 and the result
  // -1 to 10, where -1 and 10 are not valid indices. With n zero or negative the result is -1 and
  // nothing is drawn from the stream.
  int index(int n) { return n > 0 ? int(next() % uint32_t(n + 2)) - 1 : -1; }
  CXvec3 point() { return Stream::point(h_, 1); }
  // Not normalised: the length varies, and a component may now and then be a raw bit pattern such
  // as NaN.
  CXvec3 direction() { return {number(-1, 1), number(-1, 1), number(-1, 1)}; }

 private:
  const TXlev1& h_;
};

r_vector rv(const CXvec3& v) { return {v.x, v.y, v.z}; }
uint32_t materialKey(const CXlev1View& view, Args& a);

// A property key of an entity of the input, or any key.
uint32_t propertyKey(const CXlev1EntityView& ents, Args& a) {
  // An index outside the entities, or one draw in four, gives an arbitrary key, so lookups that
  // find nothing are tried as well as real ones.
  const int e = a.index(ents.count());
  if (e < 0 || e >= ents.count() || a.next() % 4 == 0) return a.next();
  const TXlev1EntityRecord r = ents.record(e);
  // The test for zero also keeps the modulo from dividing by zero.
  return r.propCount ? ents.prop(r, a.next() % r.propCount).key : a.next();
}

// The script natives over the level as the current one.
void askNatives(const TXlev1Loaded& loaded, Args& a) {
  // The natives take no level argument, so the caller must have pointed pLoaded at this level
  // first. Each call runs one of four groups.
  const CXlev1View& view = loaded.level;
  const int entities = loaded.entities.count();
  switch (a.next() % 4) {
    case 0: {
      const int e = a.index(entities);
      const uint32_t key = propertyKey(loaded.entities, a);
      // Filled by the string query and then used as the value to search for, so the search can
      // meet text that really occurs in the level.
      SLstr<16> text;
      int n = 0;
      r_vector v{};
      (void)fD_lev1entitystring(e, key, *text.s());
      (void)fD_lev1entityfixed(e, key, n);
      (void)fD_lev1entityvector(e, key, v);
      (void)fC_lev1entityfindprop(key, a.index(entities));
      (void)fD_lev1entityfindpropvalue(key, *text.s(), a.index(entities));
      break;
    }
    case 1: {
      // The radii come from direction(), so they can be zero or negative.
      r_vector p = rv(a.point()), d = rv(a.direction() * a.number(0, 64)), radii = rv(a.direction());
      r_plane plane;
      float fraction;
      int entity;
      (void)fG_lev1cdline(p, d, a.next(), plane, fraction, entity);
      (void)fH_lev1cdellipsemove(p, radii, d, a.next(), plane, fraction, entity);
      (void)fD_lev1cdellipseinlevel(p, radii, a.next());
      (void)fC_lev1cdpointinlevel(p, a.next());
      (void)fC_lev1cdpointinentity(a.index(entities), p);
      (void)fB_lev1findblock(p);
      (void)fB_lev1findmaterialfrompos(p);
      break;
    }
    case 2: {
      r_vector p = rv(a.point());
      // The span passed on covers 0 to 8 of these, so both an empty and a completely full result
      // buffer occur.
      r_splitter found[8];
      (void)fE_lev1findsplitter(p, a.number(0, 64), std::span(found, a.next() % 9), int(a.next() % 12) - 2);
      r_vector mid;
      (void)fC_lev1entitygetmidpoint(a.index(entities), mid);
      break;
    }
    default: {
      const int m = a.index(int(view.materials().size()));
      r_lev1material words{};
      // Only words that were read successfully are written back; an index outside the materials
      // that is refused by the read never reaches the write.
      if (fC_lev1getmaterial(m, words)) (void)fC_lev1setmaterial(m, words);
      (void)fB_lev1findmaterial(materialKey(view, a));
      (void)fB_lev1seekroom(a.next());
      (void)fB_lev1entityclass(a.index(entities));
      break;
    }
  }
}

// The key of an existing material where the drawn index hits one, otherwise an arbitrary number.
// The has() check must come before the lookup because index() can return -1 or the size itself.
uint32_t materialKey(const CXlev1View& view, Args& a) {
  const int m = a.index(int(view.materials().size()));
  return m >= 0 && view.materials().has(m) ? view.materials()[m].key : a.next();
}

// Run-time operations on a validated level; entity infos live only for this input.
void change(const CXlev1View& view, const CXlev1EntityView& ents, Args& a) {
  // Shared by all operations below, so each one works on what the earlier ones left behind.
  TXlev1Loaded loaded;
  loaded.level = view;
  loaded.entities = ents;
  loaded.infos.assign(size_t(std::max(view.header().entitySlots, 0)), nullptr);
  std::vector<TXlev1EntityInfo> infos(4);
  const int blocks = int(view.blocks().size()), solids = int(view.solids().size());
  for (int op = 0; op < kOperations; ++op) {
    // Values 0 to 7 have their own case and 8 falls to the default, the texture move.
    switch (a.next() % 9) {
      case 0: {
        TXlev1EntityInfo& e = infos[a.next() % infos.size()];
        // The same info can be picked again by a later operation, so create() also runs on one
        // that is already in use, and with slot numbers just outside the range.
        e.create(loaded, &ents, a.index(view.header().entitySlots));
        for (float& angle : e.angle) angle = a.number(-720, 720);
        // The angles were written directly to the field, so the info is marked before update() is
        // called.
        e.setDirty();
        e.update(loaded);
        (void)e.getVecSize(a.direction());
        break;
      }
      case 1: {
        int face = -1;
        CXvec3 hit;
        (void)GLlev1FindSolidFromPoint(view, a.point(), face, hit);
        break;
      }
      case 2:
        (void)GLlev1DecalAdd(view, a.point(), a.next() | 1, a.next(), a.number(0, 4), a.number(-7, 7),
                             int(a.next() % 3000), a.number(0, 0.01f), int(a.next() % 5104) - 2);
        GLlev1DecalStep(a.next() % 2000);
        break;
      case 3:
        (void)GLlev1GenPolySplitter(view, a.index(solids), a.point(), a.direction(), a.next() % 4 == 0, 1,
                                    int(a.next() % 160) - 8,
                                    [](const CXvec3&, TXobj3Create& mesh) { (void)GLspr3CreateObj3(mesh); });
        break;
      case 4:
        GLlev1MoveRoomBorder(loaded, a.index(blocks), a.direction(), a.direction() * a.number(0, 2),
                             a.next() % 2 ? materialKey(view, a) : 0);
        break;
      case 5: {
        const int s = a.index(solids);
        // The face is drawn around the solid's real plane count; for a solid that does not exist 6
        // stands in, giving -1 to 6.
        GLlev1DestroyMirror(view, s, a.index(view.solids().has(s) ? view.solids()[s].planeCount : 6));
        break;
      }
      case 7:
        // Points at a local variable, so it is cleared right after the natives return and never
        // outlives this function.
        pLoaded = &loaded;
        askNatives(loaded, a);
        pLoaded = nullptr;
        break;
      case 6:
        GLlev1BlockSetMaterial(loaded, a.index(blocks), materialKey(view, a), materialKey(view, a));
        break;
      default:
        // The last three entries stay 0, 0, 1 and only the other six vary.
        GLlev1MoveTexture(view, a.index(blocks), materialKey(view, a),
                          CXmat3{a.number(-2, 2), a.number(-2, 2), a.number(-2, 2), a.number(-2, 2), a.number(-2, 2),
                                 a.number(-2, 2), 0, 0, 1});
        break;
    }
  }
  // Runs on all four infos, including those no operation ever created.
  for (TXlev1EntityInfo& e : infos) e.destroy();
  // Decals added above would otherwise carry over into the next input.
  GLlev1DecalFlush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lev1fuzz::Input input;
  // Everything after this line runs with `validated` set, so a fatal error there traps instead of
  // being taken for a rejected input.
  if (!input.split(data, size) || !input.validate()) return 0;
  const std::span<uint8_t> levelBytes = input.level;
  const std::vector<uint8_t>& entities = input.entities;
  const CXlev1View view(levelBytes);
  const CXlev1EntityView ents(entities);
  (void)tools::lev1Describe(view, ents);
  (void)tools::lev1Check(view);
  const TXlev1& h = view.header();
  const CXvec3 mid{(h.boxMin[0] + h.boxMax[0]) / 2, (h.boxMin[1] + h.boxMax[1]) / 2, (h.boxMin[2] + h.boxMax[2]) / 2};
  (void)GLlev1FindBlockRaw(view, mid);
  // Unlike the drawn indices later on, this visits every entity once and stays in range.
  for (int e = 0; e < ents.count(); ++e) {
    CXvec3 out;
    GLlev1EntityGetMidPoint(view, e, out);
  }
  (void)GLlev1EntityFindProp(ents, 0xDC584509u, "x", -1);
  // Cleared before and after the walk, so neither an earlier input's entries nor this one's are
  // left in the preload list.
  GLpreloadClear();
  GLpreloadWalk(10, 0x1000, levelBytes.data(), unsigned(levelBytes.size()));
  GLpreloadClear();
  D_safelog = quiet;
  // Seeded from the whole input, length prefix included, so the same input repeats the same
  // operations.
  Args args(data, size, h);
  // Comes last because it alters the level that the calls above read as it was validated.
  change(view, ents, args);
  validated = false;
  return 0;
}
