// Scenario: the level object turning a built level's entities into script objects in the running host. Test
// classes stand under the names of the classes still to come and note their inits and fixups; each case's
// trace equals its golden in tests/scenario/level_load/ (UPDATE_GOLDENS=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/sl_func/sl_func.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "support/golden_text.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/level/nav_graph.h"

// The test's stand-in for the global entity: 45 words, `fixup` at slot 24.
struct o_testGlobalEntity : o_baseentity {
  int32_t rest[12];
};
static_assert(sizeof(o_testGlobalEntity) == 45 * 4);

// A level entity class of the tables, recording.
template <int N>
struct o_levelProbe : o_testGlobalEntity {};

// A class without an entity record (the light animator), recording.
template <int N>
struct o_plainProbe : o_loadsaveobject {};

namespace {

std::string gTrace;

void note(const std::string& line) { gTrace += line + "\n"; }

std::string nameOf(const TXslObject* o) { return GLslcppObjectClass(o)->name; }

int currentEntityOf(TXslObject* level) {
  return GLslcppObjectIsA(level, "levelLoader") ? static_cast<o_levelLoader*>(level)->currentEntity : -1;
}

template <class C>
C* recordInit(C* self, TXslObject* level) {
  note("init " + nameOf(self) + " entity " + std::to_string(currentEntityOf(level)));
  return self;
}

o_testGlobalEntity* fC_testGlobalEntity__666init(o_testGlobalEntity* self, TXslObject* level) {
  recordInit(self, level);
  self->index = currentEntityOf(level);
  SL_call(self, slot_initAfterLoad);  // ties the object to its entity slot
  return self;
}
void fB_testGlobalEntity_fixup(o_testGlobalEntity* self) {
  note("fixup " + nameOf(self) + " entity " + std::to_string(self->index));
}

template <int N>
o_levelProbe<N>* levelProbeInit(o_levelProbe<N>* self, TXslObject* level) {
  fC_testGlobalEntity__666init(self, level);
  return self;
}
template <int N>
o_plainProbe<N>* plainProbeInit(o_plainProbe<N>* self, TXslObject* level) {
  return recordInit(self, level);
}

// Classes of the basic table made by name.
constexpr const char* kEntityProbes[] = {"trigger_and", "func_door", "func_fog", "high_water"};

template <int... N>
void registerProbes(std::integer_sequence<int, N...>) {
  (SLclass<o_levelProbe<N>, o_testGlobalEntity>(kEntityProbes[N], 1).template init<&levelProbeInit<N>>().add(), ...);
}

void registerTestClasses() {
  static const bool registered = (GLslcppAddClassRegistrar([] {
                                    SLclass<o_testGlobalEntity, o_baseentity>("global_entity", 1)
                                        .init<&fC_testGlobalEntity__666init>()
                                        .method<&fB_testGlobalEntity_fixup>(slot_global_entity_fixup)
                                        .slots(25)
                                        .add();
                                    registerProbes(std::make_integer_sequence<int, std::size(kEntityProbes)>());
                                    SLclass<o_plainProbe<0>>("light_sl", 1).init<&plainProbeInit<0>>().add();
                                  }),
                                  true);
  (void)registered;
}

TXhostOptions fixedStep() {
  TXhostOptions o;
  std::string error;
  EXPECT_TRUE(GLhostParseArgs({"--headless", "--step", "33"}, o, error)) << error;
  return o;
}

tools::Lev1Entity entity(std::string className, std::vector<std::pair<std::string, std::string>> props = {}) {
  return {.className = std::move(className), .props = std::move(props)};
}

tools::Lev1Builder room() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  return b;
}

// The host running the world into its game state on the level, served as level 1.
class LevelLoad {
 public:
  explicit LevelLoad(const tools::Lev1Builder& level) : h(fixedStep()), entries(1, level.build()) {
    registerTestClasses();  // after the game's classes, which they derive from
    h.advanceMs = 33;
    h.dir().write("options.txt", "testVersion 1\nshow_menu 0\nload_level 1\n");
  }

  o_world* world() { return static_cast<o_world*>(fA_getworldobject()); }
  o_levelTest* level() { return world() ? static_cast<o_levelTest*>(world()->levelObject.get()) : nullptr; }

  bool runUntilGame(int n) {
    for (int i = 0; i < n; ++i) {
      if (world() && world()->stateCrc == GLcrc32("game")) return true;
      h.pass();
    }
    return world() && world()->stateCrc == GLcrc32("game");
  }

  void expectGolden(const char* name) {
    const std::filesystem::path golden =
        std::filesystem::path(QUELM_SOURCE_DIR) / "tests/scenario/level_load" / (std::string(name) + ".golden");
    EXPECT_EQ(testsupport::compareGoldenText(golden, gTrace), "");
  }

  testsupport::HostHarness h;
  tools::Lev1TestEntries entries;
};

struct NavSnapshot {
  std::vector<TXnavPoint> points;
  std::vector<TXnavEdge> edges;
};

NavSnapshot navSnapshot() {
  NavSnapshot s;
  for (int i = 0; i < GLnavPointCount(); ++i) s.points.push_back(GLnavPoint[i]);
  for (int i = 0; i < GLnavEdgeCount(); ++i) s.edges.push_back(GLnavEdge[i]);
  return s;
}

TEST(LevelLoadScenario, BasicTableMakesItsClassesInEntityOrderAndFixesUpEveryGlobalEntityAfterwards) {
  gTrace.clear();
  tools::Lev1Builder b = room();
  b.addEntity(entity("func_door"));
  b.addEntity(entity("no_such_class"));  // nothing made; the fixup pass skips its slot
  b.addEntity(entity("light", {{"style", "5"}}));
  b.addEntity(entity("trigger_and"));
  b.addEntity(entity("light", {{"style", "5"}}));  // the style has its animator already
  b.addEntity(entity("light", {{"style", "0"}}));  // unstyled: none
  b.addEntity(entity("light", {{"style", "7"}}));
  b.addEntity(entity("fog"));
  b.addEntity(entity("#A9A9E549"));
  b.addEntity(entity("trigger_or"));  // a class no issue has registered yet: nothing
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_NE(f.level(), nullptr);
  f.expectGolden("basic_table");
}

TEST(LevelLoadScenario, NavigationRecordsBecomePointsWithTheirEdgesFilledInLinkOrder) {
  tools::Lev1Builder b = room();
  b.addNavPoint({.name = "a", .pos = {64, -32, 64}, .value2 = 3});
  b.addNavPoint({.name = "b", .pos = {128, -32, 64}});
  b.addNavPoint({.name = "c", .pos = {128, -32, 128}});
  b.addNavPoint({.name = "d", .pos = {64, -32, 128}});
  b.addNavEdge("a", "c", 4, 2.0f);
  b.addNavEdge("a", "b", 1, 0.5f);
  b.addNavEdge("a", "d", 2, 1.0f);
  b.addNavLink("b", "c");
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_EQ(GLnavPointCount(), 4);
  const TXnavPoint& a = GLnavPoint[0];
  EXPECT_EQ(a.key, GLcrc32("a"));
  EXPECT_EQ(a.flags, 3u);
  ASSERT_EQ(a.edgeCount, 3);
  const int want[3][2] = {{2, 4}, {1, 1}, {3, 2}};
  const float width[3] = {2.0f, 0.5f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    const TXnavEdge& e = GLnavEdge[a.firstEdge + k];
    EXPECT_EQ(e.target, want[k][0]) << "edge " << k;
    EXPECT_EQ(e.flags, uint32_t(want[k][1])) << "edge " << k;
    EXPECT_EQ(e.width, width[k]) << "edge " << k;
  }
  // The same graph as the tools make of the level's records.
  const NavSnapshot loaded = navSnapshot();
  GLnavClear();
  ASSERT_TRUE(tools::addNavRecords(pLoaded->level));
  const NavSnapshot tools = navSnapshot();
  ASSERT_EQ(loaded.points.size(), tools.points.size());
  ASSERT_EQ(loaded.edges.size(), tools.edges.size());
  for (size_t i = 0; i < loaded.points.size(); ++i) {
    EXPECT_EQ(loaded.points[i].key, tools.points[i].key);
    EXPECT_EQ(loaded.points[i].flags, tools.points[i].flags);
    EXPECT_EQ(loaded.points[i].edgeCount, tools.points[i].edgeCount);
    EXPECT_EQ(loaded.points[i].pos.x, tools.points[i].pos.x);
    EXPECT_EQ(loaded.points[i].pos.y, tools.points[i].pos.y);
    EXPECT_EQ(loaded.points[i].pos.z, tools.points[i].pos.z);
  }
  for (size_t i = 0; i < loaded.edges.size(); ++i) {
    EXPECT_EQ(loaded.edges[i].target, tools.edges[i].target) << "edge " << i;
    EXPECT_EQ(loaded.edges[i].flags, tools.edges[i].flags) << "edge " << i;
    EXPECT_EQ(loaded.edges[i].width, tools.edges[i].width) << "edge " << i;
  }
}

TEST(LevelLoadScenario, TheLevelObjectsExitUnloadsTheLevel) {
  LevelLoad f(room());
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_NE(pLoaded, nullptr);
  SL_die(f.level());
  EXPECT_EQ(pLoaded, nullptr);
}

}  // namespace
