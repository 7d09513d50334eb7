// Fuzz target: a static mesh and an animated object that pass the load validation, drawn through the counting
// recording driver from a fuzzed camera; drawing must never read outside an entry nor overrun its buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xlight.h"
#include "model/xspr3_draw.h"
#include "model/xspr3_format.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/model/spr3_testgen.h"

namespace {

constexpr uint32_t kMeshId = 0x00300001;  // the id the seed figures name
constexpr uint32_t kFigureId = 0x00300010;
constexpr size_t kCameraBytes = 6 * 4;

bool validated = false;
struct Rejected {};

void onCrash(const char* fmt, ...) {
  // Kind mismatches and a figure without a frame for the time are fatal errors of the data, reported as such.
  const std::string_view f(fmt);
  const bool dataFault = f.find("not %u/%u") != std::string_view::npos || f.find("Internal error 001") == 0;
  if (validated && !dataFault) __builtin_trap();
  throw Rejected{};
}
void quiet(const char*, ...) {}
void partCallback(int, const CXmatTransform3&) {}
void mergeCallback(int, const CXmatTransform3&, int) {}

tools::Spr3TestEntries& served() {
  static bool ready = [] {
    GLmemInit(32 * 1024 * 1024);
    GLspr3Init();
    GLbitNoError = true;
    GLrenderRecReset();
    GLrenderRec().counting = true;
    GLrenderFunc = GLrenderRecTable();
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

float clampedFloat(const uint8_t* p, float limit) {
  float f;
  std::memcpy(&f, p, 4);
  return std::isfinite(f) ? std::fmod(f, limit) : 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Eye (3 floats), angles (3 floats), u32 mesh length, the mesh's data, then the figure's data.
  if (size < kCameraBytes + 4) return 0;
  uint32_t meshSize;
  std::memcpy(&meshSize, data + kCameraBytes, 4);
  const uint8_t* rest = data + kCameraBytes + 4;
  const size_t restSize = size - kCameraBytes - 4;
  if (meshSize > restSize) return 0;
  D_crash = onCrash;
  D_safelog = quiet;
  tools::Spr3TestEntries& entries = served();
  entries.obj3(kMeshId, tools::Bytes(rest, rest + meshSize));
  entries.spr3(kFigureId, tools::Bytes(rest + meshSize, rest + restSize));

  CXvec3 eye, angles;
  for (int k = 0; k < 3; ++k) eye[k] = clampedFloat(data + 4 * k, 1000.0f);
  for (int k = 0; k < 3; ++k) angles[k] = clampedFloat(data + 12 + 4 * k, 7.0f);
  CXmatCamera camera;
  GLvectorCameraSetup(camera, eye, angles, {0, 0, 640, 480}, 1.0f, 2000.0f);
  CXmatTransform3 at;
  at.init(CXmat4::_I, &camera);
  TXlightSource lights[2] = {};
  lights[0].type = kLightAmbient;
  lights[0].ambient = {0.3f, 0.3f, 0.3f};
  lights[1].type = kLightPoint | kLightSpecular;
  lights[1].position = CXvec3(0, -50, -50);
  lights[1].diffuse = lights[1].specular = {1, 1, 1};
  lights[1].attenuation[0] = 1;
  lights[1].range = 1e8f;
  TXlightSource* list[] = {&lights[0], &lights[1]};
  GLlightSet(list, 2, at);

  const bool meshOk = load(kMeshId, kObj3Kind, kObj3Class);
  const bool figureOk = meshOk && load(kFigureId, kSpr3Kind, kSpr3Class);
  validated = true;
  try {
    if (meshOk) {
      const TXobj3 h = GLspr3GetObj3(kMeshId).header();
      for (uint32_t sub = 0; sub < h.subCount && sub < 4; ++sub) {
        GLspr3DrawObj(kMeshId, int(sub), 0, at, 1.0f);
        GLspr3DrawObjScaleUV(kMeshId, int(sub), 1, at, 2.0f, 0.5f, 0.5f);
      }
    }
    if (figureOk) {
      float phases[16] = {};
      for (const float t : {0.0f, 0.3f, 7.9f}) {
        GLspr3DrawSpr(kFigureId, t, at, phases, 0, nullptr, partCallback, mergeCallback, 0x8);
        GLspr3DrawSprBound(kFigureId, t, at, 0, nullptr);
        GLspr3DrawSprCheck(kFigureId, t, at, 0, nullptr, partCallback, 0);
      }
    }
  } catch (const Rejected&) {
  }
  validated = false;
  return 0;
}
