// Fuzz target: a level entry with its entity entry through the validation pass; a level that passes is drawn from
// eyes drawn from the input (with entity geometry, decals, lens flares and particles) through the counting
// recording driver. The work per input is bounded: a few eyes, decals and particles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lev1_fuzz_support.h"
#include "level/xlev1_decal.h"
#include "level/xlev1_draw.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_flare.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"

namespace {

// kInfos sizes the block info buffer, while the limit handed to GLlev1Draw is drawn as 0 to 47, so
// the limit stays below the buffer's length.
constexpr int kEyes = 4, kDecals = 16, kParticles = 64, kInfos = 48;

// Arguments drawn from the input: points in and around the level box.
class Args : public lev1fuzz::Stream {
 public:
  using Stream::Stream;
  // The margin of 8 lets eyes and decals fall outside the level box too.
  CXvec3 point(const TXlev1& h) { return Stream::point(h, 8); }
};

// Registration comes first so that GLrenderFind can look the driver up by name; the flag keeps
// later inputs in the same process from repeating the setup.
void startDriver() {
  static bool started = false;
  if (started) return;
  started = true;
  GLrenderRecRegister();
  GLrenderInit(0u);
  GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0);
  GLrenderRec().counting = true;
}

void drawFrom(TXlev1Loaded& loaded, Args& a) {
  const TXlev1& h = loaded.level.header();
  std::vector<TXlev1BlockInfo> infos(kInfos);
  for (int d = 0; d < kDecals; ++d)
    (void)GLlev1DecalAdd(loaded.level, a.point(h), 0x00030001u, a.next(), a.number(0, 8), a.number(-7, 7),
                         int(a.next() % 3000) - 1000, a.number(-0.01f, 0.01f), d % 4 == 0 ? 5000 + d : -1);
  // Room for 64 * 5 = 320 floats, while the particle count passed below is at most 63.
  std::vector<float> particles(size_t(kParticles) * 5);
  for (float& f : particles) f = a.number(-600, 600);
  for (int e = 0; e < kEyes; ++e) {
    GLrenderRec().stateValid[0] = a.next() % 2;
    GLlev1GlobalWater(a.next() % 2);
    GLlev1GlobalWaterPos(a.number(h.boxMin[1], h.boxMax[1]));
    CXmatCamera camera;
    const CXvec3 eye = a.point(h);
    GLvectorCameraSetup(camera, eye, {a.number(-3, 3), a.number(-7, 7), a.number(-1, 1)}, {0, 0, 64, 48},
                        a.number(0.5f, 4), a.number(100, 5000));
    CXmatTransform3 t;
    t.init(CXmat4::_I, &camera);
    // Has to come before the decal and flare calls, which take its result n together with the same
    // infos array. A limit of 0 is possible and leaves no room for any block.
    const int n = GLlev1Draw(loaded, t, eye, nullptr, 0, infos.data(), int(a.next() % kInfos), a.next() & 0x3F);
    (void)GLlev1DrawDecals(loaded, n, infos.data());
    (void)GLlev1DrawLensflares(loaded, infos.data(), n);
    const unsigned colour = a.next() % 2 ? 0xFFFFFFFFu : 0xFF808080u;
    const float size = a.next() % 2 ? -1.0f : a.number(0, 4);
    t.update(CXmatTransform3::kO2C | CXmatTransform3::kO2V);
    GLparticleDraw(0x00040001u, size, colour, a.next() % 4, t, int(a.next() % kParticles), particles.data(),
                   int(a.next() % 6));
  }
  // Decals and the water switch are held outside this function, so both are put back before the
  // next input brings another level.
  GLlev1DecalFlush();
  GLlev1GlobalWater(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lev1fuzz::Input input;
  if (!input.split(data, size)) return 0;
  D_safelog = lev1fuzz::quiet;
  if (!input.validate()) return 0;
  const std::span<uint8_t> levelBytes = input.level;
  const std::vector<uint8_t>& entities = input.entities;
  startDriver();
  TXlev1Loaded loaded;
  loaded.level = CXlev1View(levelBytes);
  loaded.entities = CXlev1EntityView(entities);
  // The clamp matters because a negative slot count converted to size_t would ask for a huge
  // vector.
  loaded.infos.assign(size_t(std::max(loaded.level.header().entitySlots, 0)), nullptr);
  Args a(data, size);
  // At most four infos, sized once and never grown, so the pointers stored in loaded.infos stay
  // valid until the end.
  std::vector<TXlev1EntityInfo> infos(std::min<size_t>(loaded.infos.size(), 4));
  for (size_t e = 0; e < infos.size(); ++e) {
    infos[e].create(loaded, &loaded.entities, int(e));
    infos[e].flags = a.next() & 0xF8000000u;
    loaded.infos[e] = &infos[e];
  }
  drawFrom(loaded, a);
  for (TXlev1EntityInfo& e : infos) e.destroy();
  // From validate() up to here a fatal error traps; afterwards it throws Rejected again.
  lev1fuzz::validated = false;
  return 0;
}
