// Shared fixtures of the render, blit, font and dump tests: entries served through the BIT module from memory,
// a throwing crash hook, a captured log and the recording driver.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/surface.h"
#include "render/xbuf.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/render/render_testgen.h"

namespace rendertest {

using CapturedLog = testsupport::LogCapture;

// A memory cache and the BIT module, stored entries served from memory, palettes forgotten between tests, the
// display back at 565 and no display format for the entries.
class EntryFixture {
 public:
  EntryFixture() {
    GLblitFlushPalettes();
    platform::setDisplayFormat(platform::PixelFormat::rgb565());
  }
  ~EntryFixture() { GLblitFlushPalettes(); }
  // Lock count of the cache item (id, sub); -1 when there is none.
  static int locks(unsigned id, unsigned sub) {
    for (const TXmemNodeInfo& n : GLmemNodes())
      if (n.used && n.size && n.id == id && n.sub == sub) return n.lock;
    return -1;
  }

 private:
  tools::EngineSession session_{4u << 20};

 public:
  tools::StoredTestEntries entries;
  testsupport::ThrowingCrashHook crash;
};

}  // namespace rendertest
