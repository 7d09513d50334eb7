// Test support for the level collision tests: a built level held as a loaded level, with entity infos.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "level/xlev1_cd.h"
#include "level/xlev1_load.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_cd_fixtures.h"

namespace cdtest {

struct Level {
  tools::Lev1Output out;
  std::vector<uint32_t> words;
  TXlev1Loaded loaded;
  std::vector<std::unique_ptr<tools::Lev1EntityFixture>> entities;

  explicit Level(const tools::Lev1Builder& b) : out(b.build()), words((out.level.size() + 3) / 4) {
    std::memcpy(words.data(), out.level.data(), out.level.size());
    loaded.level = CXlev1View(std::span<uint8_t>(reinterpret_cast<uint8_t*>(words.data()), out.level.size()));
    loaded.entities = CXlev1EntityView(out.entities);
    loaded.infos.assign(size_t(loaded.level.header().entitySlots), nullptr);
  }
  // Gives entity e an info over its geometry.
  TXlev1EntityInfo& entity(int e, const tools::Lev1EntityInfoOptions& options = {}) {
    entities.push_back(tools::makeEntityInfo(loaded, e, options));
    loaded.infos[size_t(e)] = &entities.back()->info;
    return entities.back()->info;
  }
  const CXlev1View& view() const { return loaded.level; }
};

}  // namespace cdtest
