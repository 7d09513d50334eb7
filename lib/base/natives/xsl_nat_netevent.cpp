// Natives: the table of script event objects by message type, the dispatcher the transport calls, and the readers
// of the received copy of the message being handled.
#include "natives/xsl_nat_netevent.h"

#include <algorithm>
#include <cstring>

#include "debug/lib/libmain.h"
#include "network/xnetwork.h"

namespace xsl_nat_netevent {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_netevent_register", SL_nativeArity(&fC_netevent_register)},
    {"fB_netevent_unregister", SL_nativeArity(&fB_netevent_unregister)},
    {"fC_netevent_getfixed", SL_nativeArity(&fC_netevent_getfixed)},
    {"fC_netevent_getfloat", SL_nativeArity(&fC_netevent_getfloat)},
    {"fC_netevent_getflag", SL_nativeArity(&fC_netevent_getflag)},
    {"fC_netevent_getstring", SL_nativeArity(&fC_netevent_getstring)},
};
static_assert(SL_nativeNamesFit(kNames));

// Event objects by type, as handles so that a dead object reads as none.
uint32_t events[kSlNetEventTypes];

// The message being handled: its own copy, length and read position.
uint8_t received[kSlNetbufSize];
int receivedSize = 0;
int readPos = 0;
bool inEvent = false;

int typeOf(const TXslObject* self) { return reinterpret_cast<const int32_t*>(self)[7]; }

// The type word of a registering object, or -1 (logged) when it names no table entry.
int checkedType(const TXslObject* self, const char* native) {
  const int type = typeOf(self);
  if (type >= 0 && type < kSlNetEventTypes) return type;
  D_safelog("%s: message type %i refused\n", native, type);
  return -1;
}

void transportHandler(unsigned from, unsigned char type, int len, void* data) {
  GLslNetEventDispatch(from, type, len, data);
}

// The next n bytes of the message, or null (the position moved to the end) when fewer are left.
const uint8_t* take(int n) {
  if (receivedSize - readPos < n) {
    readPos = receivedSize;
    return nullptr;
  }
  const uint8_t* p = received + readPos;
  readPos += n;
  return p;
}

uint32_t word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace
}  // namespace xsl_nat_netevent

void fC_netevent_register(TXslObject* self, int) {
  using namespace xsl_nat_netevent;
  const int type = checkedType(self, "fC_netevent_register");
  if (type < 0) return;
  events[type] = SL_handle(self);
  // Bound with the shared network buffer as its receive buffer (without one the transport skips stream items),
  // at every registration: the network node in place may have changed since the last one.
  GLnetAddEvent(uint8_t(kSlNetEventDefault), &transportHandler, GLslcppNetbuf, kSlNetbufSize);
}

void fB_netevent_unregister(TXslObject* self) {
  using namespace xsl_nat_netevent;
  const int type = checkedType(self, "fB_netevent_unregister");
  if (type >= 0 && events[type] == SL_handle(self)) events[type] = 0;
}

void fC_netevent_getfixed(TXslObject*, int& out) {
  using namespace xsl_nat_netevent;
  const uint8_t* p = take(4);
  out = p ? int32_t(word(p)) : 0;
}

void fC_netevent_getfloat(TXslObject*, float& out) {
  using namespace xsl_nat_netevent;
  const uint8_t* p = take(4);
  if (!p) {
    out = 0;
    return;
  }
  const uint32_t w = word(p);
  std::memcpy(&out, &w, 4);
}

void fC_netevent_getflag(TXslObject*, int& out) {
  using namespace xsl_nat_netevent;
  const uint8_t* p = take(1);
  out = p ? int(int8_t(p[0])) : 0;
}

int fC_netevent_getstring(TXslObject*, TXslString& out) {
  using namespace xsl_nat_netevent;
  const uint8_t* start = received + readPos;
  const int left = receivedSize - readPos;
  const void* end = std::memchr(start, 0, size_t(left));
  const int length = end ? int(static_cast<const uint8_t*>(end) - start) : left;
  readPos += end ? length + 1 : length;
  SL_strcpy(&out, SL_strtemp(reinterpret_cast<const char*>(start), size_t(length)));
  return length;
}

int GLslNetEventDispatch(unsigned from, int type, int length, const void* data) {
  using namespace xsl_nat_netevent;
  if (type < 0 || type >= kSlNetEventTypes) return 0;
  TXslObject* handler = SL_resolve(events[type]);
  if (!handler) handler = SL_resolve(events[kSlNetEventDefault]);
  if (!handler) return 0;
  if (length > kSlNetbufSize) D_safelog("netevent: message of type %i cut from %i bytes\n", type, length);
  receivedSize = length < 0 || !data ? 0 : std::min(length, kSlNetbufSize);
  if (receivedSize > 0) std::memcpy(received, data, size_t(receivedSize));
  readPos = 0;
  int result = 0;
  inEvent = true;
  SL_guarded([&] { result = SL_call(handler, slot_netevent_event, int(from), type); });
  inEvent = false;
  return result;
}

bool GLslNetEventActive() {
  using namespace xsl_nat_netevent;
  return inEvent;
}

std::span<const uint8_t> GLslNetEventMessage() {
  using namespace xsl_nat_netevent;
  return inEvent ? std::span<const uint8_t>(received, size_t(receivedSize)) : std::span<const uint8_t>();
}

TXslObject* GLslNetEventRegistered(int type) {
  using namespace xsl_nat_netevent;
  return type >= 0 && type < kSlNetEventTypes ? SL_resolve(events[type]) : nullptr;
}

void GLslNetEventClear() {
  using namespace xsl_nat_netevent;
  for (uint32_t& e : events) e = 0;
}
