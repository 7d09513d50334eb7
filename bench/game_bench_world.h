// Shared start of the game benchmarks: a quiet log, a manual clock, the root script classes with empty hooks, the
// memory cache and the model and level modules, ready for builder entries.
#pragma once

#include "core/xmem.h"
#include "debug/lib/libmain.h"
#include "game/scripts/root/sl_root.h"
#include "level/xlev1_load.h"
#include "model/xspr3_format.h"
#include "natives/xsl_nat_hooks.h"
#include "platform/clock.h"

namespace gamebench {

inline void quiet(const char*, ...) {}

struct ScriptWorld {
  platform::ManualClock clock{1000};
  platform::ScopedBackend<platform::Clock> scoped{platform::clockSeam(), clock};

  ScriptWorld() {
    D_safelog = quiet;
    GLgameAddRootClasses();
    GLslcppInit();
    GLslHooks() = GLslHooksEmpty();
    GLmemInit(64 * 1024 * 1024);
    GLspr3Init();
    GLlev1Init();
  }
};

}  // namespace gamebench
