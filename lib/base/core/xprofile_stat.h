// Profile statistics: named counters collected over the whole run when "stat" is in "GLOPTIONS", flushed once a
// frame and written to a log file at exit.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/environment.h"

inline constexpr int kProfileStatMax = 50;

enum TXprofileStatKind : int {
  kProfileStatNone = 0,   // never recorded
  kProfileStatMax1 = 1,   // maximum
  kProfileStatCount = 2,  // count
  kProfileStatUse = 3,    // use of keys
  kProfileStatKeyed = 4,  // keyed count
};

struct TXprofileStat {
  std::string name;
  int kind = kProfileStatNone;
  int maximum = INT32_MIN;  // kinds 2 and 4: the largest frame sum
  int total = 0;
  int frameSum = 0;
  int last = 0;                                 // the last flushed value
  std::unordered_map<uint64_t, int> frameKeys;  // key -> count of this frame
  std::unordered_map<uint64_t, int> totalKeys;  // key -> the largest per-frame count (sorted for the log)
};

// Statistics on (set by GLprofileStatStart).
extern bool GLprofileStat;

// The start-up check: reads "GLOPTIONS" from the environment; with "stat" switches statistics on, takes the start
// time and remembers the folder the log goes below. Fills the profiling sink either way (bars count always).
// Returns whether statistics are on: the caller then registers _GLprofileStatExit with atexit.
bool GLprofileStatStart(platform::Environment& environment, const std::string& logFolder);
// Switches statistics off and empties the counter table (tests).
void GLprofileStatReset();

// Appends a counter and returns its index; the same name twice gives two counters. -1 (logged) when the table of
// 50 is full.
int GLprofileStatGetId(const char* name);
// The first counter of that name, or -1.
int GLprofileStatFind(const char* name);
// The first counter of that name, created when there is none (modules that count by name).
int GLprofileStatNamed(const char* name);
// The counter's record (null for an invalid id).
const TXprofileStat* GLprofileStatRecord(int id);

// Recording; each does nothing while statistics are off or for an invalid id.
void _GLprofileStatMax(int id, int v);                  // kind 1: raises the maximum to v
void _GLprofileStatCount(int id, int n);                // kind 2: n into the frame sum and the total
void _GLprofileStatUse(int id, int a, int b);           // kind 3: counts the key (b, a) in this frame
void _GLprofileStatCount(int id, int n, int a, int b);  // kind 4: both of the above
// The 64-bit key of the words a (low) and b (high).
inline uint64_t GLprofileStatKey(int a, int b) { return (uint64_t(uint32_t(b)) << 32) | uint32_t(a); }

// Once a frame: publishes the frame's values and merges its keys into the totals.
void _GLprofileStatFlush();
// The last flushed value; 0 for an invalid id.
int GLprofileStatQuery(int id);
// Frames flushed since the start.
int GLprofileStatFrames();

// The log writer registered at exit: "stat/%Y-%m-%d/%H-%M-%S.log" below the log folder, local time of the
// platform clock's wall time. No folder or file, no log.
void _GLprofileStatExit();
// The log text itself, for a given program path, user, and run time in milliseconds.
std::string GLprofileStatLogText(const std::string& program, const std::string& user, unsigned elapsedMs);
