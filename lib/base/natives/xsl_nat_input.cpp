// Natives: input signals (definition, sources, activity, values) and keys, devices and their configuration.
#include "debug/lib/libmain.h"
#include "input/xinput.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_input {
namespace {
// Connects scripts to input signals, raw key states and device settings. A signal is named by
// fD_sigdef and bound to sources by the assign calls, which all end in fE_sigassign2f; its value
// is then read with fB_sigquery. Source codes carry the device number plus one in the top byte and
// the object code in the lower 24 bits. The enumeration calls set their number outputs to 0 when
// nothing is found.
constexpr TXslNativeName kNames[] = {
    {"fA_sigclear", SL_nativeArity(&fA_sigclear)},
    {"fD_sigdef", SL_nativeArity(&fD_sigdef)},
    {"fC_sigassign1", SL_nativeArity(&fC_sigassign1)},
    {"fD_sigassign1f", SL_nativeArity(&fD_sigassign1f)},
    {"fD_sigassign2", SL_nativeArity(&fD_sigassign2)},
    {"fE_sigassign2f", SL_nativeArity(&fE_sigassign2f)},
    {"fC_sigactive", SL_nativeArity(&fC_sigactive)},
    {"fB_sigquery", SL_nativeArity(&fB_sigquery)},
    {"fE_sigget", SL_nativeArity(&fE_sigget)},
    {"fB_keydown", SL_nativeArity(&fB_keydown)},
    {"fB_keypushed", SL_nativeArity(&fB_keypushed)},
    {"fA_keypushedlast", SL_nativeArity(&fA_keypushedlast)},
    {"fB_siggetobj", SL_nativeArity(&fB_siggetobj)},
    {"fF_inputobjenum", SL_nativeArity(&fF_inputobjenum)},
    {"fF_inputsigenum", SL_nativeArity(&fF_inputsigenum)},
    {"fD_inputdevenum", SL_nativeArity(&fD_inputdevenum)},
    {"fF_inputdevgetcfg", SL_nativeArity(&fF_inputdevgetcfg)},
    {"fF_inputdevsetcfg", SL_nativeArity(&fF_inputdevsetcfg)},
    {"fA_inputcfgsave", SL_nativeArity(&fA_inputcfgsave)},
    {"fA_inputcfgload", SL_nativeArity(&fA_inputcfgload)},
    {"fB_inputcfgsavebin", SL_nativeArity(&fB_inputcfgsavebin)},
    {"fB_inputcfgloadbit", SL_nativeArity(&fB_inputcfgloadbit)},
};
static_assert(SL_nativeNamesFit(kNames));

// Key codes are this base plus a scan code from 0 to 255: 0x100001E is scan code 0x1E. Read as a
// source code, the base names device 0.
constexpr uint32_t kKeyBase = 0x1000000u;

// The scan code of a key code, or -1 for another code.
int scanOf(uint32_t key) { return key >= kKeyBase && key < kKeyBase + 256 ? int(key - kKeyBase) : -1; }
// A signal number a script passes; a bad one is logged and the call does nothing.
bool validSignal(const char* native, int sig) {
  if (sig >= 0 && sig < kInputSignals) return true;
  D_safelog("%s: signal %i not in 0..%i\n", native, sig, kInputSignals - 1);
  return false;
}
// The range test comes before the lookup; a null name then means that the device is not there. The
// type is needed for the call but not used.
bool devicePresent(int dev) {
  unsigned type = 0;
  return dev >= 0 && dev < kInputDevices && GLinputDevEnum(dev, type) != nullptr;
}
constexpr unsigned kRelativeAxis = 8;  // kind bits of an object class
}  // namespace
}  // namespace xsl_nat_input

void fA_sigclear() { GLinputSigClear(); }
void fD_sigdef(int sig, TXslString& name, int mode) {
  using namespace xsl_nat_input;
  // This overload sets name and mode, while the one in fE_sigassign2f sets the sources.
  if (validSignal("sigdef", sig)) GLinputSigDef(sig, TXslCText(name), mode);
}
// The assign forms pass -1 for a second source or a modifier ("flag") source they lack.
void fC_sigassign1(int sig, uint32_t src) { fE_sigassign2f(sig, src, kInputNone, kInputNone); }
// The modifier goes last, so the unused second source must be filled with kInputNone; otherwise
// the flag would count as a source.
void fD_sigassign1f(int sig, uint32_t src, uint32_t flag) { fE_sigassign2f(sig, src, kInputNone, flag); }
void fD_sigassign2(int sig, uint32_t src1, uint32_t src2) { fE_sigassign2f(sig, src1, src2, kInputNone); }
void fE_sigassign2f(int sig, uint32_t src1, uint32_t src2, uint32_t flag) {
  using namespace xsl_nat_input;
  if (validSignal("sigassign", sig)) GLinputSigDef(sig, src1, src2, flag);
}
void fC_sigactive(int sig, int active) {
  using namespace xsl_nat_input;
  if (validSignal("sigactive", sig)) GLinputSigActive(sig, active != 0);
}
float fB_sigquery(int sig) {
  using namespace xsl_nat_input;
  // The check also guards the index into the value array; a bad signal reads as 0.
  return validSignal("sigquery", sig) ? GLinputGet()[sig] : 0.0f;
}
void fE_sigget(int sig, uint32_t& src1, uint32_t& src2, uint32_t& src3) {
  using namespace xsl_nat_input;
  // Preset to "unbound", so a bad signal number gives three kInputNone values instead of leaving
  // the outputs unset.
  unsigned a = kInputNone, b = kInputNone, c = kInputNone;
  if (validSignal("sigget", sig)) GLinputSigGet(sig, a, b, c);
  src1 = a, src2 = b, src3 = c;
}

int fB_keydown(uint32_t key) {
  using namespace xsl_nat_input;
  const int scan = scanOf(key);
  // Bit 7 of the state byte means the key is held down; the lower bits are ignored.
  return scan < 0 ? 0 : SL_flag((GLinputKeyboard()[scan] & 0x80) != 0);
}
int fB_keypushed(uint32_t key) {
  using namespace xsl_nat_input;
  const int scan = scanOf(key);
  // Gives the byte itself, not a 0 or 1 flag as fB_keydown does.
  return scan < 0 ? 0 : int(GLinputKeyboardDown()[scan]);
}

uint32_t fA_keypushedlast() {
  using namespace xsl_nat_input;
  // Byte 0 of the pushed-state bytes holds the scan code of the last key pushed in this update.
  const unsigned char last = GLinputKeyboardDown()[0];
  // Adding the base gives a code that fB_keydown accepts: 0x1C becomes 0x100001C. 0 means no key
  // was pushed.
  return last ? kKeyBase + last : 0;
}

int fB_siggetobj(uint32_t code) {
  using namespace xsl_nat_input;
  if (code == kInputNone) return 0;  // an unbound source, as fE_sigget gives it out
  // Undoes the plus one in the top byte: 0x02000005 is object 5 of device 1. A code with top byte
  // 0 gives -1, which devicePresent refuses.
  const int dev = int(code >> 24) - 1;
  if (!devicePresent(dev)) {
    D_safelog("siggetobj: %08x names no input device\n", code);
    return 0;
  }
  const unsigned object = code & 0xFFFFFF;
  unsigned cls = 0, c = 0;
  // Walks the device's objects until the enumeration ends and returns the position, not the code.
  // A relative axis listed as 4 also matches a bound code of 5, since clearing bit 0 gives 4;
  // other kinds need an exact match.
  for (int i = 0; GLinputObjectEnum(dev, i, cls, c); ++i) {
    // A bound relative axis may carry its integrate bit (bit 0), as fE_sigget gives it out.
    if (c == object || ((cls & kRelativeAxis) && c == (object & ~1u))) return i;
  }
  return 0;
}

int fF_inputobjenum(int dev, int index, TXslString& name, uint32_t& objectClass, uint32_t& code) {
  using namespace xsl_nat_input;
  unsigned cls = 0, c = 0;
  const char* text = nullptr;
  if (devicePresent(dev))
    text = GLinputObjectEnum(dev, index, cls, c);
  else
    D_safelog("inputobjenum: no input device %i\n", dev);
  // For a missing device text is still null, so both cases share the path that clears the outputs.
  const int found = SL_textback(name, text);
  objectClass = found ? cls : 0;
  code = found ? c : 0;
  return found;
}

int fF_inputsigenum(int n, TXslString& name, int& sig, int& mode, int& active) {
  int s = 0, m = 0;
  bool a = false;
  // The enumeration fills s, m and a within this statement, so they may be read only after it.
  const int found = SL_textback(name, GLinputSigEnum(n, s, m, a));
  sig = found ? s : 0;
  mode = found ? m : 0;
  active = found ? SL_flag(a) : 0;
  return found;
}

int fD_inputdevenum(int index, TXslString& name, uint32_t& type) {
  unsigned t = 0;
  const int found = SL_textback(name, GLinputDevEnum(index, t));
  type = found ? t : 0;
  return found;
}
void fF_inputdevgetcfg(int dev, float& a, float& b, float& c, float& d) { GLinputDevGetConfig(dev, a, b, c, d); }
void fF_inputdevsetcfg(int dev, float a, float b, float c, float d) { GLinputDevSetConfig(dev, a, b, c, d); }
void fA_inputcfgsave() { GLinputConfigSave(); }
void fA_inputcfgload() { GLinputConfigLoad(); }
// Saving takes a file path, while fB_inputcfgloadbit takes an id.
void fB_inputcfgsavebin(TXslString& path) { GLinputConfigSaveBin(TXslCText(path)); }
void fB_inputcfgloadbit(uint32_t id) { GLinputConfigLoadBit(id); }
