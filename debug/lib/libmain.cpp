// Debug hooks: the fallbacks (log to stderr when asked, crash callbacks, fatal message box, control word)
// and the binding of the optional developer library.
#include "debug/lib/libmain.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "debug/lib/libmain_internal.h"
#include "platform/dynlib.h"
#include "platform/notifier.h"

namespace debughooks {
namespace {

constexpr int kExitCode = 250;

TXcrashFunc callbacks[kMaxCrashCallbacks];
bool callbackEarly[kMaxCrashCallbacks];
int callbackCountValue = 0;
std::atomic<unsigned> controlWord{0};
std::mutex outputMutex;

// Each thread formats into its own buffer, so the sound thread and the main thread never mix their text.
thread_local char logBuffer[kLogBufferSize];

const char* formatInto(char* buffer, const char* fmt, va_list args) {
  if (fmt == buffer) return buffer;
  if (!std::strchr(fmt, '%')) return fmt;
  std::vsnprintf(buffer, kLogBufferSize, fmt, args);
  return buffer;
}

void writeLog(const char* text) {
  if (!(controlWord.load() & kDctrlLogOutput)) return;
  std::lock_guard lock(outputMutex);
  std::fputs(text, stderr);
  std::fflush(stderr);
}

// A fatal error raised by a crash callback must not run the callbacks again: it logs both messages and
// leaves at once.
std::atomic<bool> crashing{false};
char firstCrash[kLogBufferSize];

[[noreturn]] void nestedCrash(const char* text) {
  controlWord.fetch_or(kDctrlCrashed);
  writeLog("CRASH:\n");
  writeLog(firstCrash);
  writeLog("\nCRASH in a crash callback:\n");
  writeLog(text);
  writeLog("\n");
  _exit(kExitCode);
}

}  // namespace

std::string formatMessage(const char* fmt, ...) {
  char buffer[kLogBufferSize];
  va_list args;
  va_start(args, fmt);
  std::string text = formatInto(buffer, fmt, args);
  va_end(args);
  return text;
}

void safelog(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  writeLog(formatInto(logBuffer, fmt, args));
  va_end(args);
}

void addcrash(TXcrashFunc fn, const char* name, bool early) {
  for (int i = 0; i < callbackCountValue; ++i)
    if (callbacks[i] == fn) return;
  if (callbackCountValue >= kMaxCrashCallbacks) {
    D_safelog("D_addcrash: list full, %s refused\n", name ? name : "callback");
    return;
  }
  callbacks[callbackCountValue] = fn;
  callbackEarly[callbackCountValue] = early;
  ++callbackCountValue;
}

void removecrash(TXcrashFunc fn) {
  for (int i = 0; i < callbackCountValue; ++i) {
    if (callbacks[i] != fn) continue;
    --callbackCountValue;
    callbacks[i] = callbacks[callbackCountValue];
    callbackEarly[i] = callbackEarly[callbackCountValue];
    return;
  }
}

void runCrashCallbacks() {
  for (const bool early : {true, false})
    for (int i = 0; i < callbackCountValue; ++i)
      if (callbackEarly[i] == early) callbacks[i]();
  callbackCountValue = 0;
}

int crashCallbackCount() { return callbackCountValue; }

void crash(const char* fmt, ...) {
  char message[kLogBufferSize];
  va_list args;
  va_start(args, fmt);
  const char* text = formatInto(message, fmt, args);
  va_end(args);
  if (crashing.exchange(true)) nestedCrash(text);
  std::snprintf(firstCrash, sizeof firstCrash, "%s", text);

  runCrashCallbacks();
  controlWord.fetch_or(kDctrlCrashed);
  // The safe log is stderr, where every notifier writes "CRASH: text" too: the notifier's line is the one.
  platform::notifier().show(text, "CRASH", platform::NoticeIcon::error);
  _exit(kExitCode);
}

unsigned ctrl(unsigned mask, unsigned bits) {
  unsigned old = controlWord.load();
  while (!controlWord.compare_exchange_weak(old, (old & ~mask) | bits)) {
  }
  return old;
}

void resetToFallbacks() {
  D_safelog = safelog;
  D_addcrash = addcrash;
  D_removecrash = removecrash;
  D_crash = crash;
  D_ctrl = ctrl;
  callbackCountValue = 0;
}

bool bindLibrary(const std::string& path) {
  // The library stays loaded for the rest of the process: the hooks point into it.
  static std::unique_ptr<platform::Library> library;
  auto opened = platform::libraryLoader().open(path);
  if (!opened) return false;
  library = std::move(opened);
  auto bind = [](auto& hook, const char* name) {
    void* address = library->symbol(name);
    if (!address) crash("%s not found", name);
    hook = reinterpret_cast<std::remove_reference_t<decltype(hook)>>(address);
  };
  bind(D_safelog, "D_safelog");
  bind(D_addcrash, "D_addcrash");
  bind(D_removecrash, "D_removecrash");
  bind(D_crash, "D_crash");
  bind(D_ctrl, "D_ctrl");
  return true;
}

}  // namespace debughooks

void (*D_safelog)(const char* fmt, ...) = debughooks::safelog;
void (*D_addcrash)(TXcrashFunc fn, const char* name, bool early) = debughooks::addcrash;
void (*D_removecrash)(TXcrashFunc fn) = debughooks::removecrash;
void (*D_crash)(const char* fmt, ...) = debughooks::crash;
unsigned (*D_ctrl)(unsigned mask, unsigned bits) = debughooks::ctrl;

void D_checkDLL() { debughooks::bindLibrary(platform::programDirectory() + "debug.so"); }

namespace {
// Binds the developer library before main runs, as the hooks must be final before any module uses them.
const bool dllChecked = (D_checkDLL(), true);
}  // namespace
