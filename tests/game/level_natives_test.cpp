// The script's level on builder data: entity properties as text, numbers and vectors; loading over a loaded level
// and unloading with the services over the level box; the level class creating one object per entity; simple traces;
// entity objects tied to their slots across a world save and load; entities found near a point; boxes and material
// records from models.
#include <algorithm>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game_fixture.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "level/xobjlist.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_fixtures.h"
#include "tools/lib/model/spr3_testgen.h"

// A level loader that records each createEntity call with the index word at that moment.
struct o_testlevel : o_level {};

namespace {

// The entity table is loaded under its own id, a fixed offset from the level's. fC_lev1load and
// the level class's load slot take both ids, so the tests pass this pair together.
constexpr uint32_t kNativesLevel = 0x00006000;
constexpr uint32_t kEntities = kNativesLevel + kLev1EntityIdOffset;

// Lives in a function-local static because the createEntity override is a free function with no
// way to reach the fixture. It outlasts a single test, so SetUp clears it.
std::vector<std::string>& created() {
  static std::vector<std::string> c;
  return c;
}
// Puts the index argument beside the object's own entity word, as in "5/5/lamp". The two numbers
// agree only if the loader sets the word before it makes the call. A class key other than lamp's
// is written as "other".
void fD_testlevel_createEntity(o_testlevel* self, uint32_t classKey, int index) {
  created().push_back(std::to_string(index) + "/" + std::to_string(self->entity) + "/" +
                      (classKey == GLcrc32("lamp") ? "lamp" : "other"));
}
// Replaces the createEntity slot alone, so load and getVector run o_level's own code and reach
// this class through that slot.
void registerLevelClass() {
  SLclass<o_testlevel, o_level>("testlevel", 2)
      .method<&fD_testlevel_createEntity>(slot_level_createEntity)
      .slots(11)
      .add();
}

void quietLog(const char*, ...) {}

// Appends three entities after those the one-room level already has, so tests address them from
// the end: count - 3 is the full lamp, count - 2 a lamp whose origin has just two numbers, count -
// 1 a crate with no properties.
tools::Lev1Builder levelWithLamps() {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addEntity({"lamp", {{"origin", "64 32 -16"}, {"count", "12ab"}, {"name", "lamp one"}, {"targetname", "first"}}});
  b.addEntity({"lamp", {{"origin", "1 2"}, {"targetname", "lamp two"}}});
  b.addEntity({"crate", {}});
  return b;
}

// The service hooks below are lambdas without captures, so what they record has to go to static
// storage. Init and exit share one list, which makes their order visible.
std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

class LevelNatives : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    // The static initialiser runs once per process, so the registrar is added a single time
    // however many tests use this fixture. On that first run it comes before GLslcppInit.
    static const bool added = (GLslcppAddClassRegistrar(&registerLevelClass), true);
    (void)added;
    GLslcppInit();
    // The former log function is kept here and put back by TearDown; quietLog swallows the
    // messages in between.
    previousLog_ = D_safelog;
    D_safelog = quietLog;
    GLmemInit(8 * 1024 * 1024);
    GLlev1Init();
    // Both lists outlive the fixture object, and the level exit in a previous TearDown can still
    // have added an "ambient end".
    created().clear();
    events().clear();
    GLslHooks().ambientInit = [](const CXvec3&, const CXvec3&, int n) {
      events().push_back("ambient " + std::to_string(n));
    };
    GLslHooks().ambientExit = [] { events().push_back("ambient end"); };
  }
  // The world goes first, then the level and its services, then the data and memory layers they
  // stand on. The log is restored last, so messages printed by the exits still go to quietLog.
  void TearDown() override {
    GameWorld::TearDown();
    GLslLevelExit();
    GLbitExit();
    GLmemExit();
    D_safelog = previousLog_;
  }
  void (*previousLog_)(const char*, ...) = nullptr;
};

TEST_F(LevelNatives, PropertiesAsTextNumbersAndVectors) {
  const tools::Lev1TestEntries served(kNativesLevel, levelWithLamps().build());
  fC_lev1load(kNativesLevel, kEntities);
  ASSERT_NE(pLoaded, nullptr);
  // The first lamp; first + 1 is the second lamp, first + 2 the crate, and first + 9 lies past the
  // end of the entity list.
  const int first = pLoaded->entities.count() - 3;
  const uint32_t origin = GLcrc32("origin");
  // A level vector is the text's (x, -z, y) divided by 32: "64 32 -16" gives 64/32 = 2, 16/32 =
  // 0.5 and 32/32 = 1. The result tells whether the key was found, not whether it parsed: "1 2"
  // returns 1 with a zero vector, a missing key returns 0 with the same vector.
  const struct {
    const char* what;
    int entity;
    uint32_t key;
    int result;
    r_vector vector;
  } vectors[] = {
      {"three numbers in level axes", first, origin, 1, {2, 0.5f, 1}},
      {"two numbers", first + 1, origin, 1, {0, 0, 0}},
      {"absent", first + 2, origin, 0, {0, 0, 0}},
      {"no such entity", first + 9, origin, 0, {0, 0, 0}},
  };
  for (const auto& c : vectors) {
    SCOPED_TRACE(c.what);
    // Starts at a value no case expects, so a zero result proves the call wrote the vector.
    r_vector v{9, 9, 9};
    EXPECT_EQ(fD_lev1entityvector(c.entity, c.key, v), c.result);
    EXPECT_FLOAT_EQ(v.x, c.vector.x);
    EXPECT_FLOAT_EQ(v.y, c.vector.y);
    EXPECT_FLOAT_EQ(v.z, c.vector.z);
  }
  int n = 77;
  EXPECT_EQ(fD_lev1entityfixed(first, GLcrc32("count"), n), 1);
  EXPECT_EQ(n, 12) << "the decimal prefix";
  n = 77;
  EXPECT_EQ(fD_lev1entityfixed(first + 2, GLcrc32("count"), n), 0);
  EXPECT_EQ(n, 77) << "absent leaves the output";
  // The four places all hold characters, with none kept back for a terminator: "lamp one" is cut
  // to "lamp". A missing key empties the string, unlike the number call above, which leaves its
  // output alone.
  SLstr<4> shortText;
  EXPECT_EQ(fD_lev1entitystring(first, GLcrc32("name"), *shortText.s()), 1);
  EXPECT_EQ(shortText.str(), "lamp") << "cut to the capacity";
  EXPECT_EQ(fD_lev1entitystring(first + 2, GLcrc32("name"), *shortText.s()), 0);
  EXPECT_EQ(shortText.str(), "");

  // Target names lead to the entity's origin.
  SLstr<16> name;
  // The lookup goes by the "targetname" property; this lamp's "name" is "lamp one" and plays no
  // part. The vector then still holds the lamp's origin when "nobody" is asked for, so the zero at
  // the end shows a failed lookup overwrites it.
  name = "first";
  r_vector at{9, 9, 9};
  EXPECT_EQ(fC_lev1targetname(*name.s(), at), 1);
  EXPECT_FLOAT_EQ(at.x, 2);
  EXPECT_FLOAT_EQ(at.z, 1);
  name = "nobody";
  EXPECT_EQ(fC_lev1targetname(*name.s(), at), 0);
  EXPECT_EQ(at.x, 0) << "no such name gives (0, 0, 0)";
}

// A point at the middle of the level box, found by position: the graph covers the box of the loaded level.
bool navCoversLevel() {
  const TXlev1& h = pLoaded->level.header();
  const CXvec3 mid{(h.boxMin[0] + h.boxMax[0]) / 2, (h.boxMin[1] + h.boxMax[1]) / 2, (h.boxMin[2] + h.boxMax[2]) / 2};
  // The point stays in the graph after the call. The test below relies on that: the graph must
  // hold something before a reload can be seen to empty it.
  const int i = GLnavAdd(mid, 1, 0, 0);
  return i >= 0 && GLnavFind(mid, 0, 0) == i;
}

// The event list is cleared before each phase, so every comparison covers just the calls since
// then and fails on a missing, repeated or misordered hook call.
TEST_F(LevelNatives, LoadingOverALevelEndsItsServicesOnce) {
  const tools::Lev1TestEntries served(kNativesLevel, levelWithLamps().build());
  fC_lev1load(kNativesLevel, kEntities);
  EXPECT_TRUE(GLobjlist.active());
  EXPECT_EQ(events(), (std::vector<std::string>{"ambient 4"}));
  EXPECT_TRUE(navCoversLevel());
  events().clear();
  fA_lev1unload();
  EXPECT_EQ(pLoaded, nullptr);
  EXPECT_TRUE(GLobjlist.active()) << "the grid stays until the next load";
  EXPECT_EQ(GLnavPointCount(), 0) << "unloading drops the navigation graph at once";
  EXPECT_EQ(GLnavFind(CXvec3{0, 0, 0}, 0, 0), -1) << "and forgets its box";
  fC_lev1load(kNativesLevel, kEntities);
  // The list covers the unload and the load after it together: one end, then one start. It does
  // not pin down which of the two calls reported the end.
  EXPECT_EQ(events(), (std::vector<std::string>{"ambient end", "ambient 4"}));
  EXPECT_TRUE(navCoversLevel());
  events().clear();
  fC_lev1load(kNativesLevel, kEntities);
  EXPECT_EQ(events(), (std::vector<std::string>{"ambient end", "ambient 4"}))
      << "a load over a loaded level ends the old one first";
  EXPECT_EQ(GLnavPointCount(), 0) << "the old level's graph is gone";
  events().clear();
  // Gives the graph a point again, since the last load left it empty and the count after the exit
  // would prove nothing.
  GLnavAdd(CXvec3{0, 0, 0}, 1, 0, 0);
  GLslLevelExit();
  EXPECT_EQ(events(), (std::vector<std::string>{"ambient end"}));
  EXPECT_EQ(GLnavPointCount(), 0);
  EXPECT_FALSE(GLobjlist.active());
  events().clear();
  GLslLevelExit();
  EXPECT_TRUE(events().empty()) << "the exit handler ends a level once";
}

TEST_F(LevelNatives, LevelLoadCreatesEachEntityInOrder) {
  const tools::Lev1TestEntries served(kNativesLevel, levelWithLamps().build());
  auto* level = SL_new<o_testlevel>();
  // o_level's load runs here and calls the createEntity override once per entity, the room's own
  // entities included, hence the size check against the full count.
  SL_call(level, slot_level_load, kNativesLevel, int(kEntities));
  ASSERT_NE(pLoaded, nullptr);
  const int n = pLoaded->entities.count();
  ASSERT_EQ(created().size(), size_t(n));
  EXPECT_EQ(created()[size_t(n - 3)], std::to_string(n - 3) + "/" + std::to_string(n - 3) + "/lamp");
  EXPECT_EQ(created()[size_t(n - 1)], std::to_string(n - 1) + "/" + std::to_string(n - 1) + "/other");
  r_vector v{};
  // The entity word selects whose properties the level's getters read. Pointing it at the first
  // lamp makes getVector return that lamp's origin, with y = 16/32.
  level->entity = n - 3;
  EXPECT_EQ(SL_call(level, slot_level_getVector, GLcrc32("origin"), v), 1);
  EXPECT_FLOAT_EQ(v.y, 0.5f);
}

TEST_F(LevelNatives, SimpleTracesTakeADelta) {
  const tools::Lev1TestEntries served(kNativesLevel, levelWithLamps().build());
  fC_lev1load(kNativesLevel, kEntities);
  // The fraction is the part of the delta covered before a hit, 1 when nothing is hit. From z 128
  // the wall stops the trace at z 248, so 120 of 256; from y -64 the floor stops it at y -120, so
  // 56 of 128.
  const struct {
    const char* what;
    r_vector from, delta;
    float fraction;
  } cases[] = {
      {"to the far wall's inner face", {128, -64, 128}, {0, 0, 256}, 120 / 256.0f},
      {"short of the wall", {128, -64, 128}, {0, 0, 64}, 1},
      {"down to the floor", {128, -64, 128}, {0, -128, 0}, 56 / 128.0f},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(fC_tracelinesimple(c.from, c.delta), c.fraction, 1e-5f);
  }
}

// The entity object of a class among the live objects with that entity index, null when none.
o_testentity* liveEntity(int index) {
  for (int i = 0; i < GLslcppObjectCount(); ++i) {
    auto* o = GLslcppEnumObject(i);
    if (o && GLslcppObjectIsA(o, "testentity") && static_cast<o_testentity*>(o)->index == index)
      return static_cast<o_testentity*>(o);
  }
  return nullptr;
}

TEST_F(LevelNatives, EntityRecordsTieObjectsToTheLevelAcrossASaveAndLoad) {
  const tools::Lev1TestEntries served(kNativesLevel, tools::lev1DoorWithChild().build());
  fC_lev1load(kNativesLevel, kEntities);
  ASSERT_NE(pLoaded, nullptr);
  o_testentity* door = gametest::makeEntity(0, 0);
  o_testentity* handle = gametest::makeEntity(1, 0);
  EXPECT_EQ(fB_lev1entitygetdescr(0), SL_handle(door)) << "setdescr ties the object to its slot";
  EXPECT_EQ(fB_lev1entitygetdescr(1), SL_handle(handle));
  r_vector x{1, 0, 0}, y{0, 1, 0};
  EXPECT_LT(SL_call(door, slot_entity_getvecsize, x), SL_call(door, slot_entity_getvecsize, y))
      << "the door is thin along x and tall along y";
  // Sets up two kinds of reference to follow through the save: the owner link, which also makes
  // the handle the door's first child, and a plain reference assigned directly.
  SL_call(handle, slot_entity_setOwner, static_cast<TXslObject*>(door));
  handle->master = door;

  std::vector<uint32_t> image;
  ASSERT_TRUE(GLslcppSave(image));
  // Loading brings in new objects, so both pointers are looked up again by entity index and the
  // old ones must not be used. The image is counted in 32-bit words while the loader takes bytes,
  // hence the factor 4. A failed ASSERT leaves this lambda alone, not the test.
  const auto load = [&] {
    EXPECT_TRUE(GLslcppLoad(nullptr, image.data(), image.size() * 4));
    door = liveEntity(0);
    handle = liveEntity(1);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(handle, nullptr);
  };

  // The loaded references name the loaded objects, and their back-references came along: the door's end clears
  // the handle's references to it.
  load();
  EXPECT_EQ(handle->parent.get(), door);
  EXPECT_EQ(door->firstChild.get(), handle);
  EXPECT_EQ(handle->master.get(), door);
  GLslcppDestroyObject(door);
  SL_collect();
  EXPECT_EQ(handle->parent.h, 0u);
  EXPECT_EQ(handle->master.h, 0u);

  // initAfterLoad (the world loader runs it on every object) ties the loaded objects to their slots again and
  // builds each record afresh for its entity, references included.
  load();
  // The same image was loaded a second time, so the door destroyed above is back with its
  // references intact. The loop calls the slot on every live object, not on the two entities
  // alone.
  for (int i = 0; i < GLslcppObjectCount(); ++i)
    if (auto* o = GLslcppEnumObject(i)) SL_call(o, slot_initAfterLoad);
  EXPECT_EQ(fB_lev1entitygetdescr(0), SL_handle(door));
  EXPECT_EQ(fB_lev1entitygetdescr(1), SL_handle(handle));
  EXPECT_EQ(handle->parent.h, 0u);
  EXPECT_EQ(handle->master.h, 0u);
  EXPECT_LT(SL_call(door, slot_entity_getvecsize, x), SL_call(door, slot_entity_getvecsize, y));
  GLslcppDestroyObject(door);
  SL_collect();
  EXPECT_EQ(fB_lev1entitygetdescr(0), 0u) << "removedescr nulls the slot";
  EXPECT_EQ(fB_lev1entitygetdescr(1), SL_handle(handle));
}

TEST_F(LevelNatives, FoundEntitiesFillTheReferenceArrayUpToItsCapacity) {
  const tools::Lev1TestEntries served(kNativesLevel, tools::lev1DoorWithChild().build());
  fC_lev1load(kNativesLevel, kEntities);
  ASSERT_NE(pLoaded, nullptr);
  auto* holder = SL_new<o_base>(0, r_vector{0, 0, 0}, 0);
  // Views the holder's first two object references as raw handle words, the form in which the
  // search fills them and the checks compare them.
  const std::span<uint32_t> refs(reinterpret_cast<uint32_t*>(holder->objects.e), 2);
  r_vector byDoor{256, -56, 128}, byHandle{264, -56, 145};
  EXPECT_EQ(fE_lev1findentities(byDoor, 10, refs, 2), 0) << "entities without objects are left out";
  o_testentity* door = gametest::makeEntity(0, 0);
  o_testentity* handle = gametest::makeEntity(1, 0);
  // The found column lists both slots after the call, with 0 for a slot left empty, so it also
  // shows that nothing is written past the capacity: with capacity 1 and n = 5 the second slot
  // stays 0.
  const struct {
    const char* what;
    r_vector centre;
    float radius;
    size_t capacity;
    int n;
    std::vector<uint32_t> found;
  } cases[] = {
      {"the door alone", byDoor, 10, 2, 2, {SL_handle(door), 0}},
      {"both, in entity order", byHandle, 3, 2, 2, {SL_handle(door), SL_handle(handle)}},
      {"n clamped to the capacity", byHandle, 3, 1, 5, {SL_handle(door), 0}},
      {"n = 0", byHandle, 3, 2, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared through SL_objref_set rather than by storing 0, because a filled slot is tracked by
    // the object it names and that tracking has to be undone too.
    for (uint32_t& r : refs) SL_objref_set(&r, nullptr);
    r_vector centre = c.centre;
    const int count = fE_lev1findentities(centre, c.radius, refs.first(c.capacity), c.n);
    EXPECT_EQ(count, int(std::count_if(c.found.begin(), c.found.end(), [](uint32_t h) { return h != 0; })));
    EXPECT_EQ(std::vector<uint32_t>(refs.begin(), refs.end()), c.found);
  }
  // Fills both slots again, as the last case left them empty, so that destroying the handle has a
  // reference to clear.
  fE_lev1findentities(byHandle, 3, refs, 2);
  GLslcppDestroyObject(handle);
  SL_collect();
  EXPECT_EQ(refs[1], 0u) << "the filled slots are tracked";
}

using ModelObjects = LevelNatives;

// The level is loaded first because it sets up the grid the base object links itself into. The
// crate reaches 32 to each side and 64 upwards (negative y), so at (100, -20, 50) the box starts
// at x 68 and y -84 and ends at z 82.
TEST_F(ModelObjects, BaseBoxAndMaterialRecordsComeFromTheModel) {
  const tools::Lev1TestEntries level(kNativesLevel, levelWithLamps().build());
  fC_lev1load(kNativesLevel, kEntities);
  GLspr3Init();
  tools::Spr3TestEntries models;
  models.obj3(tools::kSampleCrateId, tools::spr3SampleCrate(32).build());
  auto* base = SL_new<o_base>(int(tools::kSampleCrateId), r_vector{100, -20, 50}, 1);
  EXPECT_FLOAT_EQ(base->entry.min.x, 100 - 32) << "a float mesh boxed by its vertices, moved by the position";
  EXPECT_FLOAT_EQ(base->entry.min.y, -20 - 64);
  EXPECT_FLOAT_EQ(base->entry.max.z, 50 + 32);
  EXPECT_NE(base->entry.link, 0u) << "in the grid";

  const struct {
    const char* what;
    uint32_t key;
    uint32_t texture;
    uint32_t ext;
  } cases[] = {
      {"the model's material", GLcrc32("crate"), 0x00200001, 1},
      {"a key the model lacks", GLcrc32("glass"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A record is added even when the model has no such material: it can be found by its key and
    // carries the same flag, but its texture and ext stay 0.
    SL_call(base, slot_base_addmaterial, int(c.key));
    const int i = SL_call(base, slot_base_findmaterial, int(c.key));
    ASSERT_GE(i, 0);
    const TXobj3MaterialExt& r = base->materials[i];
    EXPECT_EQ(r.material.key, c.key);
    EXPECT_EQ(r.material.texture, c.texture);
    EXPECT_EQ(r.material.ext, c.ext);
    EXPECT_EQ(r.material.flags & 0x400000, 0x400000u);
  }

  auto* nocam = SL_new<o_base_nocam_material>();
  // This class is created without arguments, so the model id is set by hand before addmaterial
  // looks the material up in it.
  nocam->model = int(tools::kSampleCrateId);
  SL_call(nocam, slot_nocam_addmaterial, int(GLcrc32("crate")));
  const TXobj3MaterialExt& r = nocam->materials[0];
  EXPECT_EQ(r.material.texture, 0x00200001u);
  EXPECT_EQ(r.material.light[0], 1.0f) << "colour 1.0";
  EXPECT_EQ(r.material.light[3], 0.0f) << "words 4-12 cleared";
  EXPECT_EQ(r.material.light[11], 0.0f);
  // Destroyed here, while the model and level entries they were built from are still in scope.
  GLslcppDestroyObject(base);
  GLslcppDestroyObject(nocam);
}

}  // namespace
