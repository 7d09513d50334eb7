// Natives: named options, the interface language, configuration banks and localised texts.
#include "core/xoptions.h"
#include "data/xbit.h"
#include "data/xconfig.h"
#include "data/xlanguage.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_options {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fB_optionsget", SL_nativeArity(&fB_optionsget)},
    {"fC_optionsset", SL_nativeArity(&fC_optionsset)},
    {"fA_getlanguage", SL_nativeArity(&fA_getlanguage)},
    {"fB_setlanguage", SL_nativeArity(&fB_setlanguage)},
    {"fD_configget", SL_nativeArity(&fD_configget)},
    {"fC_config2hasgroup", SL_nativeArity(&fC_config2hasgroup)},
    {"fE_config2hasvalue", SL_nativeArity(&fE_config2hasvalue)},
    {"fE_config2getfixed", SL_nativeArity(&fE_config2getfixed)},
    {"fE_config2getfloat", SL_nativeArity(&fE_config2getfloat)},
    {"fF_config2getstring", SL_nativeArity(&fF_config2getstring)},
    {"fE_config2getref", SL_nativeArity(&fE_config2getref)},
    {"fD_textget", SL_nativeArity(&fD_textget)},
};
static_assert(SL_nativeNamesFit(kNames));

// Texts from the text entries: the key in the current language (the entry's records follow its header).
const char* entryText(uint32_t entry, int key) { return GLtextGetUnsafe(entry, key); }
// The function fD_textget reads through. It starts as entryText and is never null, because
// GLslSetTextSource puts entryText back when given null.
TXslTextSource gTextSource = &entryText;
}  // namespace
}  // namespace xsl_nat_options

int fB_optionsget(TXslString& name) { return GLoptionsGet(TXslCText(name)); }
void fC_optionsset(TXslString& name, int value) { GLoptionsSet(TXslCText(name), value); }

int fA_getlanguage() { return int(GLlanguageGet()); }
// The cast turns a negative number into a very large one (-1 becomes 4294967295), so GLlanguageSet
// sees no negatives. Its verdict comes back to the script as a flag.
int fB_setlanguage(int language) { return SL_flag(GLlanguageSet(unsigned(language))); }

// This older form addresses a value by bank, name checksum and index; the config2 natives below
// add a group checksum between bank and name.
int fD_configget(uint32_t bank, uint32_t nameCrc, int index) { return int(GLconfigGet(bank, nameCrc, index)); }
int fC_config2hasgroup(uint32_t bank, uint32_t groupCrc) {
  const unsigned char* block = GLconfigBlock(bank);
  // The block is tested first, so a bank without one answers no and GLconfigExtGroup is not called
  // with a null block.
  return SL_flag(block && GLconfigExtGroup(block, groupCrc));
}
int fE_config2hasvalue(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index) {
  // Null is passed for the last argument because only whether the value was found matters here.
  // This lets a script test for a value apart from reading it.
  return SL_flag(GLconfigExtFind(bank, groupCrc, nameCrc, index, nullptr));
}
int fE_config2getfixed(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index) {
  return GLconfigExtInt(bank, groupCrc, nameCrc, index);
}
float fE_config2getfloat(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index) {
  return GLconfigExtFloat(bank, groupCrc, nameCrc, index);
}
int fF_config2getstring(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index, TXslString& out) {
  // SL_textback puts the text into the script's string and supplies the return value; fD_textget
  // returns its text the same way, so a change there affects both.
  return SL_textback(out, GLconfigExtString(bank, groupCrc, nameCrc, index));
}
uint32_t fE_config2getref(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index) {
  return GLconfigExtRef(bank, groupCrc, nameCrc, index);
}

int fD_textget(TXslString& out, uint32_t entry, int key) {
  using namespace xsl_nat_options;
  // The call goes through the pointer each time, so a source set by GLslSetTextSource applies from
  // the next text read.
  return SL_textback(out, gTextSource(entry, key));
}
void GLslSetTextSource(TXslTextSource source) {
  using namespace xsl_nat_options;
  // Null means back to the default rather than no source, which is why fD_textget can call the
  // pointer without a test.
  gTextSource = source ? source : &entryText;
}
