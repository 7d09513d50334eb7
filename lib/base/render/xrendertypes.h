// Render types: the driver function table, the driver capability record, the driver registry entry, screen
// modes, the transformed vertex and the numbers (primitives, blend factors, compare functions, vertex bits)
// that cross the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CXbuf;

namespace platform {
struct NativeWindow;  // the platform's window; opaque to the engine
class Surface;
}  // namespace platform
// The window a driver draws into; null for headless drivers and in tests.
using HWND = platform::NativeWindow*;

// Primitive types of Draw and DrawIndex.
using D3DPRIMITIVETYPE = int;
inline constexpr int kPrimPointList = 1;
inline constexpr int kPrimLineList = 2;
inline constexpr int kPrimLineStrip = 3;
inline constexpr int kPrimTriangleList = 4;
inline constexpr int kPrimTriangleStrip = 5;
inline constexpr int kPrimTriangleFan = 6;

// Blend factors of StateAlphaBlend.
inline constexpr int kBlendZero = 1;
inline constexpr int kBlendOne = 2;
inline constexpr int kBlendSrcColor = 3;
inline constexpr int kBlendInvSrcColor = 4;
inline constexpr int kBlendSrcAlpha = 5;
inline constexpr int kBlendInvSrcAlpha = 6;
inline constexpr int kBlendDestAlpha = 7;
inline constexpr int kBlendInvDestAlpha = 8;
inline constexpr int kBlendDestColor = 9;
inline constexpr int kBlendInvDestColor = 10;

// Compare functions of StateZRead and StateAlphaTest.
inline constexpr int kCmpNever = 1;
inline constexpr int kCmpLess = 2;
inline constexpr int kCmpEqual = 3;
inline constexpr int kCmpLessEqual = 4;
inline constexpr int kCmpGreater = 5;
inline constexpr int kCmpNotEqual = 6;
inline constexpr int kCmpGreaterEqual = 7;
inline constexpr int kCmpAlways = 8;

// Flexible vertex format bits of Draw2 and DrawIndex2.
inline constexpr unsigned kFvfXyz = 0x2;
inline constexpr unsigned kFvfXyzRhw = 0x4;
inline constexpr unsigned kFvfNormal = 0x10;
inline constexpr unsigned kFvfDiffuse = 0x40;
inline constexpr unsigned kFvfSpecular = 0x80;
inline constexpr unsigned kFvfTexCountShift = 8;

// Options of Init and InitWindow.
inline constexpr int kRenderTriple = 1;
inline constexpr int kRenderTrueColor = 2;
inline constexpr int kRenderZBuffer = 0x10;
inline constexpr int kRenderFreeze = 0x20;
inline constexpr int kRenderZ32 = 0x40;

// A transformed, lit vertex: screen position, reciprocal w, colours, texture coordinates.
struct D3DTLVERTEX {
  float sx, sy, sz, rhw;
  uint32_t color, specular;
  float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

// The 54 driver entries, in slot order.
struct TXrenderFunc {
  bool (*Init)(HWND, int driver, int mode, int flags);
  bool (*InitWindow)(HWND, int driver, unsigned width, unsigned height, int flags);
  void (*Size)(unsigned& width, unsigned& height);
  void (*ReInit)();
  void (*Exit)();
  void (*Dump)();
  void (*Clear)(bool zOnly);
  bool (*ZIsNormal)();
  void (*Swap)(unsigned x, unsigned y);
  void (*Begin)();
  void (*End)();
  void (*Draw)(D3DPRIMITIVETYPE, D3DTLVERTEX*, unsigned long count);
  void (*Clut)(unsigned bitId);
  void (*DrawIndex)(D3DPRIMITIVETYPE, D3DTLVERTEX*, unsigned long nVertices, unsigned short* indices,
                    unsigned long nIndices);
  void (*StateTexture)(unsigned id, unsigned key);
  void (*StateShading)(bool gouraud);
  void (*StateVertexAlpha)(bool on);
  void (*StateAlphaBlend)(int src, int dst);
  void (*StateFog)(int mode);
  void (*StateFogColor)(unsigned r, unsigned g, unsigned b);
  void (*StateCulling)(bool on);
  void (*StateSpecular)(int on);
  void (*StateFilter)(int filter);
  void (*StateMipmap)(int from, int to);
  void (*StateZRead)(int func);
  void (*StateZWrite)(bool on);
  void (*StateShader)(int shader);
  void (*StateTexAddress)(int mode);
  void (*StateAlphaTest)(int func, int ref);
  void (*ShaderTable)(int n, unsigned long* table);
  void (*ShaderTableCol)(int n, unsigned long r, unsigned long g, unsigned long b);
  void (*FogTableExp)(float density);
  void (*FogTableExp2)(float density);
  void (*FogTableLinear)(float start, float end);
  void (*TexInvalidate)(unsigned id, unsigned key);
  std::unique_ptr<CXbuf> (*GetBackBuffer)();
  void (*ViewMode)(int mode);
  int (*GetViewMode)();
  // The surface on screen, shared; unlocking it shows what was drawn into it (SurfaceOwner).
  std::shared_ptr<platform::Surface> (*GetFrontBuffer)();
  void (*FreezeStore)();
  void (*FreezeShow)();
  void (*Flush)();
  void (*alphaSort)(int mode);
  void (*Draw2)(D3DPRIMITIVETYPE, unsigned fvf, void* vertices, unsigned count);
  void (*DrawIndex2)(D3DPRIMITIVETYPE, unsigned fvf, void* vertices, unsigned nVertices, unsigned short* indices,
                     unsigned nIndices);
  void (*StateTexture2)(int stage, unsigned id, unsigned key);
  void (*StateTexAddress2)(int stage, int mode);
  bool (*StateValid)(int state);
  void (*StateSet)(int state);
  unsigned (*hasGammaControl)();
  void (*getGamma)(int& brightness, int& gamma);
  void (*setGamma)(int brightness, int gamma);
  void (*globalFilter)(int level);
  void (*preload)(unsigned id, unsigned key);
};
inline constexpr int kRenderSlots = 54;
static_assert(sizeof(TXrenderFunc) == kRenderSlots * sizeof(void (*)()));

// Calls f on every slot of a table, in slot order.
template <class F>
void GLrenderForEachSlot(TXrenderFunc& t, F&& f) {
  f(t.Init), f(t.InitWindow), f(t.Size), f(t.ReInit), f(t.Exit), f(t.Dump), f(t.Clear), f(t.ZIsNormal);
  f(t.Swap), f(t.Begin), f(t.End), f(t.Draw), f(t.Clut), f(t.DrawIndex), f(t.StateTexture), f(t.StateShading);
  f(t.StateVertexAlpha), f(t.StateAlphaBlend), f(t.StateFog), f(t.StateFogColor), f(t.StateCulling);
  f(t.StateSpecular), f(t.StateFilter), f(t.StateMipmap), f(t.StateZRead), f(t.StateZWrite), f(t.StateShader);
  f(t.StateTexAddress), f(t.StateAlphaTest), f(t.ShaderTable), f(t.ShaderTableCol), f(t.FogTableExp);
  f(t.FogTableExp2), f(t.FogTableLinear), f(t.TexInvalidate), f(t.GetBackBuffer), f(t.ViewMode);
  f(t.GetViewMode), f(t.GetFrontBuffer), f(t.FreezeStore), f(t.FreezeShow), f(t.Flush), f(t.alphaSort);
  f(t.Draw2), f(t.DrawIndex2), f(t.StateTexture2), f(t.StateTexAddress2), f(t.StateValid), f(t.StateSet);
  f(t.hasGammaControl), f(t.getGamma), f(t.setGamma), f(t.globalFilter), f(t.preload);
}

// A driver's capabilities, followed by its table.
struct TXrenderInfo {
  const char* description = nullptr;
  const char* name = nullptr;
  bool available = false;
  bool hardware = false;
  bool zBuffer = false;
  bool reserved = false;  // set by the hardware driver only; read by nobody
  bool vertexAlpha = false;
  bool textureAlpha = false;
  bool fogTable = false;
  bool fogVertex = false;
  bool specular = false;
  bool bilinear = false;
  bool mipmap = false;
  bool z32 = false;
  bool truecolor = false;
  bool rhwDepth = false;  // surfaces are ordered by the vertices' rhw alone, sz is not read (a span buffer)
  int maxTexture = 256;
  TXrenderFunc functions{};
};

// Bit depths as masks.
inline constexpr unsigned kDepth32 = 0x100;
inline constexpr unsigned kDepth24 = 0x200;
inline constexpr unsigned kDepth16 = 0x400;
inline constexpr unsigned kDepth8 = 0x800;

namespace XRender {

struct tScreenMode {
  unsigned width = 0, height = 0;
  unsigned depths = 0;  // bit-depth mask in which this size exists
  unsigned reserved = 0;
};

// One registry entry: a driver or device with its screen modes.
struct tRenderer {
  TXrenderInfo info;
  const unsigned char* displayGuid = nullptr;  // points at displayGuidBytes, null for the primary display
  std::array<unsigned char, 16> displayGuidBytes{};
  std::array<unsigned char, 16> deviceGuid{};
  unsigned renderDepths = 0;
  unsigned zDepths = 0;
  unsigned videoMemory = 0;
  char description[256] = {};
  char name[128] = {};
  std::vector<tScreenMode> modes;
  unsigned texCaps = 0;
  bool noZNeeded = false;
};

}  // namespace XRender
