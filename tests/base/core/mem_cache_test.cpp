// Memory cache: node splitting and merging, eviction choice, locks, the foreign-block table and costs.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/xasan.h"
#include "core/xmem.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"

namespace {

// Runs the memory cache on a manual clock, with fatal errors turned into exceptions and log output
// captured. Each test starts from a newly initialised cache and judges it by lookups, statistics
// and the node list. The eviction tests first fill the cache with items of one node each, then
// stamp them through the clock, so that a further allocation has to push out a predictable item.
// Locks are recorded by the address of the holder variable, so the tests keep those variables
// alive and in place until the record is gone.
constexpr unsigned kCache = 256 * 1024;
constexpr unsigned kSlot = 16 * 1024;  // an item that fills exactly one 16 KB node
// A node takes 32 bytes beyond the item: 16352 + 32 = 16384, exactly one slot.
constexpr unsigned kItem = kSlot - 32;

class MemCache : public ::testing::Test {
 protected:
  // The clock starts at 1000 ms and is installed before SetUp initialises the cache, so stamps
  // count from 1000.
  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> scoped{platform::clockSeam(), clock};
  testsupport::ThrowingCrashHook crash;
  testsupport::LogCapture log;

  void SetUp() override {
    GLmemInit(kCache);
    GLmemStatClear();
  }
  void TearDown() override { GLmemExit(); }

  static std::vector<TXmemNodeInfo> freeNodes() {
    std::vector<TXmemNodeInfo> out;
    // The end node is unused as well, but its size is 0, which keeps it out of the list.
    for (const TXmemNodeInfo& n : GLmemNodes())
      if (n.size && !n.used) out.push_back(n);
    return out;
  }
  static unsigned areaSize() {
    unsigned total = 0;
    for (const TXmemNodeInfo& n : GLmemNodes()) total += n.size;
    return total;
  }
  // Fills the whole cache with one-node items with ids 0, 1, 2 ...
  static std::vector<void*> fill() {
    std::vector<void*> items;
    // The count comes from the node list, not from kCache, so it matches the space the cache
    // really manages. The cache must be empty when this is called.
    const unsigned count = areaSize() / kSlot;
    for (unsigned i = 0; i < count; ++i) items.push_back(GLmemAlloc(kItem, i, 0));
    EXPECT_TRUE(freeNodes().empty());
    return items;
  }
  void useAt(void* p, unsigned msFromStart) {
    // The tick has to come between setting the clock and the use, so that the use is stamped with
    // the new time. The clock may also be set back.
    clock.set(1000 + msFromStart);
    GLmemTick();
    GLmemUse(p);
  }
};

TEST_F(MemCache, TheBlockStartsAsOneFreeNodeWithAlignedData) {
  const auto nodes = GLmemNodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].used, 0u);
  EXPECT_EQ(nodes[1].size, 0u);  // the end node
  EXPECT_EQ(nodes[0].size % 256, 0u);
  void* p = GLmemAlloc(10, 1, 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
  EXPECT_EQ(GLmemFind(1, 2), p);
  EXPECT_EQ(GLmemFindSize, 10u);
}

TEST_F(MemCache, AnExactFitTakesTheNodeWithoutSplitting) {
  void* a = GLmemAlloc(1000, 1, 0);  // one 1280-byte node
  // The second item stands between the freed node and the free tail, so the two cannot merge and
  // the hole keeps its size.
  GLmemAlloc(1000, 2, 0);
  GLmemFree(a);
  const size_t nodesBefore = GLmemNodes().size();
  // Node sizes are multiples of 256: 1000 + 32 rounds up to 1280. Asking for 1280 - 32 therefore
  // fills the hole completely.
  void* again = GLmemAlloc(1280 - 32, 3, 0);
  EXPECT_EQ(again, a);
  EXPECT_EQ(GLmemNodes().size(), nodesBefore);
  EXPECT_EQ(GLmemNodes()[0].size, 1280u);
}

TEST_F(MemCache, FreedNeighboursMergeIntoOneNode) {
  // Both orders are tried because the second free must join a free node before it in one case and
  // after it in the other.
  for (const bool forward : {true, false}) {
    GLmemReInit();
    void* a = GLmemAlloc(1000, 1, 0);
    void* b = GLmemAlloc(3000, 2, 0);
    void* c = GLmemAlloc(1000, 3, 0);
    GLmemFree(forward ? a : b);
    GLmemFree(forward ? b : a);
    const auto free = freeNodes();
    ASSERT_EQ(free.size(), 2u) << forward;  // the merged pair and the tail behind c
    EXPECT_EQ(free[0].offset, 0u);
    // 3000 + 32 rounds up to 3072, so the merged node covers 1280 + 3072 bytes.
    EXPECT_EQ(free[0].size, 1280u + 3072u);
    EXPECT_EQ(GLmemFind(3, 0), c);
  }
}

TEST_F(MemCache, FreeSpaceBeatsEviction) {
  std::vector<void*> items;
  for (unsigned i = 0; i < 4; ++i) items.push_back(GLmemAlloc(kItem, i, 0));
  // Item 0 gets a stamp and could be evicted, yet the four items take only 64 KB of the cache and
  // the new one must go into free space.
  useAt(items[0], 5);
  GLmemAlloc(kItem, 99, 0);
  EXPECT_EQ(GLmemStat.freed, 0u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_NE(GLmemFind(i, 0), nullptr);
}

struct VictimCase {
  const char* name;
  std::vector<int> used;  // ms from cache start per item; -1: never marked
  std::vector<unsigned> cost;
  unsigned victim;
};

TEST_F(MemCache, EvictionPicksFreshItemsThenTheSmallestAgePlusFiveTimesCost) {
  // The lowest stamp + 5 x cost loses. In the third case the items score 100 + 5 x 30 = 250, 130
  // and 120, so item 2 goes although item 0 was used earliest.
  const VictimCase cases[] = {
      {"oldest use goes", {100, 110, 120}, {0, 0, 0}, 0},
      {"fresh unmarked item goes first", {100, 110, -1}, {0, 0, 0}, 2},
      {"dear item outlives a newer cheap one", {100, 130, 120}, {30, 0, 0}, 2},
      {"cost of zero leaves age alone", {200, 130, 120}, {0, 0, 0}, 2},
  };
  for (const VictimCase& c : cases) {
    GLmemReInit();
    auto items = fill();
    for (size_t i = 0; i < items.size(); ++i) {
      const bool listed = i < c.used.size();
      // Items beyond the listed ones are stamped from 1000 ms on, above the highest listed score
      // of 250, so they never compete. A listed -1 leaves the item unmarked.
      if (!listed || c.used[i] >= 0) useAt(items[i], listed ? c.used[i] : 1000 + unsigned(i));
      if (listed) GLmemSetCost(items[i], c.cost[i]);
    }
    GLmemAlloc(kItem, 500, 0);
    for (unsigned i = 0; i < c.used.size(); ++i)
      EXPECT_EQ(GLmemFind(i, 0) == nullptr, i == c.victim) << c.name << " item " << i;
  }
}

struct HitStampCase {
  const char* name;
  bool newerUnderTheKey;  // a second item under the key after the hit
  int useAfterMs;         // GLmemUse on the found item after the hit, -1: none
  unsigned expected;      // stamp the found item's node shows
};

// A hit through GLmemFindUse stamps the item as GLmemUse does: the stamp shows in the node list, survives a
// newer item taking the key, and the latest of hit and use stands even when the clock went back.
TEST_F(MemCache, HitsStampTheFoundItemLikeAUse) {
  // The clock stands at 1040 at the hit, which is 40 ms from the start. In the last case a use at
  // 1030 follows and lowers the stamp to 30: the later call counts, not the larger time.
  const HitStampCase cases[] = {
      {"hit alone", false, -1, 40},
      {"newer item under the key", true, -1, 40},
      {"later use with an earlier clock", false, 30, 30},
  };
  for (const HitStampCase& c : cases) {
    GLmemReInit();
    clock.set(1000);
    GLmemTick();
    void* item = GLmemAlloc(100, 7, 0);
    clock.set(1040);
    GLmemTick();
    EXPECT_EQ(GLmemFindUse(7, 0), item) << c.name;
    if (c.newerUnderTheKey) GLmemAlloc(100, 7, 0);
    if (c.useAfterMs >= 0) useAt(item, unsigned(c.useAfterMs));
    unsigned stamp = 0;
    // The item was the first allocation after the reset, so its node is the one at offset 0.
    // Looking it up by key would not do once a newer item has that key.
    for (const TXmemNodeInfo& n : GLmemNodes())
      if (n.size && n.offset == 0) stamp = n.used;
    EXPECT_EQ(stamp, c.expected) << c.name;
  }
}

TEST_F(MemCache, AnItemFoundLatelyOutlivesOlderOnes) {
  auto items = fill();
  // Item 0 gets the oldest stamp and would be the next victim. The hit at 500 ms lifts it above
  // the others and leaves item 1 as the oldest.
  for (size_t i = 0; i < items.size(); ++i) useAt(items[i], 100 + unsigned(i));
  clock.set(1000 + 500);
  GLmemTick();
  EXPECT_EQ(GLmemFindUse(0, 0), items[0]);
  GLmemAlloc(kItem, 500, 0);
  EXPECT_NE(GLmemFind(0, 0), nullptr);
  EXPECT_EQ(GLmemFind(1, 0), nullptr);
}

TEST_F(MemCache, RunsHoldingALockedOrHardLockedItemAreNeverChosen) {
  for (const bool hard : {false, true}) {
    GLmemReInit();
    auto items = fill();
    // The item about to be locked gets the oldest stamp, so without the lock it would be the one
    // evicted.
    for (size_t i = 0; i < items.size(); ++i) useAt(items[i], 100 + unsigned(i));
    void* locked = items[0];
    if (hard)
      GLmemHardLock(locked);
    else
      GLmemLock(&locked);
    GLmemAlloc(kItem, 500, 0);
    EXPECT_NE(GLmemFind(0, 0), nullptr) << hard;
    EXPECT_EQ(GLmemFind(1, 0), nullptr) << hard;  // the next oldest went instead
    // A two-node request may not span the locked item either.
    GLmemAlloc(2 * kSlot - 32, 501, 0);
    EXPECT_NE(GLmemFind(0, 0), nullptr) << hard;
    // The lock record holds the address of a local variable, so it has to go before the variable
    // does. The hard lock was given only the item's pointer and needs no such step.
    if (!hard) GLmemUnlock(&locked);
  }
}

TEST_F(MemCache, StampsFarFromTheStartStayEvictableAndLocksHold) {
  // Days of running and stamps near the 32-bit wrap: sums of used + 5 x cost must neither overflow into
  // choosing a locked run nor make used items unevictable.
  for (const unsigned base : {7u * 24 * 3600 * 1000, 0xFFFFFF00u}) {
    GLmemReInit();
    auto items = fill();
    for (size_t i = 0; i < items.size(); ++i) {
      useAt(items[i], base + unsigned(i));
      // Five times this cost is 10737418235, more than 32 bits hold. The costs are equal, so the
      // stamps still decide and item 1 is the next victim after the locked item 0.
      GLmemSetCost(items[i], 0x7FFFFFFF);
    }
    void* locked = items[0];
    GLmemLock(&locked);
    GLmemAlloc(kItem, 500, 0);
    EXPECT_NE(GLmemFind(0, 0), nullptr);
    EXPECT_EQ(GLmemFind(1, 0), nullptr);
    GLmemUnlock(&locked);
  }
}

TEST_F(MemCache, WhenEveryRunIsLockedTheCacheFlushesAndThenFailsFatally) {
  // 8 KB items, every other one locked: no 16 KB run is free of a lock even after the flush.
  std::vector<void*> locked;
  const unsigned count = areaSize() / (kSlot / 2);
  // The locks record addresses of elements in this vector. Without the reserve, push_back could
  // move the elements and leave those records pointing at freed memory.
  locked.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    void* p = GLmemAlloc(kSlot / 2 - 32, i, 0);
    // Any 16 KB run needs two neighbouring 8 KB nodes, and one of such a pair is always locked.
    if (i % 2 == 0) {
      locked.push_back(p);
      GLmemLock(&locked.back());
    }
  }
  try {
    GLmemAlloc(kItem, 0x77, 0x88);
    FAIL() << "no fatal error";
  } catch (const testsupport::CrashError& e) {
    // The message gives the size in decimal and the ids in hex; the log line below shows the same
    // 16352 as 3fe0.
    EXPECT_STREQ(e.what(), "out of cache memory [16352/77/88]");
  }
  EXPECT_EQ(GLmemStat.flush, 1u);
  EXPECT_NE(log.text().find("PANIC in GLmemAlloc(00003fe0,00000077,00000088):\nPANIC flush and retry...\n"
                            "PANIC CRASH - failed again!\n"),
            std::string::npos);
  EXPECT_EQ(GLmemFind(1, 0), nullptr);  // the unlocked items went in the flush
  EXPECT_NE(GLmemFind(0, 0), nullptr);
  GLmemReInit();  // drops the lock records while their variables live
}

TEST_F(MemCache, ReInitNullsRecordedLockVariables) {
  void* a = GLmemAlloc(100, 1, 0);
  // A lock may be taken through a pointer into the middle of an item, and the reset must null that
  // holder too.
  auto* inside = static_cast<char*>(GLmemAlloc(100, 2, 0)) + 50;
  GLmemLock(&a);
  GLmemLock(&inside);
  GLmemReInit();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(inside, nullptr);
  EXPECT_EQ(GLmemFind(1, 0), nullptr);
}

TEST_F(MemCache, IdAllOnesIsNeverFoundOrFreed) {
  // The item can be reached only through its pointer: lookup and free by key both pass over this
  // id, and the lookup is not counted as a find.
  void* p = GLmemAlloc(100, 0xFFFFFFFFu, 5);
  EXPECT_EQ(GLmemFind(0xFFFFFFFFu, 5), nullptr);
  GLmemFree(0xFFFFFFFFu, 5);
  EXPECT_EQ(GLmemLength(p), 100u);  // still an item
  EXPECT_EQ(GLmemStat.find, 0u);
}

TEST_F(MemCache, MaskedFreeTakesEveryItemInTheRangeLockedOrNot) {
  struct Item {
    unsigned id, sub;
    bool freed;
  };
  const Item table[] = {{0x1010, 0x20, true},  {0x2010, 0x21, true},  {0x1020, 0x20, false},
                        {0x100F, 0x20, false}, {0x1010, 0x120, true}, {0x1010, 0x30, false}};
  void* locked = nullptr;
  for (const Item& it : table) {
    void* p = GLmemAlloc(64, it.id, it.sub);
    // The first item lies in the freed range, so locking it shows that a masked free does not
    // respect locks.
    if (!locked) {
      locked = p;
      GLmemLock(&locked);
    }
  }
  // Id and sub id are masked with 0xFF and must then lie in 0x10 to 0x1F and 0x20 to 0x2F. Id
  // 0x2010 becomes 0x10 and sub id 0x120 becomes 0x20, so both match, while id 0x100F becomes 0x0F
  // and stays.
  GLmemFree(0x10, 0x20, 0x1F, 0x2F, 0xFF, 0xFF);
  for (const Item& it : table)
    EXPECT_EQ(GLmemFind(it.id, it.sub) == nullptr, it.freed) << std::hex << it.id << "." << it.sub;
  GLmemUnlock(&locked);  // its record went with the item
}

TEST_F(MemCache, ForeignBlocksAreFoundAndFreedByPointerAndByKey) {
  std::vector<char> mine(100), other(50);
  // The cast selects the overload that registers a block of the caller's under a key instead of
  // allocating one. The vectors keep owning the memory, and freeing here only drops the entry.
  EXPECT_EQ(GLmemAlloc(static_cast<void*>(mine.data()), 7, 1), mine.data());
  GLmemAlloc(static_cast<void*>(other.data()), 8, 1);
  EXPECT_EQ(GLmemFind(7, 1), mine.data());
  GLmemFree(static_cast<void*>(mine.data()));
  EXPECT_EQ(GLmemFind(7, 1), nullptr);
  GLmemFree(8, 1);
  EXPECT_EQ(GLmemFind(8, 1), nullptr);
  GLmemSetCost(other.data(), 5);  // not a cache item: nothing happens
  EXPECT_EQ(other[0], 0);
}

TEST_F(MemCache, EndCostStoresTheDifferenceAcrossACounterWrap) {
  void* p = GLmemAlloc(100, 1, 0);
  clock.setTicks(0xFFFFFF00u);  // microseconds: the low word is about to wrap
  GLmemStartCost();
  clock.setTicks(0x100000100u);
  GLmemEndCost(p);
  // The low word runs from 0xFFFFFF00 over the wrap to 0x100, a difference of 0x200 microseconds.
  EXPECT_EQ(GLmemNodes()[0].cost, 0x200u);
}

TEST_F(MemCache, FreeingALockedItemDropsItsLockRecordsAndNullsTheHolders) {
  void* const at = GLmemAlloc(kItem, 1, 0);
  void* a = at;
  auto* inside = static_cast<char*>(at) + 50;
  GLmemLock(&a);
  GLmemLock(&inside);
  GLmemFree(at);
  EXPECT_EQ(a, nullptr) << "no holder keeps a pointer into freed space";
  EXPECT_EQ(inside, nullptr);
  // The same size is requested again so that the new item lands at the old address, where a
  // leftover lock record would be mistaken for one of its own.
  void* b = GLmemAlloc(kItem, 2, 0);
  ASSERT_EQ(b, at);  // the same node again
  void* lockB = b;
  GLmemLock(&lockB);
  GLmemUnlock(&a);  // must not touch b's lock
  EXPECT_EQ(GLmemNodes()[0].lock, 1);
  GLmemUnlock(&lockB);
  EXPECT_EQ(GLmemNodes()[0].lock, 0);
}

TEST_F(MemCache, FreedAndFlushedSpaceIsPoisonedForTheSanitizer) {
  if (!kAsanBuild) GTEST_SKIP() << "only the AddressSanitizer build marks free cache space";
  auto* a = static_cast<unsigned char*>(GLmemAlloc(kItem, 1, 0));
  // The first and last byte are checked to show that the whole item is open; a + kSlot is where
  // the next slot's data would start.
  EXPECT_FALSE(GLasanPoisoned(a));
  EXPECT_FALSE(GLasanPoisoned(a + kItem - 1));
  EXPECT_TRUE(GLasanPoisoned(a + kSlot)) << "never-used space";
  GLmemFree(static_cast<void*>(a));
  EXPECT_TRUE(GLasanPoisoned(a));
  auto* b = static_cast<unsigned char*>(GLmemAlloc(kItem, 2, 0));
  ASSERT_EQ(b, a);
  EXPECT_FALSE(GLasanPoisoned(b + kItem - 1));
  GLmemFlush();
  EXPECT_TRUE(GLasanPoisoned(b)) << "flushed";
  // The threadsafe style runs the test program anew for the death test instead of only forking it.
  // The volatile read below cannot be optimised away.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        volatile unsigned char stale = b[10];
        (void)stale;
      },
      "use-after-poison");
}

TEST_F(MemCache, FreeOfNullOrOfNoItemDoesNothing) {
  auto* p = static_cast<char*>(GLmemAlloc(1000, 1, 0));
  GLmemFree(static_cast<void*>(nullptr));
  // 256 bytes further is aligned like an item's start but still lies inside the 1280-byte node, so
  // alignment alone must not make it count as an item.
  GLmemFree(p + 256);  // inside the item, not an item
  int local = 0;
  GLmemFree(&local);
  EXPECT_EQ(GLmemFind(1, 0), p);
  EXPECT_EQ(GLmemStat.freed, 0u);
}

TEST_F(MemCache, DupCopiesUnderTheNewKey) {
  auto* p = static_cast<char*>(GLmemAlloc(5, 1, 0));
  std::snprintf(p, 5, "abcd");
  auto* q = static_cast<char*>(GLmemDup(p, 2, 0));
  EXPECT_STREQ(q, "abcd");
  EXPECT_EQ(GLmemLength(q), 5u);
  // Node 0 holds the source item, which must come out of the copy without a hard lock left on it.
  EXPECT_EQ(GLmemNodes()[0].hardLock, 0);
}

TEST_F(MemCache, ExhaustedTablesAndATooSmallBlockAreFatal) {
  std::vector<char> block(1);
  // One block fills the whole table because each entry differs by its id; the next registration is
  // then fatal.
  for (unsigned i = 0; i < kMemForeignMax; ++i) GLmemAlloc(static_cast<void*>(block.data()), i, 9);
  EXPECT_THROW(GLmemAlloc(static_cast<void*>(block.data()), 1, 1), testsupport::CrashError);

  // The vector gets its full size at once, so the addresses handed to GLmemLock stay valid until
  // the reset drops the records.
  std::vector<void*> vars(kMemLockMax + 1, GLmemAlloc(100, 1, 0));
  for (unsigned i = 0; i < kMemLockMax; ++i) GLmemLock(&vars[i]);
  EXPECT_THROW(GLmemLock(&vars[kMemLockMax]), testsupport::CrashError);
  GLmemReInit();

  EXPECT_THROW(GLmemInit(60 * 1024), testsupport::CrashError);
  // The cache is set up again after the refused size, so that TearDown has one to close.
  GLmemInit(kCache);
}

TEST_F(MemCache, FlushKeepsLockedAndHardLockedItems) {
  void* a = GLmemAlloc(100, 1, 0);
  void* b = GLmemAlloc(100, 2, 0);
  GLmemAlloc(100, 3, 0);
  GLmemLock(&a);
  GLmemHardLock(b);
  GLmemFlush();
  EXPECT_NE(GLmemFind(1, 0), nullptr);
  EXPECT_NE(GLmemFind(2, 0), nullptr);
  EXPECT_EQ(GLmemFind(3, 0), nullptr);
  GLmemStatClear();
  // The update counts what is in the cache now: two items remain, each in a 256-byte node, since
  // 100 + 32 rounds up to 256.
  GLmemStatUpdate();
  EXPECT_EQ(GLmemStat.usedItems, 2u);
  EXPECT_EQ(GLmemStat.lockedBytes, 256u);
  EXPECT_EQ(GLmemStat.hardLockedBytes, 256u);
  GLmemUnlock(&a);
}

}  // namespace
