// Natives: loading and unloading the script's level together with the services laid over its box (object grid,
// ambient sound, force fields, navigation). Unloading keeps the data until the next load or the exit handler.
#include "natives/xsl_nat_lev1load.h"

#include "debug/lib/libmain.h"
#include "level/xforcefield.h"
#include "level/xlev1_load.h"
#include "level/xnav.h"
#include "level/xobjlist.h"
#include "natives/xsl_nat_hooks.h"

namespace xsl_nat_lev1load {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fC_lev1load", SL_nativeArity(&fC_lev1load)},
    {"fA_lev1unload", SL_nativeArity(&fA_lev1unload)},
};
static_assert(SL_nativeNamesFit(kNames));

constexpr int kGridCells[3] = {50, 50, 10};
constexpr int kAmbientCell = 4;

TXlev1Loaded& record() {
  static TXlev1Loaded loaded;
  return loaded;
}

bool mustUnload = false;
bool loadedNow = false;

void endServices() {
  GLforcefieldExit();
  GLslHooks().ambientExit();
  GLobjlist.exit();
  GLlev1Unload(record());
}

}  // namespace
}  // namespace xsl_nat_lev1load

void fC_lev1load(uint32_t id, uint32_t sub) {
  using namespace xsl_nat_lev1load;
  if (mustUnload || loadedNow) {
    mustUnload = false;
    if (loadedNow) GLnavExit();
    endServices();
  }
  GLlev1Load(id, sub, record());
  const TXlev1& h = record().level.header();
  const CXvec3 min{h.boxMin[0], h.boxMin[1], h.boxMin[2]}, max{h.boxMax[0], h.boxMax[1], h.boxMax[2]};
  GLobjlist.init(min, max, kGridCells);
  GLslHooks().ambientInit(min, max, kAmbientCell);
  GLforcefieldInit(min, max);
  GLnavInit(min, max);
  loadedNow = true;
}

void fA_lev1unload() {
  using namespace xsl_nat_lev1load;
  if (!loadedNow) return;
  GLnavExit();
  loadedNow = false;
  mustUnload = true;
  pLoaded = nullptr;
}

void GLslLevelExit() {
  using namespace xsl_nat_lev1load;
  if (loadedNow) {
    GLnavExit();
    loadedNow = false;
    mustUnload = true;
  }
  if (!mustUnload) return;
  mustUnload = false;
  endServices();
}

bool GLslLevelLoaded() {
  using namespace xsl_nat_lev1load;
  return loadedNow;
}
