// Lightmap textures: base texels copied or mixed with the light layers, encoded as 5:5:5 with bit 15 set.
#include "level/xlev1_lightmap.h"

#include <cinttypes>
#include <cstring>

#include "debug/lib/libmain.h"

namespace xlev1_lightmap {
namespace {

template <class T>
void store(std::vector<uint8_t>& out, size_t at, T value) {
  // Copied bytewise because fields such as the one at payload + 10 are not 4-byte aligned; the
  // caller must already have sized the buffer for them.
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// A colour channel to 5 bits: 0..1 (0..2 at half intensity) onto 0..31. Layers with negative or NaN colours
// give 0 below the range (and for NaN), 31 above it.
uint16_t encode(float c, bool half) {
  if (!(c > 0.0f)) return 0;
  if (half) return c >= 2.0f ? 31 : uint16_t(c * 15.75f);
  // Truncating after 31.5 returns a stored channel k / 31 to k: 16 / 31 * 31.5 is 16.26, so 16.
  return c >= 1.0f ? 31 : uint16_t(c * 31.5f);
}

}  // namespace
}  // namespace xlev1_lightmap

std::vector<uint8_t> GLlev1LightmapMake(uint32_t rawId, std::span<const uint8_t> raw, const TXlev1LightLayer* layers,
                                        uint32_t levelFlags) {
  using namespace xlev1_lightmap;
  const CXlev1Bytes in(raw);
  if (raw.size() < 5)
    D_crash("Lightmap #%08x: raw entry shorter than its 5-byte header (%zu bytes)", rawId, raw.size());
  const uint64_t w = in.u16(0), h = in.u16(2), n = in.u8(4);
  const uint64_t texels = w * h;
  // Two base bytes per texel, then per layer a number byte and one intensity byte per texel: 4 x 2
  // with one layer needs 5 + 8 * 3 + 1 = 30. In 64 bits even the largest w, h and n cannot
  // overflow.
  const uint64_t need = 5 + texels * (2 + n) + n;
  if (raw.size() < need)
    D_crash("Lightmap #%08x: raw entry shorter than w, h, n say (%zu of %" PRIu64 " bytes for %" PRIu64 " x %" PRIu64
            ", %" PRIu64 " layers)",
            rawId, raw.size(), need, w, h, n);
  const size_t payload = 12;
  // With layers, the count sits at 14 and 8-byte number and stamp pairs follow from 18, so two
  // layers put the texels at 34.
  const size_t texelOffset = n ? 18 + 8 * n : 14;
  std::vector<uint8_t> out(payload + texelOffset + 2 * texels, 0);
  out[0] = 12, out[1] = 4, out[2] = 12, out[3] = 255, out[8] = 2;
  store(out, payload + 0, uint16_t(w));
  store(out, payload + 2, uint16_t(h));
  store(out, payload + 4, uint16_t(1));
  store(out, payload + 6, uint32_t(n ? kLev1LightmapFlags | kLev1LightmapLayered : kLev1LightmapFlags));
  store(out, payload + 10, uint32_t(texelOffset));
  const uint8_t* base = raw.data() + 5;
  uint8_t* texOut = out.data() + payload + texelOffset;
  if (n == 0) {
    std::memcpy(texOut, base, 2 * texels);  // the compiler stores them with bit 15 set
    return out;
  }
  store(out, payload + 14, uint32_t(n));
  const uint8_t* layerData = base + 2 * texels;
  for (uint64_t k = 0; k < n; ++k) {
    const uint8_t number = layerData[k * (1 + texels)];
    store(out, payload + 18 + 8 * k, uint32_t(number));
    // Records which colour was mixed in: once GLlev1LayerColourSet changes the layer, its stamp
    // differs from this one.
    store(out, payload + 22 + 8 * k, layers ? layers[number].stamp : 0u);
  }
  const bool half = levelFlags & kLev1FlagHalfIntensity;
  for (uint64_t t = 0; t < texels; ++t) {
    uint16_t v;
    std::memcpy(&v, base + 2 * t, 2);
    float c[3] = {float(v >> 10 & 31) / 31.0f, float(v >> 5 & 31) / 31.0f, float(v & 31) / 31.0f};
    for (uint64_t k = 0; k < n && layers; ++k) {
      const uint8_t* layer = layerData + k * (1 + texels);
      const TXlev1LightLayer& colour = layers[layer[0]];
      const float i = float(layer[1 + t]) / 255.0f;
      // The sum stays unclamped until encode, so a negative layer can darken an overbright one:
      // 0.8 + 0.5 - 0.4 gives 0.9, not the 0.6 that clamping at each step would leave.
      c[0] += i * colour.r, c[1] += i * colour.g, c[2] += i * colour.b;
    }
    const uint16_t texel = uint16_t(0x8000 | encode(c[0], half) << 10 | encode(c[1], half) << 5 | encode(c[2], half));
    std::memcpy(texOut + 2 * t, &texel, 2);
  }
  return out;
}

bool GLlev1LayerColourSet(TXlev1Loaded& level, int layer, float r, float g, float b) {
  if (layer < 0 || layer > 255) return false;
  TXlev1LightLayer& l = level.layers[layer];
  if (l.r == r && l.g == g && l.b == b) return false;
  l.r = r, l.g = g, l.b = b;
  // Incremented first, so stamp 0 is left to layers unchanged since loading.
  l.stamp = ++level.lightChange;
  return true;
}
