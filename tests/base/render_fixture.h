// Shared fixtures of the render, blit, font and dump tests: in-memory entries, a throwing crash hook, a captured
// log and the recording driver.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/xbuf.h"
#include "base/xrender.h"
#include "base/xrender_entries.h"
#include "base/xrender_rec.h"
#include "debug/lib/libmain.h"
#include "platform/surface.h"
#include "support/crash_hook.h"

namespace rendertest {

// Collects D_safelog lines while alive.
class CapturedLog {
 public:
  CapturedLog() : previous_(D_safelog) {
    text().clear();
    D_safelog = capture;
  }
  ~CapturedLog() { D_safelog = previous_; }
  static std::string& text() {
    static std::string t;
    return t;
  }

 private:
  static void capture(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    text() += buf;
  }
  void (*previous_)(const char*, ...);
};

// Entries in memory, palettes forgotten between tests, the display back at 565.
class EntryFixture {
 public:
  EntryFixture() : scoped_(GLrenderEntrySeam(), entries) {
    GLblitFlushPalettes();
    platform::setDisplayFormat(platform::PixelFormat::rgb565());
  }
  ~EntryFixture() { GLblitFlushPalettes(); }
  CXrenderEntryMap entries;
  testsupport::ThrowingCrashHook crash;

 private:
  platform::ScopedBackend<CXrenderEntries> scoped_;
};

}  // namespace rendertest
