// Recording render driver: every slot logs its call; buffers are memory surfaces.
#include "render/xrender_rec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/xbuf.h"
#include "render/xrender.h"
#include "render/xscrdump.h"

namespace xrender_rec {
namespace {

// Implements a render driver without graphics hardware: calls end up as text lines or, in counting
// mode, as sums. All slots work on the one state object returned here, which the test fills with
// answers beforehand and reads afterwards. Registration makes an enumerator list the driver with
// its function table; Init or InitWindow then creates the back and front surfaces, Swap copies
// back to front, and Exit drops both. Point lists are the only primitives that reach pixels, and
// only when the test has supplied a depth image of matching size.
TXrenderRec& rec() {
  static TXrenderRec r;
  return r;
}

// Primitives made by n vertices (or indices) of a primitive type.
uint64_t primitivesOf(D3DPRIMITIVETYPE t, unsigned long n) {
  // For indexed draws n is the index count: a triangle list of 6 indices gives 2 primitives, a
  // strip of 6 gives 4. Leftover elements are dropped by the division, and the guards on strips
  // and fans keep the unsigned subtraction from wrapping when n is too small.
  switch (t) {
    case kPrimPointList:
      return n;
    case kPrimLineList:
      return n / 2;
    case kPrimLineStrip:
      return n > 0 ? n - 1 : 0;
    case kPrimTriangleList:
      return n / 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan:
      return n > 2 ? n - 2 : 0;
    default:
      return 0;
  }
}

// Whether s starts with prefix; inline, since the counting mode asks it for every call a benchmark makes.
constexpr bool startsWith(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (*s != *prefix) return false;
  return true;
}

// In counting mode: adds a call by its name and tells the caller to log nothing.
bool counted(const char* name) {
  // The name may be a whole format string, since log passes its fmt; only the prefix matters.
  // StateValid and StateSet therefore count as state changes too.
  TXrenderRec& r = rec();
  if (!r.counting) return false;
  ++r.counts.calls;
  if (startsWith(name, "State") || startsWith(name, "alphaSort")) ++r.counts.stateChanges;
  return true;
}

// Counts a draw call and its geometry in one step. The draw slots ask this before building any
// text, and a true result must end the slot, or a later log would count the same call twice.
bool countedDraw(D3DPRIMITIVETYPE t, unsigned long vertices, unsigned long primitiveElements) {
  if (!counted("Draw")) return false;
  rec().counts.vertices += vertices;
  rec().counts.primitives += primitivesOf(t, primitiveElements);
  return true;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void log(const char* fmt, ...) {
  // Tested before any formatting, so counting mode costs no vsnprintf and no string. Logged text
  // longer than 4095 characters is cut off; the draw slots that list vertices build a std::string
  // instead, as their length has no bound.
  if (counted(fmt)) return;
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  rec().calls.emplace_back(buf);
}

// Fields appear in the order of the struct, colours as 8 hex digits. %g keeps 6 significant
// digits, so floats that differ only beyond that log the same text.
std::string vertexText(const D3DTLVERTEX& v) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " (%g,%g,%g,%g,%08x,%08x,%g,%g)", v.sx, v.sy, v.sz, v.rhw, v.color, v.specular, v.tu,
                v.tv);
  return buf;
}

// Shared second half of Init and InitWindow; the caller must have set width and height already, as
// the surfaces take their size from them. A refusal by initAnswer returns before anything is
// replaced, so earlier surfaces and the current driver info stay.
bool start(int driver, int flags) {
  TXrenderRec& r = rec();
  const bool ok = r.initAnswer ? r.initAnswer(flags) : true;
  if (!ok) return false;
  r.back = std::make_shared<platform::Surface>(int(r.width), int(r.height), r.format);
  r.front = std::make_shared<platform::Surface>(int(r.width), int(r.height), r.format);
  // Unlocks of the front surface are counted through its owner callback, so a test can tell how
  // often a real screen would have been refreshed.
  r.front->setOwner({nullptr, [](platform::Surface&) { ++rec().frontUnlocks; }});
  platform::setDisplayFormat(r.format);
  XRender::info = XRender::rend[driver].info;
  // Reports a z-buffer only if the caller asked for one, although the registry entry offers it.
  if (!(flags & kRenderZBuffer)) XRender::info.zBuffer = false;
  return true;
}

bool recInit(HWND, int driver, int mode, int flags) {
  log("Init %i %i 0x%02x", driver, mode, unsigned(flags));
  unsigned w = 0, h = 0;
  // When the driver has no such mode the size stays as the test left it, and start still runs.
  if (GLrenderEnum(driver, mode, w, h)) rec().width = w, rec().height = h;
  return start(driver, flags);
}
bool recInitWindow(HWND, int driver, unsigned w, unsigned h, int flags) {
  log("InitWindow %i %u %u 0x%02x", driver, w, h, unsigned(flags));
  rec().width = w, rec().height = h;
  return start(driver, flags);
}
void recSize(unsigned& w, unsigned& h) {
  w = rec().width, h = rec().height;
  log("Size");
}
void recReInit() { log("ReInit"); }
void recExit() {
  log("Exit");
  // Releases only the recorder's share: a surface handed out by GetFrontBuffer lives on while its
  // holder keeps the pointer.
  rec().back.reset();
  rec().front.reset();
}
void recDump() {
  log("Dump");
  auto& f = rec().front;
  if (!f) return;
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  // From here a successful lock must be paired with the unlock at the end, which also adds to
  // frontUnlocks.
  if (f->lock(px, pitch) != platform::SurfaceResult::ok) return;
  // A palettised surface needs its 256 colours, 0xRRGGBB, spread into R, G, B bytes for the
  // palette overload; other formats are described by their shifts and losses. The null name lets
  // the dump pick the next free file name.
  const TXdxhelpColor c = GLbufColor(f->format());
  if (f->format().palettised()) {
    unsigned char rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = static_cast<unsigned char>(f->palette()[size_t(i)] >> 16);
      rgb[3 * i + 1] = static_cast<unsigned char>(f->palette()[size_t(i)] >> 8);
      rgb[3 * i + 2] = static_cast<unsigned char>(f->palette()[size_t(i)]);
    }
    GLscrdumpDumpTGA(px, unsigned(f->width()), unsigned(f->height()), pitch, rgb, nullptr);
  } else {
    GLscrdumpDumpTGA(px, unsigned(f->width()), unsigned(f->height()), pitch, c, nullptr);
  }
  f->unlock();
}
void recClear(bool zOnly) {
  log("Clear %i", zOnly);
  // Only colour is cleared. The depth image is the test's input and keeps its values even when
  // zOnly is set.
  if (!zOnly && rec().back) rec().back->fill(nullptr, 0);
}
bool recZIsNormal() {
  log("ZIsNormal");
  return true;
}
void recSwap(unsigned x, unsigned y) {
  log("Swap %u %u", x, y);
  auto& r = rec();
  if (!r.back || !r.front) return;
  // Copies instead of exchanging the surfaces, so the back buffer still holds the frame after a
  // swap and pointers to either surface stay right. x and y are logged but do not move the
  // picture.
  r.front->bltFast(0, 0, *r.back, {0, 0, r.back->width(), r.back->height()}, false);
  // A running AVI capture takes its frame after the copy, so it records exactly what was just
  // presented.
  if (GLscrdumpAVIActive()) {
    unsigned char* px = nullptr;
    unsigned pitch = 0;
    if (r.front->lock(px, pitch) == platform::SurfaceResult::ok) {
      GLscrdumpAVIAdd(px, pitch, GLbufColor(r.front->format()));
      r.front->unlock();
    }
  }
}
void recBegin() { log("Begin"); }
void recEnd() { log("End"); }
// z is the new point's depth, stored the one in the depth image. With the default function,
// kCmpLessEqual, an equal depth passes. kCmpAlways and unknown numbers end in the default branch
// and pass as well.
bool depthPasses(int func, float z, float stored) {
  switch (func) {
    case kCmpNever:
      return false;
    case kCmpLess:
      return z < stored;
    case kCmpEqual:
      return z == stored;
    case kCmpLessEqual:
      return z <= stored;
    case kCmpGreater:
      return z > stored;
    case kCmpNotEqual:
      return z != stored;
    case kCmpGreaterEqual:
      return z >= stored;
    default:
      return true;
  }
}

// A channel of a 0xAARRGGBB colour into the bits of a mask.
uint32_t toMask(uint32_t argb, int shift, uint32_t mask) {
  // An absent channel contributes no bits; the early return also matters because the search for
  // the lowest set bit would never end on 0.
  if (!mask) return 0;
  const uint32_t c = (argb >> shift) & 0xFF;
  int low = 0, bits = 0;
  while (!((mask >> low) & 1)) ++low;
  while ((mask >> (low + bits)) & 1) ++bits;
  // Keeps the channel's top bits and moves them to the mask's place. For mask 0xF800, low is 11
  // and bits is 5, so 0xFF becomes 31 and then 0xF800. A mask wider than 8 bits gets the 8 bits at
  // its low end.
  return ((c >> (8 - std::min(bits, 8))) << low) & mask;
}

// Points that pass the depth image are written into the back buffer.
void rasterisePoints(const D3DTLVERTEX* v, unsigned long n) {
  TXrenderRec& r = rec();
  // The depth image must match the buffer size exactly, as it is indexed by y * width + x below;
  // an empty one switches rasterising off.
  if (r.depth.size() != size_t(r.width) * r.height || !r.back) return;
  unsigned char* px = nullptr;
  unsigned pitch = 0;
  if (r.back->lock(px, pitch) != platform::SurfaceResult::ok) return;
  const platform::PixelFormat& f = r.back->format();
  for (unsigned long i = 0; i < n; ++i) {
    // Written as a negated condition so that a NaN coordinate, for which every comparison is
    // false, is skipped too. The bounds make the conversion to unsigned valid; it drops the
    // fraction, so 12.9 lands in column 12.
    if (!(v[i].sx >= 0 && v[i].sy >= 0 && v[i].sx < float(r.width) && v[i].sy < float(r.height))) continue;
    const unsigned x = unsigned(v[i].sx), y = unsigned(v[i].sy);
    // The depth image is only read: a drawn point does not update it, so of two passing points on
    // one pixel the later one wins.
    if (!depthPasses(r.depthFunc, v[i].sz, r.depth[size_t(y) * r.width + x])) continue;
    const uint32_t c = v[i].color;
    const uint32_t value = toMask(c, 16, f.red) | toMask(c, 8, f.green) | toMask(c, 0, f.blue);
    // The pitch is in bytes and may exceed width times pixel size, hence the byte arithmetic;
    // memcpy then stores the value without assuming alignment. Formats of other than 2 or 4 bytes
    // per pixel get no pixels.
    unsigned char* at = px + size_t(y) * pitch + size_t(x) * size_t(f.bytes());
    if (f.bytes() == 2) {
      const uint16_t w = uint16_t(value);
      std::memcpy(at, &w, 2);
    } else if (f.bytes() == 4) {
      std::memcpy(at, &value, 4);
    }
  }
  r.back->unlock();
}

void recDraw(D3DPRIMITIVETYPE t, D3DTLVERTEX* v, unsigned long n) {
  // Drawn before the counting check returns, so the back buffer comes out the same in both modes.
  if (t == kPrimPointList) rasterisePoints(v, n);
  if (countedDraw(t, n, n)) return;
  std::string s = "Draw " + std::to_string(t) + " " + std::to_string(n);
  for (unsigned long i = 0; i < n; ++i) s += vertexText(v[i]);
  rec().calls.push_back(s);
}
void recClut(unsigned id) { log("Clut %08x", id); }
void recDrawIndex(D3DPRIMITIVETYPE t, D3DTLVERTEX* v, unsigned long nv, unsigned short* idx, unsigned long ni) {
  // Vertices and primitives come from different counts: 4 vertices with 6 indices of a triangle
  // list add 4 and 2. The log line lists the indices first, then the vertices.
  if (countedDraw(t, nv, ni)) return;
  std::string s = "DrawIndex " + std::to_string(t) + " " + std::to_string(nv) + " " + std::to_string(ni);
  for (unsigned long i = 0; i < ni; ++i) s += " " + std::to_string(idx[i]);
  for (unsigned long i = 0; i < nv; ++i) s += vertexText(v[i]);
  rec().calls.push_back(s);
}
void recStateTexture(unsigned id, unsigned key) { log("StateTexture %08x %u", id, key); }
void recStateShading(bool g) { log("StateShading %i", g); }
void recStateVertexAlpha(bool on) { log("StateVertexAlpha %i", on); }
void recStateAlphaBlend(int s, int d) { log("StateAlphaBlend %i %i", s, d); }
void recStateFog(int m) { log("StateFog %i", m); }
void recStateFogColor(unsigned r, unsigned g, unsigned b) { log("StateFogColor %u %u %u", r, g, b); }
void recStateCulling(bool on) { log("StateCulling %i", on); }
void recStateSpecular(int on) { log("StateSpecular %i", on); }
void recStateFilter(int f) { log("StateFilter %i", f); }
void recStateMipmap(int a, int b) { log("StateMipmap %i %i", a, b); }
void recStateZRead(int f) {
  // Takes effect in counting mode too, as it is set outside the log; rasterisePoints uses it from
  // the next point list on.
  rec().depthFunc = f;
  log("StateZRead %i", f);
}
void recStateZWrite(bool on) { log("StateZWrite %i", on); }
void recStateShader(int s) { log("StateShader %i", s); }
void recStateTexAddress(int m) { log("StateTexAddress %i", m); }
void recStateAlphaTest(int f, int ref) { log("StateAlphaTest %i %i", f, ref); }
void recShaderTable(int n, unsigned long*) { log("ShaderTable %i", n); }
void recShaderTableCol(int n, unsigned long r, unsigned long g, unsigned long b) {
  log("ShaderTableCol %i %lu %lu %lu", n, r, g, b);
}
void recFogTableExp(float d) { log("FogTableExp %g", double(d)); }
void recFogTableExp2(float d) { log("FogTableExp2 %g", double(d)); }
void recFogTableLinear(float a, float b) { log("FogTableLinear %g %g", double(a), double(b)); }
void recTexInvalidate(unsigned id, unsigned key) { log("TexInvalidate %08x %u", id, key); }
std::unique_ptr<CXbuf> recGetBackBuffer() {
  log("GetBackBuffer");
  if (!rec().back) return nullptr;
  // The returned buffer is built on the recorder's own surface, so 2D drawing through it shows up
  // in the next Swap. Before Init and after Exit the result is null.
  return std::make_unique<CXbuf>(rec().back);
}
std::shared_ptr<platform::Surface> recGetFrontBuffer() {
  log("GetFrontBuffer");
  return rec().front;
}
void recFlush() { log("Flush"); }
void recAlphaSort(int m) { log("alphaSort %i", m); }
void recDraw2(D3DPRIMITIVETYPE t, unsigned fvf, void*, unsigned n) {
  if (countedDraw(t, n, n)) return;
  log("Draw2 %i 0x%x %u", t, fvf, n);
}
void recDrawIndex2(D3DPRIMITIVETYPE t, unsigned fvf, void*, unsigned nv, unsigned short*, unsigned ni) {
  // Returns early when counting; otherwise the log below runs its own counting test, which is
  // false then, and records the line.
  if (countedDraw(t, nv, ni)) return;
  log("DrawIndex2 %i 0x%x %u %u", t, fvf, nv, ni);
}
void recStateTexture2(int stage, unsigned id, unsigned key) { log("StateTexture2 %i %08x %u", stage, id, key); }
void recStateTexAddress2(int stage, int m) { log("StateTexAddress2 %i %i", stage, m); }
bool recStateValid(int s) {
  log("StateValid %i", s);
  // The range check comes first because stateValid has two elements; by default state 0 is valid,
  // while 1 and all others are not.
  return s >= 0 && s < 2 && rec().stateValid[s];
}
void recStateSet(int s) { log("StateSet %i", s); }
unsigned recHasGammaControl() {
  log("hasGammaControl");
  return rec().gammaControl;
}
void recGetGamma(int& b, int& g) {
  log("getGamma");
  // Without gamma control the caller's variables are left untouched, so they should hold usable
  // values beforehand.
  if (rec().gammaControl) b = rec().brightness, g = rec().gamma;
}
void recSetGamma(int b, int g) {
  log("setGamma %i %i", b, g);
  rec().brightness = b, rec().gamma = g;
}
void recGlobalFilter(int l) { log("globalFilter %i", l); }
void recPreload(unsigned id, unsigned key) { log("preload %08x %u", id, key); }

void enumerate(unsigned) {
  // Runs on every enumeration and adds a fresh entry each time; a null entry means there is no
  // room to list the driver.
  XRender::tRenderer* r = XRender::add();
  if (!r) return;
  std::snprintf(r->description, sizeof r->description, "%s", "Recording driver");
  std::snprintf(r->name, sizeof r->name, "%s", "REC");
  r->info.available = true;
  r->info.zBuffer = true;
  r->info.vertexAlpha = true;
  r->info.maxTexture = 1024;
  r->renderDepths = kDepth16 | kDepth32;
  r->noZNeeded = true;
  const unsigned sizes[][2] = {{640, 480}, {800, 600}, {64, 48}};
  // The bound of 3 protects the sizes table when a test sets modeCount higher; 0 lists the driver
  // without modes, and 1 lists only 640x480.
  for (int i = 0; i < rec().modeCount && i < 3; ++i) XRender::addMode(*r, sizes[i][0], sizes[i][1], kDepth16);
  r->info.functions = GLrenderRecTable();
}

}  // namespace
}  // namespace xrender_rec

// Compares plain text, so "Draw" also returns DrawIndex and Draw2 lines; "Draw " with the trailing
// space picks Draw alone. The result holds copies in call order and survives a reset.
std::vector<std::string> TXrenderRec::callsNamed(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

TXrenderRec& GLrenderRec() {
  using namespace xrender_rec;
  return rec();
}

void GLrenderRecRegister() {
  using namespace xrender_rec;
  GLrenderAddEnumerator(1000, 0, enumerate);
}
void GLrenderRecUnregister() {
  using namespace xrender_rec;
  // Must be given the same function that was registered, since that is what identifies the entry.
  GLrenderRemoveEnumerator(enumerate);
}
void GLrenderRecReset() {
  using namespace xrender_rec;
  // Assigns over the one static object, so references from GLrenderRec stay valid, while surfaces,
  // depth image, counts, counting mode and initAnswer all go back to their defaults.
  rec() = TXrenderRec{};
}

TXrenderFunc GLrenderRecTable() {
  using namespace xrender_rec;
  // Value-initialised, so the four slots not assigned below (ViewMode, GetViewMode, FreezeStore,
  // FreezeShow) are null rather than indeterminate.
  TXrenderFunc f{};
  f.Init = recInit, f.InitWindow = recInitWindow, f.Size = recSize, f.ReInit = recReInit, f.Exit = recExit;
  f.Dump = recDump, f.Clear = recClear, f.ZIsNormal = recZIsNormal, f.Swap = recSwap, f.Begin = recBegin;
  f.End = recEnd, f.Draw = recDraw, f.Clut = recClut, f.DrawIndex = recDrawIndex, f.StateTexture = recStateTexture;
  f.StateShading = recStateShading, f.StateVertexAlpha = recStateVertexAlpha, f.StateAlphaBlend = recStateAlphaBlend;
  f.StateFog = recStateFog, f.StateFogColor = recStateFogColor, f.StateCulling = recStateCulling;
  f.StateSpecular = recStateSpecular, f.StateFilter = recStateFilter, f.StateMipmap = recStateMipmap;
  f.StateZRead = recStateZRead, f.StateZWrite = recStateZWrite, f.StateShader = recStateShader;
  f.StateTexAddress = recStateTexAddress, f.StateAlphaTest = recStateAlphaTest, f.ShaderTable = recShaderTable;
  f.ShaderTableCol = recShaderTableCol, f.FogTableExp = recFogTableExp, f.FogTableExp2 = recFogTableExp2;
  f.FogTableLinear = recFogTableLinear, f.TexInvalidate = recTexInvalidate, f.GetBackBuffer = recGetBackBuffer;
  f.GetFrontBuffer = recGetFrontBuffer, f.Flush = recFlush, f.alphaSort = recAlphaSort, f.Draw2 = recDraw2;
  f.DrawIndex2 = recDrawIndex2, f.StateTexture2 = recStateTexture2, f.StateTexAddress2 = recStateTexAddress2;
  f.StateValid = recStateValid, f.StateSet = recStateSet, f.hasGammaControl = recHasGammaControl;
  f.getGamma = recGetGamma, f.setGamma = recSetGamma, f.globalFilter = recGlobalFilter, f.preload = recPreload;
  // View mode and freeze frame come from the front end.
  return f;
}
