// Fuzz support for the entity targets: the level built from the input, loaded as the game loads it, exercised,
// then cleared. A fatal end on the way is the level's own fault, ended as the program would end it.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "level/xlev1_load.h"
#include "natives/xsl_nat_lev1load.h"
#include "script/xsl_cpp.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace entityfuzz {

// Builds the level `makeLevel` describes and serves it at `id`; when the builder accepts it, loads it, runs
// `exercise` and destroys every object and the level again.
template <class MakeLevel, class Exercise>
void runBuiltLevel(uint32_t id, MakeLevel&& makeLevel, Exercise&& exercise) {
  std::optional<tools::Lev1Output> built;
  try {
    built = std::forward<MakeLevel>(makeLevel)().build();
  } catch (const std::exception&) {
    return;  // the builder refused the entities: no level to try
  }
  const tools::ThrowOnFatal fatalThrows;
  const tools::Lev1TestEntries served(id, *built);
  try {
    fC_lev1load(id, id + kLev1EntityIdOffset);
    std::forward<Exercise>(exercise)();
  } catch (const tools::FatalError&) {
    // The level's own fault, ended as the program would end it.
  }
  GLslcppDestroyAllObjects();
  SL_collect();
  GLslLevelExit();
}

}  // namespace entityfuzz
