// Render front end: driver registry, enumeration, start with option retries, view mode and freeze frame.
#include "render/xrender.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "debug/lib/libmain.h"
#include "render/xbuf.h"

// Keeps the list of render drivers and routes calls to the chosen one through the global table
// GLrenderFunc. Enumerators are registered first, GLrenderInit(flags) runs them to rebuild the
// list, and a start by driver index then copies that driver's table here and calls its Init or
// InitWindow. Slots the driver leaves empty get front-end functions or stubs that crash with the
// slot's name, so they are filled only once a start has been tried. The freeze buffer is shared by
// the start, the two freeze slots and GLrenderExit.
TXrenderFunc GLrenderFunc{};

namespace XRender {
tRenderer rend[kMaxRenderers];
// Stays -1 until the first add or GLrenderInit(flags); validDriver then refuses every index.
int nrRend = -1;
TXrenderInfo info;
int viewMode = 0;

// Hands out the next entry of the fixed array, or null when it is full. The entry is reset because
// GLrenderInit(flags) only sets the count back and leaves old contents; the two info pointers must
// be set after that reset.
tRenderer* add() {
  if (nrRend < 0) nrRend = 0;
  if (nrRend >= kMaxRenderers) return nullptr;
  tRenderer& r = rend[nrRend++];
  r = tRenderer{};
  r.info.description = r.description;
  r.info.name = r.name;
  return &r;
}

// Keeps one entry per resolution and merges the depth bits: 640x480 added with depths 1 and then 2
// is a single mode with depths 3. New sizes go to the end, so mode indices already found stay
// valid.
void addMode(tRenderer& r, unsigned width, unsigned height, unsigned depths) {
  for (auto& m : r.modes)
    if (m.width == width && m.height == height) {
      m.depths |= depths;
      return;
    }
  r.modes.push_back({width, height, depths, 0});
}
}  // namespace XRender

namespace xrender {
namespace {

struct Enumerator {
  int order;
  unsigned flagMask;
  TXrenderEnumerator fn;
};
// The list is created on the first call, so an enumerator registered during the static
// initialisation of another source file finds it ready.
std::vector<Enumerator>& enumerators() {
  static std::vector<Enumerator> e;
  return e;
}

// Exists only after a GLrenderInit with kRenderFreeze; while it is null, storing and showing do
// nothing.
std::unique_ptr<CXbuf> pFreezeBuf;

// Slot names in the order GLrenderForEachSlot visits them.
constexpr std::array<const char*, kRenderSlots> kSlotNames = {"Init",
                                                              "InitWindow",
                                                              "Size",
                                                              "ReInit",
                                                              "Exit",
                                                              "Dump",
                                                              "Clear",
                                                              "ZIsNormal",
                                                              "Swap",
                                                              "Begin",
                                                              "End",
                                                              "Draw",
                                                              "Clut",
                                                              "DrawIndex",
                                                              "StateTexture",
                                                              "StateShading",
                                                              "StateVertexAlpha",
                                                              "StateAlphaBlend",
                                                              "StateFog",
                                                              "StateFogColor",
                                                              "StateCulling",
                                                              "StateSpecular",
                                                              "StateFilter",
                                                              "StateMipmap",
                                                              "StateZRead",
                                                              "StateZWrite",
                                                              "StateShader",
                                                              "StateTexAddress",
                                                              "StateAlphaTest",
                                                              "ShaderTable",
                                                              "ShaderTableCol",
                                                              "FogTableExp",
                                                              "FogTableExp2",
                                                              "FogTableLinear",
                                                              "TexInvalidate",
                                                              "GetBackBuffer",
                                                              "ViewMode",
                                                              "GetViewMode",
                                                              "GetFrontBuffer",
                                                              "FreezeStore",
                                                              "FreezeShow",
                                                              "Flush",
                                                              "alphaSort",
                                                              "Draw2",
                                                              "DrawIndex2",
                                                              "StateTexture2",
                                                              "StateTexAddress2",
                                                              "StateValid",
                                                              "StateSet",
                                                              "hasGammaControl",
                                                              "getGamma",
                                                              "setGamma",
                                                              "globalFilter",
                                                              "preload"};

// Decides in reportEmptySlots whether a driver with empty slots stops the program or is only
// logged.
bool emptySlotsFatal = false;

// The stub of slot I: fatal, naming the slot.
template <size_t I, class R, class... A>
R notImplemented(A...) {
  D_crash("RenderFunc %s not implemented", kSlotNames[I]);
  // Needed for the compiler only: a stub with a result must return something after the crash call.
  if constexpr (!std::is_void_v<R>) return R{};
}

// The stubs of every slot index for one signature; a slot takes the one of its own index.
template <class R, class... A>
R (*stubFor(size_t index))
(A...) {
  // A stub takes its index as a template argument, while FillEmpty knows it only at run time. So
  // one array per signature holds a stub for every index, and the lookup picks the one that names
  // the right slot.
  static constexpr auto stubs = []<size_t... I>(std::index_sequence<I...>) {
    return std::array<R (*)(A...), kRenderSlots>{&notImplemented<I, R, A...>...};
  }
  (std::make_index_sequence<kRenderSlots>());
  return stubs[index];
}

// Visitor for GLrenderForEachSlot; the parameter type of each slot lets the compiler deduce the
// signature its stub must have.
struct FillEmpty {
  size_t index = 0;
  template <class R, class... A>
  void operator()(R (*&slot)(A...)) {
    if (!slot) slot = stubFor<R, A...>(index);
    // Counts filled slots too, otherwise the index would drift from kSlotNames and a stub would
    // name the wrong slot.
    ++index;
  }
};

// The names of the table's empty slots, comma-separated.
std::string emptySlots(TXrenderFunc& f) {
  std::string names;
  size_t i = 0;
  GLrenderForEachSlot(f, [&](auto& slot) {
    // Relies on the visiting order matching kSlotNames; a slot added to the table needs its name
    // at the same place there.
    if (!slot) names += (names.empty() ? "" : ", ") + std::string(kSlotNames[i]);
    ++i;
  });
  return names;
}

void reportEmptySlots(int driver, const std::string& empty) {
  if (empty.empty()) return;
  const char* name = XRender::rend[driver].name;
  if (emptySlotsFatal) D_crash("render: Treiber %s ohne %s", name, empty.c_str());
  D_safelog("render: Treiber %s ohne %s\n", name, empty.c_str());
}

// Mode -1 steps on through 0, 1, 2 and back to 0; other values are stored as given.
void renderViewMode(int mode) { XRender::viewMode = mode == -1 ? (XRender::viewMode + 1) % 3 : mode; }
int renderGetViewMode() { return XRender::viewMode; }

// Copies between the back buffer and the freeze buffer; nothing without a freeze buffer.
void freezeCopy(bool store) {
  if (!pFreezeBuf) return;
  // The back buffer object is owned here and is destroyed on return, after the copy. The copied
  // area has the size of the freeze buffer.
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

// Front-end slots and the crash stub into the empty slots, then the table into GLrenderFunc. Returns the
// names of the slots the driver left empty.
std::string prepareTable(int driver) {
  // A reference into the registry, so the four front-end functions stay in the driver's table and
  // are found filled at the next start.
  TXrenderFunc& f = XRender::rend[driver].info.functions;
  if (!f.ViewMode) f.ViewMode = renderViewMode;
  if (!f.GetViewMode) f.GetViewMode = renderGetViewMode;
  if (!f.FreezeStore) f.FreezeStore = renderFreezeStore;
  if (!f.FreezeShow) f.FreezeShow = renderFreezeShow;
  // Has to come after the front-end slots, which would otherwise be listed as missing, and before
  // the stubs, which would hide the gaps.
  std::string empty = emptySlots(f);
  // The stubs go into the running copy only, so the driver's table still shows its empty slots next time.
  GLrenderFunc = f;
  FillEmpty fill;
  GLrenderForEachSlot(GLrenderFunc, fill);
  return empty;
}

bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // At least one name has ended here, so this is true only if both have; "abc" and "abcd" differ.
  return *a == *b;
}

}  // namespace
}  // namespace xrender

// Keeps the list sorted by order, with equal orders in the sequence they were registered: a new 10
// goes between an existing 10 and 20.
void GLrenderAddEnumerator(int order, unsigned flagMask, TXrenderEnumerator fn) {
  using namespace xrender;
  auto& e = enumerators();
  // Removing first means that registering a function again moves it instead of running it twice.
  // It must precede the search, as erasing invalidates iterators.
  GLrenderRemoveEnumerator(fn);
  const auto at = std::find_if(e.begin(), e.end(), [&](const Enumerator& x) { return x.order > order; });
  e.insert(at, {order, flagMask, fn});
}

void GLrenderRemoveEnumerator(TXrenderEnumerator fn) {
  using namespace xrender;
  std::erase_if(enumerators(), [&](const Enumerator& x) { return x.fn == fn; });
}

// Starts the driver list afresh, so indices from an earlier run no longer count. A flagMask of 0
// means the enumerator runs whatever the flags are. Enumerators must not register or remove others
// while they run, since that would change the list being walked.
void GLrenderInit(unsigned flags) {
  using namespace xrender;
  XRender::nrRend = 0;
  for (const auto& e : enumerators())
    if (e.flagMask == 0 || (flags & e.flagMask)) e.fn(flags);
}

TXrenderInfo* GLrenderEnum(int driver) {
  using namespace xrender;
  return validDriver(driver) ? &XRender::rend[driver].info : nullptr;
}

// Ignores case and returns the first match, or -1 for a null or unknown name; the index is the one
// the start functions take.
int GLrenderFind(const char* name) {
  using namespace xrender;
  if (!name) return -1;
  for (int i = 0; i < XRender::nrRend; ++i)
    if (equalNoCase(XRender::rend[i].name, name)) return i;
  return -1;
}

// Reads one mode, so a caller can count mode up from 0 until false comes back; width and height
// are left untouched then.
bool GLrenderEnum(int driver, int mode, unsigned& width, unsigned& height) {
  using namespace xrender;
  if (!validDriver(driver)) return false;
  const auto& modes = XRender::rend[driver].modes;
  if (mode < 0 || size_t(mode) >= modes.size()) return false;
  width = modes[size_t(mode)].width;
  height = modes[size_t(mode)].height;
  return true;
}

// Inverse of the mode query above: gives the index of an exact size match, or -1. Depths play no
// part.
int GLrenderFind(int driver, unsigned width, unsigned height) {
  using namespace xrender;
  if (!validDriver(driver)) return -1;
  const auto& modes = XRender::rend[driver].modes;
  for (size_t i = 0; i < modes.size(); ++i)
    if (modes[i].width == width && modes[i].height == height) return int(i);
  return -1;
}

bool GLrenderInit(HWND hwnd, int driver, int mode, int flags) {
  using namespace xrender;
  if (!validDriver(driver)) {
    D_safelog("render: kein Treiber %i\n", driver);
    return false;
  }
  // The table is replaced before the driver starts, so it stays this driver's even if all attempts
  // fail.
  const std::string empty = prepareTable(driver);
  bool started = false;
  for (int j = 0; j < 8 && !started; ++j) {
    // The bits of j choose the options to give up: 0 tries everything asked for, 1 drops triple, 5
    // drops triple and true colour, 7 all three. kRenderFreeze is dropped each time because the
    // front end provides the freeze buffer itself.
    const int drop =
        kRenderFreeze | ((j & 1) ? kRenderTriple : 0) | ((j & 2) ? kRenderZ32 : 0) | ((j & 4) ? kRenderTrueColor : 0);
    started = GLrenderFunc.Init(hwnd, driver, mode, flags & ~drop);
  }
  if (!started) return false;
  // Reported only after a successful start, so a driver that fails to start is not blamed for its
  // gaps.
  reportEmptySlots(driver, empty);
  // Comes after the start because the buffer takes its size from the running driver.
  if (flags & kRenderFreeze) {
    unsigned w = 0, h = 0;
    GLrenderFunc.Size(w, h);
    pFreezeBuf = std::make_unique<CXbuf>(int(w), int(h), 0ul);
  }
  return true;
}

bool GLrenderInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags) {
  using namespace xrender;
  if (!validDriver(driver)) {
    D_safelog("render: kein Treiber %i\n", driver);
    return false;
  }
  const std::string empty = prepareTable(driver);
  // A window start gets a single attempt with no options given up, and no freeze buffer is made
  // for it.
  if (!GLrenderFunc.InitWindow(hwnd, driver, width, height, flags & ~kRenderFreeze)) return false;
  reportEmptySlots(driver, empty);
  return true;
}

void GLrenderEmptySlotsFatal(bool on) {
  using namespace xrender;
  emptySlotsFatal = on;
}

void GLrenderExit() {
  using namespace xrender;
  // The slot is still empty if no start was ever tried, so it is tested before the call.
  if (GLrenderFunc.Exit) GLrenderFunc.Exit();
  pFreezeBuf.reset();
}

TXrenderInfo* GLrenderInfo() { return &XRender::info; }

// The buffer stays owned here: the pointer is null without one and ends with GLrenderExit or when
// a later start makes a new buffer.
CXbuf* GLrenderFreezeBuffer() {
  using namespace xrender;
  return pFreezeBuf.get();
}
