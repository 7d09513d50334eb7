// Natives: the script debugger and profiler browsing calls, which do nothing in the game.
#include "natives/xsl_natives.h"

namespace xsl_nat_debug {
namespace {
// Answers the script's debugger and profiler browsing calls with fixed results and keeps no state,
// so no order of calls matters. The letter after f gives the parameter count, A for none up to D
// for three, as in fD_debugbrowseline.
constexpr TXslNativeName kNames[] = {
    {"fB_debugbrowsesync", SL_nativeArity(&fB_debugbrowsesync)},
    {"fA_debugbrowsecount", SL_nativeArity(&fA_debugbrowsecount)},
    {"fC_debugbrowseexpand", SL_nativeArity(&fC_debugbrowseexpand)},
    {"fB_debugbrowsecollapse", SL_nativeArity(&fB_debugbrowsecollapse)},
    {"fD_debugbrowseline", SL_nativeArity(&fD_debugbrowseline)},
    {"fB_debugbrowsetype", SL_nativeArity(&fB_debugbrowsetype)},
    {"fC_debugbrowsegetvalue", SL_nativeArity(&fC_debugbrowsegetvalue)},
    {"fC_debugbrowsesetvalue", SL_nativeArity(&fC_debugbrowsesetvalue)},
    {"fB_profilefind", SL_nativeArity(&fB_profilefind)},
    {"fC_profiledescription", SL_nativeArity(&fC_profiledescription)},
    {"fC_profilevalue", SL_nativeArity(&fC_profilevalue)},
};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_debug

int fB_debugbrowsesync(int) { return 0; }
int fA_debugbrowsecount() { return 0; }
int fC_debugbrowseexpand(int, int) { return 0; }
int fB_debugbrowsecollapse(int) { return 0; }
int fD_debugbrowseline(int, TXslString&, int) { return 0; }
int fB_debugbrowsetype(int) { return 0; }
int fC_debugbrowsegetvalue(int, TXslString&) { return 0; }
int fC_debugbrowsesetvalue(int, TXslString&) { return 0; }
// Gives -1 where the other calls give 0, so the answer cannot pass for index 0.
int fB_profilefind(TXslString&) { return -1; }
int fC_profiledescription(int, TXslString&) { return 0; }
// With no return value it answers through out: length 0 makes the text empty, while
// fC_profiledescription leaves its text as it was.
void fC_profilevalue(int, TXslString& out) { out.length = 0; }
