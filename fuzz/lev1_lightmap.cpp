// Fuzz target: a raw lightmap entry through the lightmap generator, as the renderer asks for it: a level is
// loaded (light layers set), the input is served as the raw entry and the texture is fetched with GLbitGet,
// with and without the half-intensity flag, and light layers of every colour a script can set (negative, NaN,
// infinite). A short entry must be rejected, never read past, and leave no lock behind.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "bit_fuzz_support.h"
#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "level/xlev1_load.h"
#include "tools/lib/level/lev1_fixtures.h"
#include "tools/lib/level/lev1_testgen.h"

namespace {

constexpr uint32_t kLevel = 0x5000;
constexpr uint32_t kTexture = 0xC0000040u;
constexpr uint32_t kRaw = kTexture + kLev1LightmapRawOffset;

struct World {
  tools::Lev1TestEntries served{kLevel, tools::lev1OneRoom().build()};
  TXlev1Loaded loaded;
  World() {
    bitfuzz::setUp();
    GLbitNoError = false;
    GLlev1Init();
    GLlev1Load(kLevel, kLevel + kLev1EntityIdOffset, loaded);
    for (int i = 0; i < 256; ++i) loaded.layers[i] = {float(i) / 255.0f, 0.5f, 1.0f, uint32_t(i)};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  world.served.add(kRaw, 1, 11, std::vector<uint8_t>(data, data + size));
  GLmemFree(kRaw, 0);
  GLmemFree(kTexture, 0);
  world.loaded.level.header().flags = size & 1;
  // Layer colours from a table picked by the last input byte, so out-of-range colours are mixed too.
  constexpr float kColours[] = {0.5f,
                                -1.0f,
                                std::numeric_limits<float>::quiet_NaN(),
                                3.0f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
  constexpr size_t kCount = sizeof kColours / sizeof kColours[0];
  const size_t pick = size ? data[size - 1] : 0;
  for (size_t i = 0; i < 256; ++i)
    world.loaded.layers[i] = {kColours[(i + pick) % kCount], kColours[(i + pick / kCount) % kCount],
                              kColours[(i * 7 + pick) % kCount], uint32_t(i)};
  try {
    const void* tex = GLbitGet(kTexture, 0, 4, 12);
    if (!tex || GLmemLength(tex) < 26) __builtin_trap();
  } catch (const bitfuzz::Fatal&) {
  }
  for (const TXmemNodeInfo& n : GLmemNodes())
    if (n.id == kRaw && n.used && n.size && (n.lock || n.hardLock)) __builtin_trap();
  return 0;
}
