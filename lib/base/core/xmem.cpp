// Memory cache: the block layout (hash table, foreign-block table, node area), allocation with weighted
// least-recently-used eviction, locks, and the cost counter.
#include "core/xmem.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "core/xasan.h"
#include "core/xmem_index.h"
#include "core/xprofile_sink.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"

TXmemStat GLmemStat;
unsigned GLmemFindSize;

namespace {

// Header in front of every item; the same record serves the foreign-block table. Chains are block offsets.
struct TXmemNode {
  uint32_t size;  // bytes to the next node, header included; 0 marks the end node
  uint32_t used;  // 0 free, else ms since cache start of the last use (1 right after allocation)
  uint32_t id;
  uint32_t sub;
  int16_t lock;
  int16_t hardLock;
  uint32_t length;  // requested size; index into the side table in a foreign record
  uint32_t cost;    // microseconds to make the item; kForeign marks a foreign block
  uint32_t next;    // block offset of the next node of the hash chain, 0 = none
};
static_assert(sizeof(TXmemNode) == 32);
static_assert(offsetof(TXmemNode, lock) == 16 && offsetof(TXmemNode, next) == 28);

constexpr uint32_t kNodeAlign = 256;
constexpr uint32_t kHeader = sizeof(TXmemNode);
constexpr uint32_t kForeign = 0xFFFFFFFFu;
constexpr uint32_t kNoId = 0xFFFFFFFFu;
// Values of eviction runs stand above every free fit, so free space always wins.
constexpr uint64_t kEvictBase = uint64_t(1) << 40;
constexpr uint64_t kNoPlace = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kGoodFit = 1024;

constexpr std::array<uint32_t, 56> primTable = {
    97,    277,   557,   1031,  1511,  2011,  2309,  2551,  2801,  3083,  3221,  3511,  3769,  4001,
    4253,  4507,  4787,  5003,  5237,  5501,  5791,  6007,  6449,  6577,  6761,  7001,  7507,  8009,
    8501,  9001,  9511,  10007, 11003, 12007, 13001, 14009, 15013, 16001, 18013, 20011, 22003, 24001,
    26003, 28001, 30011, 35023, 40009, 45007, 50021, 55001, 60013, 65003, 70001, 80021, 90001, 99991};

struct LockRecord {
  uint32_t node;
  uint32_t offset;  // of the locked pointer into the node
  void** pp;
};

struct FreeBlock {
  void operator()(std::byte* p) const { std::free(p); }
};

struct Cache {
  std::unique_ptr<std::byte, FreeBlock> block;
  uint32_t hashSize = 0;
  uint32_t foreign = 0;  // block offset of the foreign-block table
  uint32_t area = 0;     // block offset of the first node
  uint32_t baseSize = 0;
  uint32_t endNode = 0;  // block offset of the end node
  uint32_t startMs = 0;
  uint32_t stamp = 1;  // use stamp of this frame: ms since cache start, refreshed by GLmemTick and allocation
  uint32_t timer = 0;
  std::array<void*, kMemForeignMax> foreignPtr{};
  std::array<LockRecord, kMemLockMax> locks{};
  unsigned lockCount = 0;
  CXmemIndex index;  // newest node of every key, kept in step with the chains
};

Cache cache;

TXmemNode& node(uint32_t off) { return *reinterpret_cast<TXmemNode*>(cache.block.get() + off); }
uint32_t* hashTable() { return reinterpret_cast<uint32_t*>(cache.block.get()); }
std::byte* dataOf(uint32_t off) { return cache.block.get() + off + kHeader; }
uint32_t hashIndex(uint32_t id, uint32_t sub) { return (id + sub * 557u) % cache.hashSize; }
bool isForeignRecord(uint32_t off) { return off < cache.area; }
uint32_t foreignIndex(uint32_t off) { return (off - cache.foreign) / kHeader; }

// Free cache space is poisoned for AddressSanitizer, so a read through a stale pointer fails in the sanitizer
// build; node headers stay readable.
void poison(uint32_t from, uint32_t to) {
  if (to > from) GLasanPoison(cache.block.get() + from, to - from);
}

void unpoison(uint32_t from, uint32_t to) {
  if (to > from) GLasanUnpoison(cache.block.get() + from, to - from);
}

uint32_t nowStamp() {
  const uint32_t t = platform::clock().milliseconds() - cache.startMs;
  return t ? t : 1;  // 0 means free
}

uint32_t counterMicros() {
  platform::Clock& clock = platform::clock();
  const uint64_t ticks = clock.ticks(), rate = clock.ticksPerSecond();
  return static_cast<uint32_t>((ticks / rate) * 1000000 + (ticks % rate) * 1000000 / rate);
}

void requireInit(const char* who) {
  if (!cache.block) D_crash("%s: memory cache not initialised", who);
}

// Writes a stamp waiting in the index into the node header. Every use of the node the index points at
// stamps the slot, so a waiting stamp is always the node's latest.
void giveStamp(uint32_t off, uint32_t stamp) {
  TXmemNode& n = node(off);
  if (n.used) n.used = stamp;
}

// Brings every header's use stamp up to date before the stamps are compared or shown.
void settleStamps() { cache.index.takeStamps(giveStamp); }

// Points the index at off; a stamp still waiting for the node the key leaves goes to its header.
void indexPut(uint32_t off) {
  const TXmemNode& n = node(off);
  const CXmemIndex::Taken old = cache.index.put(n.id, n.sub, off, n.length);
  if (old.off && old.off != off && old.stamp) giveStamp(old.off, old.stamp);
}

void chainPush(uint32_t off) {
  TXmemNode& n = node(off);
  uint32_t& head = hashTable()[hashIndex(n.id, n.sub)];
  n.next = head;
  head = off;
  indexPut(off);
}

void chainUnlink(uint32_t off) {
  const TXmemNode& n = node(off);
  uint32_t* link = &hashTable()[hashIndex(n.id, n.sub)];
  while (*link && *link != off) link = &node(*link).next;
  if (*link) *link = n.next;
  if (cache.index.find(n.id, n.sub) != off) return;
  // The next older node under the same key, if any, becomes the one found.
  for (uint32_t c = hashTable()[hashIndex(n.id, n.sub)]; c; c = node(c).next)
    if (node(c).id == n.id && node(c).sub == n.sub) {
      indexPut(c);
      return;
    }
  if (const CXmemIndex::Taken old = cache.index.erase(n.id, n.sub); old.stamp) giveStamp(old.off, old.stamp);
}

// The used cache node whose data starts at p, or 0. Checked through its hash chain, so a stray pointer
// into the middle of an item or a free node is never taken for an item.
uint32_t nodeOfData(const void* p) {
  if (!cache.block || !p) return 0;
  const auto* b = reinterpret_cast<const std::byte*>(p);
  const std::byte* base = cache.block.get();
  if (b < base + cache.area + kHeader || b >= base + cache.endNode) return 0;
  const auto off = static_cast<uint32_t>(b - base) - kHeader;
  if ((off - cache.area) % kNodeAlign) return 0;
  const TXmemNode& n = node(off);
  if (!n.used) return 0;
  for (uint32_t c = hashTable()[hashIndex(n.id, n.sub)]; c; c = node(c).next)
    if (c == off) return off;
  return 0;
}

// Drops the node's lock records and nulls each holder's variable, so no holder keeps a pointer into space
// that another item may take.
void dropLocks(uint32_t off) {
  auto* end = std::remove_if(cache.locks.begin(), cache.locks.begin() + cache.lockCount, [off](const LockRecord& r) {
    if (r.node != off) return false;
    *r.pp = nullptr;
    return true;
  });
  cache.lockCount = static_cast<unsigned>(end - cache.locks.begin());
}

// Marks a used node free: counted, unlinked, its lock records dropped and its data poisoned. Neighbours are
// not merged here.
void release(uint32_t off) {
  TXmemNode& n = node(off);
  if (!n.used) return;
  ++GLmemStat.freed;
  GLmemStat.freedBytes += n.length;
  dropLocks(off);
  chainUnlink(off);
  n.used = 0;
  n.lock = n.hardLock = 0;
  n.length = n.cost = n.next = 0;
  poison(off + kHeader, off + n.size);
}

bool isFree(uint32_t off) { return node(off).size && !node(off).used; }

// Merges every run of free nodes into its first node.
void coalesce() {
  for (uint32_t off = cache.area; node(off).size; off += node(off).size)
    while (isFree(off) && isFree(off + node(off).size)) node(off).size += node(off + node(off).size).size;
}

void dropForeign(uint32_t off) {
  chainUnlink(off);
  cache.foreignPtr[foreignIndex(off)] = nullptr;
  std::memset(&node(off), 0, sizeof(TXmemNode));
}

void freeCacheNode(uint32_t off) {
  uint32_t prev = 0;
  for (uint32_t o = cache.area; o != off; o += node(o).size) prev = o;
  release(off);
  if (prev && isFree(prev)) {
    node(prev).size += node(off).size;
    off = prev;
  }
  const uint32_t next = off + node(off).size;
  if (isFree(next)) node(off).size += node(next).size;
}

// What it costs to place need bytes (header included) at off: the space left over for a free run, else
// kEvictBase plus the largest used + 5 x cost of the victims; kNoPlace for runs that hold a lock or the end.
uint64_t valueNode(uint32_t off, uint32_t need) {
  const uint64_t limit = uint64_t(off) + need;
  uint64_t total = 0, worst = 0;
  bool anyUsed = false;
  for (uint64_t o = off; o < limit; o += node(static_cast<uint32_t>(o)).size) {
    const TXmemNode& n = node(static_cast<uint32_t>(o));
    if (!n.size || n.lock || n.hardLock) return kNoPlace;
    if (n.used) {
      anyUsed = true;
      worst = std::max(worst, uint64_t(n.used) + 5 * uint64_t(n.cost));
    }
    total += n.size;
  }
  return anyUsed ? kEvictBase + worst : total - need;
}

uint32_t findPlace(uint32_t need) {
  settleStamps();
  uint32_t best = 0;
  uint64_t bestValue = kNoPlace;
  for (uint32_t off = cache.area; node(off).size; off += node(off).size) {
    const uint64_t v = valueNode(off, need);
    if (v < bestValue) {
      bestValue = v;
      best = off;
      if (v < kGoodFit) break;
    }
  }
  return best;
}

void take(uint32_t off, uint32_t need, unsigned size, unsigned id, unsigned sub) {
  release(off);
  TXmemNode& n = node(off);
  while (n.size < need) {
    const uint32_t next = off + n.size;
    release(next);
    n.size += node(next).size;
  }
  unpoison(off, off + need);
  if (n.size > need) {
    const uint32_t rest = off + need;
    unpoison(rest, rest + kHeader);
    TXmemNode& r = node(rest);
    std::memset(&r, 0, sizeof r);
    r.size = n.size - need;
    n.size = need;
    const uint32_t after = rest + r.size;
    if (isFree(after)) r.size += node(after).size;
  }
  n.used = 1;
  n.length = size;
  n.cost = 0;
  n.id = id;
  n.sub = sub;
  n.lock = n.hardLock = 0;
  chainPush(off);
}

void recordUsage(uint32_t length, uint32_t id, uint32_t sub) {
  GLprofileSinkKeyed("Memory usage", length, id, sub ? sub : 0x80000000u);
}

}  // namespace

void GLmemInit(unsigned size) {
  GLmemExit();
  const uint32_t kb = size >> 10;
  uint32_t hashSize = primTable.back();
  for (const uint32_t p : primTable)
    if (p >= kb) {
      hashSize = p;
      break;
    }
  const uint64_t foreign = uint64_t(hashSize) * 4;
  const uint64_t tablesEnd = foreign + uint64_t(kMemForeignMax) * kHeader;
  const uint64_t area = (tablesEnd + kHeader + kNodeAlign - 1) / kNodeAlign * kNodeAlign - kHeader;
  const uint64_t total = (uint64_t(size) + 1024 + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
  if (uint64_t(size) < area + 2 * kNodeAlign || total > 0xFFFF0000u)
    D_crash("GLmemInit: %u bytes do not hold the cache tables and one item", size);
  auto* raw = static_cast<std::byte*>(std::aligned_alloc(kNodeAlign, total));
  if (!raw) D_crash("GLmemInit: no memory for a cache of %u bytes", size);
  cache.block.reset(raw);
  cache.hashSize = hashSize;
  cache.foreign = static_cast<uint32_t>(foreign);
  cache.area = static_cast<uint32_t>(area);
  cache.baseSize = static_cast<uint32_t>((uint64_t(size) - area) / kNodeAlign * kNodeAlign);
  cache.endNode = cache.area + cache.baseSize - kNodeAlign;
  cache.startMs = platform::clock().milliseconds();
  cache.stamp = 1;
  cache.lockCount = 0;
  GLmemReInit();
}

void GLmemReInit() {
  if (!cache.block) return;
  for (unsigned i = 0; i < cache.lockCount; ++i) *cache.locks[i].pp = nullptr;
  cache.lockCount = 0;
  unpoison(cache.area, cache.endNode);
  std::memset(cache.block.get(), 0, cache.area);
  cache.foreignPtr.fill(nullptr);
  cache.index.clear();
  TXmemNode& first = node(cache.area);
  std::memset(&first, 0, sizeof first);
  first.size = cache.baseSize - kNodeAlign;
  TXmemNode& end = node(cache.endNode);
  std::memset(&end, 0, sizeof end);
  end.used = end.id = end.sub = 0xFFFFFFFFu;
  end.lock = end.hardLock = -1;
  poison(cache.area + kHeader, cache.endNode);
}

void GLmemExit() {
  if (cache.block) unpoison(0, cache.endNode);
  cache.block.reset();
  cache.index.clear();
  cache.lockCount = 0;
  cache.foreignPtr.fill(nullptr);
}

void* GLmemAlloc(unsigned size, unsigned id, unsigned sub) {
  requireInit("GLmemAlloc");
  GLmemTick();
  const uint64_t need64 = (uint64_t(size) + kHeader + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
  uint32_t off = need64 < cache.baseSize ? findPlace(static_cast<uint32_t>(need64)) : 0;
  if (!off) {
    D_safelog("PANIC in GLmemAlloc(%08x,%08x,%08x):\n", size, id, sub);
    D_safelog("PANIC flush and retry...\n");
    GLmemFlush();
    off = need64 < cache.baseSize ? findPlace(static_cast<uint32_t>(need64)) : 0;
    if (!off) {
      D_safelog("PANIC CRASH - failed again!\n");
      D_crash("out of cache memory [%i/%x/%x]", static_cast<int>(size), id, sub);
    }
  }
  ++GLmemStat.alloc;
  GLmemStat.allocBytes += size;
  take(off, static_cast<uint32_t>(need64), size, id, sub);
  recordUsage(size, id, sub);
  return dataOf(off);
}

void* GLmemAlloc(void* p, unsigned id, unsigned sub) {
  requireInit("GLmemAlloc");
  for (uint32_t i = 0; i < kMemForeignMax; ++i) {
    const uint32_t off = cache.foreign + i * kHeader;
    TXmemNode& n = node(off);
    if (n.used) continue;
    std::memset(&n, 0, sizeof n);
    n.used = 1;
    n.id = id;
    n.sub = sub;
    n.length = i;
    n.cost = kForeign;
    cache.foreignPtr[i] = p;
    chainPush(off);
    return p;
  }
  D_crash("GLmemAlloc: all %u foreign blocks in use [%x/%x]", kMemForeignMax, id, sub);
  return nullptr;
}

void* GLmemDup(void* p, unsigned id, unsigned sub) {
  const uint32_t off = nodeOfData(p);
  if (!off) return nullptr;
  const unsigned length = node(off).length;
  GLmemHardLock(p);
  void* copy = GLmemAlloc(length, id, sub);
  std::memcpy(copy, p, length);
  GLmemHardUnlock(p);
  return copy;
}

namespace {

// The data of the newest item under the key, counted as a lookup; stamped with this frame when use is set.
template <bool use>
void* findItem(unsigned id, unsigned sub) {
  if (id == kNoId || !cache.block) return nullptr;
  ++GLmemStat.find;
  const CXmemIndex::Slot* s = cache.index.lookup(id, sub);
  if (!s) return nullptr;
  if (isForeignRecord(s->off)) return cache.foreignPtr[foreignIndex(s->off)];
  // The stamp waits beside the slot: a hit reads the compact index only, never the node header.
  if constexpr (use) cache.index.stamp(*s, cache.stamp);
  GLmemFindSize = s->length;
  recordUsage(s->length, id, sub);
  return dataOf(s->off);
}

}  // namespace

void* GLmemFind(unsigned id, unsigned sub) { return findItem<false>(id, sub); }

void* GLmemFindUse(unsigned id, unsigned sub) { return findItem<true>(id, sub); }

void GLmemUse(void* p) {
  const uint32_t off = nodeOfData(p);
  if (!off) return;
  TXmemNode& n = node(off);
  const CXmemIndex::Slot* s = cache.index.lookup(n.id, n.sub);
  if (s && s->off == off)
    cache.index.stamp(*s, cache.stamp);
  else
    n.used = cache.stamp;
}

void GLmemTick() {
  if (cache.block) cache.stamp = nowStamp();
}

void GLmemFree(void* p) {
  if (!p || !cache.block) return;
  if (const uint32_t off = nodeOfData(p)) {
    freeCacheNode(off);
    return;
  }
  for (uint32_t i = 0; i < kMemForeignMax; ++i) {
    const uint32_t off = cache.foreign + i * kHeader;
    if (node(off).used && cache.foreignPtr[i] == p) {
      dropForeign(off);
      return;
    }
  }
}

void GLmemFree(unsigned id, unsigned sub) {
  if (id == kNoId || !cache.block) return;
  ++GLmemStat.find;
  const uint32_t off = cache.index.find(id, sub);
  if (!off) return;
  if (isForeignRecord(off))
    dropForeign(off);
  else
    freeCacheNode(off);
}

void GLmemFree(unsigned id0, unsigned sub0, unsigned id1, unsigned sub1, unsigned idMask, unsigned subMask) {
  if (!cache.block) return;
  for (uint32_t off = cache.area; node(off).size; off += node(off).size) {
    const TXmemNode& n = node(off);
    const unsigned id = n.id & idMask, sub = n.sub & subMask;
    if (n.used && id >= id0 && id <= id1 && sub >= sub0 && sub <= sub1) release(off);
  }
  coalesce();
}

void GLmemFlush() {
  if (!cache.block) return;
  ++GLmemStat.flush;
  for (uint32_t off = cache.area; node(off).size; off += node(off).size)
    if (!node(off).lock && !node(off).hardLock) release(off);
  coalesce();
}

void GLmemLock(void** pp) {
  if (!cache.block || !pp || !*pp) return;
  const auto* p = static_cast<const std::byte*>(*pp);
  // Most locks name an item's start, found through the hash chain; a pointer into an item needs the walk.
  uint32_t off = nodeOfData(p);
  if (!off) {
    for (off = cache.area; node(off).size; off += node(off).size) {
      const TXmemNode& n = node(off);
      if (n.used && p >= dataOf(off) && p < dataOf(off) + n.length) break;
    }
    if (!node(off).size) return;
  }
  if (cache.lockCount == kMemLockMax) D_crash("GLmemLock: all %u lock records in use", kMemLockMax);
  ++node(off).lock;
  cache.locks[cache.lockCount++] = {off, static_cast<uint32_t>(p - (cache.block.get() + off)), pp};
  recordUsage(node(off).length, node(off).id, node(off).sub);
}

void GLmemUnlock(void** pp) {
  for (unsigned i = 0; i < cache.lockCount; ++i) {
    if (cache.locks[i].pp != pp) continue;
    --node(cache.locks[i].node).lock;
    std::copy(cache.locks.begin() + i + 1, cache.locks.begin() + cache.lockCount, cache.locks.begin() + i);
    --cache.lockCount;
    return;
  }
}

void GLmemHardLock(void* p) {
  if (const uint32_t off = nodeOfData(p)) ++node(off).hardLock;
}

void GLmemHardUnlock(void* p) {
  if (const uint32_t off = nodeOfData(p)) --node(off).hardLock;
}

void GLmemSetCost(void* p, unsigned cost) {
  if (const uint32_t off = nodeOfData(p)) node(off).cost = cost;
}

void GLmemStartCost() { cache.timer = counterMicros(); }

void GLmemEndCost(void* p) {
  // The low 32 bits may wrap between start and end; the signed difference stays right across the wrap.
  uint32_t d = counterMicros() - cache.timer;
  if (static_cast<int32_t>(d) < 0) d = 0u - d;
  GLmemSetCost(p, d);
}

void GLmemStatClear() { GLmemStat = TXmemStat{}; }

void GLmemStatUpdate() {
  if (!cache.block) return;
  GLmemStat.size = cache.baseSize;
  for (uint32_t off = cache.area; node(off).size; off += node(off).size) {
    const TXmemNode& n = node(off);
    if (!n.used) {
      GLmemStat.largestFree = std::max(GLmemStat.largestFree, n.size);
      continue;
    }
    GLmemStat.usedBytes += n.size;
    ++GLmemStat.usedItems;
    if (n.lock) GLmemStat.lockedBytes += n.size;
    if (n.hardLock) GLmemStat.hardLockedBytes += n.size;
  }
}

unsigned GLmemLargestItem() { return cache.block ? cache.baseSize - kNodeAlign - kHeader : 0; }

unsigned GLmemLength(const void* p) {
  const uint32_t off = nodeOfData(p);
  return off ? node(off).length : 0;
}

std::vector<TXmemNodeInfo> GLmemNodes() {
  std::vector<TXmemNodeInfo> out;
  if (!cache.block) return out;
  settleStamps();
  for (uint32_t off = cache.area;; off += node(off).size) {
    const TXmemNode& n = node(off);
    out.push_back({off - cache.area, n.size, n.used, n.id, n.sub, n.lock, n.hardLock, n.length, n.cost});
    if (!n.size) break;
  }
  return out;
}
