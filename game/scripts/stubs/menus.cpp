// Stand-ins for the speech channels and the profile switch of the HUD issue, which replaces this file.
#include "debug/lib/libmain.h"
#include "game/scripts/stubs/stubs.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/sl_func/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

void logStub(const char* name) { D_safelog("stub: %s\n", name); }

struct o_profile_viewer : o_loadsaveobject {};

o_speech2* fA_speech2__666init(o_speech2* self) {
  logStub("speech2");
  return self;
}

o_profile_viewer* fA_profile_viewer__666init(o_profile_viewer* self) {
  logStub("profile_viewer");
  return self;
}

}  // namespace

void SLregisterMenuStubs() {
  SLclass<o_speech2>("speech2", 1).init<&fA_speech2__666init>().add();
  SLclass<o_profile_viewer>("profile_viewer", 1).init<&fA_profile_viewer__666init>().add();
}
