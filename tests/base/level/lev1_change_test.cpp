// Run-time level changes on built levels: room borders moved through a portal, mirrors destroyed, materials
// swapped (entity copies following) and texture coordinates moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cd_level_support.h"
#include "core/xcrc32.h"
#include "level/xlev1_change.h"
#include "level/xlev1_entity.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

using cdtest::Level;

CXvec3 normalOf(const TXlev1Border& b) { return {b.normal[0], b.normal[1], b.normal[2]}; }

// The block's bounding plane with this outward normal.
int boundingPlane(const CXlev1View& level, int block, const CXvec3& n) {
  // The result indexes the level's whole plane array, not the block's own range, and is -1 when no
  // plane matches. The 0.99 limit accepts unit normals with slight rounding errors.
  const TXlev1Block& b = level.blocks()[block];
  for (int i = 0; i < b.planeCount; ++i)
    if (normalOf(level.planes()[b.firstPlane + i]) * n > 0.99f) return b.firstPlane + i;
  return -1;
}

// x of every vertex of the block's polygons whose plane has this normal.
std::vector<float> faceXs(const CXlev1View& level, int block, const CXvec3& n) {
  // Corners shared by polygons appear repeatedly, in polygon order, so lists taken before and
  // after a change can be compared directly.
  std::vector<float> xs;
  for (const TXlev1Polygon& p : level.blockPolygons(level.blocks()[block]))
    if (normalOf(level.planes()[p.plane]) * n > 0.99f)
      for (const TXlev1TexVertex& t : level.polygonTexVertices(p)) xs.push_back(level.vertices()[t.vertex].x);
  return xs;
}

// A full copy, since the level is edited in place and a view would show the new bytes on both
// sides of a comparison.
std::vector<uint8_t> bytesOf(const CXlev1View& level) { return {level.bytes().begin(), level.bytes().end()}; }

// The call names only room 0, and room 1's side has to follow through the portal. Each plane must
// shift by the offset a single time, although both rooms refer to the same border. The two offsets
// cover a step as small as the wall's distance from the border and one far larger.
TEST(Lev1Border, MovesTheSharedBorderOfBothRoomsOnce) {
  for (const float offset : {0.005f, 1.0f}) {
    SCOPED_TRACE(offset);
    Level lv(tools::lev1ThinRooms());
    const CXlev1View& level = lv.view();
    const int east = boundingPlane(level, 0, {1, 0, 0}), west = boundingPlane(level, 1, {-1, 0, 0});
    ASSERT_GE(east, 0);
    ASSERT_GE(west, 0);
    const std::vector<TXlev1Vertex> before(level.vertices().begin(), level.vertices().end());
    GLlev1MoveRoomBorder(lv.loaded, 0, {1, 0, 0}, {offset, 0, 0}, 0);
    // A plane holds the points where normal * p + d = 0, so the border at x = 8 has d = -8 seen
    // from room 0 and d = 8 seen from room 1. Moving it by 1 gives -9 and 9.
    EXPECT_NEAR(level.planes()[east].d, -8.0f - offset, 1e-5f);
    EXPECT_NEAR(level.planes()[west].d, 8.0f + offset, 1e-5f);
    for (int room = 0; room < 2; ++room)
      for (const TXlev1Portal& portal : level.blockPortals(level.blocks()[room])) {
        // The two rooms' portal polygons may face either way along x. With a normal of plus or
        // minus 1, -normal.x * d yields the plane's x for both: -(1 * -9) and -(-1 * 9) are both
        // 9.
        const TXlev1Border& p = level.planes()[level.polygons()[portal.polygon].plane];
        EXPECT_NEAR(-normalOf(p).x * p.d, 8.0f + offset, 1e-5f) << "portal of room " << room;
      }
    EXPECT_EQ(lv.loaded.movedCount, 2);
    EXPECT_EQ(0, std::memcmp(before.data(), level.vertices().begin(), before.size() * sizeof(TXlev1Vertex)))
        << "key 0 moves no vertex";
    // For an offset of 1 the probes are x = 8.5, which has changed from room 1 to room 0, and x =
    // 10, which is still in room 1. The small offset probes 8.0025 and 8.01 in the same way.
    EXPECT_EQ(GLlev1FindBlock(lv.loaded, {8 + offset / 2, -2, 4}), 0) << "a point in the grown part";
    EXPECT_EQ(GLlev1FindBlock(lv.loaded, {8 + offset * 2, -2, 4}), 1);
  }
}

TEST(Lev1Border, TheWallMaterialsKeyMovesTheWallPolygonsOnTheBorder) {
  for (const float offset : {0.005f, 1.0f}) {
    SCOPED_TRACE(offset);
    Level lv(tools::lev1ThinRooms());
    const CXlev1View& level = lv.view();
    // Wall polygons face into their room, the reverse of the block's outward bounding planes, so
    // +x selects the west wall here.
    const std::vector<float> westWalls = faceXs(level, 0, {1, 0, 0});  // room 0's west wall, not on the border
    GLlev1MoveRoomBorder(lv.loaded, 0, {1, 0, 0}, {offset, 0, 0}, GLcrc32("wall"));
    const std::vector<float> inner0 = faceXs(level, 0, {-1, 0, 0}), inner1 = faceXs(level, 1, {1, 0, 0});
    ASSERT_FALSE(inner0.empty());
    ASSERT_FALSE(inner1.empty());
    // Room 0's wall face sits 0.005 before the border and room 1's 0.005 behind it. Both take the
    // same shift, so an offset of 1 puts them at 8.995 and 9.005 and the gap of 0.01 between them
    // is kept.
    for (const float x : inner0) EXPECT_NEAR(x, 7.995f + offset, 1e-4f);
    for (const float x : inner1) {
      if (x < 12) {
        EXPECT_NEAR(x, 8.005f + offset, 1e-4f);  // the far wall of room 1 stays
      }
    }
    // Exact comparison: a wall of the same material away from the border must not move at all.
    EXPECT_EQ(faceXs(level, 0, {1, 0, 0}), westWalls);
  }
}

// One room with a mirror on its +z wall; the glass breaks into `broken` (texture, flags), or has no replacement.
tools::Lev1Builder mirrorRoom(uint32_t brokenTexture, uint32_t brokenFlags, bool replaceable) {
  // Materials are numbered in the order they are added, and the mirror test's constants 0, 1 and 2
  // depend on it.
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addMaterial({.name = "broken", .texture = brokenTexture, .flags = brokenFlags});
  b.addMaterial({.name = "glass", .texture = 0x00010003, .replacement = replaceable ? "broken" : ""});
  b.addRoom({.name = "r", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  b.addMirror({.room = "r", .facing = {0, 0, 1}, .material = "glass"});
  return b;
}

// The solid face on the wall's inner side at z = 248 (facing -z).
void mirrorFace(const CXlev1View& level, int& solid, int& face) {
  // The first match is returned through the references. FAIL returns from a void function only,
  // which is why the result is not a return value; on failure both outputs keep what the caller
  // put in them.
  for (uint32_t s = 0; s < level.solids().size(); ++s)
    for (int f = 0; f < level.solids()[s].planeCount; ++f) {
      const TXlev1Border& p = level.planes()[level.solids()[s].firstPlane + f];
      if (p.normal[2] < -0.99f && std::fabs(p.d - 248) < 1e-3f) {
        solid = int(s), face = f;
        return;
      }
    }
  FAIL() << "no mirror wall face";
}

// Each row destroys the mirror in a fresh room, then checks the portal's target, the material of
// the portal's plane and the polygons on the mirror wall. The replacement's flags decide whether
// the portal is closed, and its texture whether new texture coordinates are expected.
TEST(Lev1Mirror, TheMirrorAndItsPortalTakeTheReplacementTheWallKeepsItsOwn) {
  constexpr int kStone = 0, kBroken = 1, kGlass = 2;
  const struct {
    const char* name;
    uint32_t texture, flags;
    bool replaceable;
    int wantMaterial, wantTarget;
    bool remapped;
  } cases[] = {
      {"same texture", 0x00010003, 0, true, kBroken, 0, false},
      {"new texture", 0x00010004, 0, true, kBroken, 0, true},
      {"closes the mirror", 0x00010004, kLev1MatMirrorCloses, true, kBroken, kLev1PortalBrokenMirror, true},
      {"no replacement", 0x00010004, 0, false, kGlass, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Level lv(mirrorRoom(c.texture, c.flags, c.replaceable));
    const CXlev1View& level = lv.view();
    int solid = -1, face = -1;
    mirrorFace(level, solid, face);
    // Without a replacement the call must change nothing, which is checked over every byte of the
    // level rather than selected fields.
    const std::vector<uint8_t> before = bytesOf(level);
    GLlev1DestroyMirror(level, solid, face);
    if (!c.replaceable) {
      EXPECT_EQ(bytesOf(level), before);
      continue;
    }
    const TXlev1Portal& portal = level.blockPortals(level.blocks()[0])[0];
    EXPECT_EQ(portal.target, c.wantTarget);
    EXPECT_EQ(level.planes()[level.polygons()[portal.polygon].plane].material, c.wantMaterial);
    int glass = 0, wall = 0;
    for (const TXlev1Polygon& p : level.blockPolygons(level.blocks()[0])) {
      const TXlev1Border& plane = level.planes()[p.plane];
      // Keeps the polygons that face into the room at z = 248. The glass and the stone around it
      // lie in that same plane geometrically, so only the material of their plane entries
      // separates them.
      if (plane.normal[2] > -0.99f || std::fabs(plane.d - 248) > 1e-3f) continue;
      if (plane.material == c.wantMaterial) {
        ++glass;
        // The start values lie outside the expected range of 0 to 1 on the wrong side, so the
        // first vertex replaces them.
        float uMin = 2, uMax = -1, vMin = 2, vMax = -1;
        for (const TXlev1TexVertex& t : level.polygonTexVertices(p)) {
          uMin = std::min(uMin, t.u), uMax = std::max(uMax, t.u), vMin = std::min(vMin, t.v),
          vMax = std::max(vMax, t.v);
        }
        if (c.remapped) {
          EXPECT_NEAR(uMin, 0.0f, 1e-6f);
          // 64 / 64.001 is about 0.999984. The tolerance is tight enough to reject a plain 1,
          // which is about 0.0000156 away.
          EXPECT_NEAR(uMax, 64.0f / 64.001f, 1e-5f);  // x across the 64-wide mirror
          EXPECT_NEAR(vMin, 0.0f, 1e-6f);
          EXPECT_NEAR(vMax, 64.0f / 64.001f, 1e-5f);  // y
        }
      } else {
        EXPECT_EQ(plane.material, kStone);
        ++wall;
      }
    }
    // Exactly one polygon may change: more would mean the wall took the replacement too, none that
    // the glass was missed.
    EXPECT_EQ(glass, 1);
    EXPECT_GT(wall, 0);
  }
}

TEST(Lev1Material, TheLastMaterialOfAKeyWinsAndAnUnknownKeyMeansNoMaterial) {
  tools::Lev1Builder b = tools::lev1CollisionKinds();
  b.addMaterial({.name = "red", .texture = 0x00020001});
  b.addMaterial({.name = "blue", .texture = 0x00020002});
  Level lv(b);
  const CXlev1View& level = lv.view();
  const int red = GLlev1MaterialByKey(level, GLcrc32("red")), blue = GLlev1MaterialByKey(level, GLcrc32("blue"));
  // Gives two materials the same key. The later index must win, so asking for "red" from here on
  // yields blue.
  level.materials()[blue].key = level.materials()[red].key;
  ASSERT_EQ(GLlev1MaterialByKey(level, GLcrc32("red")), blue);
  const int stone = GLlev1MaterialByKey(level, GLcrc32("stone"));
  // Plane indices are gathered before any swap, because afterwards the old material can no longer
  // be read from the planes.
  std::vector<int> wasStone, wasNone;
  for (const TXlev1Polygon& p : level.blockPolygons(level.blocks()[0])) {
    if (level.planes()[p.plane].material == stone) wasStone.push_back(p.plane);
    if (level.planes()[p.plane].material < 0) wasNone.push_back(p.plane);
  }
  // With no such planes, the loop that checks them would pass without testing anything.
  ASSERT_FALSE(wasNone.empty());
  GLlev1BlockSetMaterial(lv.loaded, 0, GLcrc32("stone"), GLcrc32("red"));
  for (const int plane : wasStone) EXPECT_EQ(level.planes()[plane].material, blue);
  // No material has this key, so it resolves to no material and matches exactly the planes whose
  // index is negative. Those become stone, while the former stone planes are already blue and are
  // not selected.
  GLlev1BlockSetMaterial(lv.loaded, 0, 0x12345678u, GLcrc32("stone"));
  for (const int plane : wasNone) EXPECT_EQ(level.planes()[plane].material, stone);
  GLlev1BlockSetMaterial(lv.loaded, 99, 0, 0);  // no such block: nothing
}

// An entity holds its own copy of its block's planes, so a swap in the level must also reach the
// copy. The expectations read the copy through GLlev1GeometryGet and not the level's planes. The
// door has to be created before the swap, or there would be no older copy to update, and it is
// destroyed while the level still exists.
TEST(Lev1Material, AnEntitysCopyFollowsItsBlock) {
  Level lv(tools::lev1WithDoor());
  TXlev1EntityInfo door{};
  door.create(lv.loaded, &lv.loaded.entities, 0);
  const int block = lv.view().entityBlocks()[0];
  GLlev1BlockSetMaterial(lv.loaded, block, GLcrc32("metal"), GLcrc32("stone"));
  const int stone = GLlev1MaterialByKey(lv.view(), GLcrc32("stone"));
  for (const TXlev1Border& p : GLlev1GeometryGet(door)->planes()) EXPECT_EQ(p.material, stone);
  door.destroy();
}

TEST(Lev1Texture, MovesEachTextureVertexOfTheMaterialOnce) {
  Level lv(tools::lev1ThinRooms());
  const CXlev1View& level = lv.view();
  std::vector<TXlev1TexVertex> before(level.texVertices().begin(), level.texVertices().end());
  // Row by row this means u' = 2u + 1 and v' = v - 0.5. A vertex moved twice would show: u = 0.25
  // becomes 1.5 once, but 4 if the matrix were applied again.
  const CXmat3 m{2, 0, 1, 0, 1, -0.5f, 0, 0, 1};
  GLlev1MoveTexture(level, 0, GLcrc32("wall"), m);
  const TXlev1Block& block = level.blocks()[0];
  // Marks the texture vertices of all wall polygons in room 0 without looking at their material,
  // so the test relies on that room using "wall" throughout. Marking by index also makes a vertex
  // used by several polygons count once.
  std::vector<bool> inWall(before.size(), false);
  for (const TXlev1Polygon& p : level.blockPolygons(block))
    for (int i = 0; i < p.vertexCount; ++i) inWall[size_t(p.firstTexVertex + i)] = true;
  for (size_t i = 0; i < before.size(); ++i) {
    const TXlev1TexVertex& t = level.texVertices()[i];
    if (inWall[i]) {
      EXPECT_FLOAT_EQ(t.u, 2 * before[i].u + 1) << i;
      EXPECT_FLOAT_EQ(t.v, before[i].v - 0.5f) << i;
    } else {
      // Compared exactly, because untouched coordinates must not even pick up rounding.
      EXPECT_EQ(t.u, before[i].u) << i;  // room 1 and the portal polygons
    }
  }
}

}  // namespace
