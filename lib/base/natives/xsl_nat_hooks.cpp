// The replaceable calls of the natives into per-level services and the host's log window.
#include "natives/xsl_nat_hooks.h"

#include "debug/lib/libmain.h"
#include "sound/xsound_ambient.h"

namespace xsl_nat_hooks {
namespace {

// Holds one shared table of function pointers through which natives reach the ambient sound
// services and the log. GLslHooks hands out that table itself, so an entry assigned through it
// takes effect at once and lasts until GLslHooksReset. Log text goes through "%s" so that percent
// signs in it are not read as formats.
void logToEngine(uint32_t, const char* text) { D_safelog("%s", text); }

TXslHooks defaults() {
  // Starting from the empty hooks keeps every entry callable, even one not set below.
  TXslHooks h = GLslHooksEmpty();
  h.ambientInit = &GLsoundAmbientInit;
  h.ambientExit = &GLsoundAmbientExit;
  h.ambientAdd = &GLsoundAmbientAdd;
  h.ambientPos = &GLsoundAmbientPos;
  h.ambientSample = &GLsoundAmbientBit;
  h.ambientRemove = &GLsoundAmbientRemove;
  h.writeLog = &logToEngine;
  return h;
}

TXslHooks current = defaults();

}  // namespace
}  // namespace xsl_nat_hooks

TXslHooks& GLslHooks() {
  using namespace xsl_nat_hooks;
  return current;
}

void GLslHooksReset() {
  using namespace xsl_nat_hooks;
  // Assigns in place, so references already taken from GLslHooks stay valid.
  current = defaults();
}

TXslHooks GLslHooksEmpty() {
  // The entries are positional and must follow the order of the TXslHooks members.
  return {
      [](const CXvec3&, const CXvec3&, int) {},
      [] {},
      [](uint32_t, const CXvec3&, bool, float, float, int) { return -1; },
      [](int, const CXvec3&, const CXvec3&) {},
      [](int, uint32_t, bool) {},
      [](int) {},
      [](uint32_t, const char*) {},
  };
}
