// Fuzz target: messages handed to a script event object that reads them to the end with every reader, chosen
// by the message's own bytes; also a reply built halfway. Input: type byte, then the message. Readers past the
// end give 0 or "", and a text never exceeds its field.
#include <cstddef>
#include <cstdint>

#include "debug/lib/libmain.h"
#include "natives/xsl_nat_netevent.h"
#include "script/xsl_kit.h"

struct o_fuzzevent : TXslObject {
  int32_t type;
};

namespace {

void quiet(const char*, ...) {}

int fD_fuzzevent_event(o_fuzzevent* self, int, int) {
  SLstr<12> text;
  int reads = 0;
  for (int choice = 0; reads < 4096; ++reads) {
    fC_netevent_getflag(self, choice);
    if (choice == 0 && reads > 0) break;  // past the end, or a zero byte: stop now and then
    switch (choice & 3) {
      case 0: {
        int v = 0;
        fC_netevent_getfixed(self, v);
        break;
      }
      case 1: {
        float f = 0;
        fC_netevent_getfloat(self, f);
        break;
      }
      case 2: {
        const int n = fC_netevent_getstring(self, *text.s());
        if (text.length > 12 || n < 0) __builtin_trap();
        break;
      }
      default:
        fC_netsendbegin(-1, 7);
        fB_netsendfixed(reads);
    }
  }
  return reads;
}

void registerClasses() {
  // The dispatcher calls slot 6; a root class takes its new slots in order, so 4 and 5 are filled first.
  SLclass<o_fuzzevent, void>("fuzzevent", 1)
      .method<&fD_fuzzevent_event>(SLslot<int(int, int)>{4})
      .method<&fD_fuzzevent_event>(SLslot<int(int, int)>{5})
      .method<&fD_fuzzevent_event>(SLslot<int(int, int)>{6})
      .slots(7)
      .add();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  D_safelog = quiet;
  static const bool ready = [] {
    GLslcppAddClassRegistrar(&registerClasses);
    GLslcppInit();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  TXslObject* o = SL_create(SLclassIndex<o_fuzzevent>);
  static_cast<o_fuzzevent*>(o)->type = data[0];
  fC_netevent_register(o, 0);
  GLslNetEventDispatch(1, data[0], int(size - 1), data + 1);
  if (GLslNetEventActive()) __builtin_trap();
  SL_die(o);
  SL_collect();
  GLslNetEventClear();
  return 0;
}
