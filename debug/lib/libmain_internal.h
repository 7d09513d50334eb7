// Debug hooks: the fallback functions and their state, visible to the hook tests.
#pragma once

#include <string>

#include "debug/lib/libmain.h"

namespace debughooks {

inline constexpr int kMaxCrashCallbacks = 100;
inline constexpr int kLogBufferSize = 4000;

void safelog(const char* fmt, ...);
void addcrash(TXcrashFunc fn, const char* name, bool early);
void removecrash(TXcrashFunc fn);
[[noreturn]] void crash(const char* fmt, ...);
unsigned ctrl(unsigned mask, unsigned bits);

// Runs the early callbacks, then the late ones, in list order, and empties the list.
void runCrashCallbacks();
int crashCallbackCount();
// Formats like the fallbacks do: only a text holding '%' is formatted.
std::string formatMessage(const char* fmt, ...);

// Binds the five hooks to the library at path; a missing export is fatal ("<name> not found").
// Returns false when the library cannot be loaded (the hooks stay as they are).
bool bindLibrary(const std::string& path);

// Puts every hook back to its fallback and empties the callback list (tests).
void resetToFallbacks();

}  // namespace debughooks
