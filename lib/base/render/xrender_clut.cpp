// Render front end, colour lookups: finds the containers' colour lookup and puts it in force on an 8-bit driver.
#include "render/xrender_clut.h"

#include "data/xbit.h"
#include "render/xrender.h"

unsigned GLrenderClutFind() {
  unsigned found = 0, id = 0;
  for (int i = 0; GLbitEnum(i, id); ++i) {
    unsigned kind = 0, cls = 0;
    if (id != kBitNameListId && (found == 0 || id < found) && GLbitGetType(id, 0, &kind, &cls) &&
        kind == kBitKindLookup && cls == kBitClassLookup)
      found = id;
  }
  return found;
}

unsigned GLrenderClutStart(int driver) {
  if (driver < 0 || driver >= XRender::nrRend || !(XRender::rend[driver].renderDepths & kDepth8)) return 0;
  const unsigned id = GLrenderClutFind();
  if (id != 0) GLrenderFunc.Clut(id);
  return id;
}
