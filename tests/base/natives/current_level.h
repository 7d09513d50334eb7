// Test support for the level natives: a built level made the current level while the object lives.
#pragma once

#include "../level/cd_level_support.h"
#include "level/xlev1_decal.h"

namespace nativestest {

struct Current {
  explicit Current(const tools::Lev1Builder& b) : lv(b) { pLoaded = &lv.loaded; }
  ~Current() {
    pLoaded = nullptr;
    GLlev1DecalFlush();
  }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;
  cdtest::Level lv;
};

}  // namespace nativestest
