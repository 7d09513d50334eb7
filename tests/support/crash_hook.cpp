// Test support: the throwing fatal-error hook.
#include "support/crash_hook.h"

#include <cstdarg>
#include <cstdio>

#include "debug/lib/libmain.h"

namespace testsupport {
namespace {

// Fatal messages are formatted here and thrown as CrashError while a hook object lives, the
// previous D_crash being put back afterwards.
void throwingCrash(const char* fmt, ...) {
  char buffer[4000];
  va_list args;
  va_start(args, fmt);
  // Text past 3999 characters is cut.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  throw CrashError(buffer);
}

}  // namespace

ThrowingCrashHook::ThrowingCrashHook() : previous_(D_crash) { D_crash = throwingCrash; }

ThrowingCrashHook::~ThrowingCrashHook() { D_crash = previous_; }

}  // namespace testsupport
