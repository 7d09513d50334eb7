// Memory cache index: lookups after random puts and erases agree with a plain map, clusters close up after
// removal, and the cache finds the older item under a key once the newer one is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>

#include "core/xmem.h"
#include "core/xmem_index.h"

namespace {

TEST(MemIndex, AgreesWithAPlainMapOverRandomPutsAndErases) {
  for (const uint32_t keyRange : {50u, 3000u, 1u << 30}) {
    CXmemIndex index;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> reference;
    std::mt19937 random(keyRange);
    for (int step = 0; step < 20000; ++step) {
      const uint32_t id = random() % keyRange, sub = random() % 3;
      if (random() % 3 == 0) {
        index.erase(id, sub);
        reference.erase({id, sub});
      } else {
        const uint32_t off = 32 + random() % 100000;
        index.put(id, sub, off);
        reference[{id, sub}] = off;
      }
      if (step % 97 == 0) {
        for (const auto& [key, off] : reference) ASSERT_EQ(index.find(key.first, key.second), off) << keyRange;
      }
    }
    for (uint32_t id = 0; id < std::min(keyRange, 5000u); ++id)
      for (uint32_t sub = 0; sub < 3; ++sub) {
        const auto it = reference.find({id, sub});
        EXPECT_EQ(index.find(id, sub), it == reference.end() ? 0u : it->second) << keyRange;
      }
  }
}

// Waiting use stamps live beside the slots: they must move with their key when a removal closes a cluster
// up and when the table doubles, go back to whoever replaces or removes the key, and reach takeStamps.
TEST(MemIndex, WaitingStampsFollowTheirKeysThroughShiftsAndGrowth) {
  struct Held {
    uint32_t off;
    uint32_t stamp;
  };
  CXmemIndex index;
  std::map<std::pair<uint32_t, uint32_t>, Held> reference;
  std::mt19937 random(3);
  uint32_t nextOff = 32, now = 1;
  for (int step = 0; step < 30000; ++step) {
    // Few keys over a growing range: clusters form, shift on removal, and the table doubles several times.
    const uint32_t id = random() % (200 + uint32_t(step) / 10), sub = random() % 2;
    const auto key = std::make_pair(id, sub);
    const auto it = reference.find(key);
    switch (random() % 4) {
      case 0: {  // a newer item under the key
        const uint32_t off = nextOff += 32;
        const CXmemIndex::Taken old = index.put(id, sub, off);
        ASSERT_EQ(old.off, it == reference.end() ? 0u : it->second.off);
        ASSERT_EQ(old.stamp, it == reference.end() ? 0u : it->second.stamp);
        reference[key] = {off, 0};
        break;
      }
      case 1: {
        const CXmemIndex::Taken old = index.erase(id, sub);
        ASSERT_EQ(old.off, it == reference.end() ? 0u : it->second.off);
        ASSERT_EQ(old.stamp, it == reference.end() ? 0u : it->second.stamp);
        if (it != reference.end()) reference.erase(it);
        break;
      }
      case 2:  // the same node put again keeps its waiting stamp
        if (it != reference.end()) {
          ASSERT_EQ(index.put(id, sub, it->second.off).stamp, it->second.stamp);
        }
        break;
      default:
        if (const CXmemIndex::Slot* s = index.lookup(id, sub)) {
          ASSERT_NE(it, reference.end());
          index.stamp(*s, ++now);
          it->second.stamp = now;
        } else {
          ASSERT_EQ(it, reference.end());
        }
    }
  }
  std::map<uint32_t, uint32_t> given, expected;
  index.takeStamps([&given](uint32_t off, uint32_t stamp) { given[off] = stamp; });
  for (const auto& [key, held] : reference)
    if (held.stamp) expected[held.off] = held.stamp;
  EXPECT_EQ(given, expected);
  given.clear();
  index.takeStamps([&given](uint32_t off, uint32_t stamp) { given[off] = stamp; });
  EXPECT_TRUE(given.empty());  // taken once
}

TEST(MemIndex, ClearedIndexFindsNothingAndFillsAgain) {
  CXmemIndex index;
  for (uint32_t i = 0; i < 5000; ++i) index.put(i, 7, 32 * (i + 1));
  index.clear();
  EXPECT_EQ(index.find(10, 7), 0u);
  index.put(10, 7, 64);
  EXPECT_EQ(index.find(10, 7), 64u);
}

class MemIndexInCache : public ::testing::Test {
 protected:
  void SetUp() override { GLmemInit(256 * 1024); }
  void TearDown() override { GLmemExit(); }
};

TEST_F(MemIndexInCache, FreeingTheNewerItemUnderAKeyExposesTheOlder) {
  void* older = GLmemAlloc(100, 5, 1);
  void* newer = GLmemAlloc(100, 5, 1);
  EXPECT_EQ(GLmemFind(5, 1), newer);
  GLmemFree(newer);
  EXPECT_EQ(GLmemFind(5, 1), older);
  GLmemFree(5, 1);
  EXPECT_EQ(GLmemFind(5, 1), nullptr);
}

TEST_F(MemIndexInCache, FreeingTheOlderItemKeepsTheNewerFound) {
  void* older = GLmemAlloc(100, 5, 1);
  void* newer = GLmemAlloc(100, 5, 1);
  GLmemFree(older);
  EXPECT_EQ(GLmemFind(5, 1), newer);
}

TEST_F(MemIndexInCache, ForeignBlocksAndWipesStayInStep) {
  int outside = 0;
  GLmemAlloc(&outside, 9, 0);
  void* item = GLmemAlloc(100, 10, 0);
  EXPECT_EQ(GLmemFindUse(9, 0), &outside);
  EXPECT_EQ(GLmemFindUse(10, 0), item);
  GLmemFree(&outside);
  EXPECT_EQ(GLmemFind(9, 0), nullptr);
  GLmemReInit();
  EXPECT_EQ(GLmemFind(10, 0), nullptr);
  EXPECT_NE(GLmemAlloc(100, 10, 0), nullptr);
  EXPECT_NE(GLmemFind(10, 0), nullptr);
  GLmemFlush();
  EXPECT_EQ(GLmemFind(10, 0), nullptr);
}

TEST_F(MemIndexInCache, EvictedItemsAreNoLongerFound) {
  for (unsigned id = 0; id < 200; ++id) GLmemAlloc(4000, id, 0);  // far more than the cache holds
  unsigned found = 0;
  for (unsigned id = 0; id < 200; ++id)
    if (void* p = GLmemFind(id, 0)) {
      ++found;
      EXPECT_EQ(GLmemLength(p), 4000u) << id;
    }
  EXPECT_LT(found, 200u);
  EXPECT_NE(GLmemFind(199, 0), nullptr);
}

}  // namespace
