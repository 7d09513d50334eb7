// OpenGL render driver: the state shared by its start/presentation half and its drawing half.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu.h"
#include "platform/surface.h"
#include "render/opengl/xrender_ogl.h"
#include "render/xdxhelp.h"

namespace ogl {

// The running device (one at a time).
struct Device {
  std::unique_ptr<platform::Gpu> gpu;
  HWND hwnd = nullptr;
  int driver = -1, mode = -1, flags = 0;
  bool window = false;
  unsigned width = 0, height = 0;
  XRender::tRenderer* rend = nullptr;
  bool gotZ = false;
  int filterLevel = 7;
  bool inScene = false;
  // Texture formats: records 0, 1 palettised kinds 0, 1; 2 kind 6; 3..6 kinds 2..5.
  std::array<platform::GpuTextureFormat, 7> format{};
  std::array<bool, 7> haveFormat{};
  std::shared_ptr<platform::Surface> back, front;
  bool backOut = false;      // the back surface holds the target until it is drawn back
  bool frontRead = false;    // the front surface holds the frame last presented
  int swapX = 0, swapY = 0;  // where the last frame went

  // Only this part of the back surface was read (a region lock); none: all of it.
  std::optional<platform::SurfaceRect> backRegion;
  // The pixels going between the surfaces and the GPU, kept from frame to frame (a whole frame each time a 2D pass
  // locks the back surface).
  std::vector<uint32_t> pixels;
};

extern Device dev;
extern int mipmapFrom, mipmapTo;

// Device calls that trace while GLrenderTraceDX6 is set and count the state changes.
void rs(int state, uint32_t value);
void ss(int stage, int state, uint32_t value);
void trace(const char* fmt, ...);

// Drawing half: the state cache back to unknown with the wanted defaults; the batch sent; every cached texture
// and palette released.
void resetStates();
void flushBatch();
void releaseTextures();
// Draws back a back surface handed out before.
void syncBack();
platform::GpuGammaRamp currentRamp();

}  // namespace ogl

// The drawing half's slots.
void oglBegin();
void oglEnd();
void oglDraw(D3DPRIMITIVETYPE, D3DTLVERTEX*, unsigned long);
void oglDrawIndex(D3DPRIMITIVETYPE, D3DTLVERTEX*, unsigned long, unsigned short*, unsigned long);
void oglDraw2(D3DPRIMITIVETYPE, unsigned, void*, unsigned);
void oglDrawIndex2(D3DPRIMITIVETYPE, unsigned, void*, unsigned, unsigned short*, unsigned);
void oglStateTexture(unsigned, unsigned);
void oglStateTexture2(int, unsigned, unsigned);
void oglStateShading(bool);
void oglStateVertexAlpha(bool);
void oglStateAlphaBlend(int, int);
void oglStateFog(int);
void oglStateFogColor(unsigned, unsigned, unsigned);
void oglStateCulling(bool);
void oglStateSpecular(int);
void oglStateMipmap(int, int);
void oglStateZRead(int);
void oglStateZWrite(bool);
void oglStateTexAddress(int);
void oglStateTexAddress2(int, int);
void oglStateAlphaTest(int, int);
void oglStateSet(int);
bool oglStateValid(int);
void oglTexInvalidate(unsigned, unsigned);
void oglFlush();
void oglAlphaSort(int);
void oglPreload(unsigned, unsigned);
