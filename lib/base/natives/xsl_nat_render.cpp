// Natives: the render driver table as scripts use it (screen size, texture, points, view mode, gamma, filter).
#include "natives/xsl_natives.h"
#include "render/xrender.h"

namespace xsl_nat_render {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fA_renderheight", SL_nativeArity(&fA_renderheight)},
    {"fA_renderwidth", SL_nativeArity(&fA_renderwidth)},
    {"fB_rendersettexture", SL_nativeArity(&fB_rendersettexture)},
    {"fB_renderpoint3", SL_nativeArity(&fB_renderpoint3)},
    {"fC_renderpoint4", SL_nativeArity(&fC_renderpoint4)},
    {"fB_renderviewmode", SL_nativeArity(&fB_renderviewmode)},
    {"fA_renderhasgamma", SL_nativeArity(&fA_renderhasgamma)},
    {"fC_rendergetgamma", SL_nativeArity(&fC_rendergetgamma)},
    {"fC_rendersetgamma", SL_nativeArity(&fC_rendersetgamma)},
    {"fB_rendersetfilter", SL_nativeArity(&fB_rendersetfilter)},
};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_render

int fA_renderheight() {
  // Size hands back both dimensions through references, so both variables are needed although one
  // is returned. Starting at 0 gives the script 0 if the driver writes nothing.
  unsigned width = 0, height = 0;
  GLrenderFunc.Size(width, height);
  return int(height);
}
int fA_renderwidth() {
  unsigned width = 0, height = 0;
  GLrenderFunc.Size(width, height);
  return int(width);
}
// The second argument is fixed at 0, so scripts choose only the texture.
void fB_rendersettexture(uint32_t id) { GLrenderFunc.StateTexture(id, 0); }
// The parameter is a reference to an array of exactly three vertices, which matches the count
// passed to Draw: one triangle.
void fB_renderpoint3(D3DTLVERTEX (&points)[3]) { GLrenderFunc.Draw(kPrimTriangleList, points, 3); }
// The script chooses the primitive type but the count stays 4. As a strip or fan four vertices
// make two triangles; as a triangle list they make only one, and the fourth is left over.
void fC_renderpoint4(D3DTLVERTEX (&points)[4], int type) { GLrenderFunc.Draw(type, points, 4); }
void fB_renderviewmode(int mode) { GLrenderFunc.ViewMode(mode); }
// The driver's answer may be any nonzero number; comparing with 0 first reduces it to a plain yes
// or no.
int fA_renderhasgamma() { return SL_flag(GLrenderFunc.hasGammaControl() != 0); }
void fC_rendergetgamma(int& brightness, int& gamma) { GLrenderFunc.getGamma(brightness, gamma); }
void fC_rendersetgamma(int brightness, int gamma) { GLrenderFunc.setGamma(brightness, gamma); }
void fB_rendersetfilter(int level) { GLrenderFunc.globalFilter(level); }
