// Script runtime speed: a stepping pass over many objects, handle resolution against a raw
// pointer read, and tracked reference assignment on a much-referenced target.
#include <benchmark/benchmark.h>

#include <vector>

#include "script/xsl_kit.h"

namespace bench_sl_runtime {
namespace {

struct o_benchobj : o_loadsaveobject {
  int32_t counter;
  SLref<> ref;
};

void s1_benchobj_idle(o_benchobj*) {}

void registerBenchClass() {
  SLclass<o_benchobj>("benchobj", 1).state<nullptr, &s1_benchobj_idle>("idle").fields(&o_benchobj::ref).add();
}
const bool registrar = (GLslcppAddClassRegistrar(&registerBenchClass), true);

std::vector<o_benchobj*> makeObjects(int n) {
  GLslcppInit();
  std::vector<o_benchobj*> objects;
  for (int i = 0; i < n; ++i) {
    o_benchobj* o = SL_new<o_benchobj>();
    SL_stateset(o, GLcrc32("idle"));
    objects.push_back(o);
  }
  return objects;
}

void BM_StepPassEmptyStates(benchmark::State& state) {
  const int n = 10000;
  makeObjects(n);
  unsigned time = 1000;
  for (auto _ : state) GLslcppStepObjects(time += 16, 1, 1);
  state.SetItemsProcessed(state.iterations() * n);
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_StepPassEmptyStates);

void BM_ResolveHandle(benchmark::State& state) {
  const std::vector<o_benchobj*> objects = makeObjects(10000);
  std::vector<uint32_t> handles;
  for (o_benchobj* o : objects) handles.push_back(SL_handle(o));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint32_t h : handles) sum += SL_resolve(h)->flags;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(handles.size()));
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ResolveHandle);

void BM_RawPointerRead(benchmark::State& state) {
  const std::vector<o_benchobj*> objects = makeObjects(10000);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const o_benchobj* o : objects) sum += o->flags;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(objects.size()));
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_RawPointerRead);

// A slot set to and cleared from a target that 1,000 other slots reference.
void BM_ObjrefSetClearOnBusyTarget(benchmark::State& state) {
  std::vector<o_benchobj*> objects = makeObjects(1002);
  o_benchobj* target = objects[0];
  for (size_t i = 2; i < objects.size(); ++i) objects[i]->ref = target;
  o_benchobj* holder = objects[1];
  for (auto _ : state) {
    holder->ref = target;
    holder->ref = nullptr;
  }
  state.SetItemsProcessed(state.iterations());
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ObjrefSetClearOnBusyTarget);

// The worst case: clearing the oldest of the 1,000 back-references searches them all.
void BM_ObjrefClearOldestOnBusyTarget(benchmark::State& state) {
  std::vector<o_benchobj*> objects = makeObjects(1002);
  o_benchobj* target = objects[0];
  for (size_t i = 1; i < objects.size(); ++i) objects[i]->ref = target;
  size_t next = 1;
  for (auto _ : state) {
    o_benchobj* oldest = objects[next];
    oldest->ref = nullptr;  // the first entry of the back-reference vector
    oldest->ref = target;   // back at the end
    next = next + 1 < objects.size() ? next + 1 : 1;
  }
  state.SetItemsProcessed(state.iterations());
  GLslcppDestroyAllObjects();
}
BENCHMARK(BM_ObjrefClearOldestOnBusyTarget);

}  // namespace
}  // namespace bench_sl_runtime
