// Natives: image entries blitted onto the current blit buffer, unclipped, clipped to the 640 x 480 screen or
// to a given rectangle.
#include <cstring>

#include "data/xbit.h"
#include "natives/xsl_natives.h"
#include "render/xbuf.h"

namespace xsl_nat_blit {
namespace {
// Passes script blits on to the two engine blit functions, one solid and one transparent, each in
// three forms: without a rectangle, with the fixed screen rectangle, or with one built from the
// script's four edges. The size query stands apart and reads the dimensions straight from the
// entry's payload.
constexpr TXslNativeName kNames[] = {
    {"fD_blitsolid", SL_nativeArity(&fD_blitsolid)},         {"fD_blitsolidscr", SL_nativeArity(&fD_blitsolidscr)},
    {"fH_blitsolidclip", SL_nativeArity(&fH_blitsolidclip)}, {"fD_blittransp", SL_nativeArity(&fD_blittransp)},
    {"fD_blittranspscr", SL_nativeArity(&fD_blittranspscr)}, {"fH_blittranspclip", SL_nativeArity(&fH_blittranspclip)},
    {"fD_blitsize", SL_nativeArity(&fD_blitsize)},
};
static_assert(SL_nativeNamesFit(kNames));

constexpr CXrect kScreen{0, 0, 640, 480};
}  // namespace
}  // namespace xsl_nat_blit

void fD_blitsolid(uint32_t id, int x, int y) { GLblitSolid(CXpoint{x, y}, id, 0); }
void fD_blitsolidscr(uint32_t id, int x, int y) {
  using namespace xsl_nat_blit;
  GLblitSolid(kScreen, CXpoint{x, y}, id, 0);
}
void fH_blitsolidclip(uint32_t id, int x, int y, int left, int top, int right, int bottom) {
  GLblitSolid(CXrect{left, top, right, bottom}, CXpoint{x, y}, id, 0);
}
void fD_blittransp(uint32_t id, int x, int y) { GLblit(CXpoint{x, y}, id, 0); }
void fD_blittranspscr(uint32_t id, int x, int y) {
  using namespace xsl_nat_blit;
  GLblit(kScreen, CXpoint{x, y}, id, 0);
}
void fH_blittranspclip(uint32_t id, int x, int y, int left, int top, int right, int bottom) {
  GLblit(CXrect{left, top, right, bottom}, CXpoint{x, y}, id, 0);
}

void fD_blitsize(uint32_t id, int& width, int& height) {
  unsigned kind = 0, cls = 0;
  // Only kinds 0 and 4 are read for a size. For other kinds or a missing entry, width and height
  // keep the caller's values.
  if (!GLbitGetType(id, 0, &kind, &cls) || (kind != 0 && kind != 4)) return;
  const auto* entry = static_cast<const uint8_t*>(GLbitGet(id, 0, kind, cls));
  if (!entry) return;
  const uint8_t* p = entry + reinterpret_cast<const TXbitEntryHdr*>(entry)->length;  // the payload
  // Both sizes are 16-bit, low byte first; the bytes 0x80, 0x02 give 128 + 512 = 640. Reading
  // bytewise needs no alignment.
  width = p[0] | p[1] << 8;
  height = p[2] | p[3] << 8;
}
