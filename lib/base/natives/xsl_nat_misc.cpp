// Natives: data-entry preloading and warnings, the local date, grey colours, cut scenes.
#include "cutscene/xcut1.h"
#include "data/xbit.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_misc {
namespace {
// Small, unrelated script calls that pass straight to the data, cut-scene and time functions. The
// only state is gClock, the time source that the date query reads and GLslSetDateClock replaces.
constexpr TXslNativeName kNames[] = {
    {"fB_bitpreload", SL_nativeArity(&fB_bitpreload)},
    {"fB_bitloadwarning", SL_nativeArity(&fB_bitloadwarning)},
    {"fB_getcurrentdate", SL_nativeArity(&fB_getcurrentdate)},
    {"fC_setgray", SL_nativeArity(&fC_setgray)},
    {"fB_cut1play", SL_nativeArity(&fB_cut1play)},
};
static_assert(SL_nativeNamesFit(kNames));

std::time_t systemClock() { return std::time(nullptr); }
TXslDateClock gClock = &systemClock;
}  // namespace
}  // namespace xsl_nat_misc

// The entry is fetched only for the side effect of loading it; the script learns whether it was
// found.
int fB_bitpreload(uint32_t id) { return SL_flag(GLbitGet(id, 0, unsigned(-1), unsigned(-1)) != nullptr); }
void fB_bitloadwarning(int on) { GLbitGetWarning(on != 0); }

int fB_getcurrentdate(r_date& date) {
  using namespace xsl_nat_misc;
  const std::time_t now = gClock();
  std::tm local{};
  localtime_r(&now, &local);
  // The library counts months from 0 and years from 1900, so tm_mon 2 and tm_year 124 become March
  // 2024.
  date = {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  return date.year;
}
void GLslSetDateClock(TXslDateClock clock) {
  using namespace xsl_nat_misc;
  // Null puts the system clock back, so gClock can always be called.
  gClock = clock ? clock : &systemClock;
}

void fC_setgray(r_vector& colour, float value) { colour = {value, value, value}; }

int fB_cut1play(uint32_t id) { return SL_flag(GLcut1Play(id)); }
