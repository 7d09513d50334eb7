// Natives: text in the 3D scene. One shared 3D font is set to the font id at every call and measures or draws
// with the script transform. A font id that no container holds measures 0 and draws nothing (logged once).
#include <algorithm>
#include <set>
#include <string>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xfont3.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_font3 {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fD_font3strwidth", SL_nativeArity(&fD_font3strwidth)},     {"fB_font3height", SL_nativeArity(&fB_font3height)},
    {"fF_font3paraheight", SL_nativeArity(&fF_font3paraheight)}, {"fD_font3puts", SL_nativeArity(&fD_font3puts)},
    {"fF_font3putspara", SL_nativeArity(&fF_font3putspara)},
};
static_assert(SL_nativeNamesFit(kNames));

const TXslFont3Backend* gBackend = nullptr;

// The shared font set to id, or null when no container holds the id.
const CXfont3* font(uint32_t id) {
  static CXfont3 shared;
  unsigned kind = 0;
  if (!GLbitGetType(id, 0, &kind, nullptr)) {
    static std::set<uint32_t> logged;
    if (logged.insert(id).second) D_safelog("font3: Zeichensatz #%08x fehlt\n", id);
    return nullptr;
  }
  shared.setBit(id);
  return &shared;
}

std::string text(const TXslString& s) { return SL_strview(&s); }

}  // namespace
}  // namespace xsl_nat_font3

void GLslcppSetFont3Backend(const TXslFont3Backend* backend) {
  using namespace xsl_nat_font3;
  gBackend = backend;
}

float fD_font3strwidth(uint32_t id, TXslString& s, float spacing) {
  using namespace xsl_nat_font3;
  if (gBackend) return gBackend->width(id, text(s).c_str(), spacing);
  const CXfont3* f = font(id);
  return f ? f->width(text(s).c_str(), spacing) : 0.0f;
}

float fB_font3height(uint32_t id) {
  using namespace xsl_nat_font3;
  if (gBackend) return std::max(gBackend->height(id, 'A'), gBackend->height(id, 'y'));
  const CXfont3* f = font(id);
  return f ? std::max(f->height('A'), f->height('y')) : 0.0f;
}

float fF_font3paraheight(uint32_t id, TXslString& s, float width, int flags, float spacing) {
  using namespace xsl_nat_font3;
  const CXfont3* f = gBackend ? nullptr : font(id);
  return f ? f->height(text(s).c_str(), width, unsigned(flags), spacing) : 0.0f;
}

float fD_font3puts(uint32_t id, TXslString& s, float spacing) {
  using namespace xsl_nat_font3;
  if (gBackend) return gBackend->puts(id, GLslcppTransform(), text(s).c_str(), spacing);
  // Drawing needs the view the host gave the transform.
  const CXfont3* f = GLslcppTransform().camera ? font(id) : nullptr;
  return f ? f->puts(GLslcppTransform(), text(s).c_str(), spacing) : 0.0f;
}

float fF_font3putspara(uint32_t id, float width, TXslString& s, int flags, float spacing) {
  using namespace xsl_nat_font3;
  const CXfont3* f = gBackend || !GLslcppTransform().camera ? nullptr : font(id);
  return f ? f->puts(width, GLslcppTransform(), text(s).c_str(), unsigned(flags), spacing) : 0.0f;
}
