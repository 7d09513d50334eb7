// Stand-in for the network play issue, which replaces this file: `neteventInit`, whose answer-received flag the
// client's join waits for (set by the server's answer once network play is written; tests set it).
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"

namespace {

o_neteventInit* fA_neteventInit__666init(o_neteventInit* self) {
  D_safelog("stub: neteventInit\n");
  return self;
}

}  // namespace

void SLregisterNetStubs() {
  SLclass<o_neteventInit, o_netevent>("neteventInit", 1).init<&fA_neteventInit__666init>().add();
}
