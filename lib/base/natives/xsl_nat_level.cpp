// Natives: run-time changes of the current level (entity materials, room borders, mirrors, texture moves) and
// decals. Each checks that a level is loaded and that its block, entity or slot exists before asking the level.
#include <cmath>

#include "debug/lib/libmain.h"
#include "level/xlev1_change.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_load.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_level {
namespace {
// Script-facing wrappers that turn script vectors and degrees into engine types, check the current
// level through pLoaded and pass the request to the level module. The level check in level() is
// the common gate, levelWithBlock() adds a block check on top of it, and the three texture moves
// differ only in the matrix they give moveTexture(). A failed check writes a log line and returns
// 0, or -1 when a decal is added. Nothing is kept here between calls.
constexpr TXslNativeName kNames[] = {
    {"fD_lev1entitysetmaterial", SL_nativeArity(&fD_lev1entitysetmaterial)},
    {"fE_lev1moveroomborder", SL_nativeArity(&fE_lev1moveroomborder)},
    {"fB_lev1destroymirror", SL_nativeArity(&fB_lev1destroymirror)},
    {"fE_lev1movetexturemove", SL_nativeArity(&fE_lev1movetexturemove)},
    {"fE_lev1movetexturescale", SL_nativeArity(&fE_lev1movetexturescale)},
    {"fD_lev1movetexturerotate", SL_nativeArity(&fD_lev1movetexturerotate)},
    {"fA_lev1decalclear", SL_nativeArity(&fA_lev1decalclear)},
    {"fH_lev1decaladd", SL_nativeArity(&fH_lev1decaladd)},
};
static_assert(SL_nativeNamesFit(kNames));

constexpr float kDegToRad = 0.017453292f;

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }

TXlev1Loaded* level(const char* native) {
  if (pLoaded && pLoaded->level.valid()) return pLoaded;
  D_safelog("%s: no level loaded\n", native);
  return nullptr;
}

TXlev1Loaded* levelWithBlock(int block, const char* native) {
  TXlev1Loaded* l = level(native);
  // A null l has already been logged by level(), so it is passed straight on and the script gets
  // one log line, not two.
  if (!l || l->level.blocks().has(block)) return l;
  D_safelog("%s: no block %i\n", native, block);
  return nullptr;
}

int moveTexture(int block, uint32_t key, const CXmat3& m, const char* native) {
  TXlev1Loaded* l = levelWithBlock(block, native);
  if (!l) return 0;
  GLlev1MoveTexture(l->level, block, key, m);
  return 1;
}

}  // namespace
}  // namespace xsl_nat_level

int fD_lev1entitysetmaterial(int entity, uint32_t key1, uint32_t key2) {
  using namespace xsl_nat_level;
  TXlev1Loaded* l = level("fD_lev1entitysetmaterial");
  if (!l) return 0;
  const auto table = l->level.entityBlocks();
  // The table maps an entity to a block number. The entity test must come first because it guards
  // table[entity], and the entry is tested too, since an entity can exist without naming an
  // existing block.
  if (!table.has(entity) || !l->level.blocks().has(table[entity])) {
    D_safelog("fD_lev1entitysetmaterial: entity %i has no geometry\n", entity);
    return 0;
  }
  GLlev1BlockSetMaterial(*l, table[entity], key1, key2);
  return 1;
}

int fE_lev1moveroomborder(int block, r_vector& direction, r_vector& offset, uint32_t key) {
  using namespace xsl_nat_level;
  TXlev1Loaded* l = levelWithBlock(block, "fE_lev1moveroomborder");
  if (!l) return 0;
  GLlev1MoveRoomBorder(*l, block, vec(direction), vec(offset), key);
  return 1;
}

int fB_lev1destroymirror(r_vector& point) {
  using namespace xsl_nat_level;
  TXlev1Loaded* l = level("fB_lev1destroymirror");
  if (!l) return 0;
  int face = -1;
  CXvec3 hit{0, 0, 0};
  const int solid = GLlev1FindSolidFromPoint(l->level, vec(point), face, hit);
  // A negative solid means nothing was found at the point, and face then has no use.
  if (solid < 0) {
    D_safelog("fB_lev1destroymirror: no face at %g %g %g\n", double(point.x), double(point.y), double(point.z));
    return 0;
  }
  GLlev1DestroyMirror(l->level, solid, face);
  return 1;
}

int fE_lev1movetexturemove(int block, uint32_t key, float du, float dv) {
  using namespace xsl_nat_level;
  // Written in rows of three. Applied to a column (u, v, 1) it gives (u + du, v + dv, 1), so du =
  // 0.25 takes u from 0.5 to 0.75.
  return moveTexture(block, key, {1, 0, du, 0, 1, dv, 0, 0, 1}, "fE_lev1movetexturemove");
}

int fE_lev1movetexturescale(int block, uint32_t key, float su, float sv) {
  using namespace xsl_nat_level;
  // Scales about the texture origin, not its middle: su = 2 takes u = 0.5 to 1 and leaves u = 0 in
  // place.
  return moveTexture(block, key, {su, 0, 0, 0, sv, 0, 0, 0, 1}, "fE_lev1movetexturescale");
}

int fD_lev1movetexturerotate(int block, uint32_t key, float degrees) {
  using namespace xsl_nat_level;
  // The script passes degrees and the library functions want radians. At 90 degrees c is about 0
  // and s about 1, so the matrix below takes (1, 0) to (0, 1).
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return moveTexture(block, key, {c, -s, 0, s, c, 0, 0, 0, 1}, "fD_lev1movetexturerotate");
}

void fA_lev1decalclear() { GLlev1DecalFlush(); }

int fH_lev1decaladd(r_vector& pos, uint32_t texture, uint32_t colour, float size, float degrees, int lifetime,
                    float fade) {
  using namespace xsl_nat_level;
  TXlev1Loaded* l = level("fH_lev1decaladd");
  // Failure is -1 here, where the other natives of this group return 0.
  if (!l) return -1;
  return GLlev1DecalAdd(l->level, vec(pos), texture, colour, size, degrees * kDegToRad, lifetime, fade, -1);
}
