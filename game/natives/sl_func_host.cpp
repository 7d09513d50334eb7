// Host services over the host state: the key queue, deferred world save and load, input capture and mode, the
// level drawing switch, id names, and debug services without effect.
#include <cstdio>

#include "core/xsl_id.h"
#include "debug/lib/libmain.h"
#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

// Gives scripts access to the one state object behind GLhost(), where the natives set flags or
// leave requests. A world request stores a name and an operation number and returns at once. An
// input check is polled: the script repeats the call until an answer is there.
constexpr size_t kSaveNameMax = 127;

void requestWorld(TXslString& name, int operation) {
  const std::string text = SL_strview(&name);
  if (text.size() > kSaveNameMax) {
    D_safelog("world %s: name of %zu characters refused (at most %zu)\n", operation == 2 ? "save" : "load", text.size(),
              kSaveNameMax);
    return;
  }
  // Operation 2 is a save, 1 a load. A refused name has returned before this point, so a request
  // stored earlier stays as it was; an accepted one replaces it.
  GLhost().loadSaveName = text;
  GLhost().nDoLoadSave = operation;
}

}  // namespace

void fA_syskbdflush() { GLsyskbdFlush(); }
int fA_syskbdpressed() { return GLsyskbdCount(); }
int fA_syskbdgetch() { return f_syskbdgetch(); }

void fB_interpretersave(TXslString& name) { requestWorld(name, 2); }
void fB_interpreterload(TXslString& name) { requestWorld(name, 1); }

void fB_setinputmode(int flag) { GLhost().bDoInput = flag != 0; }

int fC_inputcheck(int& device, int& object) {
  TXhostState& h = GLhost();
  h.bInputCheck = true;
  // Until bGotInputCheck is set the result is 0, and device and object keep the caller's values.
  if (!h.bGotInputCheck) return 0;
  device = h.nInputCheckDev;
  object = h.nInputCheckObj;
  return h.nInputCheckRes;
}

void fB_leveldraw(int flag) { GLhost().bDrawLevel = flag != 0; }
void f_leveldraw(int flag) { fB_leveldraw(flag); }

void fC_crc32text(uint32_t id, TXslString& out) {
  if (const char* name = GLslIdGetFromCRC32(id)) {
    SL_textback(out, name);
    return;
  }
  // Nine characters and the terminator fit: id 0x1a2b gives #00001a2b.
  char text[16];
  std::snprintf(text, sizeof text, "#%08x", id);
  SL_textback(out, text);
}

void fB_debugconsole(int) {}
void fA_debugstep() {}
void fC_debugobjectinfo(TXslObject*, int) {}
int fD_debugobjectdata() { return 0; }
