// Benchmarks of hostile base enemies chasing a moving target over the 8x8-room level of the motion benchmarks, one
// linked nav point per room, seeded: a frame (logic step and motion pass) per enemy for 16, 64 and 256 enemies and
// the whole frame at 64, each as a ratio to as many bare ellipse sweeps in the same run; then 64 of the nine kinds
// mixed, 200 awake ambient creatures, and 16 armed hunters with 32 turrets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/physics/moves.h"
#include "game/physics/physics.h"
#include "game/scripts/enemies/sl_base_turret.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/enemies/sl_critters.h"
#include "game/scripts/enemies/sl_e_hunter.h"
#include "game/scripts/enemies/sl_e_kinds.h"
#include "game/scripts/world/sl_initexit.h"
#include "game/scripts/world/sl_level.h"
#include "game_bench_world.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_figure.h"
#include "tools/lib/model/spr3_testgen.h"

namespace bench_enemies {
namespace {

constexpr uint32_t kLevel = 0x00008100;
constexpr uint32_t kModel = 0x00308101;
constexpr uint32_t kCritterModel = 0x00308102;
constexpr float kFloor = -8;  // room floors: rooms span y -128..0 with walls 8 thick

struct o_benchenemy_target : o_base {};

// The game's classes join the runtime's start-up before the script world starts it.
struct HostClassesFirst {
  HostClassesFirst() { GLgameAddHostClasses(); }
};

// The script world, the level with a nav point per room (linked along the portals), the walking figure.
struct World : HostClassesFirst, gamebench::ScriptWorld {
  std::unique_ptr<tools::Spr3TestEntries> models;
  std::unique_ptr<tools::Lev1TestEntries> level;
  o_levelNetwork* running = nullptr;

  World() {
    SLregisterBaseenemy();
    SLclass<o_benchenemy_target, o_base>("benchenemy_target", 3).add();
    models = std::make_unique<tools::Spr3TestEntries>();
    tools::Spr3Figure f;
    f.mesh(0x10, std::array<CXvec3, 2>{CXvec3{-0.5f, -2, -0.5f}, CXvec3{0.5f, 0, 0.5f}});
    tools::Spr3FigurePart body, root;
    body.name = "body";
    root.name = "root";
    root.markerKind = kSpr3MarkRoot;
    f.part(body).part(root);
    tools::Spr3SequenceDef stand, walk;
    stand.name = "stehen";
    stand.flags = 1;
    walk.name = "gehen";
    walk.flags = 1;
    walk.tracks.push_back({"root", tools::Spr3Channel::Tz, {{0, 0}, {1, 3}}});
    f.sequence(stand).sequence(walk);
    const tools::Bytes figure = f.builder().build();
    models->spr3(kModel, figure);
    // The hunter's upper body (the legs' id minus one), its weapons and the turrets share the figure.
    models->spr3(kModel - 1, figure);
    for (const int weapon : kHunterWeaponNumbers) models->spr3(GLhunterWeaponModel(weapon), figure);
    // The creatures' figure: a small box on one 11.2 s timeline (the hare's 336 frames) walking 3 units a second.
    tools::Spr3Figure c;
    c.mesh(0x11, std::array<CXvec3, 2>{CXvec3{-0.2f, -0.3f, -0.2f}, CXvec3{0.2f, 0, 0.2f}});
    c.part(body).part(root);
    tools::Spr3SequenceDef timeline;
    timeline.name = "zeitleiste";
    timeline.start = 0;
    timeline.length = 11.2f;
    timeline.tracks.push_back({"root", tools::Spr3Channel::Tz, {{0, 0}, {11.2f, 33.6f}}});
    c.sequence(timeline);
    models->spr3(kCritterModel, c.builder().build());
    tools::Lev1Builder b = tools::lev1Grid(8, 8);
    for (int z = 0; z < 8; ++z)
      for (int x = 0; x < 8; ++x)
        b.addNavPoint({.name = "p" + std::to_string(x) + "_" + std::to_string(z),
                       .pos = {256.0f * float(x) + 128, kFloor - 1, 256.0f * float(z) + 128}});
    for (int z = 0; z < 8; ++z)
      for (int x = 0; x + 1 < 8; ++x)
        b.addNavLink("p" + std::to_string(x) + "_" + std::to_string(z),
                     "p" + std::to_string(x + 1) + "_" + std::to_string(z));
    level = std::make_unique<tools::Lev1TestEntries>(kLevel, b.build());
    fC_lev1load(kLevel, kLevel + kLev1EntityIdOffset);
    const auto records = pLoaded->level.navPoints();
    const auto links = pLoaded->level.navLinks();
    for (const TXlev1NavPoint& r : records)
      GLnavAdd({r.pos[0], r.pos[1], r.pos[2]}, uint32_t(r.value1), r.linkCount, 0);
    for (size_t j = 0; j < records.size(); ++j)
      for (int k = 0; k < records[j].linkCount; ++k)
        GLnavEdge[GLnavPoint[j].firstEdge + k] = {links[size_t(records[j].firstLink + k)].target, 1, 0};
  }
  std::vector<uint32_t> made;  // the previous run's objects, removed before the next
  o_base* target = nullptr;
  void clear() {
    for (uint32_t h : made) SL_die(SL_resolve(h));
    made.clear();
    SL_collect();
    if (!running) {
      running = SL_new<o_levelNetwork>(static_cast<TXslObject*>(nullptr));
      running->flags |= 1;
      target = SL_new<o_benchenemy_target>(int(kModel), r_vector{1024, kFloor, 1024}, 0);
    }
  }
  void frame(o_base* target, float t) {
    target->position = {256.0f * 4 + 100 * std::cos(t), kFloor, 256.0f * 4 + 100 * std::sin(t)};
    running->levelTime += 0.033f;
    clock.advance(33);
    GLslcppStepObjects(clock.milliseconds(), 1, 6);
    calcMoves(0);
  }
};

World& world() {
  static World w;
  return w;
}

std::vector<o_baseenemy*> hostiles(int n, o_base* target) {
  std::vector<o_baseenemy*> out;
  for (int i = 0; i < n; ++i) {
    r_vector at{256.0f * float(i % 8) + 60 + float((i / 64) % 4) * 30, kFloor,
                256.0f * float((i / 8) % 8) + 60 + float((i / 8) % 8) * 3};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int>("baseenemy", at, int(kModel)));
    e->mood = -100;
    e->target = target;
    e->activateDist = 2000;
    e->viewConeH = e->viewConeV = -1;
    SL_stateset(e, GLcrc32("standing"));
    world().made.push_back(SL_handle(e));
    out.push_back(e);
  }
  return out;
}

template <class Body>
double bareSweepNanos(const std::vector<Body*>& bodies) {
  const auto start = std::chrono::steady_clock::now();
  float sum = 0;
  for (const Body* b : bodies) {
    const CXvec3 c = (b->entry.min + b->entry.max) * 0.5f, r = (b->entry.max - b->entry.min) * 0.5f;
    int entity = -1;
    sum += GLlev1CDellipseMove(*pLoaded, c, r, {0.1f, 0, 0.1f}, 0, nullptr, &entity, nullptr);
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Ten frames to settle, then the frames measured: per body against as many bare ellipse sweeps in the same run.
template <class Body>
void measureFrames(benchmark::State& state, World& w, o_base* target, const std::vector<Body*>& bodies,
                   const std::string& unit) {
  float t = 0;
  for (int i = 0; i < 10; ++i) w.frame(target, t += 0.05f);
  double pass = 0, bare = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w.frame(target, t += 0.05f);
    pass += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    bare += bareSweepNanos(bodies);
  }
  const double frames = double(state.iterations());
  state.counters["ns_per_" + unit] = pass / (frames * double(bodies.size()));
  state.counters["us_per_frame"] = pass / frames / 1000;
  state.counters[unit + "_to_bare_sweep"] = pass / bare;
}

void BM_enemiesChasing(benchmark::State& state) {
  World& w = world();
  w.clear();
  GLrandomSeed(56);
  o_base* target = w.target;
  const std::vector<o_baseenemy*> enemies = hostiles(int(state.range(0)), target);
  measureFrames(state, w, target, enemies, "enemy");
}
BENCHMARK(BM_enemiesChasing)->Arg(16)->Arg(64)->Arg(256)->Iterations(60);

// The nine fighting kinds mixed (bonzai, bishop, crawler, bigboy, zoxer, swarm, stubo, golem, nasty in turn), the
// same chase and the same baseline.
void BM_enemyKindsChasing(benchmark::State& state) {
  World& w = world();
  w.clear();
  SLregisterEnemyKinds();
  GLrandomSeed(59);
  o_base* target = w.target;
  static constexpr const char* kKinds[] = {"e_bonzai", "e_bishop", "e_crawler", "e_bigboy", "e_zoxer",
                                           "e_swarm",  "e_stubo",  "e_golem",   "e_nasty"};
  std::vector<o_baseenemy*> enemies;
  for (int i = 0; i < int(state.range(0)); ++i) {
    r_vector at{256.0f * float(i % 8) + 60 + float((i / 64) % 4) * 30, kFloor,
                256.0f * float((i / 8) % 8) + 60 + float((i / 8) % 8) * 3};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>(kKinds[i % 9], at, int(kModel), 1));
    e->mood = -100;
    e->target = target;
    e->activateDist = 2000;
    e->viewConeH = e->viewConeV = -1;
    SL_stateset(e, GLcrc32("standing"));
    w.made.push_back(SL_handle(e));
    enemies.push_back(e);
  }
  measureFrames(state, w, target, enemies, "enemy");
}
BENCHMARK(BM_enemyKindsChasing)->Arg(64)->Iterations(60);

// Awake ambient creatures (cockroach, hare, jellyfish, fish, gull in turn; the fish and gulls seen, so they move)
// about the players' target, per creature against the same baseline.
void BM_crittersAwake(benchmark::State& state) {
  World& w = world();
  w.clear();
  SLregisterCritters();
  GLrandomSeed(61);
  o_base* target = w.target;
  static constexpr const char* kCritters[] = {"kxx_schabe", "kxx_hase", "kxx_qualle", "kxx_fisch", "kxx_moewe"};
  std::vector<o_enemy*> critters;
  for (int i = 0; i < int(state.range(0)); ++i) {
    r_vector at{256.0f * float(i % 8) + 40 + float((i / 64) % 4) * 40, kFloor,
                256.0f * float((i / 8) % 8) + 40 + float((i / 8) % 8) * 3},
        turn{0, float(i * 37 % 360), 0};
    auto* e =
        static_cast<o_enemy*>(SL_newByName<int, r_vector&, r_vector&>(kCritters[i % 5], int(kCritterModel), at, turn));
    e->flags &= ~kEnemyAsleep;
    e->flags |= kBaseVisible;
    e->ziel = target;
    if (!GLslcppObjectIsA(e, "kxx_fisch") && !GLslcppObjectIsA(e, "kxx_moewe")) SL_stateset(e, GLcrc32("z_wait"));
    w.made.push_back(SL_handle(e));
    critters.push_back(e);
  }
  measureFrames(state, w, target, critters, "creature");
}
BENCHMARK(BM_crittersAwake)->Arg(200)->Iterations(60);

// 16 hunters, each with a plain weapon, the launcher and the repulsor, and 32 turrets watching the same target;
// the same chase and the same baseline (over the hunters' and the turrets' boxes).
void BM_huntersAndTurretsChasing(benchmark::State& state) {
  World& w = world();
  w.clear();
  SLregisterHunter();
  SLregisterBaseTurret();
  GLrandomSeed(60);
  o_base* target = w.target;
  std::vector<o_baseenemy*> hunters;
  std::vector<o_base*> bodies;
  for (int i = 0; i < 16; ++i) {
    r_vector at{256.0f * float(i % 8) + 60, kFloor, 256.0f * float((i / 8) % 8) + 60};
    auto* e = static_cast<o_baseenemy*>(SL_newByName<r_vector&, int, int>("e_hunter", at, int(kModel), 1));
    fE_addWeapon(1 + i % 5, 40, 0, e);
    fE_addWeapon(6, 4, 1 + i % 4, e);
    fE_addWeapon(7, 0, 0, e);
    e->mood = -100;
    e->target = target;
    e->activateDist = 2000;
    e->nearDist = 2;
    e->viewConeH = e->viewConeV = -1;
    SL_stateset(e, GLcrc32("standing"));
    w.made.push_back(SL_handle(e));
    hunters.push_back(e);
    bodies.push_back(e);
  }
  for (int i = 0; i < 32; ++i) {
    r_vector at{256.0f * float(i % 8) + 160, kFloor, 256.0f * float((i / 8) % 8) + 160};
    auto* t = static_cast<o_base_turret*>(SL_newByName<r_vector&, int>("e_turret1", at, int(kModel)));
    t->target = target;
    t->shotInterval = 2;
    w.made.push_back(SL_handle(t));
    bodies.push_back(t);
  }
  measureFrames(state, w, target, bodies, "object");
}
BENCHMARK(BM_huntersAndTurretsChasing)->Iterations(60);

}  // namespace
}  // namespace bench_enemies
