// Natives: the preload list.
#include "level/xpreload.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_preload {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fA_preloadclear", SL_nativeArity(&fA_preloadclear)},
    {"fB_preloadadd", SL_nativeArity(&fB_preloadadd)},
    {"fA_preloadcount", SL_nativeArity(&fA_preloadcount)},
    {"fB_preloadnowsimple", SL_nativeArity(&fB_preloadnowsimple)},
    {"fB_preload", SL_nativeArity(&fB_preload)},
};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_preload

void fA_preloadclear() { GLpreloadClear(); }
// Adding takes an id, while fB_preloadnowsimple and fB_preload take an index; both are plain
// integers, so the compiler will not catch a mix-up.
void fB_preloadadd(uint32_t id) { GLpreloadAdd(id); }
int fA_preloadcount() { return GLpreloadCount(); }
// The outcome reaches the script as a flag, whereas fB_preload below returns nothing.
int fB_preloadnowsimple(int index) { return SL_flag(GLpreloadNowSimple(index)); }
void fB_preload(int index) { GLpreload(index); }
