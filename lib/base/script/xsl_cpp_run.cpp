// Script runtime: stepping by priority and creation order, the SL_exit guard, and the builders
// of run-time error messages with the index and null checks.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/text_format.h"
#include "script/xsl_cpp.h"
#include "script/xsl_cpp_internal.h"

// Runs script objects and reports their run-time errors. A pass goes through the object list once
// per priority, in order of creation; stepOne brings an object's clocks up to date and then calls
// its state function under a guard, where SL_exit can end that call early. Error messages are put
// together in one static buffer: SL_errbegin empties it, the append functions add pieces, and
// SL_errend passes the result to SL_fatal, which does not return.
float SL_curdeltatime = 0.0f;
// Depth of the guards now running. SL_exit needs it above zero, or its throw would have no guard
// to land in.
int GLslcppJumpCount = 0;
namespace {
// Entry names come from the merged BIT entry list.
const char* bitEntryName(uint32_t id) { return GLbitSeek(id); }
}  // namespace

TXslEntryNameFunc SL_entryNameHook = bitEntryName;

using slcpp_internal::ExitUnwind;
using slcpp_internal::ListEntry;

namespace {

char errbuf[1000];
size_t errlen = 0;

// Text that no longer fits is dropped, so the buffer holds at most 999 characters and its
// terminator.
void errappend(const char* text) {
  while (*text && errlen + 1 < sizeof errbuf) errbuf[errlen++] = *text++;
  errbuf[errlen] = 0;
}

}  // namespace

// ================================================================= stepping

[[noreturn]] void SL_exit() {
  if (GLslcppJumpCount <= 0) SL_fatal("SL_exit ausserhalb eines Schritts");
  throw ExitUnwind{};
}

// Guards may nest: an exit ends only the innermost call, and the count stays right for the outer
// ones. Other exceptions pass through after the count is restored.
void GLslcppGuard(void (*fn)(void*), void* context) {
  ++GLslcppJumpCount;
  try {
    fn(context);
  } catch (const ExitUnwind&) {
  } catch (...) {
    --GLslcppJumpCount;
    throw;
  }
  --GLslcppJumpCount;
}

namespace {

// The time bookkeeping and one guarded call of the state function.
void stepOne(TXslObject* o, unsigned time) {
  const bool paused = (time & kSlTimePaused) != 0;
  // With a bit set in the low flag byte the state function does not run, but stepTime still
  // follows, so the time spent halted does not arrive as one large delta later.
  if (o->flags & 0xFF) {
    if (!paused) o->stepTime = time;
    return;
  }
  if (paused) {
    SL_curdeltatime = 0.0f;
  } else {
    // Times are in milliseconds: 2000 to 2040 gives 0.04 s. A first step or a time running
    // backwards gives 0, where the unsigned difference would wrap to a huge value.
    SL_curdeltatime = (o->stepTime == 0 || time < o->stepTime) ? 0.0f : float(time - o->stepTime) * 0.001f;
    o->stateTime += SL_curdeltatime;
    o->stepTime = time;
  }
  const TXslStateFunc fn = GLslcppStateFunc(o->state);
  if (!fn) SL_fatal("SL: Objekt 0x%08x ohne Zustand", SL_handle(o));
  SL_guarded([&] { fn(o); });
}

}  // namespace

void GLslcppStepObjects(unsigned time, int from, int to) {
  for (int p = from; p <= to; ++p) {
    uint32_t last = 0;  // serial of the last examined object
    size_t i = 0;
    for (;;) {
      const std::span<const ListEntry> list = slcpp_internal::objectList();
      // The next object is the first listed one created after the last examined: deaths and
      // births during the pass neither skip nor repeat anyone.
      if (!(i < list.size() && list[i].serial > last && (i == 0 || list[i - 1].serial <= last))) {
        // Example: serials 3, 5, 8 with 5 just stepped leave i at 2. If 3 died meanwhile, the list
        // is 5, 8 and the search returns index 1, which is 8.
        i = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), last,
                                                 [](uint32_t s, const ListEntry& e) { return s < e.serial; }) -
                                list.begin());
      }
      if (i >= list.size()) break;
      last = list[i].serial;
      TXslObject* o = SL_resolve(list[i].handle);
      ++i;
      if (!o || GLslcppObjectClass(o)->priority != p) continue;
      stepOne(o, time);
    }
  }
}

void GLslcppStepObject(TXslObject* o, unsigned time) {
  if (o && o->vt) stepOne(o, time);
}

// ================================================================= errors

[[noreturn]] void SL_fatal(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = platform::formatTextV(fmt, args);
  va_end(args);
  D_crash("%s", text.c_str());
  std::abort();
}

[[noreturn]] void SL_nullptr() { SL_fatal("SL_ptr==NULL"); }

// Valid indexes are 0 to size - 1. The index is returned, so the check can stand inside a
// subscript.
int SL_index(int index, int size) {
  if (index < 0 || index >= size) SL_fatal("SL_index=%i(%i)", index, size);
  return index;
}

int SL_index(int index, const uint32_t* vectorVariable) {
  const int count = vectorVariable ? SL_vector_size(*vectorVariable) : 0;
  if (index < 0 || index >= count) SL_fatal("SL_index=%i<%i>", index, count);
  return index;
}

void SL_errbegin() {
  errlen = 0;
  errbuf[0] = 0;
}

void SL_errstr(const TXslString* s) {
  if (!s) return;
  for (int i = 0; i < s->length && errlen + 1 < sizeof errbuf; ++i) errbuf[errlen++] = s->text()[i];
  errbuf[errlen] = 0;
}

void SL_errtext(const char* text) { errappend(text ? text : ""); }

void SL_errint(int value) {
  char text[300];
  // The last character so far may be a format marker, which the number replaces: "a=x" and 255
  // become "a=0xff". '*' and '~' add a name looked up for the value; otherwise the number is
  // decimal.
  const char last = errlen ? errbuf[errlen - 1] : 0;
  const auto u = static_cast<uint32_t>(value);
  if (last == '*' || last == 'x' || last == '~') --errlen;
  if (last == '*') {
    const char* name = SL_entryNameHook ? SL_entryNameHook(u) : nullptr;
    std::snprintf(text, sizeof text, "#%08x(%s)", u, name ? name : "?");
  } else if (last == 'x') {
    std::snprintf(text, sizeof text, "0x%x", u);
  } else if (last == '~') {
    const char* name = GLslIdGetFromCRC32(u);
    std::snprintf(text, sizeof text, "%08x(%s)", u, name ? name : "?");
  } else {
    std::snprintf(text, sizeof text, "%i", value);
  }
  errbuf[errlen] = 0;
  errappend(text);
}

void SL_errfloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", double(value));
  errappend(text);
}

void SL_errobj(const TXslObject* o) {
  char text[300];
  std::snprintf(text, sizeof text, "0x%08x", SL_handle(o));
  errappend(text);
  const TXslClass* c = GLslcppObjectClass(o);
  if (c) {
    const char* name = GLslIdGetFromCRC32(c->id);
    std::snprintf(text, sizeof text, " [%s]", name ? name : c->name.c_str());
    errappend(text);
  }
}

void SL_errobjtype(uint32_t classId) {
  const char* name = GLslIdGetFromCRC32(classId);
  errappend(name ? name : "?");
}

[[noreturn]] void SL_errend() { SL_fatal("%s", errbuf); }

const char* SL_errtextget() { return errbuf; }

// The text is formatted before SL_errbegin empties the buffer, so an argument may still point into
// the old message.
[[noreturn]] void SL_refuse(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = platform::formatTextV(fmt, args);
  va_end(args);
  SL_errbegin();
  SL_errtext(text.c_str());
  SL_errend();
}
