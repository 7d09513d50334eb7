// Fuzz target: a stored entry taken as a 3D font (a kind-8 bitmap font or a mesh font), measured, wrapped and
// drawn through the recording driver in counting mode from a few placements.
#include <cstddef>
#include <cstdint>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xfont3.h"
#include "model/xspr3_format.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/render_testgen.h"

namespace {

void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tools::ThrowOnFatal throwOnFatal;  // a corrupt model is fatal by design: unwind back to the target
  D_safelog = quiet;
  static const bool ready = (GLmemInit(4u << 20), GLspr3Init(), true);
  (void)ready;
  GLrenderFunc = GLrenderRecTable();
  GLrenderRec().counting = true;
  tools::StoredTestEntries entries;
  entries.serve(1, tools::Bytes(data, data + size));
  CXmatCamera camera;
  GLvectorCameraSetup(camera, {0, 0, 0}, {0, 0, 0}, {0, 0, 64, 48}, 1, 100);
  try {
    CXfont3 font;
    font.setBit(1);
    const char* text = "Ab  y\xdf\nwrap me  now";
    font.width(text, 0.25f, -1);
    font.height(text, 12, 0, 0.1f, 40);
    for (const CXvec3& at : {CXvec3(-5, -2, 10), CXvec3(0, 0, 0.5f), CXvec3(30, 0, 5)}) {
      CXmatTransform3 m;
      m.init(CXmat4::T(at), &camera);
      font.puts(m, text, 0.5f, 7);
      font.puts(10, m, text, kFont3Centre, 0, -1);
    }
  } catch (const tools::FatalError&) {
  }
  return 0;
}
