// Render front end: driver registry, enumeration, start with option retries, view mode and freeze frame.
#include "render/xrender.h"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <vector>

#include "debug/lib/libmain.h"
#include "render/xbuf.h"

TXrenderFunc GLrenderFunc{};

namespace XRender {
tRenderer rend[kMaxRenderers];
int nrRend = -1;
TXrenderInfo info;
int viewMode = 0;

tRenderer* add() {
  if (nrRend < 0) nrRend = 0;
  if (nrRend >= kMaxRenderers) return nullptr;
  tRenderer& r = rend[nrRend++];
  r = tRenderer{};
  r.info.description = r.description;
  r.info.name = r.name;
  return &r;
}

void addMode(tRenderer& r, unsigned width, unsigned height, unsigned depths) {
  for (auto& m : r.modes)
    if (m.width == width && m.height == height) {
      m.depths |= depths;
      return;
    }
  r.modes.push_back({width, height, depths, 0});
}
}  // namespace XRender

namespace {

struct Enumerator {
  int order;
  unsigned flagMask;
  TXrenderEnumerator fn;
};
std::vector<Enumerator>& enumerators() {
  static std::vector<Enumerator> e;
  return e;
}

std::unique_ptr<CXbuf> pFreezeBuf;

template <class R, class... A>
R notImplemented(A...) {
  D_crash("RenderFunc not implemented");
  if constexpr (!std::is_void_v<R>) return R{};
}

struct FillEmpty {
  template <class R, class... A>
  void operator()(R (*&slot)(A...)) const {
    if (!slot) slot = &notImplemented<R, A...>;
  }
};

void renderViewMode(int mode) { XRender::viewMode = mode == -1 ? (XRender::viewMode + 1) % 3 : mode; }
int renderGetViewMode() { return XRender::viewMode; }

// Copies between the back buffer and the freeze buffer; nothing without a freeze buffer.
void freezeCopy(bool store) {
  if (!pFreezeBuf) return;
  std::unique_ptr<CXbuf> back = GLrenderFunc.GetBackBuffer();
  if (!back) return;
  CXrect r;
  r.extent(pFreezeBuf->width, pFreezeBuf->height);
  if (store)
    pFreezeBuf->blit({0, 0}, *back, r, false);
  else
    back->blit({0, 0}, *pFreezeBuf, r, false);
}
void renderFreezeStore() { freezeCopy(true); }
void renderFreezeShow() { freezeCopy(false); }

bool validDriver(int driver) { return driver >= 0 && driver < XRender::nrRend; }

// Front-end slots and the crash stub into the empty slots, then the table into GLrenderFunc.
void prepareTable(int driver) {
  TXrenderFunc& f = XRender::rend[driver].info.functions;
  if (!f.ViewMode) f.ViewMode = renderViewMode;
  if (!f.GetViewMode) f.GetViewMode = renderGetViewMode;
  if (!f.FreezeStore) f.FreezeStore = renderFreezeStore;
  if (!f.FreezeShow) f.FreezeShow = renderFreezeShow;
  GLrenderForEachSlot(f, FillEmpty{});
  GLrenderFunc = f;
}

bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

void GLrenderAddEnumerator(int order, unsigned flagMask, TXrenderEnumerator fn) {
  auto& e = enumerators();
  GLrenderRemoveEnumerator(fn);
  const auto at = std::find_if(e.begin(), e.end(), [&](const Enumerator& x) { return x.order > order; });
  e.insert(at, {order, flagMask, fn});
}

void GLrenderRemoveEnumerator(TXrenderEnumerator fn) {
  std::erase_if(enumerators(), [&](const Enumerator& x) { return x.fn == fn; });
}

void GLrenderInit(unsigned flags) {
  XRender::nrRend = 0;
  for (const auto& e : enumerators())
    if (e.flagMask == 0 || (flags & e.flagMask)) e.fn(flags);
}

TXrenderInfo* GLrenderEnum(int driver) { return validDriver(driver) ? &XRender::rend[driver].info : nullptr; }

int GLrenderFind(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < XRender::nrRend; ++i)
    if (equalNoCase(XRender::rend[i].name, name)) return i;
  return -1;
}

bool GLrenderEnum(int driver, int mode, unsigned& width, unsigned& height) {
  if (!validDriver(driver)) return false;
  const auto& modes = XRender::rend[driver].modes;
  if (mode < 0 || size_t(mode) >= modes.size()) return false;
  width = modes[size_t(mode)].width;
  height = modes[size_t(mode)].height;
  return true;
}

int GLrenderFind(int driver, unsigned width, unsigned height) {
  if (!validDriver(driver)) return -1;
  const auto& modes = XRender::rend[driver].modes;
  for (size_t i = 0; i < modes.size(); ++i)
    if (modes[i].width == width && modes[i].height == height) return int(i);
  return -1;
}

bool GLrenderInit(HWND hwnd, int driver, int mode, int flags) {
  if (!validDriver(driver)) {
    D_safelog("render: kein Treiber %i\n", driver);
    return false;
  }
  prepareTable(driver);
  bool started = false;
  for (int j = 0; j < 8 && !started; ++j) {
    const int drop =
        kRenderFreeze | ((j & 1) ? kRenderTriple : 0) | ((j & 2) ? kRenderZ32 : 0) | ((j & 4) ? kRenderTrueColor : 0);
    started = GLrenderFunc.Init(hwnd, driver, mode, flags & ~drop);
  }
  if (!started) return false;
  if (flags & kRenderFreeze) {
    unsigned w = 0, h = 0;
    GLrenderFunc.Size(w, h);
    pFreezeBuf = std::make_unique<CXbuf>(int(w), int(h), 0ul);
  }
  return true;
}

bool GLrenderInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags) {
  if (!validDriver(driver)) {
    D_safelog("render: kein Treiber %i\n", driver);
    return false;
  }
  prepareTable(driver);
  return GLrenderFunc.InitWindow(hwnd, driver, width, height, flags & ~kRenderFreeze);
}

void GLrenderExit() {
  if (GLrenderFunc.Exit) GLrenderFunc.Exit();
  pFreezeBuf.reset();
}

TXrenderInfo* GLrenderInfo() { return &XRender::info; }

CXbuf* GLrenderFreezeBuffer() { return pFreezeBuf.get(); }
