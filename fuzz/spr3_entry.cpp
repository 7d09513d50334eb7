// Fuzz target: a static mesh and an animated object through the load validation; what passes is then line-tested,
// queried, its texture animation stepped at a few times and walked for preloading, which must never read outside it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xpreload.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"
#include "model/xspr3_line.h"
#include "model/xspr3_texanim.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

constexpr uint32_t kMeshId = 0x00300001;  // the id the seed figures name
constexpr uint32_t kFigureId = 0x00300010;

bool validated = false;
struct Rejected {};

void onCrash(const char* fmt, ...) {
  // A mesh slot naming an entry of another kind is a fatal error of the data, not a hole in the validation.
  const bool wrongKind = std::string_view(fmt).find("not %u/%u") != std::string_view::npos;
  if (validated && !wrongKind) __builtin_trap();
  throw Rejected{};
}
void quiet(const char*, ...) {}

void partCallback(int, const CXmatTransform3&) {}

tools::Spr3TestEntries& served() {
  static bool ready = [] {
    GLmemInit(32 * 1024 * 1024);
    GLspr3Init();
    GLbitNoError = true;
    return true;
  }();
  (void)ready;
  static tools::Spr3TestEntries entries;
  return entries;
}

bool load(uint32_t id, unsigned kind, unsigned cls) {
  validated = false;
  try {
    GLbitGet(id, 0, kind, cls);
  } catch (const Rejected&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // u32 mesh length, the mesh's data, then the figure's data.
  if (size < 4) return 0;
  uint32_t meshSize;
  std::memcpy(&meshSize, data, 4);
  if (meshSize > size - 4) return 0;
  D_crash = onCrash;
  D_safelog = quiet;
  tools::Spr3TestEntries& entries = served();
  entries.obj3(kMeshId, tools::Bytes(data + 4, data + 4 + meshSize));
  entries.spr3(kFigureId, tools::Bytes(data + 4 + meshSize, data + size));

  const bool meshOk = load(kMeshId, kObj3Kind, kObj3Class);
  const bool figureOk = meshOk && load(kFigureId, kSpr3Kind, kSpr3Class);
  validated = true;
  try {
    if (meshOk) {
      float distance;
      (void)GLspr3CDlineObject(kMeshId, CXvec3(-100, -50, -100), CXvec3(100, 30, 100), &distance);
      (void)GLspr3CDlineObjectMaterial(kMeshId, CXvec3(-100, -50, -100), CXvec3(100, 30, 100));
      CXvec3 lo, hi;
      GLspr3GetObjSize(kMeshId, 0, lo, hi);
    }
    if (figureOk) {
      CXmatCamera cam;
      cam.setW2c(CXmat4::_I);
      CXmatTransform3 at;
      at.init(CXmat4::_I, &cam);
      for (const float t : {0.0f, 0.3f, 7.9f, -1.0f}) {
        float f;
        (void)GLspr3CDlineSprite(kFigureId, t, at, CXvec3(-100, -50, 0), CXvec3(100, 30, 0), 0, nullptr, partCallback,
                                 &f);
        (void)GLspr3CDlineSpriteMaterial(kFigureId, t, at, CXvec3(0, -100, 0), CXvec3(0, 100, 0), 0, nullptr);
        (void)GLspr3CDlineSpriteCheck(kFigureId, t, at, CXvec3(0, -100, 0), CXvec3(0, 100, 0), 0, nullptr, partCallback,
                                      &f, 0);
        const unsigned keys[] = {1, 0x104};
        CXvec3 out[2];
        GLspr3CalcCheck(kFigureId, t, at, 2, keys, out, 0, nullptr);
        CXmat4 m = CXmat4::_I;
        GLspr3GetMatrix(kFigureId, t, m, 1, 1);
      }
      CXvec3 move;
      (void)GLspr3GetMoveVector(kFigureId, 0.1f, 0.9f, 0.0f, 1.0f, move);
      TXspr3SoundFrame frames[4];
      (void)GLspr3GetSound(kFigureId, 0.0f, 1.0f, frames, 4);
      (void)GLspr3CountShots(kFigureId, 0.0f, 1.0f);
      float s, e;
      unsigned flags;
      (void)GLspr3GetSequence(kFigureId, 0, s, e, flags);
      // Texture animation: groups stepped across their windows, each group's ids and a global id resolved.
      float phases[kSpr3TexAnimGroups] = {};
      const TXspr3 h = GLspr3GetSpr3(kFigureId).header();
      for (const float t : {0.0f, 0.5f, 2.0f, 1e9f, -3.0f, NAN}) {
        GLspr3TexAnimStep(kFigureId, t - 0.25f, t, phases);
        for (uint32_t g = 0; g < uint32_t(kSpr3TexAnimGroups); ++g)
          (void)GLspr3TexAnimFrame(h.texAnimBase + g * 256 + (g * 37 & 255), &h, phases);
        (void)GLspr3TexAnimFrame(h.texAnimBase ^ 0x80000000u, &h, phases);
      }
    }
    // The preload walk from both: every id it adds is listed once, so the walk ends.
    GLpreloadClear();
    if (meshOk) GLpreloadAdd(kMeshId);
    if (figureOk) GLpreloadAdd(kFigureId);
    for (int i = 0; i < GLpreloadCount(); ++i) GLpreload(i);
  } catch (const Rejected&) {
  }
  GLpreloadClear();
  validated = false;
  return 0;
}
