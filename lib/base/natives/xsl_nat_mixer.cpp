// Natives: the three volume lines of the mixer (output, sound, music) in percent, with the line number checked.
#include <algorithm>

#include "debug/lib/libmain.h"
#include "natives/xsl_natives.h"
#include "sound/xmixer.h"

namespace xsl_nat_mixer {
namespace {
// Checks the line number a script passes and hands the request to the mixer; a bad number is
// logged and reads as 0 or changes nothing.
constexpr TXslNativeName kNames[] = {
    {"fB_mixergetdefault", SL_nativeArity(&fB_mixergetdefault)},
    {"fB_mixerget", SL_nativeArity(&fB_mixerget)},
    {"fC_mixerset", SL_nativeArity(&fC_mixerset)},
};
static_assert(SL_nativeNamesFit(kNames));

bool validLine(const char* native, int line) {
  // Both ends are tested because line is signed and comes straight from the script.
  if (line >= 0 && line < kMixerLines) return true;
  D_safelog("%s: mixer line %i not in 0..%i\n", native, line, kMixerLines - 1);
  return false;
}
}  // namespace
}  // namespace xsl_nat_mixer

int fB_mixergetdefault(int line) {
  using namespace xsl_nat_mixer;
  return validLine("mixergetdefault", line) ? int(GLmixerGetDefault(line)) : 0;
}
int fB_mixerget(int line) {
  using namespace xsl_nat_mixer;
  return validLine("mixerget", line) ? int(GLmixerGet(line)) : 0;
}
void fC_mixerset(int line, int percent) {
  using namespace xsl_nat_mixer;
  // Clamped while still signed: -5 becomes 0, whereas converting it first would give a huge
  // unsigned value. 150 becomes 100.
  if (validLine("mixerset", line)) GLmixerSet(line, unsigned(std::clamp(percent, 0, 100)));
}
