// Host services that script code calls: the log window line, temporary BIT items and the world object.
#include "game/natives/sl_func.h"

#include <string>

#include "core/xcrc32.h"
#include "core/xmem.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_natives.h"

void fC_writelog(uint32_t channel, TXslString& text) { GLgameWriteLog(channel, TXslCText(text)); }

void GLgameWriteLog(uint32_t channel, const char* text) { GLslHooks().writeLog(channel, text); }

int& GLgameTemporaryItems() {
  static int count = 0;
  return count;
}

void fB_freetemporarybit(uint32_t id) {
  if (!GLmemFind(id, 0)) return;
  --GLgameTemporaryItems();
  GLmemFree(id, 0);
}

TXslObject* fA_getworldobject() {
  TXslObject* o = GLslcppEnumObject(1);
  return o && GLslcppObjectIsA(o, "world") ? o : nullptr;
}
