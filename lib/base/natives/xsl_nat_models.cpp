// Natives: model queries (size, check points, root motion, line tests, sequences, shot marks, pictures, boxes).
// Each checks the id and counts a script passes before asking the model module, which treats a wrong id as fatal.
#include <cmath>
#include <vector>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_box.h"
#include "model/xspr3_format.h"
#include "model/xspr3_line.h"
#include "model/xspr3_material.h"
#include "model/xspr3_texanim.h"
#include "natives/xsl_natives.h"
#include "render/xrender.h"

namespace xsl_nat_models {
namespace {
// Script calls about models, each in the same three steps: check the id with modelOk() or a kind
// test, copy script vectors into engine vectors, then call the model module and copy the results
// back. Counts go through countOk() and texture animation slots through texAnimSlot(). The calls
// that need a placement take it from GLslcppTransform(), so the script has to set that transform
// first. The last two slot calls read and write the shared table GLspr3GlobalTexAnim directly.
constexpr TXslNativeName kNames[] = {
    {"fE_spr3getsize", SL_nativeArity(&fE_spr3getsize)},
    {"fD_spr3doescheckexist", SL_nativeArity(&fD_spr3doescheckexist)},
    {"fF_spr3calccheck", SL_nativeArity(&fF_spr3calccheck)},
    {"fH_spr3calccheckvar", SL_nativeArity(&fH_spr3calccheckvar)},
    {"fG_spr3getmovevector", SL_nativeArity(&fG_spr3getmovevector)},
    {"fF_spr3cdlinesprite", SL_nativeArity(&fF_spr3cdlinesprite)},
    {"fE_spr3cdlinespritemat", SL_nativeArity(&fE_spr3cdlinespritemat)},
    {"fF_spr3getsequence", SL_nativeArity(&fF_spr3getsequence)},
    {"fD_spr3countshots", SL_nativeArity(&fD_spr3countshots)},
    {"fB_spr3getpics", SL_nativeArity(&fB_spr3getpics)},
    {"fB_spr3getduration", SL_nativeArity(&fB_spr3getduration)},
    {"fD_spr3getboundingbox", SL_nativeArity(&fD_spr3getboundingbox)},
    {"fD_spr3getmaterialdata", SL_nativeArity(&fD_spr3getmaterialdata)},
    {"fB_spr3preload", SL_nativeArity(&fB_spr3preload)},
    {"fC_spr3getglobaltexanim", SL_nativeArity(&fC_spr3getglobaltexanim)},
    {"fC_spr3setglobaltexanim", SL_nativeArity(&fC_spr3setglobaltexanim)},
};
static_assert(SL_nativeNamesFit(kNames));

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector rvec(const CXvec3& v) { return {v.x, v.y, v.z}; }

bool isSpr3(uint32_t id) { return GLspr3IsKind(id, kSpr3Kind, kSpr3Class); }
bool isObj3(uint32_t id) { return GLspr3IsKind(id, kObj3Kind, kObj3Class); }
// The null outputs mean that only the entry's presence is asked for.
bool exists(uint32_t id) { return GLbitGetType(id, 0, nullptr, nullptr); }

// Texture ids from 0x80000000 on (65536 of them) name animations: the ids from the one with the low byte cleared
// upwards, as long as they exist, at most 256.
constexpr uint32_t kAnimatedTextures = 0x80000000u;
constexpr uint32_t kAnimatedTextureRange = 65536;
constexpr uint32_t kMaxAnimationPictures = 256;

// Calls StateTexture for each texture the mesh's materials name and returns the number of calls. A
// texture shared by two materials is counted twice.
int preloadMesh(uint32_t id) {
  const CXobj3View v = GLspr3GetObj3(id);
  const uint32_t materials = v.header().materialCount;
  int n = 0;
  for (uint32_t m = 0; m < materials; ++m) {
    const uint32_t t = v.material(m).texture;
    // Texture 0 means the material has none.
    if (t == 0) continue;
    // The lower bound is tested first, so the subtraction cannot wrap. 0x8000FFFF is the last
    // animation id; 0x80010000 is an ordinary texture again.
    if (t < kAnimatedTextures || t - kAnimatedTextures >= kAnimatedTextureRange) {
      GLrenderFunc.StateTexture(t, 0);
      ++n;
      continue;
    }
    // Animations start on a multiple of 256: 0x80000123 gives first = 0x80000100, and the loop
    // runs up to 0x800001FF at most.
    const uint32_t first = t & ~0xFFu;
    // Stops at the first missing id, so pictures after a gap are not loaded.
    for (uint32_t k = 0; k < kMaxAnimationPictures && exists(first + k); ++k, ++n)
      GLrenderFunc.StateTexture(first + k, 0);
  }
  return n;
}

// True for an animated model; anything else is logged under the native's name.
bool modelOk(uint32_t id, const char* native) {
  if (isSpr3(id)) return true;
  D_safelog("%s: #%08x is no animated model\n", native, id);
  return false;
}
bool countOk(int n, const char* native, const char* what) {
  // The upper limit bounds the memory that calcCheck() allocates for a count given by the script.
  if (n >= 0 && n <= kSlMaxModelList) return true;
  D_safelog("%s: %s %i out of 0..%i\n", native, what, n, kSlMaxModelList);
  return false;
}

// Shared by both check-point natives; the plain one passes no variables. The callers must have
// checked the id and both counts already.
void calcCheck(uint32_t id, float time, int n, const uint32_t* keys, r_vector* out, int varCount,
               const TXspr3Var* vars) {
  // Comes before the pointer test, so an empty request with null arrays is accepted without a log
  // line.
  if (n == 0) return;
  if (!keys || !out || (varCount > 0 && !vars)) {
    D_safelog("spr3calccheck: #%08x: an array is missing\n", id);
    return;
  }
  // Starts at zero, so a point the model module leaves unset reaches the script as (0, 0, 0) and
  // not as garbage.
  std::vector<CXvec3> found(size_t(n), CXvec3(0, 0, 0));
  GLspr3CalcCheck(id, time, GLslcppTransform(), n, keys, found.data(), varCount, vars);
  for (int i = 0; i < n; ++i) out[i] = rvec(found[size_t(i)]);
}
}  // namespace
}  // namespace xsl_nat_models

void fE_spr3getsize(uint32_t id, float time, r_vector& min, r_vector& max) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fE_spr3getsize")) return;
  // The script's own values go in, and min and max are written back only after the id check, so a
  // wrong id leaves them unchanged.
  CXvec3 a = vec(min), b = vec(max);
  GLspr3GetSize(id, time, a, b);
  min = rvec(a);
  max = rvec(b);
}

int fD_spr3doescheckexist(uint32_t id, float time, uint32_t key) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fD_spr3doescheckexist")) return 0;
  return SL_flag(GLspr3DoesCheckExist(id, time, key));
}

void fF_spr3calccheck(uint32_t id, float time, int n, const uint32_t* keys, r_vector* out) {
  using namespace xsl_nat_models;
  // The id is tested first and the count only if it passes, so one bad call gives one log line.
  if (!modelOk(id, "fF_spr3calccheck") || !countOk(n, "fF_spr3calccheck", "count")) return;
  calcCheck(id, time, n, keys, out, 0, nullptr);
}

void fH_spr3calccheckvar(uint32_t id, float time, int n, const uint32_t* keys, r_vector* out, int varCount,
                         const TXspr3Var* vars) {
  using namespace xsl_nat_models;
  const char* name = "fH_spr3calccheckvar";
  if (!modelOk(id, name) || !countOk(n, name, "count") || !countOk(varCount, name, "variable count")) return;
  calcCheck(id, time, n, keys, out, varCount, vars);
}

int fG_spr3getmovevector(uint32_t id, float ta, float tb, float rangeStart, float rangeEnd, r_vector& out) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fG_spr3getmovevector")) return 0;
  // Starts from the script's vector, so if the call fails without writing a result, the copy back
  // below changes nothing.
  CXvec3 v = vec(out);
  const bool ok = GLspr3GetMoveVector(id, ta, tb, rangeStart, rangeEnd, v);
  out = rvec(v);
  return SL_flag(ok);
}

uint32_t fF_spr3cdlinesprite(uint32_t id, float time, r_vector& start, r_vector& end, float& distance) {
  using namespace xsl_nat_models;
  // A wrong id looks like a miss to the script, and distance is not written, so it should be read
  // only after a hit.
  if (!modelOk(id, "fF_spr3cdlinesprite")) return kSpr3NoHit;
  return GLspr3CDlineSprite(id, time, GLslcppTransform(), vec(start), vec(end), 0, nullptr, nullptr, &distance);
}

uint32_t fE_spr3cdlinespritemat(uint32_t id, float time, r_vector& start, r_vector& end) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fE_spr3cdlinespritemat")) return 0;
  return GLspr3CDlineSpriteMaterial(id, time, GLslcppTransform(), vec(start), vec(end), 0, nullptr);
}

int fF_spr3getsequence(uint32_t id, uint32_t key, float& start, float& end, uint32_t& flags) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fF_spr3getsequence")) return 0;
  // A local copy that starts with the script's flags, so they survive if no sequence is found and
  // the call leaves them alone.
  unsigned f = flags;
  const bool ok = GLspr3GetSequence(id, key, start, end, f);
  flags = f;
  return SL_flag(ok);
}

int fD_spr3countshots(uint32_t id, float t0, float t1) {
  using namespace xsl_nat_models;
  if (!modelOk(id, "fD_spr3countshots")) return 0;
  return GLspr3CountShots(id, t0, t1);
}

// Entries that are absent or of another kind answer 0 without a log line: scripts ask these of any id.
int fB_spr3getpics(uint32_t id) {
  using namespace xsl_nat_models;
  // The kind test must come first, as the model module treats a wrong id as fatal.
  return isSpr3(id) ? int(GLspr3GetSpr3(id).frameCount()) : 0;
}

float fB_spr3getduration(uint32_t id) {
  using namespace xsl_nat_models;
  return isSpr3(id) ? GLspr3GetSpr3(id).duration() : 0.0f;
}

int fD_spr3getboundingbox(uint32_t id, r_vector& min, r_vector& max) {
  using namespace xsl_nat_models;
  CXvec3 lo, hi;
  // The call itself tells whether the id is a model, so no kind test goes before it. min and max
  // are written only on success.
  if (!GLspr3GetModelBox(id, lo, hi)) {
    D_safelog("fD_spr3getboundingbox: #%08x is no model\n", id);
    return 0;
  }
  min = rvec(lo);
  max = rvec(hi);
  return 1;
}

// An animated model's meshes are preloaded one level deep: a mesh table naming an animated model (itself, say)
// cannot loop.
int fB_spr3preload(uint32_t id) {
  using namespace xsl_nat_models;
  // The result depends on the kind: a mesh gives its number of texture calls, an animated model
  // its number of mesh slots.
  if (isObj3(id)) return preloadMesh(id);
  if (!isSpr3(id)) return 0;
  const CXspr3View v = GLspr3GetSpr3(id);
  const uint32_t meshes = v.meshCount();
  // Slots that do not name a mesh are passed over but still count in the result, so three slots
  // with two meshes return 3.
  for (uint32_t slot = 0; slot < meshes; ++slot)
    if (isObj3(v.meshId(slot))) preloadMesh(v.meshId(slot));
  return int(meshes);
}

namespace xsl_nat_models {
namespace {
bool texAnimSlot(int slot, const char* native) {
  // The slot indexes a fixed array directly in the two natives below, so both ends of the range
  // must be tested.
  if (slot >= 0 && slot < kSpr3GlobalTexAnimSlots) return true;
  D_safelog("%s: no texture animation slot %i\n", native, slot);
  return false;
}
}  // namespace
}  // namespace xsl_nat_models

int fC_spr3getglobaltexanim(int slot, TXspr3GlobalTexAnim& out) {
  using namespace xsl_nat_models;
  if (!texAnimSlot(slot, "fC_spr3getglobaltexanim")) return 0;
  out = GLspr3GlobalTexAnim[slot];
  return 1;
}

int fC_spr3setglobaltexanim(int slot, const TXspr3GlobalTexAnim& in) {
  using namespace xsl_nat_models;
  if (!texAnimSlot(slot, "fC_spr3setglobaltexanim")) return 0;
  // Copies the whole record into the table, replacing all values of the slot; to change one value,
  // read the slot first.
  GLspr3GlobalTexAnim[slot] = in;
  return 1;
}

int fD_spr3getmaterialdata(uint32_t id, uint32_t key, TXobj3MaterialExt& out) {
  using namespace xsl_nat_models;
  // Cleared before any check, so a wrong id leaves zeros and not the values of an earlier query.
  out = {};
  if (!isSpr3(id) && !isObj3(id)) {
    D_safelog("fD_spr3getmaterialdata: #%08x is no model\n", id);
    return 0;
  }
  if (!GLspr3GetMaterialValuesSpr(id, key, out.material)) return 0;
  // The low bit is set only on success and the other bits of ext are kept.
  out.material.ext |= 1;
  return 1;
}
