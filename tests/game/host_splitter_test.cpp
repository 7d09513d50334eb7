// Level polygon splitting for scripts, and sound damping through walls, on builder levels: temporary ids wrap
// and skip ids in use, each fragment's mesh is cached and handed to the script function, and walls between
// listener and source damp by their thickness.
#include <gtest/gtest.h>

#include <thread>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "game/natives/sl_damp.h"
#include "game/natives/sl_func.h"
#include "game/natives/sl_splitter.h"
#include "game_fixture.h"
#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_lev1load.h"
#include "support/log_capture.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace {

// Builds small levels in memory, loads them through the script native, and breaks walls or
// measures damping in them. fH_createsplitter finds a registered function by the CRC of its name
// and calls it for the fragments before it returns; the callbacks here note what they get in
// static lists that the tests read afterwards. A fragment takes an id from the temporary range and
// raises the count of temporary items. The level, the cache, the id counter and that count are
// global, so the LevelServices fixture sets them up and clears them around each test.
constexpr uint32_t kSplitterLevel = 0x00006100;

struct Fragment {
  uint32_t id;
  r_vector position, from;
};
// A callback gets no context pointer, so the list has to be reachable from a free function.
std::vector<Fragment>& fragments() {
  static std::vector<Fragment> f;
  return f;
}
void onFragment(uint32_t id, r_vector& position, r_vector& from) { fragments().push_back({id, position, from}); }
// The comma expression registers the function while this constant is initialized, before the tests
// run; its value is the second CRC, the id handed to fH_createsplitter.
const uint32_t kOnFragment =
    (SL_setfunction<TXsplitterFunc>(GLcrc32("testsplitfragment"), &onFragment), GLcrc32("testsplitfragment"));

// A fragment function that, at its first fragment, splits the same wall again from another start with
// onFragment.
int wallSolid = -1;
std::vector<uint32_t>& outerIds() {
  static std::vector<uint32_t> ids;
  return ids;
}
void onOuterFragment(uint32_t id, r_vector&, r_vector& from) {
  outerIds().push_back(id);
  EXPECT_EQ(from.z, 128) << "the outer split's start";
  // The id is noted first, so the size is 1 just for the first fragment. Without this return,
  // later fragments would each start a further inner split.
  if (outerIds().size() > 1) return;
  // z is 100 here and 128 in the outer split, which shows whose start a callback was given.
  r_vector innerFrom{128, -64, 100}, to{400, -64, 100};
  fH_createsplitter(wallSolid, innerFrom, to, 0, 1, 2, GLcrc32("testsplitfragment"));
}
const uint32_t kOnOuterFragment =
    (SL_setfunction<TXsplitterFunc>(GLcrc32("testsplitouter"), &onOuterFragment), GLcrc32("testsplitouter"));

class LevelServices : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    GLmemInit(48 * 1024 * 1024);
    GLlev1Init();
    // Empty functions, so the ambient hooks do nothing in these tests.
    GLslHooks().ambientInit = [](const CXvec3&, const CXvec3&, int) {};
    GLslHooks().ambientExit = [] {};
    fragments().clear();
    GLgameTemporaryItems() = 0;
    // Holds the id chosen last, so the next search begins one above it.
    GLgameTempId() = kTempIdFirst;
    GLgameSetTempIdInUse(nullptr);
  }
  // Undone from the users down to what they use: objects, level, containers, and the heap last.
  void TearDown() override {
    GameWorld::TearDown();
    GLslLevelExit();
    GLbitExit();
    GLmemExit();
  }
  void load(const tools::Lev1Builder& b) {
    // Serves the built level under the id that the load asks for, and is a member so that it
    // outlives this call.
    served_ = std::make_unique<tools::Lev1TestEntries>(kSplitterLevel, b.build());
    fC_lev1load(kSplitterLevel, kSplitterLevel + kLev1EntityIdOffset);
    ASSERT_NE(pLoaded, nullptr);
  }
  // The level solid holding the point, or -1.
  static int solidAt(const CXvec3& p) {
    const CXlev1View& v = pLoaded->level;
    // A solid is a run of planes in one shared list, given by its first plane and their count; the
    // first solid whose planes enclose the point is returned.
    for (int s = 0; s < int(v.solids().size()); ++s) {
      const auto planes = v.planes().range(v.solids()[s].firstPlane, v.solids()[s].planeCount);
      if (GLlev1CDpointInSolid(planes.begin(), int(planes.size()), p)) return s;
    }
    return -1;
  }
  testsupport::LogCapture log_;
  std::unique_ptr<tools::Lev1TestEntries> served_;
};

TEST_F(LevelServices, TemporaryIdsWrapToTheFirstAndSkipIdsInUse) {
  GLmemAlloc(16, kTempIdLast, 0);
  GLmemAlloc(16, kTempIdFirst, 0);
  GLmemAlloc(16, kTempIdFirst + 2, 0);
  EXPECT_EQ(GLgameNextTempId(), kTempIdFirst + 1) << "the first id chosen follows the start value";
  // From last - 1 the search passes the last and the first id, both in use, and takes first + 1
  // again: choosing an id does not reserve it, only a cache entry does. The next search skips
  // first + 2 and gives first + 3.
  GLgameTempId() = kTempIdLast - 1;
  EXPECT_EQ(GLgameNextTempId(), kTempIdFirst + 1) << "past the last (in use) to the first (in use) and on";
  EXPECT_EQ(GLgameNextTempId(), kTempIdFirst + 3);

  GLgameTempId() = kTempIdFirst + 5;
  uint64_t asked = 0;
  // The lambda counts the question and then answers that the id is taken, so asked ends as the
  // number of ids tried. A failed search returns 0 and leaves the counter where it was.
  EXPECT_EQ(GLgameNextTempId([&](uint32_t) { return ++asked, true; }), 0u) << "every id in use";
  EXPECT_EQ(asked, 65536u) << "one cycle, then it gives up";
  EXPECT_EQ(GLgameTempId(), kTempIdFirst + 5);
}

TEST_F(LevelServices, SplitterCachesEachFragmentAndCallsTheFunctionWithIdPositionAndStart) {
  load(tools::lev1OneRoom());
  // The wall's inner face is at x = 248, so a point at 252 lies inside the wall and not in the
  // room.
  const int wall = solidAt({252, -64, 128});
  ASSERT_GE(wall, 0);
  GLmemAlloc(16, kTempIdFirst + 2, 0);  // in use: skipped
  r_vector from{128, -64, 128}, to{400, -64, 128};
  fH_createsplitter(wall, from, to, 0, 1, 6, kOnFragment);
  ASSERT_FALSE(fragments().empty());
  EXPECT_LE(fragments().size(), 6u);
  EXPECT_EQ(GLgameTemporaryItems(), int(fragments().size()));
  uint32_t expected = kTempIdFirst + 1;
  for (const Fragment& f : fragments()) {
    EXPECT_EQ(f.id, expected) << "ids in order, the one in use skipped";
    // The ids run first + 1, first + 3, first + 4 and so on, so just the first step is 2.
    expected += expected == kTempIdFirst + 1 ? 2 : 1;
    EXPECT_NE(GLbitGet(f.id, 0, kObj3Kind, kObj3Class), nullptr) << "the fragment's mesh is cached under its id";
    EXPECT_NEAR(f.position.x, 248, 1.0f) << "on the wall's inner face";
    EXPECT_EQ(f.from.x, 128);
    EXPECT_EQ(f.from.y, -64);
    EXPECT_EQ(f.from.z, 128);
  }
  fB_freetemporarybit(fragments()[0].id);
  EXPECT_EQ(GLmemFind(fragments()[0].id, 0), nullptr);
  EXPECT_EQ(GLgameTemporaryItems(), int(fragments().size()) - 1);
}

// A shot's split starts at its owner and aims at the hit point; a pane it found nearby may lie beside that line,
// and a shot without an owner has no line at all. Every pane asked for breaks and leaves the level either way.
TEST_F(LevelServices, ABreakingSplitTakesThePaneAwayWhereverItsLineRuns) {
  struct Case {
    const char* what;
    r_vector from, to;
  };
  const Case cases[] = {
      {"the line through the pane", {8, -4, 3}, {8, -4, 7.8f}},
      {"a line beside the pane", {14, -4, 3}, {14, -4, 7.8f}},
      {"no line (start and hit alike)", {8, -4, 7.8f}, {8, -4, 7.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded again for each case, because the split before it took the pane away.
    load(tools::lev1Pane());
    fragments().clear();
    const int pane = solidAt({8, -4, 8});
    ASSERT_GE(pane, 0);
    r_vector from = c.from, to = c.to;
    fH_createsplitter(pane, from, to, 1, 0.8f, 1, kOnFragment);
    EXPECT_FALSE(fragments().empty()) << "the pane breaks";
    TXlev1Border plane{};
    int entity = -1;
    // The line starts at z = 3 and runs 10 upwards, through the pane's place at z = 8. A result of
    // 1 is its full length, so it hit nothing.
    EXPECT_EQ(GLlev1CDlineThroughLevel(*pLoaded, {8, -4, 3}, {0, 0, 10}, 0, &plane, &entity, nullptr), 1.0f)
        << "nothing stops a line through where the pane stood";
    GLslLevelExit();
  }
}

TEST_F(LevelServices, SplitterWithoutAFunctionOrAFreeIdCallsNothing) {
  load(tools::lev1OneRoom());
  const int wall = solidAt({252, -64, 128});
  ASSERT_GE(wall, 0);
  r_vector from{128, -64, 128}, to{400, -64, 128};
  fH_createsplitter(wall, from, to, 0, 1, 6, GLcrc32("nosuchfunction"));
  EXPECT_TRUE(log_.contains("keine Funktion"));
  EXPECT_EQ(GLgameTemporaryItems(), 0);

  // Taken before the split; the same count afterwards shows that the failed split left nothing in
  // the cache.
  const size_t nodesBefore = GLmemNodes().size();
  GLgameSetTempIdInUse([](uint32_t) { return true; });  // every id taken
  log_.clear();
  fH_createsplitter(wall, from, to, 0, 1, 6, kOnFragment);
  GLgameSetTempIdInUse(nullptr);
  EXPECT_TRUE(fragments().empty());
  EXPECT_EQ(GLgameTemporaryItems(), 0);
  EXPECT_TRUE(log_.contains("temporären Ids sind belegt"));
  EXPECT_EQ(GLmemNodes().size(), nodesBefore) << "the fragments' meshes are not kept";
}

TEST_F(LevelServices, ASplitStartedFromAFragmentsFunctionLeavesTheOuterSplitsFunctionAndStart) {
  load(tools::lev1OneRoom());
  wallSolid = solidAt({252, -64, 128});
  ASSERT_GE(wallSolid, 0);
  // SetUp clears fragments() but not this list.
  outerIds().clear();
  r_vector from{128, -64, 128}, to{400, -64, 128};
  fH_createsplitter(wallSolid, from, to, 0, 1, 4, kOnOuterFragment);
  ASSERT_FALSE(fragments().empty());
  for (const Fragment& f : fragments()) EXPECT_EQ(f.from.z, 100) << "the inner split's start";
  EXPECT_GT(outerIds().size(), 1u) << "the outer split goes on with its own function";
  // Both splits add to the same count, so neither may reset it or overwrite the other's share.
  EXPECT_EQ(GLgameTemporaryItems(), int(fragments().size() + outerIds().size()));
}

// One room with three slabs across the x axis, 10 thick: two of stone, one of a material with flag 4; and a
// moving entity of stone, 10 thick, past them.
tools::Lev1Builder slabs() {
  tools::Lev1Builder b = tools::lev1OneRoom();
  b.addMaterial({.name = "glass", .texture = 0x00010003, .flags = 4});
  const auto slab = [](float x) { return tools::lev1BoxPlanes({x, -120, 8}, {x + 10, -8, 248}); };
  b.addSolid({.room = "room0_0", .planes = slab(60), .material = "stone"});
  b.addSolid({.room = "room0_0", .planes = slab(120), .material = "stone"});
  b.addSolid({.room = "room0_0", .planes = slab(180), .material = "glass"});
  b.addEntity(
      {.className = "func_door", .props = {{"targetname", "slab"}}, .geometry = slab(220), .material = "stone"});
  return b;
}

TEST_F(LevelServices, SoundIsDampedByTheWallsBetweenListenerAndSource) {
  CXvec3 a{10, -64, 128}, b{100, -64, 128};
  EXPECT_EQ(ambDamp(a, b), 0) << "no level";
  load(slabs());
  // The slab entity was added last, hence the index count() - 1.
  gametest::makeEntity(pLoaded->entities.count() - 1, 0);  // the slab entity's object gives it its geometry
  // A stone slab 10 thick damps by 20, which is 2 per unit. From 10 to 160 the line crosses the
  // slabs at 60 and 120, so 20 units of stone give 40. From 150 to 210 it meets only the glass at
  // 180, which adds nothing.
  const struct {
    const char* what;
    float from, to, damp;
  } cases[] = {
      {"open room", 10, 50, 0},
      {"one wall", 10, 100, 20},
      {"two walls", 10, 160, 40},
      {"the same the other way", 160, 10, 40},
      {"a flag-4 material only", 150, 210, 0},
      {"two walls and a flag-4 one", 10, 210, 40},
      {"a moving entity", 200, 240, 20},
  };
  for (const auto& c : cases) {
    CXvec3 listener{c.from, -64, 128}, source{c.to, -64, 128};
    EXPECT_NEAR(ambDamp(listener, source), c.damp, 0.01f) << c.what;
  }
  CXvec3 listener{10, -64, 128}, source{160, -64, 128};
  // Starts at -1, a value no case yields, so that the 0 below must have been written by the
  // thread.
  float elsewhere = -1;
  // Joined at once, so the result is there before the check. The same two points give 40 on the
  // main thread, so the 0 comes from the calling thread and not from the line.
  std::thread([&] { elsewhere = ambDamp(listener, source); }).join();
  EXPECT_EQ(elsewhere, 0) << "another thread makes no level query";
}

}  // namespace
