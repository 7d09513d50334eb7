// Profile statistics: the counter table, per-frame flush, the start-up check and the log written at exit.
#include "core/xprofile_stat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/xoptions.h"
#include "core/xprofile_bar.h"
#include "core/xprofile_sink.h"
#include "debug/lib/libmain.h"
#include "platform/clock.h"
#include "platform/dynlib.h"

// Collects named counters during a run and turns them into a text log. Recorders, called directly
// or through the profiling sink, add to a counter's frame values; the flush once a frame publishes
// these, folds them into the run's maxima and key map, and clears them. A counter's id is its
// index in one shared table, which only grows until a reset. The kind set by the last recording
// call decides how the flush and the log treat the counter. With statistics off, recorders, flush
// and exit log return at once, but bars still receive values.
bool GLprofileStat = false;

namespace {

struct StatState {
  std::vector<TXprofileStat> stats;
  unsigned startMs = 0;
  int frames = 0;
  std::string logFolder = ".";
  std::string program, user;
};

// A function-local table: bars and modules may create counters while other statics are still being built.
StatState& state() {
  static StatState s;
  return s;
}

// The single gate for the recorders: null while statistics are off or for a bad id, including the
// -1 of a full table. The pointer goes into the vector, so it must not be kept across the creation
// of a counter, which can move the records.
TXprofileStat* recording(int id) {
  if (!GLprofileStat || id < 0 || id >= int(state().stats.size())) return nullptr;
  return &state().stats[size_t(id)];
}

// The sink the cache and the containers report through.
void sinkKeyed(const char* counter, unsigned amount, unsigned id, unsigned sub) {
  // The flag is tested before the name is looked up, so no counter is created while statistics are
  // off. id becomes the low word of the key and sub the high word.
  if (GLprofileStat) _GLprofileStatCount(GLprofileStatNamed(counter), int(amount), int(id), int(sub));
}
void sinkCount(const char* counter, unsigned amount) {
  if (GLprofileStat) _GLprofileStatCount(GLprofileStatNamed(counter), int(amount));
}
void sinkBar(const char* bar, int value) {
  // Needs no statistics flag. Only the first bar with the name receives the value; an unknown name
  // is dropped.
  for (CXprofileBar* b = GLprofileBarFirst(); b; b = GLprofileBarNext(b))
    if (std::strcmp(b->name, bar) == 0) {
      b->value += float(value);
      return;
    }
}

void appendf(std::string& out, const char* fmt, ...) {
  char line[512];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so the count is capped at the 511
  // characters that line can hold. A negative result, an encoding error, appends nothing.
  if (n > 0) out.append(line, size_t(std::min(n, int(sizeof line) - 1)));
}

bool lessByName(const TXprofileStat* a, const TXprofileStat* b) {
  return std::lexicographical_compare(
      a->name.begin(), a->name.end(), b->name.begin(), b->name.end(), [](char x, char y) {
        // The cast keeps characters above 127 from reaching tolower as negative values, for which
        // it is undefined.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
      });
}

// The keys of a total map, one per line, continuation lines indented to the name column.
void appendKeys(std::string& out, const TXprofileStat& s, int indent) {
  // The caller has left the line open, so even a counter without keys must end it.
  if (s.totalKeys.empty()) {
    out += '\n';
    return;
  }
  // The hash map has no useful order. Sorting the 64-bit keys orders them by high word first, then
  // by low word, although the low word is printed first.
  std::vector<std::pair<uint64_t, int>> keys(s.totalKeys.begin(), s.totalKeys.end());
  std::sort(keys.begin(), keys.end());
  bool first = true;
  for (const auto& [key, count] : keys) {
    // The first key continues a line the caller has already brought to the right column; only
    // later ones need the indent.
    if (!first) appendf(out, "%*s", indent, "");
    first = false;
    const auto high = uint32_t(key >> 32);
    appendf(out, "%08x", unsigned(uint32_t(key)));
    // Key (0x12, 3) seen 4 times prints as "00000012/00000003 (4)"; with the high word 0x80000000
    // only "00000012 (4)" appears.
    if (high != 0x80000000u) appendf(out, "/%08x", unsigned(high));
    appendf(out, " (%i)\n", count);
  }
}

// Integer division drops the fraction: a total of 7 over 2 frames gives 3. Without frames the
// result is 0 instead of a division by zero.
int average(int total, int frames) { return frames ? total / frames : 0; }

}  // namespace

bool GLprofileStatStart(platform::Environment& environment, const std::string& logFolder) {
  // Installed before the switch is read, because the bars need sinkBar even without "stat".
  GLprofileSink.keyedCount = sinkKeyed;
  GLprofileSink.count = sinkCount;
  GLprofileSink.barAdd = sinkBar;
  const auto options = environment.get("GLOPTIONS");
  GLprofileStat = GLoptionsWordIn(options ? options->c_str() : nullptr, "stat");
  if (GLprofileStat) {
    state().startMs = platform::clock().milliseconds();
    state().frames = 0;
    state().logFolder = logFolder;
    state().program = platform::programPath();
    state().user = environment.userName();
  }
  return GLprofileStat;
}

// Ids handed out before the reset become invalid, or refer to new counters once the table fills
// again. The sink functions stay installed.
void GLprofileStatReset() {
  GLprofileStat = false;
  state().stats.clear();
  state().frames = 0;
}

int GLprofileStatGetId(const char* name) {
  auto& stats = state().stats;
  if (int(stats.size()) >= kProfileStatMax) {
    D_safelog("GLprofileStatGetId: Tabelle voll, Zaehler \"%s\" abgelehnt\n", name);
    return -1;
  }
  TXprofileStat s;
  s.name = name;
  stats.push_back(std::move(s));
  return int(stats.size()) - 1;
}

int GLprofileStatFind(const char* name) {
  const auto& stats = state().stats;
  for (size_t i = 0; i < stats.size(); ++i)
    if (stats[i].name == name) return int(i);
  return -1;
}

// Once the table is full, each call with an unknown name is logged again and returns -1, which the
// recorders ignore.
int GLprofileStatNamed(const char* name) {
  const int id = GLprofileStatFind(name);
  return id >= 0 ? id : GLprofileStatGetId(name);
}

const TXprofileStat* GLprofileStatRecord(int id) {
  return id >= 0 && id < int(state().stats.size()) ? &state().stats[size_t(id)] : nullptr;
}

void _GLprofileStatMax(int id, int v) {
  if (TXprofileStat* s = recording(id)) {
    s->kind = kProfileStatMax1;
    // The maximum starts at INT32_MIN, so the first value counts even when it is negative.
    s->maximum = std::max(s->maximum, v);
  }
}

void _GLprofileStatCount(int id, int n) {
  if (TXprofileStat* s = recording(id)) {
    s->kind = kProfileStatCount;
    s->frameSum += n;
    s->total += n;
  }
}

void _GLprofileStatUse(int id, int a, int b) {
  if (TXprofileStat* s = recording(id)) {
    s->kind = kProfileStatUse;
    ++s->frameKeys[GLprofileStatKey(a, b)];
  }
}

void _GLprofileStatCount(int id, int n, int a, int b) {
  if (TXprofileStat* s = recording(id)) {
    s->kind = kProfileStatKeyed;
    ++s->frameKeys[GLprofileStatKey(a, b)];
    s->frameSum += n;
    s->total += n;
  }
}

// GLprofileBarStep calls this after the bar callbacks, so a callback that queries a counter sees
// the value of the flush before.
void _GLprofileStatFlush() {
  if (!GLprofileStat) return;
  for (TXprofileStat& s : state().stats) {
    // The maximum is not reset between frames, so the published value is the largest of the run so
    // far.
    if (s.kind == kProfileStatMax1) s.last = s.maximum;
    if (s.kind == kProfileStatUse || s.kind == kProfileStatKeyed) {
      for (const auto& [key, count] : s.frameKeys) {
        // A new key starts at 0. Per-frame counts of 3, 5 and 2 leave 5 here: the peak of one
        // frame, not the sum.
        int& kept = s.totalKeys[key];
        kept = std::max(kept, count);
      }
      s.frameKeys.clear();
    }
    if (s.kind == kProfileStatCount || s.kind == kProfileStatKeyed) {
      // Frame sums of 10, 30 and 20 leave last 20, maximum 30 and total 60. A frame without
      // recordings publishes 0.
      s.last = s.frameSum;
      s.maximum = std::max(s.maximum, s.frameSum);
      s.frameSum = 0;
    }
  }
  ++state().frames;
}

int GLprofileStatQuery(int id) {
  const TXprofileStat* s = GLprofileStatRecord(id);
  return s ? s->last : 0;
}

int GLprofileStatFrames() { return state().frames; }

std::string GLprofileStatLogText(const std::string& program, const std::string& user, unsigned elapsedMs) {
  const int frames = state().frames;
  std::string out = "Gamelib stats\n=============\n\n";
  appendf(out, "EXE:  %s\n", program.c_str());
  appendf(out, "User: %s\n\n", user.c_str());
  // 90500 ms over 3000 frames prints 90 seconds and 30.167 ms per frame.
  appendf(out, "%i frames, %i seconds total, %1.3f ms per frame\n\n", frames, int(elapsedMs / 1000),
          frames ? double(elapsedMs) / frames : 0.0);

  // Pointers are sorted instead of records, since moving the records would change the ids. No
  // counter may be created while they are in use.
  std::vector<const TXprofileStat*> sorted;
  int width = 0;
  for (const TXprofileStat& s : state().stats) {
    sorted.push_back(&s);
    width = std::max(width, int(s.name.size()));
  }
  // Names equal apart from case keep their order of creation.
  std::stable_sort(sorted.begin(), sorted.end(), lessByName);
  for (const TXprofileStat* s : sorted) {
    appendf(out, "%-*s ", width, s->name.c_str());
    switch (s->kind) {
      case kProfileStatMax1:
        appendf(out, "%i (max total)\n", s->maximum);
        break;
      case kProfileStatCount:
        appendf(out, "%i (max/frame), %i total, %i avg\n", s->maximum, s->total, average(s->total, frames));
        break;
      case kProfileStatKeyed:
        // Ends the line of figures and indents the next one by the name column, where appendKeys
        // expects to start.
        appendf(out, "%i (max/frame), %i total, %i avg\n%*s", s->maximum, s->total, average(s->total, frames),
                width + 1, "");
        appendKeys(out, *s, width + 1);
        break;
      case kProfileStatUse:
        appendKeys(out, *s, width + 1);
        break;
      default:
        out += "---\n";
        break;
    }
  }
  return out;
}

void _GLprofileStatExit() {
  if (!GLprofileStat) return;
  const std::time_t now = std::time_t(platform::clock().wallSeconds());
  std::tm local{};
  localtime_r(&now, &local);
  char day[32], time[32];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H-%M-%S.log", &local);
  const std::filesystem::path folder = std::filesystem::path(state().logFolder) / "stat" / day;
  std::error_code error;
  // With an error code the call does not throw; a folder that could not be made shows up as the
  // failed fopen below.
  std::filesystem::create_directories(folder, error);
  std::FILE* file = std::fopen((folder / time).c_str(), "w");
  if (!file) return;
  // The unsigned difference stays right if the millisecond count wraps past 2^32 once during the
  // run.
  const std::string text =
      GLprofileStatLogText(state().program, state().user, platform::clock().milliseconds() - state().startMs);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}
