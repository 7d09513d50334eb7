// `func_material`: one material swap and explosion per level, a shot trigger on every hit.
#include "game/scripts/world/sl_material.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_func_support.h"
#include "natives/xsl_nat_entity.h"

namespace {

constexpr int kExplosionModel = int(0xA000FC00u);
constexpr int kExplosionSound = int(0x20001406u);

// The CRC-32 of the property's text upper-cased and cut to 40 characters; 0 when absent.
int32_t materialKey(int entity, uint32_t key) {
  const char* text = GLslEntityProperty(entity, key);
  if (!text) return 0;
  std::string name(text, std::min<size_t>(std::char_traits<char>::length(text), 40));
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return int32_t(GLcrc32(name));
}

o_func_material* fC_func_material__666init(o_func_material* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->block = self->index;
  self->neuesMaterial = materialKey(self->index, kMaterialNewKey);
  self->altesMaterial = materialKey(self->index, kMaterialOldKey);
  return self;
}

void fC_func_material_touchedShot(o_func_material* self, TXslObject* shot) {
  if (!self->verbraucht) {
    fD_lev1entitysetmaterial(self->block, uint32_t(self->altesMaterial), uint32_t(self->neuesMaterial));
    // At the brush, where the swap shows (the negated entity position lay far from the block).
    GLfuncExplosion(GLfuncBrushCentreBelow(self, 0.4f), kExplosionModel, kExplosionSound, 30.0f, 15.0f);
    self->verbraucht = 1;
  }
  TXslObject* owner =
      shot && GLslcppObjectIsA(shot, "baseshot") ? static_cast<o_baseshot*>(shot)->owner.get() : nullptr;
  SL_call(self, slot_baseentity_trigger, owner, int(kTrigShot));
}

}  // namespace

void SLregisterMaterial() {
  SLclass<o_func_material, o_global_entity>("func_material", 1)
      .init<&fC_func_material__666init>()
      .method<&fC_func_material_touchedShot>(slot_baseentity_touchedShot)
      .slots(kGlobalEntitySlots)
      .add();
}
