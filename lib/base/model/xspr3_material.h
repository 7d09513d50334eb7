// Model materials for callers outside the drawing: the override record (a material with texture scale and
// offset) and copying a mesh's or an animated object's material by surface key.
#pragma once

#include <cstddef>

#include "model/xspr3_format.h"

// Word 20 bits that make an override's four texture values replace the texture set's scale and offset.
inline constexpr uint32_t kObj3MatExtTexture = 0x3;

// A material override: the 21 words of a material, then texture u scale, v scale, u offset, v offset.
struct TXobj3MaterialExt {
  TXobj3Material material;
  float uScale, vScale, uOffset, vOffset;
};
static_assert(sizeof(TXobj3MaterialExt) == 100 && offsetof(TXobj3MaterialExt, uScale) == 84);

// Copies the material of mesh meshId with this surface key; false when the mesh has none (or is absent).
bool GLspr3GetMaterialValues(unsigned meshId, unsigned key, TXobj3Material& out);
// For an animated object: the first mesh of its mesh table that has the key; any other entry as
// GLspr3GetMaterialValues.
bool GLspr3GetMaterialValuesSpr(unsigned id, unsigned key, TXobj3Material& out);
// The same over a mesh in memory.
bool GLobj3GetMaterialValues(const CXobj3View& mesh, unsigned key, TXobj3Material& out);

// Installs a material override table for the following draws (count 0 or a null table removes it). The table is
// copied: a callback during a draw may grow or free the caller's table (a script vector), and later meshes of the
// draw still see what was installed. An override whose texture and texture type disagree is fatal.
void GLspr3SetMaterial(int count, const TXobj3MaterialExt* table);
// The installed overrides (count 0 and null when none); valid until the next GLspr3SetMaterial.
int GLspr3MaterialOverrideCount();
const TXobj3MaterialExt* GLspr3MaterialOverrides();
