// Memory cache: one block taken at start holds all loaded game data as items keyed by (id, sub), evicted
// least-recently-used weighted by the cost of making them again.
#pragma once

#include <cstdint>
#include <vector>

// Twelve counters of the cache, cleared by GLmemStatClear and filled in by the cache and GLmemStatUpdate.
struct TXmemStat {
  unsigned alloc;            // allocations
  unsigned allocBytes;       // bytes allocated
  unsigned freed;            // items freed or evicted
  unsigned freedBytes;       // their bytes
  unsigned flush;            // flushes
  unsigned find;             // key lookups
  unsigned size;             // cache size
  unsigned lockedBytes;      // bytes in locked items
  unsigned hardLockedBytes;  // bytes in hard-locked items
  unsigned usedBytes;        // bytes in used items
  unsigned usedItems;        // used items
  unsigned largestFree;      // largest free node
};

extern TXmemStat GLmemStat;
// Length of the item last returned by GLmemFind.
extern unsigned GLmemFindSize;

inline constexpr unsigned kMemLockMax = 200;
inline constexpr unsigned kMemForeignMax = 2000;

void GLmemInit(unsigned size);
void GLmemReInit();
void GLmemExit();

// A new item of at least size bytes (data 256-aligned) under the key; evicts as needed. Never null.
void* GLmemAlloc(unsigned size, unsigned id, unsigned sub);
// Registers caller-owned memory under the key; returns p.
void* GLmemAlloc(void* p, unsigned id, unsigned sub);
void* GLmemDup(void* p, unsigned id, unsigned sub);
void* GLmemFind(unsigned id, unsigned sub);
// GLmemFind that also marks the item used in this frame, as GLmemUse does.
void* GLmemFindUse(unsigned id, unsigned sub);
// Marks the item used: stamped with the frame's time, which GLmemTick and every allocation refresh.
void GLmemUse(void* p);
// Reads the clock into the use stamp; once a frame (GLtimeStep calls it).
void GLmemTick();

void GLmemFree(void* p);
void GLmemFree(unsigned id, unsigned sub);
// Frees every used item with id0 <= (id & idMask) <= id1 and sub0 <= (sub & subMask) <= sub1, locked or not.
void GLmemFree(unsigned id0, unsigned sub0, unsigned id1, unsigned sub1, unsigned idMask, unsigned subMask);
void GLmemFlush();

// Locks the item holding *pp and records pp, so a wipe of the cache can null the caller's variable.
void GLmemLock(void** pp);
void GLmemUnlock(void** pp);
template <class T>
void GLmemLock(T** pp) {
  GLmemLock(reinterpret_cast<void**>(pp));
}
template <class T>
void GLmemUnlock(T** pp) {
  GLmemUnlock(reinterpret_cast<void**>(pp));
}
void GLmemHardLock(void* p);
void GLmemHardUnlock(void* p);

// Holds an item hard-locked for a scope: released on every way out.
class CXmemHardLock {
 public:
  explicit CXmemHardLock(void* p) : p_(p) { GLmemHardLock(p_); }
  ~CXmemHardLock() { GLmemHardUnlock(p_); }
  CXmemHardLock(const CXmemHardLock&) = delete;
  CXmemHardLock& operator=(const CXmemHardLock&) = delete;

 private:
  void* p_;
};

void GLmemSetCost(void* p, unsigned cost);
void GLmemStartCost();
void GLmemEndCost(void* p);

void GLmemStatClear();
void GLmemStatUpdate();

// The largest size one item can have: the whole node area less one header; 0 without a cache.
unsigned GLmemLargestItem();

// Length in bytes of the cache item whose data starts at p; 0 for anything else.
unsigned GLmemLength(const void* p);

// One node of the node area, for inspection by tools and tests.
struct TXmemNodeInfo {
  unsigned offset;  // from the start of the node area
  unsigned size;    // header included; 0 for the end node
  unsigned used;
  unsigned id;
  unsigned sub;
  int lock;
  int hardLock;
  unsigned length;
  unsigned cost;
};
std::vector<TXmemNodeInfo> GLmemNodes();
