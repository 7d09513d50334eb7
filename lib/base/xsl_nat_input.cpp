// Natives: input signals (definition, sources, activity, values) and keys, devices and their configuration.
#include "base/xinput.h"
#include "base/xsl_natives.h"

namespace {
// Connects script calls to the input module. Signal, device and configuration natives mostly
// convert arguments and pass them on, while the key natives turn a key code into a scan code and
// look it up in the module's keyboard tables. Results go back through return values or reference
// parameters.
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
    {"fD_inputdevenum", SL_nativeArity(&fD_inputdevenum)},
    {"fF_inputdevgetcfg", SL_nativeArity(&fF_inputdevgetcfg)},
    {"fF_inputdevsetcfg", SL_nativeArity(&fF_inputdevsetcfg)},
    {"fA_inputcfgsave", SL_nativeArity(&fA_inputcfgsave)},
    {"fA_inputcfgload", SL_nativeArity(&fA_inputcfgload)},
    {"fB_inputcfgsavebin", SL_nativeArity(&fB_inputcfgsavebin)},
    {"fB_inputcfgloadbit", SL_nativeArity(&fB_inputcfgloadbit)},
};
static_assert(SL_nativeNamesFit(kNames));

// Codes from 0x1000000 to 0x10000FF map to scan codes 0 to 255, so 0x100001E gives 30. Anything
// else gives -1, which keeps the table lookups in bounds.
constexpr uint32_t kKeyBase = 0x1000000u;

// The scan code of a key code, or -1 for another code.
int scanOf(uint32_t key) { return key >= kKeyBase && key < kKeyBase + 256 ? int(key - kKeyBase) : -1; }
// Needed by fB_sigquery, which indexes the value array itself; the other signal natives hand sig
// on unchecked.
bool validSignal(int sig) { return sig >= 0 && sig < kInputSignals; }
}  // namespace

void fA_sigclear() { GLinputSigClear(); }
void fD_sigdef(int sig, TXslString& name, int mode) { GLinputSigDef(sig, TXslCText(name), mode); }
// The assign forms pass -1 for a second source or a modifier ("flag") source they lack.
void fC_sigassign1(int sig, uint32_t src) { GLinputSigDef(sig, src, kInputNone, kInputNone); }
// The flag goes last, and kInputNone holds the place of the second source.
void fD_sigassign1f(int sig, uint32_t src, uint32_t flag) { GLinputSigDef(sig, src, kInputNone, flag); }
void fD_sigassign2(int sig, uint32_t src1, uint32_t src2) { GLinputSigDef(sig, src1, src2, kInputNone); }
void fE_sigassign2f(int sig, uint32_t src1, uint32_t src2, uint32_t flag) { GLinputSigDef(sig, src1, src2, flag); }
void fC_sigactive(int sig, int active) { GLinputSigActive(sig, active != 0); }
float fB_sigquery(int sig) { return validSignal(sig) ? GLinputGet()[sig] : 0.0f; }
void fE_sigget(int sig, uint32_t& src1, uint32_t& src2, uint32_t& src3) {
  // Preset so that the script gets kInputNone for whatever the call leaves unset.
  unsigned a = kInputNone, b = kInputNone, c = kInputNone;
  GLinputSigGet(sig, a, b, c);
  src1 = a, src2 = b, src3 = c;
}

int fB_keydown(uint32_t key) {
  const int scan = scanOf(key);
  // Only the top bit means held; the other bits are ignored. A code that is no key reads as not
  // held.
  return scan < 0 ? 0 : SL_flag((GLinputKeyboard()[scan] & 0x80) != 0);
}
int fB_keypushed(uint32_t key) {
  const int scan = scanOf(key);
  // Here a nonzero entry of any value counts, unlike the bit test in fB_keydown.
  return scan < 0 ? 0 : SL_flag(GLinputKeyboardDown()[scan] != 0);
}

int fD_inputdevenum(int index, TXslString& name, uint32_t& type) {
  unsigned t = 0;
  const int found = SL_textback(name, GLinputDevEnum(index, t));
  // Read only after GLinputDevEnum has filled t; a failed lookup reports type 0.
  type = found ? t : 0;
  return found;
}
void fF_inputdevgetcfg(int dev, float& a, float& b, float& c, float& d) { GLinputDevGetConfig(dev, a, b, c, d); }
void fF_inputdevsetcfg(int dev, float a, float b, float c, float d) { GLinputDevSetConfig(dev, a, b, c, d); }
void fA_inputcfgsave() { GLinputConfigSave(); }
void fA_inputcfgload() { GLinputConfigLoad(); }
void fB_inputcfgsavebin(TXslString& path) { GLinputConfigSaveBin(TXslCText(path)); }
void fB_inputcfgloadbit(uint32_t id) { GLinputConfigLoadBit(id); }
