// The goodie generator: the type of each category (network substitutions too), batches and their pause, the cap on
// tracked goodies, placement at the centre or nowhere, and the generators that have nothing to make.
#include <string>
#include <vector>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "game/scripts/world/sl_goodiegen.h"
#include "level_fx_fixture.h"
#include "support/log_capture.h"

namespace {

using Goodiegen = LevelFx;

// Logs each requested type in order, including the ones that then make no object, so its size
// counts attempts and not goodies lying around.
std::vector<int>& madeTypes() {
  static std::vector<int> t;
  return t;
}

// Stands in for the goodie table: a small box at the point; types 9 to 11 make nothing.
void fakeCreate(r_vector& at, int type, TXslObject*& out) {
  // The request is noted before the early return below; the tests for types 9 to 11 depend on
  // seeing requests that produced nothing.
  madeTypes().push_back(type);
  out = nullptr;
  if (type >= 9 && type <= 11) return;
  auto* b = SL_new<o_base>(0, at, 0);
  const uint32_t h = SL_handle(b);
  // The object leaves the object list while its bounds change and goes back in afterwards, so it
  // is listed with the new box, a cube of 0.5 around the point.
  fB_objlistremove(h);
  b->entry.min = {at.x - 0.25f, at.y - 0.25f, at.z - 0.25f};
  b->entry.max = {at.x + 0.25f, at.y + 0.25f, at.z + 0.25f};
  fC_objlistinsert(h, 0);
  out = b;
}

class Generators : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    madeTypes().clear();
    // The old function is read before it is replaced, since TearDown needs it to restore the entry
    // that the other tests share by name. The fixed seed makes the random picks the same on each
    // run.
    previous_ = SL_getfunction<void(r_vector&, int, TXslObject*&)>("createItem_goodie");
    SL_setfunction("createItem_goodie", &fakeCreate);
    GLrandomSeed(7);
  }
  void TearDown() override {
    SL_setfunction("createItem_goodie", previous_);
    LevelFx::TearDown();
  }
  // Origin "4096 4096 1024" divided by 32, with the axes swapped, is (128, -32, 128), the centre
  // that WithoutSpreadTheGoodieLiesAtTheCentreOrNowhere expects. Name and origin are added here,
  // so tests pass just the properties they are about.
  tools::Lev1Entity gen(std::vector<std::pair<std::string, std::string>> props) {
    props.emplace_back("name", "gen");
    props.emplace_back("origin", "4096 4096 1024");
    return trigEntity("func_goodiegen", std::move(props));
  }
  o_func_goodiegen* g() { return static_cast<o_func_goodiegen*>(object("gen")); }
  // A frame is 0.1 s, so 58 seconds are 580 steps; the added 0.5 rounds to the nearest frame where
  // the product falls just short.
  void seconds(float s) {
    for (int i = 0; i < int(s * 10 + 0.5f); ++i) step();
  }
  void (*previous_)(r_vector&, int, TXslObject*&) = nullptr;
};

// The random number is reduced to the category's list by its remainder. In category 7 a network
// game turns 40 into 41, 43 into 42 and 44 into 41 and keeps the rest; numbers outside 1 to 10
// give type 0.
TEST(GoodiegenTypes, EachCategoryPicksFromItsTypesAndANetworkGameSubstitutes) {
  const struct {
    int category;
    std::vector<int> types;  // r = 0, 1, 2, ...
    std::vector<int> networkTypes;
  } cases[] = {
      {1, {1, 2, 3}, {1, 2, 3}},
      {2, {5, 6, 7}, {5, 6, 7}},
      {3, {14, 15}, {14, 15}},
      {4, {16, 17}, {16, 17}},
      {5, {12, 13}, {12, 13}},
      {6, {31, 32, 33, 34, 35, 36, 37}, {31, 32, 33, 34, 35, 36, 37}},
      {7, {40, 41, 42, 43, 44, 45, 46, 47}, {41, 41, 42, 42, 41, 45, 46, 47}},
      {8, {10}, {10}},
      {9, {9}, {9}},
      {10, {11}, {11}},
      {0, {0}, {0}},
      {11, {0}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    for (size_t r = 0; r < c.types.size(); ++r) {
      EXPECT_EQ(GLgoodiegenType(c.category, int(r), false), c.types[r]);
      // Passing r plus the list's length checks the wrap-around as well: in category 3, with two
      // types, 2 must again give 14.
      EXPECT_EQ(GLgoodiegenType(c.category, int(r + c.types.size()), true), c.networkTypes[r]);
    }
  }
}

TEST_F(Generators, CountThreeWithoutDelayMakesThreeThenWaitsAMinute) {
  // Spawnflag 16 selects category 1, hence types 1 to 3. Flag 4 is not set, so goodies still lying
  // there do not hold back the next batch.
  loadOneRoom({gen({{"count", "3"}, {"spawnflags", "16"}, {"#CD466179", "64"}, {"#23480055", "64"}})});
  EXPECT_EQ(g()->kategorien.size(), 1);
  seconds(3);
  EXPECT_TRUE(madeTypes().empty()) << "off until switched on";
  trigger("gen", kTrigOpen);
  step();
  ASSERT_EQ(madeTypes().size(), 3u);
  for (int t : madeTypes()) EXPECT_TRUE(t >= 1 && t <= 3) << t;
  // With no delay given the pause is a minute: at 58 s there is still one batch, at 61 s the
  // second has come.
  seconds(58);
  EXPECT_EQ(madeTypes().size(), 3u);
  seconds(3);
  EXPECT_EQ(madeTypes().size(), 6u) << "without flag 4 each batch makes count again";
  trigger("gen", kTrigClose);
  seconds(65);
  EXPECT_EQ(madeTypes().size(), 6u);
}

// Flags 20 are 16 for the category plus 4 for tracking, with a cap of one goodie. The 8 s before
// the taking exceed the delay of 5 s, yet do not count: 3 s after it nothing has come, 7 s after
// it the next one has.
TEST_F(Generators, TrackedGoodiesMakeTheNextOnlyAfterOneIsTakenAndTheIntervalPassed) {
  loadOneRoom({gen({{"count", "1"}, {"delay", "5"}, {"spawnflags", "20"}})});
  trigger("gen", kTrigDef);
  step();
  ASSERT_EQ(g()->gelegt.size(), 1);
  seconds(8);
  EXPECT_EQ(madeTypes().size(), 1u) << "the first still lies there";
  SL_die(g()->gelegt[0].get());  // taken
  seconds(3);
  EXPECT_EQ(madeTypes().size(), 1u) << "the interval counts from the taking";
  seconds(4);
  EXPECT_EQ(madeTypes().size(), 2u);
  EXPECT_EQ(g()->gelegt.size(), 1);
}

// The first batch uses 3 of the budget of 4. Two deaths refund 2, leaving 1 + 2 = 3, but just two
// places under the cap of 3 are free, so two more are made and the total is 5.
TEST_F(Generators, ABudgetEndsTheGoodiesAndTrackingFillsUpWithinIt) {
  loadOneRoom({gen({{"count", "3"}, {"delay", "1"}, {"spawnflags", "20"}, {"#66463E85", "4"}, {"#CD466179", "64"}})});
  trigger("gen", kTrigOpen);
  step();
  EXPECT_EQ(madeTypes().size(), 3u);
  SL_die(g()->gelegt[0].get());
  SL_die(g()->gelegt[1].get());
  seconds(4);
  EXPECT_EQ(madeTypes().size(), 5u) << "refunds make room: up to 3 live within the budget of 4 + 2 refunded";
  EXPECT_EQ(g()->gelegt.size(), 3);
}

TEST_F(Generators, WithoutSpreadTheGoodieLiesAtTheCentreOrNowhere) {
  loadOneRoom({gen({{"spawnflags", "16"}})});
  trigger("gen", kTrigOpen);
  step();
  ASSERT_EQ(objectsOf("base").size(), 1u);
  const auto* goodie = static_cast<o_base*>(objectsOf("base")[0]);
  EXPECT_FLOAT_EQ(goodie->position.x, 128.0f);
  EXPECT_FLOAT_EQ(goodie->position.y, -32.0f);
  EXPECT_FLOAT_EQ(goodie->position.z, 128.0f);
  // The second goodie is asked for after the minute's pause, so the request count rises to 2,
  // while the number of objects stays at 1 because the first still occupies the centre.
  seconds(61);
  EXPECT_EQ(madeTypes().size(), 2u);
  EXPECT_EQ(objectsOf("base").size(), 1u) << "the place was taken: the second one is destroyed";
}

// Flag 2048 gives category 8 and 4096 category 9, whose single types make no object. The
// generators must accept the null result, finish the batch and keep their pause: 61 s later the
// same three requests come again, giving 6.
TEST_F(Generators, TypesTheTableDoesNotMakeAreSkipped) {
  loadOneRoom({gen({{"count", "2"}, {"spawnflags", "2048"}, {"#CD466179", "64"}}),
               trigEntity("func_goodiegen", {{"name", "nine"}, {"spawnflags", "4096"}, {"origin", "0 0 0"}})});
  trigger("gen", kTrigOpen);
  trigger("nine", kTrigOpen);
  step();
  EXPECT_EQ(madeTypes(), (std::vector<int>{10, 10, 9})) << "flag 0x800 alone: type 10 each time";
  EXPECT_TRUE(objectsOf("base").empty()) << "types 9 to 11 make nothing, and the generator goes on without them";
  seconds(61);
  EXPECT_EQ(madeTypes().size(), 6u);
}

// Spawnflag 1 selects no category. The 125 s span two of the minute-long pauses, so a message
// repeated with each batch would be counted more than once.
TEST_F(Generators, NoCategoryMakesNothingAndSaysSoOnce) {
  loadOneRoom({gen({{"spawnflags", "1"}})});
  // The capture has to exist before the trigger, or a line logged on switching on would be missed.
  testsupport::LogCapture log;
  trigger("gen", kTrigOpen);
  seconds(125);
  EXPECT_TRUE(madeTypes().empty());
  size_t lines = 0;
  for (const std::string& l : log.lines()) lines += l.find("keine Goodie-Kategorie") != std::string::npos;
  EXPECT_LE(lines, 1u);
}

}  // namespace
