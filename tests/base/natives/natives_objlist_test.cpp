// Object-grid natives on script objects holding a grid entry: insert, move, resize, single-cell test, box test
// (the owner's handle), remove, the searches that fill reference slots, and bad handles doing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "level/xobjlist.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"

// A script object with a grid entry in words 7-15 and four tracked reference slots.
struct o_natgrid : TXslObject {
  TXobjlistEntry entry;
  SLarr<SLref<>, 4> found;
};
static_assert(sizeof(o_natgrid) == 20 * 4 && offsetof(o_natgrid, entry) == 7 * 4);

// A script object too small to hold an entry.
struct o_natsmall : TXslObject {
  int32_t value;
};

namespace {

void s1_natgrid_idle(o_natgrid*) {}
void s1_natsmall_idle(o_natsmall*) {}

void registerObjlistClasses() {
  SLclass<o_natgrid, void>("natgrid", 1)
      .state<nullptr, &s1_natgrid_idle>("idle")
      .fields(&o_natgrid::found)
      .slots(5)
      .add();
  SLclass<o_natsmall, void>("natsmall", 1).state<nullptr, &s1_natsmall_idle>("idle").slots(5).add();
}
const bool objlistRegistered = (GLslcppAddClassRegistrar(&registerObjlistClasses), true);

const int kCells[3] = {10, 10, 10};

class ObjlistNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(objlistRegistered);
    GLslcppInit();
    GLobjlist.init({0, 0, 0}, {100, 100, 100}, kCells);
  }
  void TearDown() override {
    GLobjlist.exit();
    GLslcppDestroyAllObjects();
  }
  // A new object whose entry is the box (in no list yet).
  static uint32_t make(r_vector min, r_vector max) {
    const uint32_t h = SL_handle(SL_new<o_natgrid>());
    fD_objlistresize(h, min, max);
    return h;
  }
  static o_natgrid* object(uint32_t h) { return static_cast<o_natgrid*>(SL_resolve(h)); }
  static uint32_t* slots(uint32_t h) { return reinterpret_cast<uint32_t*>(object(h)->found.e); }

  testsupport::ThrowingCrashHook crash;
  testsupport::LogCapture capture;
};

TEST_F(ObjlistNatives, InsertMoveResizeAndRemoveOnTheObjectsEntry) {
  const uint32_t a = make({10, 10, 10}, {12, 12, 12});
  const uint32_t b = make({50, 50, 50}, {70, 70, 70});
  r_vector lo{10.5f, 10.5f, 10.5f}, hi{11, 11, 11};
  EXPECT_EQ(fC_objlistcdbox(lo, hi), 0u) << "not inserted yet";

  fC_objlistinsert(a, 1);
  fC_objlistinsert(b, 0);
  EXPECT_EQ(fB_objlistispoint(a), 1);
  EXPECT_EQ(fB_objlistispoint(b), 0);
  EXPECT_TRUE(GLobjlist.contains(&object(a)->entry));
  EXPECT_EQ(fC_objlistcdbox(lo, hi), a) << "the box test answers the owner";
  r_vector blo{60, 60, 60}, bhi{61, 61, 61};
  EXPECT_EQ(fC_objlistcdbox(blo, bhi), b);

  r_vector delta{20, 0, 0};
  fC_objlistmove(a, delta);
  EXPECT_EQ(object(a)->entry.min.x, 30.0f);
  EXPECT_EQ(fC_objlistcdbox(lo, hi), 0u);
  r_vector movedLo{30.5f, 10.5f, 10.5f}, movedHi{31, 11, 11};
  EXPECT_EQ(fC_objlistcdbox(movedLo, movedHi), a);
  EXPECT_EQ(fB_objlistispoint(a), 1) << "moving keeps single-cell mode";

  r_vector newMin{80, 80, 80}, newMax{90, 90, 90};
  fD_objlistresize(b, newMin, newMax);
  EXPECT_EQ(fC_objlistcdbox(blo, bhi), 0u);
  r_vector far{85, 85, 85};
  EXPECT_EQ(fC_objlistcdbox(far, far), b);

  // Inserting again changes the mode; removing twice is harmless.
  fC_objlistinsert(a, 0);
  EXPECT_EQ(fB_objlistispoint(a), 0);
  fB_objlistremove(a);
  fB_objlistremove(a);
  EXPECT_EQ(fC_objlistcdbox(movedLo, movedHi), 0u);
  EXPECT_EQ(fB_objlistispoint(a), 0);
  EXPECT_FALSE(GLobjlist.contains(&object(a)->entry));
}

TEST_F(ObjlistNatives, SearchesFillTrackedReferenceSlots) {
  const uint32_t holder = make({0, 0, 0}, {1, 1, 1});  // holds the slots; never inserted
  const uint32_t a = make({20, 20, 20}, {24, 24, 24});
  const uint32_t b = make({22, 22, 22}, {26, 26, 26});
  const uint32_t c = make({21, 21, 21}, {21.5f, 21.5f, 21.5f});
  const uint32_t far = make({90, 90, 90}, {95, 95, 95});
  for (const uint32_t h : {a, b, c, far}) fC_objlistinsert(h, 0);
  uint32_t* refs = slots(holder);

  r_vector lo{20, 20, 20}, hi{29, 29, 29};
  // A slot filled before is nulled by any search with room.
  object(holder)->found[3] = object(far);
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 0), 0) << "n = 0 finds nothing";
  EXPECT_EQ(refs[3], far) << "n = 0 touches no slot";
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 4), 3);
  std::vector<uint32_t> found(refs, refs + 3);
  std::sort(found.begin(), found.end());
  std::vector<uint32_t> want{a, b, c};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);
  EXPECT_EQ(refs[3], 0u);
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 2), 2) << "at most n";

  // The object's own box: itself among the finds; the far one alone.
  EXPECT_EQ(fD_objlistfind(far, refs, 4), 1);
  EXPECT_EQ(refs[0], far);
  EXPECT_EQ(refs[1], 0u);

  // A point inside a and b only (c shares the cell but not the point).
  r_vector p{23, 23, 23};
  EXPECT_EQ(fD_objlistfindpoint(p, refs, 4), 2);
  EXPECT_TRUE((refs[0] == a && refs[1] == b) || (refs[0] == b && refs[1] == a));
  EXPECT_EQ(refs[2], 0u);
  EXPECT_EQ(fD_objlistfindpoint(p, refs, 1), 1) << "at most n";

  // The slots are tracked: destroying a found object nulls them.
  EXPECT_EQ(fD_objlistfindpoint(p, refs, 4), 2);
  const uint32_t first = refs[0];
  fB_objlistremove(first);
  GLslcppDestroyObject(SL_resolve(first));
  EXPECT_EQ(refs[0], 0u);
  EXPECT_NE(refs[1], 0u);
}

TEST_F(ObjlistNatives, AreaSearchesKeepOnlyEntriesMeetingTheBox) {
  const uint32_t holder = make({0, 0, 0}, {1, 1, 1});
  // Cells are 10 units: both lie in cell (3, 3, 3); only `inside` meets the box 30..32.
  const uint32_t apart = make({37, 37, 37}, {39, 39, 39});
  const uint32_t inside = make({31, 31, 31}, {33, 33, 33});
  for (const uint32_t h : {apart, inside}) fC_objlistinsert(h, 0);
  uint32_t* refs = slots(holder);
  r_vector lo{30, 30, 30}, hi{32, 32, 32};
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 1), 1) << "the one meeting it is found though the other came first";
  EXPECT_EQ(refs[0], inside);
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 4), 1);
  EXPECT_EQ(refs[1], 0u);
  EXPECT_EQ(fD_objlistfind(inside, refs, 4), 1) << "the object's own box meets only itself";
}

TEST_F(ObjlistNatives, BadHandlesAndNoGridDoNothingAndLog) {
  const uint32_t live = make({40, 40, 40}, {42, 42, 42});
  fC_objlistinsert(live, 0);
  const uint32_t dead = make({40, 40, 40}, {42, 42, 42});
  GLslcppDestroyObject(SL_resolve(dead));
  const uint32_t small = SL_handle(SL_new<o_natsmall>());
  uint32_t refs[2] = {live, live};

  for (const uint32_t bad : {0u, dead, small, 0xFFFFFu}) {
    struct Case {
      const char* what;
      std::function<int()> call;
    };
    r_vector v{40, 40, 40}, w{41, 41, 41};
    const Case cases[] = {
        {"insert",
         [&] {
           fC_objlistinsert(bad, 1);
           return 0;
         }},
        {"remove",
         [&] {
           fB_objlistremove(bad);
           return 0;
         }},
        {"ispoint", [&] { return fB_objlistispoint(bad); }},
        {"resize",
         [&] {
           fD_objlistresize(bad, v, w);
           return 0;
         }},
        {"move",
         [&] {
           fC_objlistmove(bad, v);
           return 0;
         }},
        {"find", [&] { return fD_objlistfind(bad, refs, 2) + int(refs[0] != live); }},
    };
    for (const Case& c : cases) {
      capture.clear();
      EXPECT_EQ(c.call(), 0) << c.what << " " << bad;
      EXPECT_FALSE(capture.text().empty()) << c.what << " " << bad << ": no log line";
    }
  }
  EXPECT_EQ(static_cast<o_natsmall*>(SL_resolve(small))->value, 0) << "the small object is untouched";
  r_vector lo{40.5f, 40.5f, 40.5f}, hi{41, 41, 41};
  EXPECT_EQ(fC_objlistcdbox(lo, hi), live) << "the live entry is untouched";
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, -1), 0);
  EXPECT_EQ(refs[0], live);

  // Without a grid: nothing is inserted and the searches find nothing.
  GLobjlist.exit();
  const uint32_t later = make({40, 40, 40}, {42, 42, 42});
  capture.clear();
  fC_objlistinsert(later, 0);
  EXPECT_FALSE(GLobjlist.contains(&object(later)->entry));
  EXPECT_TRUE(capture.contains("not set up"));
  EXPECT_EQ(fC_objlistcdbox(lo, hi), 0u);
  EXPECT_EQ(fE_objlistfindarea(lo, hi, refs, 2), 0);
  EXPECT_EQ(refs[0], 0u) << "the slots are nulled";
}

}  // namespace
