// Scenario: the level object turning a built level's entities into script objects in the running host. Test
// classes stand under the names of the classes still to come and note their inits and fixups; each case's
// trace equals its golden in tests/scenario/level_load/ (UPDATE_GOLDENS=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_speech2.h"
#include "game/scripts/player/sl_items.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/shots/sl_explobox.h"
#include "game/scripts/shots/sl_particle_burst.h"
#include "game/scripts/world/sl_counter.h"
#include "game/scripts/world/sl_deko_obj.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_light_sl.h"
#include "game/scripts/world/sl_mutterschiff.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "level_load_fixture.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"
#include "quelm_paths.h"
#include "support/HostHarness.h"
#include "support/golden_text.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/level/nav_graph.h"

// A recording global entity: its own init and `fixup` (slot 24) in place of the real ones.
struct o_testGlobalEntity : o_global_entity {};
// The probe adds no members, so it stays at 45 words of 4 bytes, 180 in all. A field added here
// would fail the build at this line.
static_assert(sizeof(o_testGlobalEntity) == 45 * 4);

// A level entity class of the tables, recording.
template <int N>
struct o_levelProbe : o_testGlobalEntity {};

// A class without an entity record (the light animator), recording.
template <int N>
struct o_plainProbe : o_loadsaveobject {};

namespace {

using levelscenario::entity;
using levelscenario::LevelLoadHost;
using levelscenario::note;
using levelscenario::room;
using levelscenario::trace;

// Reads the class at run time, so a probe shows up under the name it was registered with, not its
// C++ type. The object must not be null; callers that may hold null test first.
std::string nameOf(const TXslObject* o) { return GLslcppObjectClass(o)->name; }

// The cast holds only once the class check has passed. Any other creator gives -1, which the trace
// shows as "entity -1".
int currentEntityOf(TXslObject* level) {
  return GLslcppObjectIsA(level, "levelLoader") ? static_cast<o_levelLoader*>(level)->currentEntity : -1;
}

// Shared by the probe inits. It reads the entity number from the creating level while that level
// is still on this entity, and hands self back so that an init can return it directly.
template <class C>
C* recordInit(C* self, TXslObject* level) {
  note("init " + nameOf(self) + " entity " + std::to_string(currentEntityOf(level)));
  return self;
}

// Stands in for the real global entity init. The trace line is written before the object is tied
// to its slot, so it marks when the init began.
o_testGlobalEntity* fC_testGlobalEntity__666init(o_testGlobalEntity* self, TXslObject* level) {
  recordInit(self, level);
  // The number is copied because the level's currentEntity moves on with the load, while the fixup
  // comes later and has only the object to ask.
  self->index = currentEntityOf(level);
  self->ambientSound = -1;
  SL_call(self, slot_initAfterLoad);  // ties the object to its entity slot
  return self;
}
// No level is passed here, so the number comes from the index stored by the init. An object's init
// and fixup lines can thus be matched by class and entity.
void fB_testGlobalEntity_fixup(o_testGlobalEntity* self) {
  note("fixup " + nameOf(self) + " entity " + std::to_string(self->index));
}

// One instantiation for each N gives every name in kEntityProbes its own C++ class and init, while
// the work stays in the common global entity init.
template <int N>
o_levelProbe<N>* levelProbeInit(o_levelProbe<N>* self, TXslObject* level) {
  fC_testGlobalEntity__666init(self, level);
  return self;
}
template <int N>
o_plainProbe<N>* plainProbeInit(o_plainProbe<N>* self, TXslObject* level) {
  return recordInit(self, level);
}

// Classes of the basic table made by name, while their topics have not built them (one built since is its own).
// (The logic triggers, the shaker, fog, goal and light animator are made by their own classes: they add no lines.)
constexpr const char* kEntityProbes[] = {"high_water", "machtkube", "lens_refl"};

// N is a position in kEntityProbes: 1 registers "machtkube". The lookup by CRC comes first, so a
// class already registered under that name is kept and no probe is put beside it.
template <int N>
void registerProbe() {
  if (!GLslcppClassFind(GLcrc32(kEntityProbes[N])))
    SLclass<o_levelProbe<N>, o_testGlobalEntity>(kEntityProbes[N], 1).template init<&levelProbeInit<N>>().add();
}
template <int... N>
void registerProbes(std::integer_sequence<int, N...>) {
  (registerProbe<N>(), ...);
}

// Three fixed decimals keep the goldens free of the last digits of float arithmetic: (1, 2, 1)
// prints as "(1.000 2.000 1.000)".
std::string vec(const r_vector& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", double(v.x), double(v.y), double(v.z));
  return text;
}

// Notes the request and makes nothing, so these tests need no enemy classes. The definition
// arrives as a CRC; one without a known name prints as "?".
TXslObject* createEnemyProbe(r_vector& origin, float, uint32_t definition) {
  const char* name = GLslIdGetFromCRC32(definition);
  note("createEnemy origin " + vec(origin) + " definition \"" + (name ? name : "?") + "\"");
  return nullptr;
}
// Either object may be null and prints as "-", since nameOf needs a real object. The null that
// createEnemyProbe returns is such a case.
void modifyEnemyProbe(TXslObject* enemy, TXslObject* level) {
  note(std::string("modifyEnemy ") + (enemy ? nameOf(enemy) : "-") + " level " + (level ? nameOf(level) : "-"));
}
// The turrets are the game's own classes; the loader's read notes what the switch made them with.
void readTurretProbe(TXslObject* turret, TXslObject* level) {
  // The view as o_base is enough for the model and position, so one probe serves the different
  // turret classes.
  const auto* t = static_cast<const o_base*>(turret);
  char text[32];
  std::snprintf(text, sizeof text, " model %08x", unsigned(t->model));
  note("readBaseTurretValueFromLoader " + nameOf(turret) + " origin " +
       vec(r_vector{t->position.x, t->position.y, t->position.z}) + text + " level entity " +
       std::to_string(currentEntityOf(level)));
}

void registerTestClasses() {
  // The static's initializer runs once in the process, however many LevelLoad hosts the tests
  // build, so the registrar is not added a second time. The comma expression only supplies the
  // true that the static holds.
  static const bool registered = (GLslcppAddClassRegistrar([] {
                                    // The recording base is added before the probes, which name it
                                    // as their parent class.
                                    SLclass<o_testGlobalEntity, o_global_entity>("test_global_entity", 1)
                                        .init<&fC_testGlobalEntity__666init>()
                                        .method<&fB_testGlobalEntity_fixup>(slot_global_entity_fixup)
                                        .slots(kGlobalEntitySlots)
                                        .add();
                                    // The sequence is built from the size of kEntityProbes, so a
                                    // name added to that table is registered with no change here.
                                    registerProbes(std::make_integer_sequence<int, std::size(kEntityProbes)>());
                                    // These names are bound to the recording functions, so calls
                                    // by name from the scripts become trace lines.
                                    SL_setfunction(std::string_view("createEnemy"), &createEnemyProbe);
                                    SL_setfunction(std::string_view("modifyEnemy"), &modifyEnemyProbe);
                                    SL_setfunction(std::string_view("readBaseTurretValueFromLoader"), &readTurretProbe);
                                  }),
                                  true);
  (void)registered;
}

// The level with the test classes registered.
struct LevelLoad : LevelLoadHost {
  explicit LevelLoad(const tools::Lev1Builder& level) : LevelLoadHost(level, &registerTestClasses) {}
};

// Holds copies of the global navigation arrays, so a snapshot outlives GLnavClear and a rebuild of
// the graph.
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
  // The trace is shared by the tests of the process; lines left from an earlier case would
  // otherwise end up in this golden.
  trace().clear();
  tools::Lev1Builder b = room();
  b.addEntity(entity("func_shaker"));
  b.addEntity(entity("no_such_class"));  // nothing made; the fixup pass skips its slot
  // Of the four lights only two yield an animator: style 5 once for its two lights, and style 7.
  // Style 0 yields none.
  b.addEntity(entity("light", {{"style", "5"}}));
  b.addEntity(entity("trigger_and"));
  b.addEntity(entity("light", {{"style", "5"}}));  // the style has its animator already
  b.addEntity(entity("light", {{"style", "0"}}));  // unstyled: none
  b.addEntity(entity("light", {{"style", "7"}}));
  b.addEntity(entity("fog"));
  b.addEntity(entity("#A9A9E549"));
  b.addEntity(entity("trigger_or"));  // made by its own class: no line
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_NE(f.level(), nullptr);
  // The classes of their own: one light animator a style, the shaker and the fog at their entities.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "light_sl")) note("light_sl style " + std::to_string(static_cast<o_light_sl*>(o)->style));
  // Entities count from 0 in the order they were added, and the one whose class is unknown keeps
  // its number, so the shaker is 0 and the fog 7. Inserting an entity above shifts these.
  for (int e : {0, 7})
    if (TXslObject* o = SL_resolve(fB_lev1entitygetdescr(e)))
      note("entity " + std::to_string(e) + " " + GLslcppObjectClass(o)->name);
  f.expectGolden("basic_table");
}

TEST(LevelLoadScenario, NavigationRecordsBecomePointsWithTheirEdgesFilledInLinkOrder) {
  tools::Lev1Builder b = room();
  b.addNavPoint({.name = "a", .pos = {64, -32, 64}, .value2 = 3});
  b.addNavPoint({.name = "b", .pos = {128, -32, 64}});
  b.addNavPoint({.name = "c", .pos = {128, -32, 128}});
  b.addNavPoint({.name = "d", .pos = {64, -32, 128}});
  // The links of "a" go to c, b and d, out of point order, so a loader that sorted edges by target
  // would fail the check below.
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
  // Pairs of target and flags. Targets are point indexes in the order added (a 0, b 1, c 2, d 3),
  // so the first link, to c with flags 4, is {2, 4}.
  const int want[3][2] = {{2, 4}, {1, 1}, {3, 2}};
  const float width[3] = {2.0f, 0.5f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    // A point's edges lie side by side in the global array, from firstEdge on for edgeCount
    // entries. The count is asserted above, before this index is used.
    const TXnavEdge& e = GLnavEdge[a.firstEdge + k];
    EXPECT_EQ(e.target, want[k][0]) << "edge " << k;
    EXPECT_EQ(e.flags, uint32_t(want[k][1])) << "edge " << k;
    EXPECT_EQ(e.width, width[k]) << "edge " << k;
  }
  // The same graph as the tools make of the level's records.
  const NavSnapshot loaded = navSnapshot();
  // Both builds use the same global arrays. The loaded graph is copied first and then cleared, or
  // the second snapshot would not show the tools' result alone.
  GLnavClear();
  ASSERT_TRUE(tools::addNavRecords(pLoaded->level));
  const NavSnapshot tools = navSnapshot();
  // The sizes must agree before the loops index both snapshots by the same i.
  ASSERT_EQ(loaded.points.size(), tools.points.size());
  ASSERT_EQ(loaded.edges.size(), tools.edges.size());
  for (size_t i = 0; i < loaded.points.size(); ++i) {
    EXPECT_EQ(loaded.points[i].key, tools.points[i].key);
    EXPECT_EQ(loaded.points[i].flags, tools.points[i].flags);
    EXPECT_EQ(loaded.points[i].edgeCount, tools.points[i].edgeCount);
    // Positions are compared exactly: the two builds start from the same records and must agree to
    // the last bit.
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
  // Shows that a level was loaded, so the null checked after the exit really comes from the exit.
  ASSERT_NE(pLoaded, nullptr);
  SL_die(f.level());
  EXPECT_EQ(pLoaded, nullptr);
}

// What the level's objects hold after the load, in creation order.
std::string objectFields() {
  // The map is keyed by serial, so walking it gives creation order whatever order the enumeration
  // returns.
  std::map<uint32_t, TXslObject*> objects;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) objects[GLslcppObjectSerial(o)] = o;
  std::string out;
  char text[256];
  for (const auto& [serial, o] : objects) {
    const std::string name = nameOf(o);
    // The first matching branch decides the line, and an object that matches none is left out.
    // Weapons and weapon drones are handled inside the item branch, as they add to the item's
    // text.
    if (GLslcppObjectIsA(o, "item")) {
      const auto* item = static_cast<const o_item*>(o);
      std::snprintf(text, sizeof text, "%s typ %d rotieren %d anim %.4f..%.4f at (%.3f %.3f %.3f) yaw %.1f",
                    name.c_str(), item->typ, item->rotieren, double(item->animStart()), double(item->animEnd()),
                    double(item->position.x), double(item->position.y), double(item->position.z),
                    double(item->angles.y));
      // Appends at the end of the text with only the room that remains, so a long line is cut
      // short instead of running past the buffer.
      if (GLslcppObjectIsA(o, "iweapon"))
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " drehbar %d", item->drehbar);
      if (GLslcppObjectIsA(o, "waffen_drohne"))
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " number %d",
                      static_cast<const o_waffen_drohne*>(o)->nummer);
    } else if (GLslcppObjectIsA(o, "partikel_schweiss")) {
      const auto* w = static_cast<const o_partikel_schweiss*>(o);
      // The name is printed by its stored length, so the output does not rely on a terminating
      // zero in chars.
      std::snprintf(text, sizeof text, "%s name %.*s texture %08x sparks %d maxSpeed %g gravity %g", name.c_str(),
                    int(w->name.length), w->name.chars, unsigned(w->texture), w->particles.size(), double(w->maxSpeed),
                    double(w->sparkGravity));
    } else if (GLslcppObjectIsA(o, "deko_obj")) {
      const auto* d = static_cast<const o_deko_obj*>(o);
      std::snprintf(text, sizeof text, "%s health %d active %d", name.c_str(), d->lebenspunkte, d->animiert);
    } else if (GLslcppObjectIsA(o, "explobox")) {
      const auto* b = static_cast<const o_explobox*>(o);
      std::snprintf(text, sizeof text, "%s name %s health %d damage %d", name.c_str(),
                    GLslIdGetFromCRC32(uint32_t(b->name_id)), b->health, b->damageValue);
    } else if (GLslcppObjectIsA(o, "player")) {
      const auto* p = static_cast<const o_player_beine*>(o);
      std::snprintf(text, sizeof text, "%s number %d pair %d at (%.3f %.3f %.3f)", name.c_str(), p->netz_id,
                    p->spieler_nr, double(p->position.x), double(p->position.y), double(p->position.z));
    } else if (GLslcppObjectIsA(o, "drohne")) {
      const auto* d = static_cast<const o_drohne*>(o);
      std::snprintf(text, sizeof text, "%s flags %x player %d", name.c_str(), unsigned(d->spawnflags), d->playerNumber);
    } else if (GLslcppObjectIsA(o, "mutterschiff")) {
      const auto* m = static_cast<const o_mutterschiff*>(o);
      std::snprintf(text, sizeof text, "%s start %d values %d %d %d %d %d flags %x", name.c_str(), m->startFlag,
                    m->lebensdauer, m->reichweite, m->raketen, m->lenkraketen, m->granaten, unsigned(m->drohnenFlags));
    } else {
      // Skips the append below; text is declared outside the loop and would still hold the
      // previous object's line.
      continue;
    }
    out += std::string(text) + "\n";
  }
  return out;
}

// A missing counter object, or one of another class, gives a line of its own, so the golden shows
// the difference instead of lacking the counters.
std::string counterLine(const o_world* world) {
  const TXslObject* c = world->counterObject;
  if (!c || !GLslcppObjectIsA(c, "quelm_counter")) return "no counters\n";
  const auto* q = static_cast<const o_quelm_counter*>(c);
  char text[256];
  std::snprintf(text, sizeof text,
                "counters a-plasma %d p-plasma %d ez %d trillium %d partikel %d raketen %d lenkraketen %d "
                "granaten %d minen %d\n",
                q->goodiesAPlasma, q->goodiesPPlasma, q->ammoEZ, q->ammoTrillium, q->ammoPartikel, q->ammoRaketen,
                q->ammoLenkraketen, q->ammoGranaten, q->ammoMinen);
  return text;
}

TEST(LevelLoadScenario, TheGamesTableMakesEachClassWithItsArgumentsAndFieldsInEntityOrder) {
  trace().clear();
  tools::Lev1Builder b = room();
  // Shared by entities whose place and angle need no special value; those that test a property of
  // their own spell out their list.
  const std::vector<std::pair<std::string, std::string>> at = {{"origin", "64 96 -32"}, {"angle", "90"}};
  // A class written as "#" and eight hex digits is given directly by its CRC: the loaded entity's
  // class then compares equal to 0xEE159D73. The two starts here make the playerCount of 2
  // expected below.
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}, {"angle", "-1"}, {"spawnflags", "4"}}));
  b.addEntity(entity("#EE159D73", {{"origin", "96 32 -64"}}));
  b.addEntity(entity("e_banzai", at));
  b.addEntity(entity("e_bishop", {{"origin", "64 96 -32"}, {"template", "bishop2"}}));
  b.addEntity(entity("e_other", at));
  b.addEntity(entity("geisel", at));
  b.addEntity(entity("e_turret1", at));
  b.addEntity(entity("e_turret2", {{"origin", "64 96 -32"}, {"groesse", "1"}}));
  b.addEntity(entity("e_turret3", at));
  b.addEntity(entity("monster_kxx_qualle", at));
  b.addEntity(entity("weapon_blaster", {{"origin", "64 96 -32"}, {"anim", "2"}}));
  b.addEntity(entity("weapon_repulsor", at));
  for (const char* p : {"p_reprog_granate", "p_minen", "p_granate", "p_rakete", "p_lenkrakete"})
    b.addEntity(entity(p, at));
  // Thirty goodies, one for each typ from 0 to 29. Only typ 3 gets a frame other than 0.
  for (int typ = 0; typ <= 29; ++typ)
    b.addEntity(
        entity("goodies",
               {{"origin", "0 0 0"}, {"typ", std::to_string(typ)}, {"frame", typ == 3 ? "3" : "0"}, {"angle", "45"}}));
  b.addEntity(entity("waffen_drohne", {{"origin", "0 0 0"}, {"number", "4"}}));
  for (const char* type : {"0", "1", "13", "14"})
    b.addEntity(entity("deko_obj", {{"type", type}, {"health", "30"}, {"aktiv", "1"}, {"verschiebbar", "1"}}));
  b.addEntity(entity("deko_obj"));
  b.addEntity(entity("explobox", {{"name", "kiste"}, {"type", "1"}, {"health", "40"}, {"damage", "25"}}));
  b.addEntity(entity("explobox"));
  b.addEntity(entity("partikel_schweiss", {{"name", "funken"}, {"farbe", "3"}, {"anzahl", "12"}}));
  b.addEntity(entity("func_goal"));
  b.addEntity(entity("func_enemygen", {{"enemies", "grunt"}}));  // the real generator, switched off
  b.addEntity(entity("#88E7A887", {{"spawnflags", "1"}, {"einsatzdauer", "60"}, {"raketen", "2"}}));
  b.addEntity(entity("player_net"));  // single player: not stored
  b.addEntity(entity("light", {{"style", "5"}}));
  b.addEntity(entity("light", {{"style", "5"}}));
  b.addEntity(entity("light", {{"style", "0"}}));
  b.addEntity(entity("func_shaker"));
  b.addEntity(entity("no_such_class"));
  // No turret figures in the banks: the turrets are made all the same.
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  ASSERT_NE(f.level(), nullptr);
  // The fields are read after the load and follow the lines noted during it, so one golden holds
  // both the order of creation and the values that resulted.
  trace() += objectFields();
  trace() += counterLine(f.world());
  // The creature is the game's own class: its model, place and turn as the table passed them.
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i)
    if (GLslcppObjectIsA(o, "kxx_qualle")) {
      const auto* c = static_cast<const o_base*>(o);
      char text[32];
      std::snprintf(text, sizeof text, "model %08x", unsigned(c->model));
      r_vector at{c->position.x, c->position.y, c->position.z}, turn{c->angles.x, c->angles.y, c->angles.z};
      trace() += "kxx_qualle " + std::string(text) + " origin " + vec(at) + " angles " + vec(turn) + "\n";
    }
  EXPECT_EQ(f.level()->playerCount, 2);
  EXPECT_EQ(f.level()->startCount, 0);
  // Only the difference is checked, because the level's clock has already run by some amount when
  // the game state is reached.
  const float before = f.level()->levelTime;
  for (int i = 0; i < 10; ++i) f.h.pass();
  EXPECT_NEAR(f.level()->levelTime - before, 0.33f, 1e-4f) << "ten frames of 33 ms";
  f.expectGolden("game_table");
}

TEST(LevelLoadScenario, ANetworkServerMakesNoStartsAndStoresSpawnPointsUpToTheLimit) {
  tools::Lev1Builder b = room();
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}}));
  b.addEntity(entity("#88E7A887", {{"origin", "32 32 -64"}}));
  // Nine spawn points, one more than the level stores. Each has its index as spawnflags, so the
  // check below sees which were kept and in what order.
  for (int i = 0; i < 9; ++i)
    b.addEntity(
        entity("player_net",
               {{"origin", std::to_string(32 * i) + " 0 0"}, {"angle", "-2"}, {"spawnflags", std::to_string(i)}}));
  LevelLoad f(b);
  f.h.passes(2);
  // The network flag is set after two passes but before the loop below waits for the server's game
  // state.
  GLoptionsObject()->netGame = 1;
  // Waits at most 60 passes and tests the world for null before reading its state.
  for (int i = 0; i < 60 && !(f.world() && f.world()->stateCrc == GLcrc32("server_game")); ++i) f.h.pass();
  ASSERT_NE(f.level(), nullptr);
  o_levelTest* level = f.level();
  EXPECT_EQ(level->serverFlag, 1);
  EXPECT_EQ(level->playerCount, 1) << "no player start in a network game: the server's own player only";
  EXPECT_EQ(level->startCount, 8) << "stored up to the limit of 8: eight starts take eight players";
  for (int i = 0; i < level->startCount; ++i) {
    // 32 level units make 1 world unit, so the origin "96 0 0" of the spawn point with i = 3 is
    // stored as x 3.
    EXPECT_FLOAT_EQ(level->startPositions[i].position.x, float(i));
    // The angle -2 is a pitch of -90 and not a yaw of -2.
    EXPECT_FLOAT_EQ(level->startPositions[i].angles.x, -90.0f);
    EXPECT_EQ(level->startPositions[i].spawnflags, i);
  }
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) {
    if (GLslcppObjectIsA(o, "player")) {
      EXPECT_EQ(o, level->slots[0].get()) << "only the server's own player";
    }
    EXPECT_FALSE(GLslcppObjectIsA(o, "drohne")) << "no drone start in a network game";
    EXPECT_FALSE(GLslcppObjectIsA(o, "mutterschiff")) << "the mothership is single player's";
  }
}

// The sink is a plain function with no context argument, so what it receives has to go to a
// variable outside the fixture.
std::vector<r_pendingSound> gPlayed;
void recordSound(const r_pendingSound& s) { gPlayed.push_back(s); }

// The level with its sound sink recording.
struct SoundLevel : LevelLoad {
  // The base builds the host first; then the present sink is saved and replaced. The list is
  // cleared as well, since it outlives each test.
  explicit SoundLevel(const tools::Lev1Builder& b) : LevelLoad(b) {
    previous = GLlevelSoundSink();
    GLlevelSoundSink() = &recordSound;
    gPlayed.clear();
  }
  // Runs before the base is torn down, so the previous sink is back by then and later tests do not
  // inherit the recorder.
  ~SoundLevel() { GLlevelSoundSink() = previous; }
  // The volume is derived from the sound number, 101 for sound 1, so a swap of the two arguments
  // or of two queue entries shows in the checks.
  void queue(int sound, r_vector at, int mode) { call_fF_world_insertSound(sound, 100 + sound, at, mode); }
  TXlevelSoundSink previous = nullptr;
};

// A null origin leaves out the player start, which gives the level without a listener that the
// last sound test needs.
tools::Lev1Builder levelWithPlayerAt(const char* origin) {
  tools::Lev1Builder b = room();
  if (origin) b.addEntity(entity("#EE159D73", {{"origin", origin}}));
  return b;
}

TEST(LevelSounds, SixteenOfAFramesSoundsPlay3dFromOneAwayFromThePlayerAnd2dCloser) {
  SoundLevel f(levelWithPlayerAt("32 32 -64"));  // the player at (1, 2, 1)
  ASSERT_TRUE(f.runUntilGame(60));
  // Drops whatever was played while the level was loading, so only the sounds queued below are
  // counted.
  gPlayed.clear();
  struct Case {
    r_vector at;
    int mode;
    int played;
  };
  // In both mode and played, 0 means 3D and 1 means 2D. A request for 3D turns into 2D when the
  // distance is below 1.0: 0.5 does, exactly 1.0 does not. A request for 2D stays 2D even at
  // distance 8.
  const Case cases[] = {
      {{2.0f, 2.0f, 1.0f}, 0, 0},  // exactly 1.0 away: 3D
      {{1.5f, 2.0f, 1.0f}, 0, 1},  // closer: 2D
      {{9.0f, 2.0f, 1.0f}, 1, 1},  // asked for 2D
      {{1.0f, 2.0f, 1.0f}, 0, 1},  // at the ear
  };
  // The four cases repeat over 17 sounds. The last, with i = 16, is one more than a frame takes.
  for (int i = 0; i < 17; ++i) f.queue(i + 1, cases[i % 4].at, cases[i % 4].mode);
  f.h.pass();
  ASSERT_EQ(gPlayed.size(), 16u) << "the 17th sound of a frame is refused";
  for (size_t i = 0; i < gPlayed.size(); ++i) {
    // Sounds play in the order queued, and the one refused is the newest: numbers 1 to 16 arrive
    // and 17 does not.
    EXPECT_EQ(gPlayed[i].sound, int(i) + 1);
    EXPECT_EQ(gPlayed[i].volume, int(i) + 101);
    EXPECT_EQ(gPlayed[i].mode, cases[i % 4].played) << "sound " << i;
  }
  EXPECT_EQ(f.level()->pendingSoundCount, 0);
  gPlayed.clear();
  f.h.pass();
  EXPECT_TRUE(gPlayed.empty()) << "each sound plays once";
}

TEST(LevelSounds, WithSoundOffTheQueueIsNeitherPlayedNorCleared) {
  SoundLevel f(levelWithPlayerAt("32 32 -64"));
  ASSERT_TRUE(f.runUntilGame(60));
  gPlayed.clear();
  for (int i = 0; i < 3; ++i) f.queue(i + 1, {9, 9, 9}, 0);
  // Switched off only after the three sounds are queued, so the test is about the pass that would
  // play them and not about queueing.
  GLoptionsObject()->noSound = 1;
  f.h.pass();
  EXPECT_TRUE(gPlayed.empty());
  EXPECT_EQ(f.level()->pendingSoundCount, 3);
}

TEST(LevelSounds, WithoutAListenerTheQueueIsEmptiedUnplayed) {
  SoundLevel f(levelWithPlayerAt(nullptr));
  ASSERT_TRUE(f.runUntilGame(60));
  gPlayed.clear();
  // Queueing works without a player; it is the next pass that drops the sounds.
  for (int i = 0; i < 3; ++i) f.queue(i + 1, {9, 9, 9}, 0);
  f.h.pass();
  EXPECT_TRUE(gPlayed.empty());
  EXPECT_EQ(f.level()->pendingSoundCount, 0) << "stale sounds would play together once a player exists";
}

}  // namespace

namespace {

TEST(LevelLoadScenario, APlayerLimitOfOneMakesOnePlayerOfTwoStarts) {
  tools::Lev1Builder b = room();
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}}));
  b.addEntity(entity("#EE159D73", {{"origin", "96 32 -64"}}));
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  o_levelTest* level = f.level();
  ASSERT_EQ(level->playerCount, 2) << "the limit of 8 takes both";
  // The same starts again under a limit of 1.
  for (int i = 0; i < 8; ++i) level->slots[i] = nullptr;
  level->playerCount = 0;
  level->playerLimit = 1;
  // Player objects are counted before and after and only the difference is tested, so those made
  // by the load do not matter.
  int players = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) players += GLslcppObjectIsA(o, "player");
  r_vector first{-1, -1, -1};
  // Walks from the last entity to the first, so the final write to first comes from the start with
  // the lowest index.
  for (int e = GLlevelEntityCount() - 1; e >= 0; --e)
    if (fB_lev1entityclass(e) == 0xEE159D73u) fD_lev1entityvector(e, GLcrc32("origin"), first);
  for (int e = 0; e < GLlevelEntityCount(); ++e) {
    if (fB_lev1entityclass(e) != 0xEE159D73u) continue;
    level->entity = e;  // the entity the property reads address, as the load sets it
    // Calls the creation method directly with the class CRC and the entity number, once for each
    // start in entity order.
    SL_call(level, slot_level_createEntity, 0xEE159D73u, e);
  }
  int after = 0;
  for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) after += GLslcppObjectIsA(o, "player");
  EXPECT_EQ(after - players, 1) << "the second start is ignored";
  EXPECT_EQ(level->playerCount, 1);
  ASSERT_NE(level->slots[0].get(), nullptr);
  // The starts lie at x 32 and 96, which become 1 and 3, so x alone tells which start made the
  // player.
  EXPECT_FLOAT_EQ(static_cast<o_player_beine*>(level->slots[0].get())->position.x, first.x) << "the first start's";
}

TEST(LevelLoadScenario, AnglesOfTheLevelBecomePitchOrYaw) {
  struct Case {
    const char* angle;  // nullptr: no property
    r_vector angles;
  };
  // -1 and -2 give a pitch of 90 and -90. Other values give a yaw of 450 minus the angle, not
  // wrapped at 360: 90 gives 360, and 0 gives 450. A missing property counts as 0.
  const Case cases[] = {
      {"-1", {90, 0, 0}}, {"-2", {-90, 0, 0}}, {"0", {0, 450, 0}}, {"90", {0, 360, 0}}, {nullptr, {0, 450, 0}}};
  tools::Lev1Builder b = room();
  for (const Case& c : cases) b.addEntity(c.angle ? entity("angled", {{"angle", c.angle}}) : entity("angled"));
  LevelLoad f(b);
  ASSERT_TRUE(f.runUntilGame(60));
  std::vector<int> angled;
  // Collects entity numbers by class, so the test does not depend on what else the room holds.
  // They come in the order added, which pairs entry i with case i.
  for (int e = 0; e < GLlevelEntityCount(); ++e)
    if (fB_lev1entityclass(e) == GLcrc32("angled")) angled.push_back(e);
  ASSERT_EQ(angled.size(), std::size(cases));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // The method takes no entity number; it reads the angle of the entity the level points at, so
    // this is set before each call.
    f.level()->entity = angled[size_t(i)];
    r_vector out{0, 0, 0};
    // The result comes back through out, which starts at zero for each case so that no value
    // carries over from the one before.
    SL_call(f.level(), slot_levelTest_angleTo3d, out);
    EXPECT_EQ(out.x, cases[i].angles.x) << "angle " << (cases[i].angle ? cases[i].angle : "missing");
    EXPECT_EQ(out.y, cases[i].angles.y) << "angle " << (cases[i].angle ? cases[i].angle : "missing");
    EXPECT_EQ(out.z, 0.0f);
  }
}

}  // namespace
