// Engine sessions for command-line tools.
#include "tools/lib/bit/engine_session.h"

#include <cstdarg>
#include <cstdio>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/text_format.h"

namespace tools {
namespace {

// Turns fatal engine errors into exceptions by swapping the D_crash hook while a ThrowOnFatal
// lives, and ties engine setup and shutdown to an object's lifetime.
void throwFatal(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = platform::formatTextV(fmt, args);
  va_end(args);
  throw FatalError(text);
}

}  // namespace

ThrowOnFatal::ThrowOnFatal() : previous_(D_crash) { D_crash = throwFatal; }

ThrowOnFatal::~ThrowOnFatal() { D_crash = previous_; }

EngineSession::EngineSession(unsigned cacheBytes) {
  GLmemInit(cacheBytes);
  GLbitNoError = false;
}

// Shuts down in reverse order of setup, the BIT module before the memory cache.
EngineSession::~EngineSession() {
  GLbitExit();
  GLmemExit();
}

}  // namespace tools
