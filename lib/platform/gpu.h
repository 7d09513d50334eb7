// GPU layer: the device calls of the hardware render driver (states by their device numbers, textures in the
// offered pixel formats, batched drawing of transformed vertices, a render target read and written back, and
// presentation through a gamma table), with a recording backend and the OpenGL one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

struct NativeWindow;

// Render states by the device's numbers.
namespace gpurs {
enum : int {
  texturePerspective = 4,
  zEnable = 7,
  fillMode = 8,
  shadeMode = 9,
  zWriteEnable = 14,
  alphaTestEnable = 15,
  srcBlend = 19,
  destBlend = 20,
  cullMode = 22,
  zFunc = 23,
  alphaRef = 24,
  alphaFunc = 25,
  ditherEnable = 26,
  alphaBlendEnable = 27,
  fogEnable = 28,
  specularEnable = 29,
  subpixel = 31,
  fogColor = 34,
  colorKeyEnable = 41,
};
}
// Texture stage states by the device's numbers.
namespace gpuss {
enum : int {
  colorOp = 1,
  colorArg1 = 2,
  colorArg2 = 3,
  alphaOp = 4,
  alphaArg1 = 5,
  alphaArg2 = 6,
  texCoordIndex = 11,
  address = 12,
  magFilter = 16,
  minFilter = 17,
  mipFilter = 18,
  mipLodBias = 19,
  maxMipLevel = 20,
  maxAnisotropy = 21,
};
}
// Stage operations and arguments.
inline constexpr uint32_t kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4, kOpModulate2x = 5,
                          kOpModulate4x = 6, kOpAdd = 7;
inline constexpr uint32_t kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2;
inline constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3;
inline constexpr uint32_t kFillWireframe = 2, kFillSolid = 3;

// Pixel-format flags of texture formats.
inline constexpr unsigned kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfPalette4 = 0x8, kPfPalette8 = 0x20,
                          kPfRgb = 0x40, kPfCompressed = 0x80, kPfYuv = 0x200, kPfZBuffer = 0x400, kPfPalette1 = 0x800,
                          kPfPalette2 = 0x1000, kPfZPixels = 0x2000;

struct GpuTextureFormat {
  unsigned flags = 0;
  int bits = 0;
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const GpuTextureFormat&) const = default;
  static GpuTextureFormat rgb565() { return {kPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0}; }
  static GpuTextureFormat argb1555() { return {kPfRgb | kPfAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}; }
  static GpuTextureFormat argb4444() { return {kPfRgb | kPfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000}; }
  static GpuTextureFormat argb8888() { return {kPfRgb | kPfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}; }
};

// 32-bit words of one transformed vertex of a flexible vertex format: position and reciprocal w, normal,
// diffuse, specular, two per texture coordinate set.
constexpr unsigned gpuVertexWords(unsigned fvf) {
  return ((fvf & 0x4) ? 4u : 0u) + ((fvf & 0x10) ? 3u : 0u) + ((fvf & 0x40) ? 1u : 0u) + ((fvf & 0x80) ? 1u : 0u) +
         2u * ((fvf >> 8) & 15u);
}

using GpuTexture = uint32_t;  // 0: none

struct GpuTextureDesc {
  int width = 0, height = 0, levels = 1;
  GpuTextureFormat format;
};

enum class GpuResult { ok, outOfMemory, tooBig, failed };

// 256 entries per channel, 0..65535.
using GpuGammaRamp = std::array<std::array<uint16_t, 256>, 3>;
GpuGammaRamp identityGammaRamp();

// What a device offers, found before any start.
struct GpuDeviceInfo {
  bool usable = false;  // an OpenGL 3.3 core context could be made
  std::string renderer;
  std::string failure;  // why not usable
  int maxTextureSize = 0;
};

class Gpu {
 public:
  virtual ~Gpu() = default;

  virtual std::vector<GpuTextureFormat> textureFormats() = 0;
  virtual std::vector<int> depthFormats() = 0;  // depth bits, in the order offered
  // The render target: rows top-down, colour opaque; depthBits 0 for none. False when it cannot be made.
  virtual bool createTarget(int width, int height, int depthBits) = 0;

  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  virtual void setRenderState(int state, uint32_t value) = 0;
  virtual void setStageState(int stage, int state, uint32_t value) = 0;
  virtual void setTexture(int stage, GpuTexture texture) = 0;
  // Draws transformed vertices of a flexible vertex format as the primitive type.
  virtual void draw(int primitive, unsigned fvf, const void* vertices, unsigned count) = 0;
  virtual void drawIndexed(int primitive, unsigned fvf, const void* vertices, unsigned nVertices,
                           const uint16_t* indices, unsigned nIndices) = 0;
  // Whether the current stage setup can be drawn; error gets a device code when not.
  virtual bool validate(uint32_t& error) = 0;
  virtual void clear(bool target, bool depth, uint32_t colour, float z) = 0;

  virtual GpuResult createTexture(const GpuTextureDesc& desc, GpuTexture& texture) = 0;
  // Level pixels in the texture's format, the level's size being the texture's halved `level` times (at least 1).
  virtual void uploadLevel(GpuTexture texture, int level, const void* pixels, unsigned pitch) = 0;
  virtual void releaseTexture(GpuTexture texture) = 0;

  // The target's colour (0xAARRGGBB, rows top-down); writing it back leaves the depth buffer as it is.
  virtual void readTarget(std::vector<uint32_t>& pixels) = 0;
  virtual void writeTarget(const std::vector<uint32_t>& pixels) = 0;
  // The same for a rectangle of w x h pixels at (x, y) inside the target (rows top-down, w pixels a row): a few
  // pixels read or written without moving the whole frame.
  virtual void readTargetRect(int x, int y, int w, int h, std::vector<uint32_t>& pixels) = 0;
  virtual void writeTargetRect(int x, int y, int w, int h, const std::vector<uint32_t>& pixels) = 0;
  // Keeps the target as the presented frame and shows it scaled into the window (aspect kept; a windowed
  // window shows it at (x, y)) through the gamma ramp.
  virtual void present(int x, int y, const GpuGammaRamp& ramp) = 0;
  // The presented frame (before gamma), and replacing it and showing it again.
  virtual void readPresented(std::vector<uint32_t>& pixels) = 0;
  virtual void writePresented(const std::vector<uint32_t>& pixels, int x, int y, const GpuGammaRamp& ramp) = 0;
  virtual void setSwapInterval(int interval) = 0;
};

// Makes devices: the headless one records, the real one draws through OpenGL.
class GpuProvider {
 public:
  virtual ~GpuProvider() = default;
  virtual GpuDeviceInfo probe() = 0;
  // A device drawing into the window (null window: off-screen only). Null when none can be made.
  virtual std::unique_ptr<Gpu> open(NativeWindow* window) = 0;
};

// Records every call as a text line; the test sets the answers (formats, validation, texture errors) and the
// pixels read back. Silent: records nothing (benchmarks).
class RecordingGpu final : public Gpu {
 public:
  struct DrawCall {
    int primitive = 0;
    unsigned fvf = 0, nVertices = 0;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> words;  // the vertices as 32-bit words
  };
  struct TextureRecord {
    GpuTextureDesc desc;
    std::vector<std::vector<unsigned char>> levels;  // uploaded rows, packed
  };

  std::vector<std::string> calls;
  std::vector<DrawCall> draws;
  bool silent = false;
  std::vector<GpuTextureFormat> formats{GpuTextureFormat::rgb565(), GpuTextureFormat::argb1555(),
                                        GpuTextureFormat::argb4444(), GpuTextureFormat::argb8888()};
  std::vector<int> depths{16, 24};
  int maxTexture = 4096;  // larger textures are too big
  bool targetAnswer = true;
  bool validAnswer = true;
  uint32_t validError = 0x88760818;
  std::function<GpuResult(const GpuTextureDesc&)> textureAnswer;  // null: ok
  int width = 0, height = 0, depthBits = 0;
  std::vector<uint32_t> target, presented;
  GpuGammaRamp lastRamp = identityGammaRamp();
  std::vector<std::pair<GpuTexture, TextureRecord>> textures;  // live ones

  // The calls that start with prefix.
  std::vector<std::string> callsNamed(const std::string& prefix) const;
  void forget() { calls.clear(), draws.clear(); }

  std::vector<GpuTextureFormat> textureFormats() override;
  std::vector<int> depthFormats() override;
  bool createTarget(int width, int height, int depthBits) override;
  void beginScene() override;
  void endScene() override;
  void setRenderState(int state, uint32_t value) override;
  void setStageState(int stage, int state, uint32_t value) override;
  void setTexture(int stage, GpuTexture texture) override;
  void draw(int primitive, unsigned fvf, const void* vertices, unsigned count) override;
  void drawIndexed(int primitive, unsigned fvf, const void* vertices, unsigned nVertices, const uint16_t* indices,
                   unsigned nIndices) override;
  bool validate(uint32_t& error) override;
  void clear(bool target, bool depth, uint32_t colour, float z) override;
  GpuResult createTexture(const GpuTextureDesc& desc, GpuTexture& texture) override;
  void uploadLevel(GpuTexture texture, int level, const void* pixels, unsigned pitch) override;
  void releaseTexture(GpuTexture texture) override;
  void readTarget(std::vector<uint32_t>& pixels) override;
  void writeTarget(const std::vector<uint32_t>& pixels) override;
  void readTargetRect(int x, int y, int w, int h, std::vector<uint32_t>& pixels) override;
  void writeTargetRect(int x, int y, int w, int h, const std::vector<uint32_t>& pixels) override;
  void present(int x, int y, const GpuGammaRamp& ramp) override;
  void readPresented(std::vector<uint32_t>& pixels) override;
  void writePresented(const std::vector<uint32_t>& pixels, int x, int y, const GpuGammaRamp& ramp) override;
  void setSwapInterval(int interval) override;

  const TextureRecord* texture(GpuTexture t) const;

 private:
  void log(std::string line);
  GpuTexture next_ = 1;
};

// Headless provider: a usable device named "Recording GPU" whose devices are RecordingGpus; `configure` runs on
// each new one and `last` is the newest.
class RecordingGpuProvider final : public GpuProvider {
 public:
  GpuDeviceInfo info{true, "Recording GPU", "", 4096};
  std::function<void(RecordingGpu&)> configure;
  RecordingGpu* last = nullptr;
  bool openAnswer = true;

  GpuDeviceInfo probe() override { return info; }
  std::unique_ptr<Gpu> open(NativeWindow* window) override;
};

Seam<GpuProvider>& gpuSeam();
inline GpuProvider& gpuProvider() { return gpuSeam().get(); }
// The default (headless) provider.
RecordingGpuProvider& headlessGpuProvider();

// Installs the OpenGL provider (real backend, libepoxy).
void installGlGpu();
// Names of render and stage states for logs ("CULLMODE"); the number for unknown ones.
std::string gpuStateName(int state);
std::string gpuStageStateName(int state);

}  // namespace platform
