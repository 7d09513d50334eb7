// OpenGL render driver: lists the one OpenGL device, starts it in a window or full screen, presents through a
// gamma ramp, and draws through the GPU layer with cached states, batches, a texture cache and back-to-front
// transparent polygons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/window.h"
#include "render/xrender.h"

namespace XRender {
// Lists the OpenGL device (registered as the first enumerator).
void OGLenum(unsigned flags);
}  // namespace XRender

// Joins every enumeration from now on (programs call it once); Unregister stops it.
void GLrenderOGLRegister();
void GLrenderOGLUnregister();
// Puts the driver's functions into every slot but the front end's four.
void GLrenderOGLfillFunc(TXrenderFunc& f);

// What the probe found about the device, the input of the listing rule.
struct TXoglDevice {
  bool usable = false;  // an OpenGL 3.3 core context
  std::string renderer, failure;
  int maxTextureSize = 0;
  std::vector<platform::DisplayMode> modes;
  uint64_t videoMemory = 0;
};
// Fills a registry entry for the device; false when it is not listed (no context, or no mode).
bool GLrenderOGLList(const TXoglDevice& device, unsigned flags, XRender::tRenderer& r);
// Depth bits of the offered formats a start with these flags takes; 0 for none offered.
int GLrenderOGLDepthBits(const std::vector<int>& offered, int flags);
// Texture options for an amount of texture memory: render_tex_size and render_tex_bits.
void GLrenderOGLTexOptions(uint64_t bytes, int& texSize, int& texBits);
// The ramp for brightness (0..10000) and gamma (1..); entry i of each channel.
platform::GpuGammaRamp GLrenderOGLGammaRamp(int brightness, int gamma);

// Swap interval of the presentation: 1 (the default) waits for the display, 0 does not; kept across starts.
void GLrenderOGLSwapInterval(int interval);

// While set, every device call is logged.
void GLrenderTraceDX6(bool on);
bool GLrenderTraceDX6();

// The surfaces' owner callbacks: the back buffer's lock flushes and reads the target back, its unlock draws it
// back (depth untouched); the front buffer's lock reads the frame last presented, its unlock shows it again.
void GLrenderOGLBackLock();
void GLrenderOGLBackUnlock();
void GLrenderOGLFrontLock();
void GLrenderOGLFrontUnlock();

// The running device, or null (tests and tools).
platform::Gpu* GLrenderOGLGpu();
