// GPU layer: the provider slot, the identity gamma ramp, state names and the recording device.
#include "platform/gpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Implements a graphics device that records instead of rendering. Calls are logged as text lines,
// draws also keep copies of their geometry, textures keep their uploaded levels, and two pixel
// buffers hold the target and the presented picture. Draws do not change the target; creating,
// clearing and writing it do, and presenting copies it to the second buffer. The provider creates
// the devices, and the GPU seam starts with that provider.
struct Named {
  int number;
  const char* name;
};

constexpr Named kRenderStates[] = {
    {gpurs::texturePerspective, "TEXTUREPERSPECTIVE"},
    {gpurs::zEnable, "ZENABLE"},
    {gpurs::fillMode, "FILLMODE"},
    {gpurs::shadeMode, "SHADEMODE"},
    {gpurs::zWriteEnable, "ZWRITEENABLE"},
    {gpurs::alphaTestEnable, "ALPHATESTENABLE"},
    {gpurs::srcBlend, "SRCBLEND"},
    {gpurs::destBlend, "DESTBLEND"},
    {gpurs::cullMode, "CULLMODE"},
    {gpurs::zFunc, "ZFUNC"},
    {gpurs::alphaRef, "ALPHAREF"},
    {gpurs::alphaFunc, "ALPHAFUNC"},
    {gpurs::ditherEnable, "DITHERENABLE"},
    {gpurs::alphaBlendEnable, "ALPHABLENDENABLE"},
    {gpurs::fogEnable, "FOGENABLE"},
    {gpurs::specularEnable, "SPECULARENABLE"},
    {gpurs::subpixel, "SUBPIXEL"},
    {gpurs::fogColor, "FOGCOLOR"},
    {gpurs::colorKeyEnable, "COLORKEYENABLE"},
};
constexpr Named kStageStates[] = {
    {gpuss::colorOp, "COLOROP"},
    {gpuss::colorArg1, "COLORARG1"},
    {gpuss::colorArg2, "COLORARG2"},
    {gpuss::alphaOp, "ALPHAOP"},
    {gpuss::alphaArg1, "ALPHAARG1"},
    {gpuss::alphaArg2, "ALPHAARG2"},
    {gpuss::texCoordIndex, "TEXCOORDINDEX"},
    {gpuss::address, "ADDRESS"},
    {gpuss::magFilter, "MAGFILTER"},
    {gpuss::minFilter, "MINFILTER"},
    {gpuss::mipFilter, "MIPFILTER"},
    {gpuss::mipLodBias, "MIPMAPLODBIAS"},
    {gpuss::maxMipLevel, "MAXMIPLEVEL"},
    {gpuss::maxAnisotropy, "MAXANISOTROPY"},
};

template <size_t N>
std::string nameOf(const Named (&table)[N], int number) {
  for (const Named& n : table)
    if (n.number == number) return n.name;
  // A number missing from the table is logged in decimal, so unknown states still show up.
  return std::to_string(number);
}

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}

// Each level halves the side but never goes below 1: a side of 4 gives 4, 2, 1 and again 1 at
// level 3.
int levelSide(int side, int level) { return std::max(1, side >> level); }

}  // namespace

std::string gpuStateName(int state) { return nameOf(kRenderStates, state); }
std::string gpuStageStateName(int state) { return nameOf(kStageStates, state); }

GpuGammaRamp identityGammaRamp() {
  GpuGammaRamp r;
  for (auto& channel : r)
    for (size_t i = 0; i < 256; ++i) channel[i] = static_cast<uint16_t>(i * 257);
  return r;
}

void RecordingGpu::log(std::string line) {
  if (!silent) calls.push_back(std::move(line));
}

std::vector<std::string> RecordingGpu::callsNamed(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

std::vector<GpuTextureFormat> RecordingGpu::textureFormats() { return formats; }
std::vector<int> RecordingGpu::depthFormats() { return depths; }

bool RecordingGpu::createTarget(int w, int h, int depth) {
  log("createTarget " + std::to_string(w) + "x" + std::to_string(h) + " z" + std::to_string(depth));
  // A refusal comes after logging and leaves the size and both buffers as they were.
  if (!targetAnswer) return false;
  width = w, height = h, depthBits = depth;
  // Starts as opaque black, and the presented picture is set to the same, so both buffers have the
  // new size before the first present.
  target.assign(size_t(w) * size_t(h), 0xFF000000u);
  presented = target;
  return true;
}

void RecordingGpu::beginScene() { log("beginScene"); }
void RecordingGpu::endScene() { log("endScene"); }

void RecordingGpu::setRenderState(int state, uint32_t value) {
  // Tested here as well as in log() so that a silent device does not spend time building the text.
  if (!silent) log(gpuStateName(state) + " " + (state == gpurs::fogColor ? hex(value) : std::to_string(value)));
}

void RecordingGpu::setStageState(int stage, int state, uint32_t value) {
  if (!silent) log("stage" + std::to_string(stage) + " " + gpuStageStateName(state) + " " + std::to_string(value));
}

void RecordingGpu::setTexture(int stage, GpuTexture texture) {
  if (!silent) log("setTexture " + std::to_string(stage) + " " + std::to_string(texture));
}

void RecordingGpu::draw(int primitive, unsigned fvf, const void* vertices, unsigned count) {
  // Silence drops the geometry record too, not just the log line.
  if (silent) return;
  log("draw " + std::to_string(primitive) + " 0x" + hex(fvf) + " " + std::to_string(count));
  const auto* w = static_cast<const uint32_t*>(vertices);
  // The vertices are copied as 32-bit words, so the record outlives the caller's buffer; the empty
  // index list marks a draw without indices.
  draws.push_back({primitive, fvf, count, {}, std::vector<uint32_t>(w, w + count * gpuVertexWords(fvf))});
}

void RecordingGpu::drawIndexed(int primitive, unsigned fvf, const void* vertices, unsigned nVertices,
                               const uint16_t* indices, unsigned nIndices) {
  if (silent) return;
  log("drawIndexed " + std::to_string(primitive) + " 0x" + hex(fvf) + " " + std::to_string(nVertices) + " " +
      std::to_string(nIndices));
  const auto* w = static_cast<const uint32_t*>(vertices);
  // Here the count is that of the vertices; the number of indices is the size of the copied list.
  draws.push_back({primitive, fvf, nVertices, std::vector<uint16_t>(indices, indices + nIndices),
                   std::vector<uint32_t>(w, w + nVertices * gpuVertexWords(fvf))});
}

bool RecordingGpu::validate(uint32_t& error) {
  log("validate");
  // On success error keeps whatever the caller had in it.
  if (!validAnswer) error = validError;
  return validAnswer;
}

void RecordingGpu::clear(bool t, bool depth, uint32_t colour, float z) {
  log("clear " + std::to_string(t) + " " + std::to_string(depth) + " " + hex(colour) + " " + std::to_string(z));
  // Alpha is forced to opaque, so 0x00112233 fills with 0xFF112233. No depth buffer is kept; depth
  // and z are only logged.
  if (t) std::fill(target.begin(), target.end(), colour | 0xFF000000u);
}

GpuResult RecordingGpu::createTexture(const GpuTextureDesc& desc, GpuTexture& texture) {
  log("createTexture " + std::to_string(desc.width) + "x" + std::to_string(desc.height) + " levels " +
      std::to_string(desc.levels) + " bits " + std::to_string(desc.format.bits) + " green " + hex(desc.format.green));
  // The size limit comes first, so textureAnswer is not asked about a texture that exceeds it.
  if (desc.width > maxTexture || desc.height > maxTexture) return GpuResult::tooBig;
  const GpuResult r = textureAnswer ? textureAnswer(desc) : GpuResult::ok;
  if (r != GpuResult::ok) return r;
  // An id is used up only on success; after a refusal the caller's variable is unchanged.
  texture = next_++;
  // At least one level is made, even for a description with 0 levels. The levels stay empty until
  // uploadLevel fills them.
  TextureRecord rec{desc, std::vector<std::vector<unsigned char>>(size_t(std::max(desc.levels, 1)))};
  textures.emplace_back(texture, std::move(rec));
  return GpuResult::ok;
}

void RecordingGpu::uploadLevel(GpuTexture texture, int level, const void* pixels, unsigned pitch) {
  log("upload " + std::to_string(texture) + " " + std::to_string(level));
  for (auto& [t, rec] : textures) {
    // An upload to an unknown texture or a level outside its list is logged but stores nothing.
    if (t != texture || level < 0 || size_t(level) >= rec.levels.size()) continue;
    const int w = levelSide(rec.desc.width, level), h = levelSide(rec.desc.height, level);
    // Bits are rounded up to whole bytes, so 15 bits take 2.
    const size_t row = size_t(w) * size_t((rec.desc.format.bits + 7) / 8);
    auto& out = rec.levels[size_t(level)];
    out.resize(row * size_t(h));
    const auto* src = static_cast<const unsigned char*>(pixels);
    // Rows are stored without padding: 3 pixels of 16 bits with a pitch of 8 copy 6 bytes and skip
    // 2.
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + row * size_t(y), src + size_t(pitch) * size_t(y), row);
  }
}

void RecordingGpu::releaseTexture(GpuTexture texture) {
  log("releaseTexture " + std::to_string(texture));
  std::erase_if(textures, [&](const auto& e) { return e.first == texture; });
}

// The pointer leads into the texture list, so do not keep it across a createTexture or
// releaseTexture.
const RecordingGpu::TextureRecord* RecordingGpu::texture(GpuTexture t) const {
  for (const auto& [id, rec] : textures)
    if (id == t) return &rec;
  return nullptr;
}

void RecordingGpu::readTarget(std::vector<uint32_t>& pixels) {
  log("readTarget");
  pixels = target;
}

void RecordingGpu::writeTarget(const std::vector<uint32_t>& pixels) {
  log("writeTarget");
  target = pixels;
}

namespace {
std::string rectText(int x, int y, int w, int h) {
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}
}  // namespace

void RecordingGpu::readTargetRect(int x, int y, int w, int h, std::vector<uint32_t>& pixels) {
  log("readTargetRect " + rectText(x, y, w, h));
  // Pixels outside the target stay 0, and a negative width or height gives an empty result.
  pixels.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // For negative coordinates this index wraps to a meaningless value, so it must not be used
      // before the bounds test below.
      const size_t at = size_t(y + r) * size_t(width) + size_t(x + c);
      if (x + c >= 0 && x + c < width && y + r >= 0 && y + r < height && at < target.size())
        pixels[size_t(r) * size_t(w) + size_t(c)] = target[at];
    }
}

void RecordingGpu::writeTargetRect(int x, int y, int w, int h, const std::vector<uint32_t>& pixels) {
  log("writeTargetRect " + rectText(x, y, w, h));
  // A buffer too short for the rectangle writes nothing at all, rather than a part of it.
  if (pixels.size() < size_t(std::max(w, 0)) * size_t(std::max(h, 0))) return;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const size_t at = size_t(y + r) * size_t(width) + size_t(x + c);
      if (x + c >= 0 && x + c < width && y + r >= 0 && y + r < height && at < target.size())
        target[at] = pixels[size_t(r) * size_t(w) + size_t(c)];
    }
}

void RecordingGpu::present(int x, int y, const GpuGammaRamp& ramp) {
  log("present " + std::to_string(x) + " " + std::to_string(y));
  presented = target;
  // The ramp is only stored; the presented pixels stay as drawn.
  lastRamp = ramp;
}

void RecordingGpu::readPresented(std::vector<uint32_t>& pixels) {
  log("readPresented");
  pixels = presented;
}

void RecordingGpu::writePresented(const std::vector<uint32_t>& pixels, int x, int y, const GpuGammaRamp& ramp) {
  log("writePresented " + std::to_string(x) + " " + std::to_string(y));
  // Replaces the presented picture alone; the target is untouched, and x and y are only logged.
  presented = pixels;
  lastRamp = ramp;
}

void RecordingGpu::setSwapInterval(int interval) { log("swapInterval " + std::to_string(interval)); }

std::unique_ptr<Gpu> RecordingGpuProvider::open(NativeWindow*) {
  if (!openAnswer) return nullptr;
  auto gpu = std::make_unique<RecordingGpu>();
  // Runs before the device is handed out, so its answers and limits are in place for the caller's
  // first call.
  if (configure) configure(*gpu);
  // A plain pointer to a device the caller owns; it must not be used once the caller has destroyed
  // it.
  last = gpu.get();
  return gpu;
}

RecordingGpuProvider& headlessGpuProvider() {
  static RecordingGpuProvider provider;
  return provider;
}

Seam<GpuProvider>& gpuSeam() {
  // The seam starts with the same object headlessGpuProvider() returns, so settings made there
  // affect devices opened through the seam.
  static Seam<GpuProvider> seam(headlessGpuProvider());
  return seam;
}

}  // namespace platform
