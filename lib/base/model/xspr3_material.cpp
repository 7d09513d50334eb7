// Copying model materials by surface key.
#include "model/xspr3_material.h"

#include <vector>

#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "model/xspr3_lock.h"

// Looks up materials by surface key and keeps the installed override table. Lookups narrow step by
// step: an animated object tries the meshes of its table, a mesh id is resolved to a view, and the
// view's materials are scanned in order. A failed lookup leaves out untouched. The override table
// is separate state that the lookups do not consult.
bool GLobj3GetMaterialValues(const CXobj3View& mesh, unsigned key, TXobj3Material& out) {
  if (!mesh.valid()) return false;
  const uint32_t count = mesh.header().materialCount;
  for (uint32_t m = 0; m < count; ++m) {
    const TXobj3Material material = mesh.material(m);
    if (material.key != key) continue;
    out = material;
    return true;
  }
  return false;
}

bool GLspr3GetMaterialValues(unsigned meshId, unsigned key, TXobj3Material& out) {
  return GLobj3GetMaterialValues(GLspr3GetObj3(meshId), key, out);
}

bool GLspr3GetMaterialValuesSpr(unsigned id, unsigned key, TXobj3Material& out) {
  const auto* raw = static_cast<const uint8_t*>(GLbitGet(id, 0, kSpr3Kind, kSpr3Class));
  if (raw == nullptr) return false;
  if (raw[1] != kSpr3Kind || raw[2] != kSpr3Class) return GLspr3GetMaterialValues(id, key, out);
  const void* entry = nullptr;
  const CXspr3View object = GLspr3GetSpr3(id, &entry);
  // Keeps the object's entry in place while the loop reads its mesh table and fetches other
  // entries in between.
  CXspr3EntryLock lock(entry);
  for (uint32_t slot = 0; slot < object.meshCount(); ++slot)
    if (GLspr3GetMaterialValues(object.meshId(slot), key, out)) return true;
  return false;
}

namespace {

std::vector<TXobj3MaterialExt> overrides;

// Texture type: the low four bits of the word, as a signed value.
int textureType(const TXobj3Material& m) {
  const int t = static_cast<int>(m.texType & 0xF);
  // Sign-extends four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
  return t >= 8 ? t - 16 : t;
}

// Surface names are not kept at run time; the key stands for the name.
const char* const kSurfaceName = "?";

}  // namespace

void GLspr3SetMaterial(int count, const TXobj3MaterialExt* table) {
  if (count <= 0 || table == nullptr) {
    overrides.clear();
    return;
  }
  // The whole table is checked before the old one is replaced: a texture needs type 1, no texture
  // needs type 0.
  for (int i = 0; i < count; ++i) {
    const TXobj3Material& m = table[i].material;
    const int type = textureType(m);
    if (m.texture != 0 && type != 1)
      D_crash("set surf w/o tex to tex %08x (surf name %s/%x)", m.texture, kSurfaceName, m.key);
    if (m.texture == 0 && type != 0) D_crash("set surf w/ tex to no-tex (surf name %s/%x)", kSurfaceName, m.key);
  }
  overrides.assign(table, table + count);
}

int GLspr3MaterialOverrideCount() { return int(overrides.size()); }

const TXobj3MaterialExt* GLspr3MaterialOverrides() { return overrides.empty() ? nullptr : overrides.data(); }
