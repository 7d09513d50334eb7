// OpenGL render driver, device half: listing, start in a window or full screen, shut-down, presentation,
// clearing, dumps, gamma, texture filter levels and the surfaces of the back and front buffer.
#include "render/opengl/xrender_ogl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/xoptions.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "render/opengl/xrender_ogl_internal.h"
#include "render/xbuf.h"
#include "render/xscrdump.h"

namespace ogl {

// The device record both halves of the driver share. A null dev.gpu means nothing is running,
// which is what the guards in the entry points test.
Device dev;
// Mip range for textures created from now on, read by create in the drawing half. Textures already
// in the cache keep the levels they were made with.
int mipmapFrom = 0, mipmapTo = 99;

namespace {

// Brightness, gamma, ramp and swap interval live outside dev and oglExit leaves them alone, so a
// restarted device presents with the same settings.
int nBrightness = 0, nGamma = 1;
platform::GpuGammaRamp gRamp = platform::identityGammaRamp();
bool gTrace = false;
int gSwapInterval = 1;

const TXdxhelpColor kColour8888 = GLdxhelpColor8888();

}  // namespace

void trace(const char* fmt, ...) {
  if (!gTrace) return;
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  D_safelog("%s", buf);
}

platform::GpuGammaRamp currentRamp() { return gRamp; }

}  // namespace ogl

using namespace ogl;

namespace {

void setOption(const char* name, int value) {
  if (GLoptionsGet(name) == kOptionUndefined) GLoptionsDefine(name);
  GLoptionsSet(name, value);
}

void applyGamma() { gRamp = GLrenderOGLGammaRamp(nBrightness, nGamma); }

// The front surface filled with the frame last presented, read once per presented frame.
void readFront() {
  // frontRead stays set until oglSwap presents the next frame, so pixels a caller has written into
  // the front surface are not overwritten by a second read.
  if (!dev.gpu || !dev.front || dev.frontRead) return;
  std::vector<uint32_t>& px = dev.pixels;
  dev.gpu->readPresented(px);
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  if (dev.front->lock(p, pitch) == platform::SurfaceResult::ok) {
    // Stops at the first row that px does not hold completely, so a short read leaves the
    // remaining rows as they were instead of copying past the vector's end.
    for (unsigned y = 0; y < dev.height && (y + 1) * dev.width <= px.size(); ++y)
      std::copy_n(px.data() + size_t(y) * dev.width, dev.width, reinterpret_cast<uint32_t*>(p + size_t(y) * pitch));
    dev.front->unlock();
  }
  dev.frontRead = true;
}

// The surface's pixels, opaque, into the device's pixel buffer (black where the surface does not lock).
const std::vector<uint32_t>& surfacePixels(platform::Surface& s) {
  // The result is a reference to dev.pixels, the buffer that readFront and GLrenderOGLBackLock
  // also fill, so it must be used up before either of them runs again.
  std::vector<uint32_t>& px = dev.pixels;
  px.assign(size_t(s.width()) * size_t(s.height()), 0);
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  if (s.lock(p, pitch) != platform::SurfaceResult::ok) return px;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      px[size_t(y) * size_t(s.width()) + size_t(x)] =
          reinterpret_cast<const uint32_t*>(p + size_t(y) * pitch)[x] | 0xFF000000u;
  s.unlock();
  return px;
}

// A surface owner callback that runs the driver's step unless the driver itself is already inside one (its own
// reads and writes of the surfaces lock them too).
std::function<void(platform::Surface&)> ownerCall(void (*step)()) {
  // The closure has one type, so its static flag is shared by the callbacks of both surfaces:
  // while one step runs, a lock or unlock of either surface starts no other step.
  return [step](platform::Surface&) {
    static bool inside = false;
    if (inside) return;
    inside = true;
    step();
    inside = false;
  };
}

// Opens the device and builds what depends on it; start must have filled in the window, size and
// renderer entry in dev. On false the parts already made stay in dev, and start calls oglExit to
// take them down.
bool commonStart(int flags) {
  dev.gpu = platform::gpuProvider().open(dev.hwnd);
  if (!dev.gpu) {
    D_safelog("OpenGL: kein Gerät\n");
    return false;
  }
  applyGamma();
  dev.filterLevel = 7;
  int zBits = 0;
  if ((flags & kRenderZBuffer) && !dev.rend->noZNeeded) zBits = GLrenderOGLDepthBits(dev.gpu->depthFormats(), flags);
  if (!dev.gpu->createTarget(int(dev.width), int(dev.height), zBits)) {
    D_safelog("OpenGL: kein Ziel %ux%u z%i\n", dev.width, dev.height, zBits);
    return false;
  }
  dev.gotZ = flags & kRenderZBuffer;
  int texSize = 0, texBits = 0;
  GLrenderOGLTexOptions(platform::windowSystem().videoMemory(), texSize, texBits);
  setOption("render_tex_size", texSize);
  setOption("render_tex_bits", texBits);
  if (dev.gotZ) {
    rs(platform::gpurs::zEnable, 1);
    rs(platform::gpurs::zWriteEnable, 1);
    dev.gpu->clear(false, true, 0, 1.0f);
  }
  const auto offered = dev.gpu->textureFormats();
  // Maps a record number, as formatRecord in the drawing half returns it, to the format kind
  // looked up here. The two orders differ from record 2 on: record 2 is kind 6, record 3 is kind 2
  // and record 6 is kind 5.
  constexpr int kinds[7] = {0, 1, 6, 2, 3, 4, 5};
  for (int i = 0; i < 7; ++i) {
    dev.format[size_t(i)] = {};
    dev.haveFormat[size_t(i)] = GLdxhelpFindTextureFormat(kinds[i], offered, dev.rend->texCaps, dev.format[size_t(i)]);
  }
  // The order matters here: info must be in place before oglStateMipmap, which reads info.mipmap,
  // and gotZ before resetStates, whose defaults choose the depth comparison by it.
  XRender::info = dev.rend->info;
  if (!dev.gotZ) XRender::info.zBuffer = false;
  resetStates();
  rs(platform::gpurs::colorKeyEnable, 0);
  oglStateMipmap(0, 99);
  XRender::viewMode = 0;
  GLbitSetFormat(0xFF0000, 0xFF00, 0xFF);
  const auto fmt = platform::PixelFormat::rgb32();
  dev.back = std::make_shared<platform::Surface>(int(dev.width), int(dev.height), fmt);
  dev.front = std::make_shared<platform::Surface>(int(dev.width), int(dev.height), fmt);
  dev.back->setOwner({ownerCall(GLrenderOGLBackLock), ownerCall(GLrenderOGLBackUnlock)});
  dev.front->setOwner({ownerCall(GLrenderOGLFrontLock), ownerCall(GLrenderOGLFrontUnlock)});
  dev.backOut = dev.frontRead = false;
  dev.gpu->setSwapInterval(gSwapInterval);
  return true;
}

// Also cleans up after a start that failed half way, so each step has to cope with parts that were
// never made. Textures go first because releaseAt hands them back through dev.gpu. A surface that
// a caller still holds lives on through its shared pointer, and its callbacks do nothing once
// dev.gpu is null.
void oglExit() {
  releaseTextures();
  dev.gpu.reset();
  dev.back.reset();
  dev.front.reset();
  dev.backOut = dev.frontRead = dev.inScene = false;
  GLxassertDD(nullptr);
  platform::windowSystem().showCursor(true);
  GLbitSetFormat();
}

// Records the start parameters in dev, where commonStart and a later oglReInit read them, and
// refuses to run over a device that is already open. driver must be a valid index into
// XRender::rend.
bool start(HWND hwnd, int driver, int flags, bool window, unsigned w, unsigned h, int mode) {
  if (dev.gpu) {
    D_safelog("OpenGL: läuft schon\n");
    return false;
  }
  dev.hwnd = hwnd, dev.driver = driver, dev.mode = mode, dev.flags = flags, dev.window = window;
  dev.rend = &XRender::rend[driver];
  dev.width = w, dev.height = h;
  GLdxhelpInitDD(hwnd, window, w, h);
  if (window) platform::windowSystem().showCursor(true);
  if (!commonStart(flags)) {
    oglExit();
    return false;
  }
  return true;
}

bool oglInit(HWND hwnd, int driver, int mode, int flags) {
  unsigned w = 0, h = 0;
  if (!GLrenderEnum(driver, mode, w, h)) return false;
  return start(hwnd, driver, flags, false, w, h, mode);
}

bool oglInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags) {
  return start(hwnd, driver, flags, true, width, height, -1);
}

void oglSize(unsigned& w, unsigned& h) { w = dev.width, h = dev.height; }

void oglReInit() {
  // Saved because commonStart sets the mip range back to 0..99; the last line restores the
  // caller's range after the restart.
  const int from = mipmapFrom, to = mipmapTo;
  const HWND hwnd = dev.hwnd;
  const int driver = dev.driver, mode = dev.mode, flags = dev.flags;
  const bool window = dev.window;
  const unsigned w = dev.width, h = dev.height;
  oglExit();
  if (window)
    GLrenderInitWindow(hwnd, driver, w, h, flags);
  else
    GLrenderInit(hwnd, driver, mode, flags);
  mipmapFrom = from, mipmapTo = to;
}

void oglDump() {
  if (!dev.gpu) return;
  readFront();
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  if (dev.front->lock(p, pitch) != platform::SurfaceResult::ok) return;
  GLscrdumpDumpTGA(p, dev.width, dev.height, pitch, kColour8888, nullptr);
  dev.front->unlock();
}

void oglClear(bool zOnly) {
  if (!dev.gpu || (zOnly && !dev.gotZ)) return;
  syncBack();
  // Triangles batched before the clear must reach the device first, or they would be drawn on top
  // of the cleared target. Transparent polygons already collected are not affected and still
  // appear at oglEnd.
  flushBatch();
  trace("Clear %i\n", zOnly);
  dev.gpu->clear(!zOnly, dev.gotZ, 0, 1.0f);
}

bool oglZIsNormal() { return true; }

void oglSwap(unsigned x, unsigned y) {
  if (!dev.gpu) return;
  syncBack();
  flushBatch();
  trace("Swap %u %u\n", x, y);
  // Kept for GLrenderOGLFrontUnlock, which shows an edited front surface at the same position.
  dev.swapX = int(x), dev.swapY = int(y);
  dev.gpu->present(int(x), int(y), gRamp);
  dev.frontRead = false;
  if (GLscrdumpAVIActive()) {
    std::vector<uint32_t> px;
    dev.gpu->readPresented(px);
    GLscrdumpAVIAdd(px.data(), dev.width * 4, kColour8888);
  }
}

void oglClut(unsigned) {}

// Both surfaces bring themselves up to date when locked and write back or show themselves when unlocked.
std::unique_ptr<CXbuf> oglGetBackBuffer() {
  if (!dev.back) return nullptr;
  return std::make_unique<CXbuf>(dev.back);
}

std::shared_ptr<platform::Surface> oglGetFrontBuffer() { return dev.front; }

unsigned oglHasGammaControl() { return 3; }
void oglGetGamma(int& b, int& g) { b = nBrightness, g = nGamma; }
void oglSetGamma(int b, int g) {
  // A gamma of -666 keeps the current one, so a caller can change the brightness alone.
  if (g == -666) g = nGamma;
  if (b == nBrightness && g == nGamma) return;
  // The device is not told here: oglSwap passes the new ramp with the next present.
  nBrightness = b, nGamma = g;
  applyGamma();
}
void oglGlobalFilter(int level) { dev.filterLevel = level; }
void oglNothingInt(int) {}
void oglShaderTable(int, unsigned long*) {}
void oglShaderTableCol(int, unsigned long, unsigned long, unsigned long) {}
void oglFogTable(float) {}
void oglFogTableLinear(float, float) {}

void enumerate(unsigned flags) { XRender::OGLenum(flags); }

}  // namespace

void GLrenderOGLfillFunc(TXrenderFunc& f) {
  f.Init = oglInit, f.InitWindow = oglInitWindow, f.Size = oglSize, f.ReInit = oglReInit, f.Exit = oglExit;
  f.Dump = oglDump, f.Clear = oglClear, f.ZIsNormal = oglZIsNormal, f.Swap = oglSwap, f.Begin = oglBegin;
  f.End = oglEnd, f.Draw = oglDraw, f.Clut = oglClut, f.DrawIndex = oglDrawIndex, f.StateTexture = oglStateTexture;
  f.StateShading = oglStateShading, f.StateVertexAlpha = oglStateVertexAlpha, f.StateAlphaBlend = oglStateAlphaBlend;
  f.StateFog = oglStateFog, f.StateFogColor = oglStateFogColor, f.StateCulling = oglStateCulling;
  f.StateSpecular = oglStateSpecular, f.StateFilter = oglNothingInt, f.StateMipmap = oglStateMipmap;
  f.StateZRead = oglStateZRead, f.StateZWrite = oglStateZWrite, f.StateShader = oglNothingInt;
  f.StateTexAddress = oglStateTexAddress, f.StateAlphaTest = oglStateAlphaTest, f.ShaderTable = oglShaderTable;
  f.ShaderTableCol = oglShaderTableCol, f.FogTableExp = oglFogTable, f.FogTableExp2 = oglFogTable;
  f.FogTableLinear = oglFogTableLinear, f.TexInvalidate = oglTexInvalidate, f.GetBackBuffer = oglGetBackBuffer;
  f.GetFrontBuffer = oglGetFrontBuffer, f.Flush = oglFlush, f.alphaSort = oglAlphaSort, f.Draw2 = oglDraw2;
  f.DrawIndex2 = oglDrawIndex2, f.StateTexture2 = oglStateTexture2, f.StateTexAddress2 = oglStateTexAddress2;
  f.StateValid = oglStateValid, f.StateSet = oglStateSet, f.hasGammaControl = oglHasGammaControl;
  f.getGamma = oglGetGamma, f.setGamma = oglSetGamma, f.globalFilter = oglGlobalFilter, f.preload = oglPreload;
}

bool GLrenderOGLList(const TXoglDevice& d, unsigned, XRender::tRenderer& r) {
  if (!d.usable) return false;
  std::snprintf(r.description, sizeof r.description, "%s", d.renderer.empty() ? "OpenGL" : d.renderer.c_str());
  std::snprintf(r.name, sizeof r.name, "%s", "display/OpenGL");
  // These pointers aim into r itself, so a copy of the entry still points at the old one's text
  // until they are set again, as OGLenum does after its copy.
  r.info.description = r.description;
  r.info.name = r.name;
  r.texCaps = kTexCapsAlpha | kTexCapsTransparency;
  r.renderDepths = kDepth16 | kDepth32;
  r.zDepths = kDepth16 | kDepth24;
  // Saturates instead of wrapping: 8 GB would otherwise be stored as 0.
  r.videoMemory = unsigned(std::min<uint64_t>(d.videoMemory, 0xFFFFFFFFu));
  r.noZNeeded = false;
  TXrenderInfo& i = r.info;
  i.available = i.hardware = i.zBuffer = i.reserved = true;
  i.vertexAlpha = i.textureAlpha = i.fogVertex = i.specular = i.bilinear = i.mipmap = true;
  i.fogTable = false;
  i.z32 = r.zDepths & (kDepth24 | kDepth32);
  i.truecolor = r.renderDepths & (kDepth24 | kDepth32);
  i.maxTexture = std::max(256, std::min(d.maxTextureSize, 4096));
  r.modes.clear();
  for (const auto& m : d.modes) XRender::addMode(r, unsigned(m.width), unsigned(m.height), kDepth16 | kDepth32);
  if (r.modes.empty()) return false;
  GLrenderOGLfillFunc(i.functions);
  return true;
}

void XRender::OGLenum(unsigned flags) {
  const platform::GpuDeviceInfo probe = platform::gpuProvider().probe();
  TXoglDevice d;
  d.usable = probe.usable, d.renderer = probe.renderer, d.failure = probe.failure;
  d.maxTextureSize = probe.maxTextureSize;
  d.videoMemory = platform::windowSystem().videoMemory();
  if (d.usable) d.modes = platform::windowSystem().displayModes();
  if (!d.usable) {
    D_safelog("OpenGL: nicht verfügbar (%s)\n", d.failure.c_str());
    return;
  }
  XRender::tRenderer probeEntry;
  if (!GLrenderOGLList(d, flags, probeEntry)) {
    D_safelog("OpenGL: keine Bildschirmauflösung\n");
    return;
  }
  XRender::tRenderer* r = XRender::add();
  if (!r) return;
  *r = probeEntry;
  r->info.description = r->description;
  r->info.name = r->name;
}

void GLrenderOGLRegister() { GLrenderAddEnumerator(0, 0, enumerate); }
void GLrenderOGLUnregister() { GLrenderRemoveEnumerator(enumerate); }

int GLrenderOGLDepthBits(const std::vector<int>& offered, int flags) {
  if (offered.empty()) return 0;
  // Each later match replaces the choice, so the last match wins and the first format is the
  // fallback. Offered {16, 24, 32} gives 32 with kRenderZ32 and 16 without it; offered {24} gives
  // 24 either way.
  int bits = offered.front();
  for (size_t i = 1; i < offered.size(); ++i)
    if ((flags & kRenderZ32) ? offered[i] > 16 : offered[i] <= 16) bits = offered[i];
  return bits;
}

void GLrenderOGLTexOptions(uint64_t bytes, int& texSize, int& texBits) {
  // The thresholds are 5 MB and 2 MB for the size, 9 MB and 3 MB for the bits; 4 MB thus gives
  // size 1 and bits 1.
  texSize = bytes >= 5242880 ? 2 : bytes >= (2u << 20) ? 1 : 0;
  texBits = bytes >= (9u << 20) ? 2 : bytes >= (3u << 20) ? 1 : 0;
}

platform::GpuGammaRamp GLrenderOGLGammaRamp(int brightness, int gamma) {
  // b lifts the black end and e bends the curve. Brightness 0 with gamma 1 gives b = 0 and e = 1,
  // so entry i is i * 257, a straight ramp; gamma 301 gives e of about 0.5, which raises entry 64
  // from 16448 to about 32800.
  const double b = brightness * 0.0001, e = 1.0 - (gamma - 1) * 0.0016666667;
  platform::GpuGammaRamp r;
  for (size_t i = 0; i < 256; ++i) {
    const double v = std::round((b + std::pow(double(i) / 255.0, e) * (1.0 - b)) * 65535.0);
    const auto entry = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    for (auto& channel : r) channel[i] = entry;
  }
  return r;
}

void GLrenderOGLSwapInterval(int interval) {
  ogl::gSwapInterval = interval ? 1 : 0;
  if (dev.gpu) dev.gpu->setSwapInterval(ogl::gSwapInterval);
}

void GLrenderTraceDX6(bool on) { ogl::gTrace = on; }
bool GLrenderTraceDX6() { return ogl::gTrace; }

// A region lock (the lens-flare probe's few pixels) reads and writes back only its rectangle: a whole frame
// each way costs more than the frame's drawing.
void GLrenderOGLBackLock() {
  if (!dev.gpu || !dev.back) return;
  // Pixels still out from an earlier lock are written back first and the batch is drawn, so the
  // read below sees them. Transparent polygons wait for oglEnd and are not in it.
  syncBack();
  flushBatch();
  const std::optional<platform::SurfaceRect> region = dev.back->lockRegion();
  // A region with left 10, top 20, right 14 and bottom 23 gives w = 4 and h = 3: twelve packed
  // pixels in px, whose row 1 lands in surface row 21 from x = 10.
  const int left = region ? region->left : 0, top = region ? region->top : 0;
  const int w = region ? region->right - left : int(dev.width), h = region ? region->bottom - top : int(dev.height);
  std::vector<uint32_t>& px = dev.pixels;
  if (region)
    dev.gpu->readTargetRect(left, top, w, h, px);
  else
    dev.gpu->readTarget(px);
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  if (dev.back->lock(p, pitch) == platform::SurfaceResult::ok) {
    for (int y = 0; y < h && size_t(y + 1) * size_t(w) <= px.size(); ++y)
      std::copy_n(px.data() + size_t(y) * size_t(w), w,
                  reinterpret_cast<uint32_t*>(p + size_t(top + y) * pitch) + left);
    dev.back->unlock();
  }
  dev.backRegion = region;
  dev.backOut = true;
}

void GLrenderOGLBackUnlock() {
  if (!dev.gpu || !dev.back || !dev.backOut) return;
  // Cleared before the write so that a nested syncBack finds nothing to do.
  dev.backOut = false;
  if (!dev.backRegion) {
    dev.gpu->writeTarget(surfacePixels(*dev.back));
    return;
  }
  const platform::SurfaceRect r = *dev.backRegion;
  dev.backRegion.reset();
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t>& px = dev.pixels;
  px.resize(size_t(w) * size_t(h));
  unsigned char* p = nullptr;
  unsigned pitch = 0;
  if (dev.back->lock(p, pitch) != platform::SurfaceResult::ok) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(y) * size_t(w) + size_t(x)] =
          reinterpret_cast<const uint32_t*>(p + size_t(r.top + y) * pitch)[r.left + x] | 0xFF000000u;
  dev.back->unlock();
  dev.gpu->writeTargetRect(r.left, r.top, w, h, px);
}

void GLrenderOGLFrontLock() { readFront(); }

void GLrenderOGLFrontUnlock() {
  if (!dev.gpu || !dev.front) return;
  readFront();
  dev.gpu->writePresented(surfacePixels(*dev.front), dev.swapX, dev.swapY, gRamp);
}

platform::Gpu* GLrenderOGLGpu() { return dev.gpu.get(); }

namespace ogl {
// Costs almost nothing when no pixels are out, since backOut is tested first; the entries that
// draw, clear or present therefore call it before they touch the target.
void syncBack() { GLrenderOGLBackUnlock(); }
}  // namespace ogl
