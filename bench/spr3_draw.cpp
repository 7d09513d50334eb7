// Benchmark: a frame of 200 crates (packed vertices, two levels of detail) and 30 walking figures spread over 5..80
// units, 640x480, an ambient and two point lights, drawn through the counting recording driver; against it the
// same frame's vertices transformed by a 3x4 matrix. Clipping one triangle is measured in bench/clip.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/xmem.h"
#include "data/xbit.h"
#include "model/xlight.h"
#include "model/xspr3_draw.h"
#include "model/xspr3_line.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_scene.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_spr3_draw {
namespace {

constexpr int kPathFrames = 64;
constexpr float kModelSize = 1.0f;

struct Scene {
  std::unique_ptr<tools::Spr3TestEntries> entries;
  std::vector<tools::ModelPlacement> placements = tools::spr3ScenePlacements(200, 30, 5.0f, 80.0f);
  std::array<TXlightSource, 3> lights = tools::spr3SceneLights();
  CXmatCamera camera;

  Scene() {
    GLmemInit(64 * 1024 * 1024);
    GLspr3Init();
    entries = std::make_unique<tools::Spr3TestEntries>();
    entries->obj3(tools::kSampleCrateId, tools::spr3SampleCrate(16).build());
    entries->spr3(tools::kSampleFigureId, tools::spr3SampleFigure().build());
    GLrenderRecReset();
    GLrenderRec().counting = true;
    GLrenderFunc = GLrenderRecTable();
  }

  void setCamera(int frame) {
    CXvec3 eye, angles;
    tools::spr3SceneCamera(frame, kPathFrames, eye, angles);
    GLvectorCameraSetup(camera, eye, angles, {0, 0, 640, 480}, 0.5f, 200.0f);
  }

  void drawFrame() {
    TXlightSource* list[] = {&lights[0], &lights[1], &lights[2]};
    for (const tools::ModelPlacement& p : placements) {
      CXmatTransform3 t;
      t.init(tools::spr3ScenePlacementMatrix(p, kModelSize), &camera);
      GLlightSet(list, 3, t);
      if (p.animated)
        GLspr3DrawSpr(p.id, p.time, t, nullptr, 0, nullptr, nullptr, nullptr, 0);
      else
        GLspr3DrawObj(p.id, 0, 0, t, 1.0f);
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_DrawModelFrame(benchmark::State& state) {
  Scene& s = scene();
  int frame = 0;
  GLrenderRec().counts = {};
  uint64_t frames = 0;
  for (auto _ : state) {
    s.setCamera(frame++ % kPathFrames);
    s.drawFrame();
    ++frames;
  }
  const TXrenderRecCounts& c = GLrenderRec().counts;
  state.SetItemsProcessed(int64_t(c.primitives));
  state.counters["triangles/frame"] = double(c.primitives) / double(frames);
  state.counters["calls/frame"] = double(c.calls) / double(frames);
  state.counters["states/frame"] = double(c.stateChanges) / double(frames);
}
BENCHMARK(BM_DrawModelFrame)->Unit(benchmark::kMillisecond);

// The vertices of one frame (every part of every placement, its drawn level) transformed by a 3x4 matrix: as many
// distinct vertices as the frame has, so the baseline leaves the caches as the frame does.
void BM_TransformFrameVertices(benchmark::State& state) {
  Scene& s = scene();
  std::vector<CXvec3> crate;
  const CXobj3View mesh = GLspr3GetObj3(tools::kSampleCrateId);
  GLobj3UnpackVertices(mesh, mesh.sub(0, 0), crate);
  const CXspr3View figure = GLspr3GetSpr3(tools::kSampleFigureId);
  uint32_t offsets[kSpr3MaxParts];
  const int records = figure.partOffsets(0, offsets);
  int parts = 0;
  for (int k = 0; k < records; ++k) parts += figure.part(offsets[k]).marker() ? 0 : 1;
  size_t total = 0;
  for (const tools::ModelPlacement& p : s.placements) total += crate.size() * (p.animated ? size_t(parts) : 1);
  std::vector<CXvec3> in, out(total);
  while (in.size() < total) in.insert(in.end(), crate.begin(), crate.end());
  in.resize(total);
  const CXmat4 m = tools::spr3ScenePlacementMatrix(s.placements[0], kModelSize);
  for (auto _ : state) {
    for (size_t i = 0; i < total; ++i) m.mulL(out[i], in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices/frame"] = double(total);
}
BENCHMARK(BM_TransformFrameVertices)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_spr3_draw
