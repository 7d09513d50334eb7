// Stand-in for the HUD's speech channels until they are written.
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/sl_func/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

void logStub(const char* name) { D_safelog("stub: %s\n", name); }

o_speech2* fA_speech2__666init(o_speech2* self) {
  logStub("speech2");
  return self;
}

}  // namespace

void SLregisterMenuStubs() { SLclass<o_speech2>("speech2", 1).init<&fA_speech2__666init>().add(); }
