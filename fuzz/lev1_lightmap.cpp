// Fuzz target: a raw lightmap entry through the lightmap texture maker, with and without the half-intensity
// flag; a short entry must be rejected, never read past.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/xlev1_lightmap.h"
#include "debug/lib/libmain.h"

namespace {
struct Rejected {};
void onCrash(const char*, ...) { throw Rejected{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TXlev1LightLayer layers[256];
  for (int i = 0; i < 256; ++i) layers[i] = {float(i) / 255.0f, 0.5f, 1.0f, uint32_t(i)};
  D_crash = onCrash;
  try {
    const auto tex = GLlev1LightmapMake(0xC8000000u, std::span<const uint8_t>(data, size), layers, size & 1);
    if (tex.size() < 26) __builtin_trap();
  } catch (const Rejected&) {
  }
  return 0;
}
