// Moving entity geometry on built levels: the copy made at create, turns through the parent chain, the planes the
// collision reads, and handles that are copied or outlive their copy.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cd_level_support.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_entity.h"
#include "script/xsl_kit.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"

// A script object laid out as an entity with geometry: the header and the entity words.
struct o_enttest : TXslObject {
  uint32_t words[23];
};
// scriptEntity reads the object's memory as a TXlev1EntityInfo, so the two sizes have to agree. A
// word added to the entity record needs a matching change in the length of words; the check
// compares sizes, not the order of fields.
static_assert(sizeof(o_enttest) == sizeof(TXlev1EntityInfo));

namespace {

void s1_enttest_idle(o_enttest*) {}
void registerClasses() {
  SLclass<o_enttest, void>("enttest", 1).state<nullptr, &s1_enttest_idle>("idle").slots(5).add();
}
// The comma expression runs the registrar call while statics are initialised, before a SetUp calls
// GLslcppInit, and leaves true in the constant. SetUp asserts on that value, which also keeps the
// variable in use.
const bool registered = (GLslcppAddClassRegistrar(&registerClasses), true);

using cdtest::Level;

constexpr unsigned kAllEntityKinds = ~0u;
// Entity numbers in the door fixtures. They index both the entity records and the level's
// entity-to-block table.
constexpr int kDoor = 0, kHandle = 1;
constexpr int kMetal = 1;

CXvec3 vec(const float* f) { return {f[0], f[1], f[2]}; }
CXvec3 vec(const TXlev1Vertex& v) { return {v.x, v.y, v.z}; }

// An entity record inside a script object, so that parent and child words can name it.
struct ScriptEntity {
  uint32_t handle;
  TXlev1EntityInfo& info;
};
// The info reference points into the script object itself and does not own it. It stays valid
// until the object is destroyed, at the latest by GLslcppDestroyAllObjects in TearDown.
ScriptEntity scriptEntity() {
  TXslObject* o = SL_new<o_enttest>();
  return {SL_handle(o), *reinterpret_cast<TXlev1EntityInfo*>(o)};
}

// Sets the absolute angle about y, in degrees, and leaves the other two angles alone. setDirty has
// to come between the new angle and update, because the flag is what tells update that the
// geometry must be turned again.
void turn(TXlev1EntityInfo& e, const TXlev1Loaded& level, float yDegrees) {
  e.angle[1] = yDegrees;
  e.setDirty();
  e.update(level);
}

// Every vertex of every polygon of the copy lies on its polygon's plane, every plane has a unit, finite normal.
void expectPlanesThroughVertices(const CXlev1View& g) {
  for (const TXlev1Border& p : g.planes()) {
    const CXvec3 n = vec(p.normal);
    // Stops here on a NaN or infinity, before the length is compared. ASSERT leaves this helper
    // but not the calling test, which goes on with its next statement.
    ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && std::isfinite(p.d));
    EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
  }
  for (const TXlev1Polygon& poly : g.polygons())
    for (const TXlev1TexVertex& t : g.polygonTexVertices(poly)) {
      const TXlev1Border& p = g.planes()[poly.plane];
      // Planes are stored so that normal * point + d is 0 on the plane. The tolerance is wider
      // than the one for the normal's length, since rounding grows with coordinates of a few
      // hundred units.
      EXPECT_NEAR(vec(p.normal) * vec(g.vertices()[t.vertex]) + p.d, 0.0f, 2e-3f);
    }
}

class Lev1Entity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registered);
    GLslcppInit();
  }
  // Destroys the objects made by scriptEntity. Entity records that tests keep on the stack are
  // unknown to the runtime, so those tests call destroy themselves.
  void TearDown() override { GLslcppDestroyAllObjects(); }
};

TEST_F(Lev1Entity, DefaultsCopyTheLevelGeometryWithItsMaterials) {
  Level lv(tools::lev1WithDoor());
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, kDoor);
  const CXlev1View* g = GLlev1GeometryGet(door);
  ASSERT_NE(g, nullptr);
  const CXlev1View& level = lv.view();
  const TXlev1Block& src = level.blocks()[level.entityBlocks()[kDoor]];
  ASSERT_EQ(int(g->vertices().size()), src.vertexCount);
  // The copy numbers its vertices from 0, while the level's start at the block's firstVertex. With
  // no turn applied the positions must match exactly; the planes below get a small tolerance.
  for (int i = 0; i < src.vertexCount; ++i)
    EXPECT_EQ(vec(g->vertices()[i]), vec(level.vertices()[src.firstVertex + i])) << "vertex " << i;
  const TXlev1Solid& firstSolid = level.solids()[src.firstSolid];
  ASSERT_EQ(int(g->planes().size()), firstSolid.planeCount);
  for (int i = 0; i < firstSolid.planeCount; ++i) {
    const TXlev1Border& a = g->planes()[i];
    const TXlev1Border& b = level.planes()[firstSolid.firstPlane + i];
    EXPECT_NEAR((vec(a.normal) - vec(b.normal)).length(), 0.0f, 1e-5f) << "plane " << i;
    EXPECT_NEAR(a.d, b.d, 1e-3f) << "plane " << i;
    EXPECT_EQ(a.material, b.material) << "plane " << i;
  }
  EXPECT_EQ(door.index, kDoor);
  EXPECT_FALSE(door.flags & kLev1EntityDirty);
  // The door stands in the wall between the two rooms.
  const auto blocks = GLlev1GeometryBlocks(door);
  EXPECT_EQ(std::set<int>(blocks.begin(), blocks.end()), (std::set<int>{0, 1}));
  // The direction's length does not count: (0, 0, 5) gives the plain z extent of 64.
  EXPECT_NEAR(door.getVecSize({0, 0, 5}), 64.0f, 1e-3f);
  // The extent of a box along a unit direction is the sum of each side times that direction's
  // component. For sides 12 and 64 on the diagonal this is 76 / 1.414, about 53.7.
  EXPECT_NEAR(door.getVecSize({1, 0, 1}), (12.0f + 64.0f) / std::sqrt(2.0f), 1e-3f);
  door.destroy();
}

TEST_F(Lev1Entity, AnEntityWithoutGeometryHasNoCopy) {
  Level lv(tools::lev1OneRoom());
  TXlev1EntityInfo start{};
  start.create(lv.loaded, &lv.loaded.entities, 0);
  EXPECT_EQ(GLlev1GeometryGet(start), nullptr);
  EXPECT_EQ(start.geometry, 0u);
  EXPECT_EQ(start.getVecSize({1, 0, 0}), 0.0f);
  EXPECT_TRUE(GLlev1GeometryBlocks(start).empty());
  start.update(lv.loaded);  // nothing to do, no fault
  start.create(lv.loaded, &lv.loaded.entities, 99);
  EXPECT_EQ(GLlev1GeometryGet(start), nullptr);
}

TEST_F(Lev1Entity, ATurnAboutYMovesVerticesAndPlanes) {
  Level lv(tools::lev1WithDoor());
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, kDoor);
  const CXvec3 c = vec(door.position);
  EXPECT_EQ(c, CXvec3(256, -56, 128));
  turn(door, lv.loaded, 90);
  const CXlev1View& g = *GLlev1GeometryGet(door);
  const CXlev1View& level = lv.view();
  const TXlev1Block& src = level.blocks()[level.entityBlocks()[kDoor]];
  for (int i = 0; i < src.vertexCount; ++i) {
    const CXvec3 s = vec(level.vertices()[src.firstVertex + i]) - c;
    // The door reaches 6 to each side of its pivot in x and 32 in z. A corner at offset (6, y, 32)
    // therefore goes to (32, y, -6), that is from x 262, z 160 to x 288, z 122.
    const CXvec3 want = c + CXvec3{s.z, s.y, -s.x};  // a quarter turn about y takes z to x and x to -z
    EXPECT_NEAR((vec(g.vertices()[i]) - want).length(), 0.0f, 1e-3f) << "vertex " << i;
  }
  expectPlanesThroughVertices(g);
  EXPECT_NEAR(door.getVecSize({1, 0, 0}), 64.0f, 1e-3f);
  EXPECT_NEAR(door.getVecSize({0, 0, 1}), 12.0f, 1e-3f);
  // The pivot is also the middle of the box, so a turn swaps the x and z extents but leaves the
  // centre where it was.
  EXPECT_NEAR((vec(door.centre) - c).length(), 0.0f, 1e-3f);
  door.destroy();
}

TEST_F(Lev1Entity, ATurnedParentCarriesItsChildWhichTurnsAboutItsOwnPivot) {
  Level lv(tools::lev1DoorWithChild());
  // Parent, child and sibling words hold script handles, so both entities must live in script
  // objects; a record on the stack has no handle to store.
  ScriptEntity door = scriptEntity(), handle = scriptEntity();
  door.info.create(lv.loaded, &lv.loaded.entities, kDoor);
  handle.info.create(lv.loaded, &lv.loaded.entities, kHandle);
  const CXvec3 handleCentre = vec(handle.info.centre);
  EXPECT_EQ(handleCentre, CXvec3(264, -56, 145));
  EXPECT_NEAR(handle.info.getVecSize({0, 0, 1}), 10.0f, 1e-4f);

  // Its own turn, the parent still: the handle stays where it is and lies across.
  SL_objref_set(&handle.info.parent, SL_resolve(door.handle));
  SL_objref_set(&door.info.firstChild, SL_resolve(handle.handle));
  turn(handle.info, lv.loaded, 90);
  EXPECT_NEAR((vec(handle.info.centre) - handleCentre).length(), 0.0f, 1e-3f);
  // The handle measures 10 along z and 4 along x before its quarter turn, and the two change
  // places.
  EXPECT_NEAR(handle.info.getVecSize({1, 0, 0}), 10.0f, 1e-3f);
  EXPECT_NEAR(handle.info.getVecSize({0, 0, 1}), 4.0f, 1e-3f);

  // The parent turns: the child's centre goes round the door's pivot, its own turn on top.
  turn(door.info, lv.loaded, 90);
  const CXvec3 c = vec(door.info.position), s = handleCentre - c;
  EXPECT_NEAR((vec(handle.info.centre) - (c + CXvec3{s.z, s.y, -s.x})).length(), 0.0f, 1e-3f);
  // The handle's own 90 degrees and the door's 90 add up to a half turn, which brings its long
  // side back along z.
  EXPECT_NEAR(handle.info.getVecSize({0, 0, 1}), 10.0f, 1e-3f);
  expectPlanesThroughVertices(*GLlev1GeometryGet(handle.info));
  EXPECT_FALSE(handle.info.flags & kLev1EntityDirty);
  // create cleared the words it owns through the runtime, leaving no back reference behind.
  door.info.create(lv.loaded, &lv.loaded.entities, kDoor);
  EXPECT_EQ(door.info.firstChild, 0u);
}

TEST_F(Lev1Entity, PlanesThroughTheOriginStayFiniteWhenTurned) {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom(
      {.name = "r", .planes = tools::lev1BoxPlanes({-16, -16, -16}, {16, 16, 16}), .wall = 1, .material = "stone"});
  // Three faces of this box lie in the planes x = 0, y = 0 and z = 0, where d is 0. Any
  // calculation of a turned plane that divided by d would yield infinities or NaN there.
  b.addEntity({.className = "func_door", .geometry = tools::lev1BoxPlanes({0, -2, 0}, {2, 0, 2}), .material = "stone"});
  Level lv(b);
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, 0);
  for (const float a : {90.0f, 45.0f, 180.0f, 270.0f}) {
    SCOPED_TRACE(a);
    // Adds a tilt about a second axis: 30, 15, 60 and 90 degrees for the four turns. It is set
    // before turn, whose update applies both angles together.
    door.angle[0] = a / 3;
    turn(door, lv.loaded, a);
    expectPlanesThroughVertices(*GLlev1GeometryGet(door));
  }
  door.destroy();
}

TEST_F(Lev1Entity, ALoopingParentChainEndsWithALogLine) {
  Level lv(tools::lev1DoorWithChild());
  ScriptEntity a = scriptEntity(), b = scriptEntity();
  a.info.create(lv.loaded, &lv.loaded.entities, kDoor);
  b.info.create(lv.loaded, &lv.loaded.entities, kHandle);
  SL_objref_set(&a.info.parent, SL_resolve(b.handle));
  SL_objref_set(&b.info.parent, SL_resolve(a.handle));
  SL_objref_set(&a.info.firstChild, SL_resolve(b.handle));
  SL_objref_set(&b.info.firstChild, SL_resolve(a.handle));
  // There are three loops now: the parents name each other, the first children name each other,
  // and b is its own next sibling. Both setDirty and update have to come to an end in spite of
  // them.
  SL_objref_set(&b.info.nextSibling, SL_resolve(b.handle));
  testsupport::LogCapture log;
  a.info.setDirty();
  EXPECT_TRUE(a.info.flags & kLev1EntityDirty);
  EXPECT_TRUE(b.info.flags & kLev1EntityDirty);
  a.info.update(lv.loaded);
  // Either wording will do, since which loop is noticed first depends on the order in which the
  // links are followed.
  EXPECT_TRUE(log.contains("loops") || log.contains("own descendant")) << log.text();
  EXPECT_FALSE(b.info.flags & kLev1EntityDirty);
}

TEST_F(Lev1Entity, TheLineTestHitsTheShutDoorAndPassesTheTurnedOne) {
  Level lv(tools::lev1WithDoor());
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, kDoor);
  lv.loaded.infos[kDoor] = &door;
  // The line runs along x from 200 to 310 at z 104. The shut door fills z 96 to 160 and is hit at
  // x 250; turned, it fills z 122 to 134, so the same line passes beside it.
  const CXvec3 start{200, -50, 104}, delta{110, 0, 0};
  TXlev1Border plane{};
  int entity = -1;
  const float shut = GLlev1CDlineThroughLevel(lv.loaded, start, delta, kAllEntityKinds, &plane, &entity, nullptr);
  // The result is the part of delta covered before the hit: 50 of 110 units, about 0.45. A result
  // of 1, as after the turn, means that the whole line is free.
  EXPECT_NEAR(shut, (250.0f - 200.0f) / 110.0f, 1e-4f);
  EXPECT_EQ(entity, kDoor);
  EXPECT_EQ(plane.material, kMetal);
  turn(door, lv.loaded, 90);
  EXPECT_EQ(GLlev1CDlineThroughLevel(lv.loaded, start, delta, kAllEntityKinds, &plane, &entity, nullptr), 1.0f);
  door.destroy();
}

TEST_F(Lev1Entity, ACopiedOrRestoredHandleReadsAsNoCopy) {
  Level lv(tools::lev1WithDoor());
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, kDoor);
  // A plain struct copy duplicates the handle words but not the geometry. The lookup must
  // therefore tell the owning record from another one that holds the same number.
  TXlev1EntityInfo copy = door;
  EXPECT_EQ(GLlev1GeometryGet(copy), nullptr);
  EXPECT_TRUE(GLlev1GeometryBlocks(copy).empty());
  EXPECT_EQ(copy.getVecSize({1, 0, 0}), 0.0f);
  copy.destroy();  // frees nothing of the door
  EXPECT_NE(GLlev1GeometryGet(door), nullptr);
  EXPECT_EQ(copy.geometry, 0u);

  const uint32_t handle = door.geometry;
  door.create(lv.loaded, &lv.loaded.entities, kDoor);  // over its own copy: the old one goes first
  // The new copy must not get the number of the one it replaces, otherwise a handle kept from
  // before would silently read the new geometry.
  EXPECT_NE(door.geometry, handle);
  const uint32_t second = door.geometry;
  door.destroy();
  // Puts back words that were valid before destroy, as restoring an old record would. The number
  // is well formed but its copy is gone.
  door.geometry = door.blockList = second;
  EXPECT_EQ(GLlev1GeometryGet(door), nullptr);
}

TEST_F(Lev1Entity, UnloadingTheLevelDestroysCopiesLeft) {
  TXlev1EntityInfo door{};
  {
    // The inner scope unloads the level while door, declared outside, still holds its handle. No
    // destroy is called on door, so the unload alone has to end the copy.
    Level lv(tools::lev1WithDoor());
    door.create(lv.loaded, &lv.loaded.entities, kDoor);
    ASSERT_NE(GLlev1GeometryGet(door), nullptr);
  }
  EXPECT_EQ(GLlev1GeometryGet(door), nullptr);
}

}  // namespace
