// The level object's load: a level of 2,000 entities of the entity tables' mix (items and goodies, decoration,
// crates, enemies through the factory functions, turrets, creatures, level-argument classes, triggers, lights)
// and 500 linked navigation points, per entity, and as a ratio to reading the same properties of every entity
// with fD_lev1entityfixed in the same run. Classes and functions still to come stand as plain classes whose inits
// read the entity's origin, as the real ones do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "level/xlev1_format.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "natives/xsl_nat_entity.h"
#include "script/xsl_kit.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

// Times slot_level_load on a fresh level object, then reads the loaded entities' properties back
// as the yardstick. The level from mixLevel is served under kLevel, and a registrar added before
// GLslcppInit supplies classes and functions whose names are still free. FactoryStandIns then
// swaps three factory functions for the length of the run. Each iteration loads, checks the
// counts, reads, and destroys the objects, with just the load inside the benchmark's timer.
template <int N>
struct o_loadBenchClass : o_loadsaveobject {
  r_vector origin;
};

namespace bench_level_load {
namespace {

void quiet(const char*, ...) {}

constexpr uint32_t kLevel = 0x7200;
constexpr int kEntities = 2000;
constexpr int kNavPoints = 500;

template <int N>
o_loadBenchClass<N>* levelInit(o_loadBenchClass<N>* self, TXslObject* level) {
  // The level fills the origin through the reference argument, so a property lookup by hash is
  // part of the timed load for these classes.
  SL_call(level, slot_level_getVector, GLcrc32("origin"), self->origin);
  return self;
}
template <int N>
o_loadBenchClass<N>* turretInit(o_loadBenchClass<N>* self, r_vector& origin, int) {
  self->origin = origin;
  return self;
}
template <int N>
o_loadBenchClass<N>* creatureInit(o_loadBenchClass<N>* self, int, r_vector& origin, r_vector&) {
  self->origin = origin;
  return self;
}
TXslObject* createEnemy(r_vector&, float, uint32_t) { return nullptr; }
void modifyEnemy(TXslObject*, TXslObject*) {}
void readTurret(TXslObject*, TXslObject*) {}

bool registered(const char* name) { return GLslcppClass(GLslcppClassFind(GLcrc32(name))) != nullptr; }

constexpr const char* kLevelClasses[] = {"trigger_and", "trigger_delay", "func_info", "func_door",    "func_plat",
                                         "func_goal",   "func_ambient",  "light_sl",  "func_enemygen"};

template <int N>
void registerLevelClasses() {
  // The recursion ends at N = 9, the number of names, where this branch is discarded at compile
  // time; without that the instantiation would not end. Each name gets its own N and so a C++ type
  // of its own.
  if constexpr (N < int(std::size(kLevelClasses))) {
    if (!registered(kLevelClasses[N]))
      SLclass<o_loadBenchClass<N>>(kLevelClasses[N], 1).template init<&levelInit<N>>().add();
    registerLevelClasses<N + 1>();
  }
}

void registerBenchClasses() {
  registerLevelClasses<0>();
  // 50 and 51 lie clear of the 0 to 8 used for kLevelClasses, so these types stay distinct.
  if (!registered("e_turret1")) SLclass<o_loadBenchClass<50>>("e_turret1", 1).init<&turretInit<50>>().add();
  if (!registered("kxx_qualle")) SLclass<o_loadBenchClass<51>>("kxx_qualle", 1).init<&creatureInit<51>>().add();
  // Installed just where the name has no function yet, so linked ones survive this step;
  // FactoryStandIns does the overriding.
  if (!SL_getfunction<TXslObject*(r_vector&, float, uint32_t)>(std::string_view("createEnemy")))
    SL_setfunction(std::string_view("createEnemy"), &createEnemy);
  if (!SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("modifyEnemy")))
    SL_setfunction(std::string_view("modifyEnemy"), &modifyEnemy);
  if (!SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("readBaseTurretValueFromLoader")))
    SL_setfunction(std::string_view("readBaseTurretValueFromLoader"), &readTurret);
}

// The enemy and turret factories stand in while the level loads, also where the game's own are linked (they would
// need the game's enemy definitions): making an enemy is timed by the enemy definitions' benchmark. The program's
// own functions are back afterwards, for the benchmarks after this one.
class FactoryStandIns {
 public:
  FactoryStandIns()
      : create_(SL_getfunction<TXslObject*(r_vector&, float, uint32_t)>(std::string_view("createEnemy"))),
        modify_(SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("modifyEnemy"))),
        turret_(SL_getfunction<void(TXslObject*, TXslObject*)>(std::string_view("readBaseTurretValueFromLoader"))) {
    SL_setfunction(std::string_view("createEnemy"), &createEnemy);
    SL_setfunction(std::string_view("modifyEnemy"), &modifyEnemy);
    SL_setfunction(std::string_view("readBaseTurretValueFromLoader"), &readTurret);
  }
  ~FactoryStandIns() {
    if (create_) SL_setfunction(std::string_view("createEnemy"), create_);
    if (modify_) SL_setfunction(std::string_view("modifyEnemy"), modify_);
    if (turret_) SL_setfunction(std::string_view("readBaseTurretValueFromLoader"), turret_);
  }
  FactoryStandIns(const FactoryStandIns&) = delete;
  FactoryStandIns& operator=(const FactoryStandIns&) = delete;

 private:
  TXslObject* (*create_)(r_vector&, float, uint32_t);
  void (*modify_)(TXslObject*, TXslObject*);
  void (*turret_)(TXslObject*, TXslObject*);
};

using Props = std::vector<std::pair<std::string, std::string>>;

tools::Lev1Builder mixLevel() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -512, 0}, {4096, 0, 4096}), .material = "stone"});
  // Twenty entries, so 2,000 entities make 100 rounds. The entries hold 28 properties and each
  // entity gets an origin on top: 48 per round, 4,800 in the level. Changing an entry shifts both
  // the load time and the reading time it is compared with.
  const std::pair<const char*, Props> mix[] = {
      {"goodies", {{"typ", "1"}, {"frame", "3"}, {"angle", "90"}}},
      {"goodies", {{"typ", "14"}, {"angle", "180"}}},
      {"weapon_blaster", {{"anim", "2"}, {"angle", "45"}}},
      {"p_granate", {{"angle", "0"}}},
      {"deko_obj", {{"type", "3"}, {"health", "30"}, {"aktiv", "1"}, {"position", "2"}}},
      {"explobox", {{"name", "kiste"}, {"type", "1"}, {"health", "40"}, {"damage", "25"}}},
      {"e_banzai", {{"template", "banzai"}}},
      {"e_other", {}},
      {"e_turret1", {{"groesse", "1"}}},
      {"monster_kxx_qualle", {{"angle", "-1"}}},
      {"func_goal", {{"target", "goal"}}},
      {"func_ambient", {{"sample", "300"}}},
      {"func_enemygen", {{"count", "4"}, {"enemies", "banzai"}}},
      {"trigger_and", {{"targetname", "t"}}},
      {"trigger_delay", {{"delay", "3"}}},
      {"func_info", {{"sample", "300"}}},
      {"func_door", {{"sounds", "300"}}},
      {"func_plat", {}},
      {"light", {{"style", "5"}}},
      {"no_such_class", {}},
  };
  for (int i = 0; i < kEntities; ++i) {
    const auto& [className, props] = mix[size_t(i) % std::size(mix)];
    Props all = props;
    // Rows of 60 entities, 64 units apart: entity 61 gets "128 128 -64". The last, 1999, is number
    // 19 in row 33 and gets "1280 2176 -64", still within the room's 4,096.
    all.push_back({"origin", std::to_string(64 + i % 60 * 64) + " " + std::to_string(64 + i / 60 * 64) + " -64"});
    b.addEntity({.className = className, .props = all});
  }
  for (int i = 0; i < kNavPoints; ++i)
    b.addNavPoint(
        {.name = "n" + std::to_string(i), .pos = {float(64 + i % 25 * 128), -32.0f, float(64 + i / 25 * 128)}});
  // One chain of 499 edges in index order, so n24 at the end of a row links to n25 at the start of
  // the next. The bound i + 1 keeps the last edge from naming n500, which is not added.
  for (int i = 0; i + 1 < kNavPoints; ++i) b.addNavEdge("n" + std::to_string(i), "n" + std::to_string(i + 1), 1, 1.0f);
  return b;
}

// Every property of every entity read as a number, as the tables read theirs.
int readAllProperties() {
  int sum = 0;
  const int count = GLlevelEntityCount();
  for (int e = 0; e < count; ++e) {
    const TXlev1EntityRecord r = pLoaded->entities.record(e);
    for (uint32_t p = 0; p < r.propCount; ++p) {
      // Reset for each property, so a read that leaves value alone adds 0 and not the previous
      // number.
      int value = 0;
      fD_lev1entityfixed(e, pLoaded->entities.prop(r, p).key, value);
      sum += value;
    }
  }
  return sum;
}

void BM_LevelLoad(benchmark::State& state) {
  D_safelog = quiet;
  GLmemInit(128 * 1024 * 1024);
  GLlev1Init();
  GLgameAddHostClasses();
  // The benchmark library may call this function several times while it settles on an iteration
  // count; the static adds the registrar on the first call alone.
  static const bool added = (GLslcppAddClassRegistrar(&registerBenchClasses), true);
  (void)added;
  GLslcppInit();
  const FactoryStandIns standIns;
  tools::Lev1TestEntries served(kLevel, mixLevel().build());
  double loadSeconds = 0, readSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TXslObject* level = SL_new<o_levelTest>(static_cast<TXslObject*>(nullptr));
    state.ResumeTiming();
    // Load and reading are measured with the same clock, so their ratio leaves out the cost of
    // pausing and resuming the benchmark's timer.
    const auto l0 = std::chrono::steady_clock::now();
    SL_call(level, slot_level_load, kLevel, int(kLevel + kLev1EntityIdOffset));
    loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
    state.PauseTiming();
    // A load that dropped entities or points would look fast, so both counts are checked, outside
    // the measured spans.
    if (GLlevelEntityCount() != kEntities || GLnavPointCount() != kNavPoints)
      state.SkipWithError("the level did not load");
    const auto r0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readAllProperties());
    readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    while (TXslObject* o = GLslcppEnumObject(0)) SL_die(o);
    // The loop above takes the first remaining object until none is left, so the next level starts
    // without this one's objects. The timer is still paused.
    SL_collect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  // Seconds become microseconds, spread over the entities of all iterations: 0.2 s for 10
  // iterations is 200,000 / 20,000 = 10.
  state.counters["us_per_entity"] = loadSeconds * 1e6 / double(state.iterations() * kEntities);
  // Both sums cover the same iterations, so their number cancels out; 0 stands for no measured
  // reading time.
  state.counters["ratio_to_reading"] = readSeconds > 0 ? loadSeconds / readSeconds : 0;
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench_level_load
