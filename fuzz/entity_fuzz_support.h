// Fuzz support for the entity targets: the level built from the input, loaded as the game loads it, exercised,
// then cleared. A fatal end on the way is the level's own fault, ended as the program would end it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xmem.h"
#include "core/xrandom.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_initexit.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "script/xsl_cpp.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"

namespace entityfuzz {

// The engine's log, silenced: a run would print every level it refuses.
inline void quiet(const char*, ...) {}

// `text` cut at every `at`, empty pieces kept.
inline std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The game's host classes and the script runtime, once a process, the log silenced.
inline void startGameOnce() {
  static const bool ready = [] {
    D_safelog = quiet;
    GLgameAddHostClasses();
    GLslcppInit();
    return true;
  }();
  (void)ready;
}

// What every input starts from: the same random numbers, a fresh heap of `heapBytes`, the model manager (when
// the target serves models), the level manager, and no script hooks.
inline void startInput(unsigned heapBytes, bool withModels) {
  GLrandomSeed(1);
  GLmemInit(heapBytes);
  if (withModels) GLspr3Init();
  GLlev1Init();
  GLslHooks() = GLslHooksEmpty();
}

inline void endInput() {
  GLbitExit();
  GLmemExit();
}

// Where a fatal end is allowed: anywhere for a level's own data (its entities end the game as the program would),
// only in the level's loading for input from a remote machine (nothing another machine sends may end the game).
enum class FatalAllowed { anywhere, inLoadingOnly };

// Builds the level `makeLevel` describes and serves it at `id`; when the builder accepts it, loads it, runs
// `exercise` and destroys every object and the level again. A fatal end in `exercise` where it is not allowed is a
// finding: printed and trapped.
template <class MakeLevel, class Exercise>
void runBuiltLevel(uint32_t id, MakeLevel&& makeLevel, Exercise&& exercise,
                   FatalAllowed allowed = FatalAllowed::anywhere) {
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
  } catch (const tools::FatalError&) {
    // The fixture's own level did not load: nothing of the input was tried.
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
    return;
  }
  try {
    std::forward<Exercise>(exercise)();
  } catch (const tools::FatalError& e) {
    if (allowed == FatalAllowed::inLoadingOnly) {
      std::fprintf(stderr, "fatal end from remote input: %s\n", e.what());
      __builtin_trap();
    }
    // The level's own fault, ended as the program would end it.
  }
  GLslcppDestroyAllObjects();
  SL_collect();
  GLslLevelExit();
}

}  // namespace entityfuzz
