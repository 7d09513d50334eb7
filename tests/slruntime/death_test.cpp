// Death of objects: the exit chain, tracked references nulled wherever they are held, the list
// order, repeated destroys and SL_exit during an exit.
#include <string>
#include <vector>

#include "world_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define SL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SL_TEST_ASAN 1
#endif
#endif
#ifdef SL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using Death = SlWorld;

int backrefs(const TXslObject* o) { return SL_vector_size(o->backrefs); }

TEST_F(Death, NullsEveryTrackedReferenceAfterTheExitChain) {
  o_toyA* victim = toys::makeA("victim");
  o_toyA* other = toys::makeA("other");
  o_toyC* holder = toys::makeC("holder");
  o_toyA* last = toys::makeA("last");
  victim->target = other;  // the victim's own reference
  holder->target = victim;
  holder->buddy = victim;
  holder->link.who = victim;
  holder->friends.grow(3);
  holder->friends[1] = victim;
  holder->friends[2] = other;
  holder->bag.items.grow(2);
  holder->bag.items[0] = victim;
  EXPECT_EQ(backrefs(victim), 5);
  EXPECT_EQ(backrefs(other), 2);
  SLref<o_toyA> local;
  local = victim;  // untracked: a local handle
  EXPECT_EQ(backrefs(victim), 5);
  const uint32_t handle = SL_handle(victim);

  SL_die(victim);
  EXPECT_EQ(takeLog(), Log{"exitA:victim+target"});  // the exit still saw its reference
  EXPECT_EQ(holder->target.h, 0u);
  EXPECT_EQ(holder->buddy.h, 0u);
  EXPECT_EQ(holder->link.who.h, 0u);
  EXPECT_EQ(holder->friends[1].h, 0u);
  EXPECT_EQ(holder->friends[2].get(), other);
  EXPECT_EQ(holder->bag.items[0].h, 0u);
  EXPECT_EQ(local.get(), nullptr);
  EXPECT_EQ(local.h, handle);  // the local keeps its stale handle, which reads as null
  EXPECT_EQ(SL_resolve(handle), nullptr);
  EXPECT_EQ(backrefs(other), 1);  // the victim's own reference is gone from its target
  EXPECT_EQ(victim->vt, 0u);      // until the next safe point the block shows a dead object
  ASSERT_EQ(GLslcppObjectCount(), 3);
  EXPECT_EQ(GLslcppEnumObject(0), other);
  EXPECT_EQ(GLslcppEnumObject(1), holder);
  EXPECT_EQ(GLslcppEnumObject(2), last);
  SL_die(victim);  // a dead object is ignored
  EXPECT_TRUE(takeLog().empty());
  holder->target = victim;  // so is storing it
  EXPECT_EQ(holder->target.h, 0u);
}

TEST_F(Death, ExitChainRunsFromTheClassUpToItsRoot) {
  SL_die(toys::makeC("c"));
  EXPECT_EQ(takeLog(), (Log{"exitB:c", "exitA:c"}));
}

TEST_F(Death, ASecondDestroyFromTheExitDoesNothing) {
  toys::makeA("twice");
  toys::exitActions().emplace_back("twice", [](o_toyA* self) { SL_die(self); });
  SL_die(GLslcppEnumObject(0));
  EXPECT_EQ(takeLog(), Log{"exitA:twice"});
  EXPECT_EQ(GLslcppObjectCount(), 0);
}

TEST_F(Death, ExitDuringAnExitChainFinishesTheDestroyThenUnwinds) {
  o_toyA* stepper = toys::makeA("stepper");
  o_toyA* quitter = toys::makeA("quitter");
  stepper->target = quitter;
  toys::exitActions().emplace_back("quitter", [](o_toyA*) { SL_exit(); });
  toys::stepActions().emplace_back("stepper", [quitter](o_toyA*) {
    SL_die(quitter);
    toys::runLog().push_back("not reached");
  });
  GLslcppStepObjects(1000, 1, 1);
  EXPECT_EQ(takeLog(), (Log{"enter:stepper", "stepper", "exitA:quitter"}));
  EXPECT_EQ(GLslcppObjectCount(), 1);
  EXPECT_EQ(stepper->target.h, 0u);
  EXPECT_EQ(GLslcppJumpCount, 0);
}

TEST_F(Death, DestroyAllEndsEvenWhenExitsDestroyOthers) {
  toys::makeA("first");
  toys::makeA("second");
  toys::makeB("third");
  toys::exitActions().emplace_back("first", [](o_toyA*) { SL_die(GLslcppEnumObject(2)); });
  GLslcppDestroyAllObjects();
  EXPECT_EQ(takeLog(), (Log{"exitA:first", "exitB:third", "exitA:third", "exitA:second"}));
  EXPECT_EQ(GLslcppObjectCount(), 0);
}

TEST_F(Death, DestroyAllOfALargeWorldKeepsCreationOrderAndAnExactList) {
  Log expected;
  for (int i = 0; i < 300; ++i) toys::makeA(("a" + std::to_string(i)).c_str());
  // While a10 exits it is still listed first; it destroys the last object and creates a late one.
  toys::exitActions().emplace_back("a10", [](o_toyA* self) {
    if (GLslcppEnumObject(0) != self) toys::runLog().push_back("a10 not first");
    const int count = GLslcppObjectCount();
    if (count != 290) toys::runLog().push_back("count " + std::to_string(count));
    SL_die(GLslcppEnumObject(count - 1));
    toys::makeA("late");
  });
  for (int i = 0; i <= 10; ++i) expected.push_back("exitA:a" + std::to_string(i));
  expected.push_back("exitA:a299");
  for (int i = 11; i < 299; ++i) expected.push_back("exitA:a" + std::to_string(i));
  expected.push_back("exitA:late");
  GLslcppDestroyAllObjects();
  EXPECT_EQ(takeLog(), expected);
  EXPECT_EQ(GLslcppObjectCount(), 0);
  EXPECT_EQ(GLslcppEnumObject(0), nullptr);
  o_toyA* again = toys::makeA("again");
  ASSERT_EQ(GLslcppObjectCount(), 1);
  EXPECT_EQ(GLslcppEnumObject(0), again);
}

// A walk over the object list by index sees every live object: the dead ones, the first and the last among them, leave
// no gap before the safe point or after it, and a death during the walk moves the next object into its place.
TEST_F(Death, AWalkOverTheListByIndexSeesEveryLiveObjectAroundTheDeadOnes) {
  std::vector<TXslObject*> made;
  for (const char* label : {"a", "b", "c", "d", "e", "f"}) made.push_back(toys::makeA(label));
  SL_die(made[0]);
  SL_die(made[2]);
  SL_die(made[5]);
  const std::vector<TXslObject*> live{made[1], made[3], made[4]};
  const auto walk = [] {
    std::vector<TXslObject*> seen;
    for (int i = 0; TXslObject* o = GLslcppEnumObject(i); ++i) seen.push_back(o);
    return seen;
  };
  EXPECT_EQ(walk(), live) << "before the safe point";
  SL_collect();
  EXPECT_EQ(walk(), live) << "after it";
  SL_die(GLslcppEnumObject(1));
  EXPECT_EQ(GLslcppEnumObject(1), made[4]);
  EXPECT_EQ(GLslcppEnumObject(2), nullptr);
}

TEST_F(Death, HandlesOfReusedTableEntriesStayStale) {
  std::vector<uint32_t> dead;
  for (int i = 0; i < 200; ++i) {
    o_toyD* d = toys::makeD("x");
    dead.push_back(SL_handle(d));
    SL_die(d);
    SL_collect();
  }
  o_toyD* alive = toys::makeD("y");
  for (const uint32_t h : dead) EXPECT_EQ(SL_resolve(h), nullptr);
  EXPECT_EQ(SL_resolve(SL_handle(alive)), alive);
  EXPECT_EQ(SL_resolve(0), nullptr);
}

TEST_F(Death, ADeadBlockReturnsToTheArenaOnlyAtTheSafePoint) {
  o_toyD* d = toys::makeD("d");
  SL_stateset(d, GLcrc32("run"));
  toys::makeA("killer");
  toys::stepActions().emplace_back("killer", [d](o_toyA*) { SL_die(d); });
  GLslcppStepObjects(1000, 1, 8);
  EXPECT_EQ(d->vt, 0u);  // held across the pass: a dead object, not freed memory
  SL_collect();
#ifdef SL_TEST_ASAN
  EXPECT_TRUE(__asan_address_is_poisoned(d));
#endif
  o_toyD* again = toys::makeD("again");
  EXPECT_EQ(again, d);  // the block was given back and is reused
}

}  // namespace
