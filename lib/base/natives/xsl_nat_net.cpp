// Natives: network sessions, and messages and stream items built in the send buffer and handed to the
// transport. A value that does not fit the buffer marks the message bad; sending it is refused and logged.
#include <cstring>

#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "network/xnetwork.h"

// Builds outgoing data in one global buffer and passes it to the network module. A message runs
// fC_netsendbegin, value calls, fA_netsend. A stream runs fB_netstreamstart, then
// fB_netstreambegin and value calls for each item, then fA_netstreamend. Both use the same buffer,
// type and bad mark, so one must be finished before the other is begun. The session calls only
// convert arguments and results.
uint8_t GLslcppNetbuf[kSlNetbufSize];
int GLslcppNetsize = 0;
int GLslcppNettarget = -1;
// -1 means that nothing is being built; the send functions test for it.
int GLslcppNettype = -1;
// Stays set until the next startBuilding(), so one value that does not fit spoils the whole
// message.
bool GLslcppNetbad = false;

namespace xsl_nat_net {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_netconnectionenum", SL_nativeArity(&fC_netconnectionenum)},
    {"fD_netservercreate", SL_nativeArity(&fD_netservercreate)},
    {"fA_netserverstart", SL_nativeArity(&fA_netserverstart)},
    {"fC_netclientcreate", SL_nativeArity(&fC_netclientcreate)},
    {"fA_netclientlistrefresh", SL_nativeArity(&fA_netclientlistrefresh)},
    {"fC_netclientlist", SL_nativeArity(&fC_netclientlist)},
    {"fB_netclientstart", SL_nativeArity(&fB_netclientstart)},
    {"fA_netplayerenumrefresh", SL_nativeArity(&fA_netplayerenumrefresh)},
    {"fD_netplayerenum", SL_nativeArity(&fD_netplayerenum)},
    {"fA_netstop", SL_nativeArity(&fA_netstop)},
    {"fA_netownid", SL_nativeArity(&fA_netownid)},
    {"fC_netsendbegin", SL_nativeArity(&fC_netsendbegin)},
    {"fB_netsendfixed", SL_nativeArity(&fB_netsendfixed)},
    {"fB_netsendfloat", SL_nativeArity(&fB_netsendfloat)},
    {"fB_netsendflag", SL_nativeArity(&fB_netsendflag)},
    {"fB_netsendstring", SL_nativeArity(&fB_netsendstring)},
    {"fB_netsendvector", SL_nativeArity(&fB_netsendvector)},
    {"fB_netsendcolor", SL_nativeArity(&fB_netsendcolor)},
    {"fA_netsend", SL_nativeArity(&fA_netsend)},
    {"fB_netchangename", SL_nativeArity(&fB_netchangename)},
    {"fB_netstreamstart", SL_nativeArity(&fB_netstreamstart)},
    {"fB_netstreambegin", SL_nativeArity(&fB_netstreambegin)},
    {"fA_netstreamend", SL_nativeArity(&fA_netstreamend)},
    {"fA_netreceive", SL_nativeArity(&fA_netreceive)},
    {"fA_netsync", SL_nativeArity(&fA_netsync)},
};
static_assert(SL_nativeNamesFit(kNames));

void append(const void* bytes, size_t n) {
  // With the bad mark set, even a value that would fit is turned away; otherwise a message could
  // go out with a value missing in the middle. The negative size test comes before the
  // subtraction, so the space left is computed from a sensible size.
  if (GLslcppNetbad || GLslcppNetsize < 0 || n > size_t(kSlNetbufSize - GLslcppNetsize)) {
    GLslcppNetbad = true;
    return;
  }
  std::memcpy(GLslcppNetbuf + GLslcppNetsize, bytes, n);
  GLslcppNetsize += int(n);
}

void appendWord(uint32_t w) {
  // Low byte first whatever the machine's own order: 0x11223344 is stored as 44 33 22 11.
  const uint8_t b[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
  append(b, 4);
}

void appendFloat(float f) {
  uint32_t w;
  // Copies the bit pattern; a cast would convert the number and lose its fraction.
  std::memcpy(&w, &f, 4);
  appendWord(w);
}

void startBuilding(int type) {
  GLslcppNettype = type;
  GLslcppNetsize = 0;
  GLslcppNetbad = false;
}

// Sends the stream item built so far, when one was begun.
void sendPendingItem() {
  // True for the first item after a stream start, when there is nothing to send yet.
  if (GLslcppNettype == -1) return;
  if (GLslcppNetbad)
    D_safelog("netstreambegin: item of type %i does not fit %i bytes; refused\n", GLslcppNettype, kSlNetbufSize);
  else
    GLnetSendStream(uint8_t(GLslcppNettype), GLslcppNetsize, GLslcppNetbuf);
}
}  // namespace
}  // namespace xsl_nat_net

int fC_netconnectionenum(int index, TXslString& out) { return SL_textback(out, GLnetEnum(index)); }
int fD_netservercreate(int connection, int maxPlayers, TXslString& sessionName) {
  return SL_flag(GLnetServerCreate(connection, maxPlayers, TXslCText(sessionName)));
}
void fA_netserverstart() { GLnetServerStart(); }
int fC_netclientcreate(int connection, TXslString& playerName) {
  return SL_flag(GLnetClientCreate(connection, TXslCText(playerName)));
}
void fA_netclientlistrefresh() { GLnetClientListRefresh(); }
int fC_netclientlist(int index, TXslString& out) { return SL_textback(out, GLnetClientList(index)); }
int fB_netclientstart(int session) { return GLnetClientStart(session); }
void fA_netplayerenumrefresh() { GLnetPlayerEnumRefresh(); }
int fD_netplayerenum(int index, TXslString& out, int& id) {
  unsigned player = kNetNoPlayer;
  const int found = SL_textback(out, GLnetPlayerEnum(index, &player));
  // id is written only when a player was found, so the script never sees the placeholder
  // kNetNoPlayer.
  if (found) id = int(player);
  return found;
}
void fA_netstop() { GLnetStop(); }
int fA_netownid() { return int(GLnetOwnId()); }

void fC_netsendbegin(int target, int type) {
  using namespace xsl_nat_net;
  // Only messages store a target here; a stream gives its target to the network module when it
  // starts.
  GLslcppNettarget = target;
  startBuilding(type);
}
void fB_netsendfixed(int value) {
  using namespace xsl_nat_net;
  appendWord(uint32_t(value));
}
void fB_netsendfloat(float value) {
  using namespace xsl_nat_net;
  appendFloat(value);
}
void fB_netsendflag(int flag) {
  using namespace xsl_nat_net;
  const uint8_t b = uint8_t(flag);
  append(&b, 1);
}
void fB_netsendstring(TXslString& text) {
  using namespace xsl_nat_net;
  // The length is not sent; the zero byte that follows marks the end, so "hello" takes 6 bytes. If
  // the text does not fit, the bad mark keeps the zero out too.
  append(text.text(), text.length);
  const uint8_t zero = 0;
  append(&zero, 1);
}
void fB_netsendvector(r_vector& v) {
  using namespace xsl_nat_net;
  appendFloat(v.x);
  appendFloat(v.y);
  appendFloat(v.z);
}
void fB_netsendcolor(r_vector& colour) { fB_netsendvector(colour); }
void fA_netsend() {
  if (GLslcppNettype == -1)
    D_safelog("netsend: no message begun; nothing sent\n");
  else if (GLslcppNetbad)
    D_safelog("netsend: message of type %i does not fit %i bytes; refused\n", GLslcppNettype, kSlNetbufSize);
  else
    GLnetSend(unsigned(GLslcppNettarget), uint8_t(GLslcppNettype), GLslcppNetsize, GLslcppNetbuf);
  // Cleared whether the message was sent or refused, so a second fA_netsend without a new begin is
  // logged and sends nothing.
  GLslcppNettarget = GLslcppNettype = -1;
}
void fB_netchangename(TXslString& name) { GLnetChangeName(TXslCText(name)); }

void fB_netstreamstart(int target) {
  using namespace xsl_nat_net;
  GLnetSendStreamStart(unsigned(target));
  // Type -1 drops whatever was being built, so it cannot go out as the stream's first item.
  startBuilding(-1);
}
void fB_netstreambegin(int type) {
  using namespace xsl_nat_net;
  // The previous item must be sent before startBuilding() resets the size, as the new item reuses
  // its buffer.
  sendPendingItem();
  startBuilding(type);
}
void fA_netstreamend() {
  using namespace xsl_nat_net;
  // The last item has no later begin to send it, so it goes out here, before the stream is closed.
  sendPendingItem();
  GLnetSendStreamEnd();
  startBuilding(-1);
}
int fA_netreceive() { return SL_flag(GLnetReceive()); }
int fA_netsync() { return SL_flag(GLnetSync()); }
