// Natives: string hashing (the rest of the string natives come with the runtime's strings).
#include "natives/xsl_natives.h"

namespace xsl_nat_string {
namespace {
constexpr TXslNativeName kNames[] = {{"fB_calccrc32", SL_nativeArity(&fB_calccrc32)}};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_string

// Registers the text, so that logs and errors can name its CRC.
int fB_calccrc32(TXslString& s) { return int(GLslIdGetCRC32(GLslIdAdd(TXslCText(s)))); }
