// World image speed: save and load of 10,000 objects holding 30,000 references, per object, against a plain
// copy of the same image; the load also at 5,000 and 40,000 objects, whose cost per object should match (and
// their ratio taken within one loop).
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "core/xrandom.h"
#include "script/xsl_kit.h"

namespace bench_sl_image {
namespace {

struct o_benchimage : o_loadsaveobject {
  int32_t value;
  SLref<> a, b, c;
};

void s1_benchimage_idle(o_benchimage*) {}

void registerBenchClass() {
  SLclass<o_benchimage>("benchimage", 1)
      .state<nullptr, &s1_benchimage_idle>("idle")
      .fields(&o_benchimage::a, &o_benchimage::b, &o_benchimage::c)
      .add();
}
const bool registrar = (GLslcppAddClassRegistrar(&registerBenchClass), true);

constexpr int kObjects = 10000;

void makeWorld(int count = kObjects) {
  GLslcppInit();
  GLslcppDestroyAllObjects();
  std::vector<o_benchimage*> objects;
  for (int i = 0; i < count; ++i) {
    objects.push_back(SL_new<o_benchimage>());
    objects.back()->value = i;
  }
  GLrandomSeed(5);
  for (o_benchimage* o : objects) {
    o->a = objects[size_t(GLrandom() % unsigned(count))];
    o->b = objects[size_t(GLrandom() % unsigned(count))];
    o->c = objects[size_t(GLrandom() % unsigned(count))];
  }
}

void BM_ImageSave(benchmark::State& state) {
  makeWorld();
  std::vector<uint32_t> image;
  for (auto _ : state) {
    GLslcppSave(image);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["bytes"] = double(image.size() * 4);
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ImageSave)->Unit(benchmark::kMillisecond);

void BM_ImageLoad(benchmark::State& state) {
  const int count = int(state.range(0));
  makeWorld(count);
  std::vector<uint32_t> image;
  GLslcppSave(image);
  for (auto _ : state) {
    if (!GLslcppLoad(nullptr, image.data(), image.size() * 4)) state.SkipWithError("image refused");
  }
  state.SetItemsProcessed(state.iterations() * count);
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ImageLoad)->Arg(5000)->Arg(kObjects)->Arg(40000)->Unit(benchmark::kMillisecond);

// The thread's CPU clock: time this thread waited for a core on a busy machine is not the load's.
double threadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The cost per object of loading 40,000 objects over that of 5,000, measured in the same loop on the thread's
// CPU clock so both see the same machine: each size's world is loaded once untimed (so the timed loads replace a world
// of their own size), then 5,000 objects eight times and 40,000 once, timed. "per_object_ratio" near 1 means the load
// is linear.
void BM_ImageLoadRatio(benchmark::State& state) {
  std::vector<uint32_t> small, large;
  makeWorld(5000);
  GLslcppSave(small);
  makeWorld(40000);
  GLslcppSave(large);
  double smallNs = 0, largeNs = 0;
  auto load = [](const std::vector<uint32_t>& image) { return GLslcppLoad(nullptr, image.data(), image.size() * 4); };
  for (auto _ : state) {
    bool loaded = load(small);
    double t0 = threadNanos();
    for (int i = 0; i < 8; ++i) loaded = load(small) && loaded;
    smallNs += threadNanos() - t0;
    loaded = load(large) && loaded;
    t0 = threadNanos();
    loaded = load(large) && loaded;
    largeNs += threadNanos() - t0;
    if (!loaded) state.SkipWithError("image refused");
  }
  if (smallNs > 0) state.counters["per_object_ratio"] = (largeNs / 40000) / (smallNs / (8 * 5000));
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ImageLoadRatio)->Unit(benchmark::kMillisecond);

void BM_ImageCheckOnly(benchmark::State& state) {
  makeWorld();
  std::vector<uint32_t> image;
  GLslcppSave(image);
  TXslImageLayout layout;
  for (auto _ : state) benchmark::DoNotOptimize(GLslcppImageCheck(nullptr, image.data(), image.size(), layout));
  state.SetItemsProcessed(state.iterations() * kObjects);
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ImageCheckOnly)->Unit(benchmark::kMillisecond);

void BM_ImageMemcpy(benchmark::State& state) {
  makeWorld();
  std::vector<uint32_t> image, copy;
  GLslcppSave(image);
  copy.resize(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_sl_image
