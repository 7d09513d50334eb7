// Lightmap textures: turns a raw lightmap (base texels and light layers) into the 16-bit texture entry the
// renderer uses, mixing in the current colours of the light layers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "level/xlev1_load.h"

inline constexpr uint32_t kLev1LightmapFlags = 0x20000u;
inline constexpr uint32_t kLev1LightmapLayered = 0x10000000u;

// The whole texture entry: the 12-byte entry header {12, 4, 12, 255, 0, 2} and the payload. A raw entry
// shorter than 5 + w·h·(2 + n) + n bytes is fatal, naming the raw id.
std::vector<uint8_t> GLlev1LightmapMake(uint32_t rawId, std::span<const uint8_t> raw, const TXlev1LightLayer* layers,
                                        uint32_t levelFlags);

// Sets the colour of light layer `layer` (0..255): a changed colour takes the level's next change stamp, so every
// lightmap that uses the layer is made again on its next draw; an unchanged colour moves nothing. Returns whether
// the colour changed; a layer outside 0..255 is refused.
bool GLlev1LayerColourSet(TXlev1Loaded& level, int layer, float r, float g, float b);
