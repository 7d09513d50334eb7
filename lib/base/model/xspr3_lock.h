// Scope lock of a cached model entry: hard-locked while a draw or query reads it in place, unlocked on every way
// out (fatal errors included).
#pragma once

#include "core/xmem.h"

class CXspr3EntryLock {
 public:
  // p: the cache entry, or null (nothing is locked).
  explicit CXspr3EntryLock(const void* p) : p_(const_cast<void*>(p)) {
    if (p_) GLmemHardLock(p_);
  }
  ~CXspr3EntryLock() {
    if (p_) GLmemHardUnlock(p_);
  }
  CXspr3EntryLock(const CXspr3EntryLock&) = delete;
  CXspr3EntryLock& operator=(const CXspr3EntryLock&) = delete;

 private:
  void* p_;
};
