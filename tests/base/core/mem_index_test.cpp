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
