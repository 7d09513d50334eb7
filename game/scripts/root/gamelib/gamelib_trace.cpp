// The script library's combined trace: the level and the models of the object grid's objects.
#include "game/scripts/root/gamelib/gamelib_trace.h"

#include "level/xlev1_cd.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"

namespace {
// The script object of entity slot `index`, null when it has none.
TXslObject* entityObject(int index) {
  if (!pLoaded || index < 0 || size_t(index) >= pLoaded->infos.size()) return nullptr;
  TXlev1EntityInfo* info = pLoaded->infos[size_t(index)];
  if (!info || !SL_inarena(info)) return nullptr;
  auto* o = reinterpret_cast<TXslObject*>(info);
  return GLslcppObjectClass(o) ? o : nullptr;
}
}  // namespace

float fG_traceline(r_vector& from, r_vector& delta, uint32_t ignore, uint32_t& object, uint32_t& part,
                   uint32_t& entity) {
  float tL = 1.0f;
  int hitEntity = -1;
  if (pLoaded) {
    TXlev1Border plane{};
    tL = GLlev1CDlineThroughLevel(*pLoaded, {from.x, from.y, from.z}, {delta.x, delta.y, delta.z}, 0, &plane,
                                  &hitEntity, nullptr);
  }
  const float tO = fF_traceline_objects(from, delta, ignore, object, part);
  if (tL >= tO) {
    SL_objref_set(&entity, nullptr);
    return tO;
  }
  SL_objref_set(&object, nullptr);
  SL_objref_set(&entity, tL < 1.0f ? entityObject(hitEntity) : nullptr);
  return tL;
}
