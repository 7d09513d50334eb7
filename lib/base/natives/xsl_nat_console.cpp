// Natives: the debug text console.
#include <algorithm>

#include "natives/xsl_natives.h"
#include "render/xconsole.h"

namespace xsl_nat_console {
namespace {
// Gives scripts the debug console: printing, cursor placement, clearing and line input. Each
// native converts its SL strings and makes one console call.
constexpr TXslNativeName kNames[] = {
    {"fD_consoleputs", SL_nativeArity(&fD_consoleputs)},
    {"fC_consolegoto", SL_nativeArity(&fC_consolegoto)},
    {"fA_consolecls", SL_nativeArity(&fA_consolecls)},
    {"fC_consoleinput", SL_nativeArity(&fC_consoleinput)},
};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_console

void fD_consoleputs(TXslString& text, int colourA, int colourB) { GLconsolePuts(TXslCText(text), colourA, colourB); }
void fC_consolegoto(int column, int row) { GLconsoleGoto(column, row); }
void fA_consolecls() { GLconsoleCls(); }

int fC_consoleinput(TXslString& prompt, TXslString& out) {
  char line[256];
  // One more than the capacity leaves room for the terminator: capacity 40 asks for 41 bytes,
  // never more than line holds.
  const int length = std::min(int(sizeof line), int(out.capacity) + 1);
  // Without input, out keeps its old text.
  if (!GLconsoleInput(nullptr, TXslCText(prompt), line, length)) return 0;
  return SL_textback(out, line);
}
