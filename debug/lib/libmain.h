// Debug hooks: the process-wide log, fatal-error, crash-callback and control-word entries.
// Every module calls these pointers; an optional developer library "debug.so" may re-point them.
#pragma once

using TXcrashFunc = void (*)();

extern void (*D_safelog)(const char* fmt, ...);
extern void (*D_addcrash)(TXcrashFunc fn, const char* name, bool early);
extern void (*D_removecrash)(TXcrashFunc fn);
// Never returns: the program ends with exit code 250 (tests install a hook that throws instead).
extern void (*D_crash)(const char* fmt, ...);
extern unsigned (*D_ctrl)(unsigned mask, unsigned bits);

// Control-word bit: copy log lines to stderr (the debugger output of this platform).
inline constexpr unsigned kDctrlLogOutput = 0x10;
// Control-word bits a fatal error sets.
inline constexpr unsigned kDctrlCrashed = 0x18;

// Binds the hooks to the developer library "debug.so" beside the program, when it is there.
// Runs once during static initialisation.
void D_checkDLL();
