// Natives: properties of the current level's entities read as text, numbers and vectors, and the entity record
// inside an entity object (words 7-29) tied to the level's entity table.
#include "natives/xsl_nat_entity.h"

#include <cstdlib>
#include <cstring>

#include "debug/lib/libmain.h"
#include "level/xlev1_entity.h"
#include "level/xlev1_load.h"

namespace xsl_nat_entity {
namespace {
// Reads entity properties from the loaded level as text, and links script objects to the level's
// entity slots. The three typed readers share GLslEntityProperty and convert the text it finds.
// The record calls treat the script object itself as the record, and the level's infos hold plain
// pointers to it, so an object tied by fC_entity_setdescr must be released by
// fB_entity_removedescr before its memory goes away.
constexpr TXslNativeName kNames[] = {
    {"fD_lev1entitystring", SL_nativeArity(&fD_lev1entitystring)},
    {"fD_lev1entityfixed", SL_nativeArity(&fD_lev1entityfixed)},
    {"fD_lev1entityvector", SL_nativeArity(&fD_lev1entityvector)},
    {"fC_entity_getvecsize", SL_nativeArity(&fC_entity_getvecsize)},
    {"fB_entity_update", SL_nativeArity(&fB_entity_update)},
    {"fC_entity_setdescr", SL_nativeArity(&fC_entity_setdescr)},
    {"fB_entity_removedescr", SL_nativeArity(&fB_entity_removedescr)},
};
static_assert(SL_nativeNamesFit(kNames));

// Copies nothing: the record's members are the object's own words, so the two layouts must agree.
TXlev1EntityInfo* infoOf(TXslObject* self) { return reinterpret_cast<TXlev1EntityInfo*>(self); }

// The current level when it has entity slot `entity`; null (logged) otherwise.
TXlev1Loaded* levelWithEntity(int entity, const char* native) {
  if (!pLoaded || !pLoaded->level.valid()) {
    D_safelog("%s: no level loaded\n", native);
    return nullptr;
  }
  // The negative test comes first because the cast to size_t would turn -1 into a huge number.
  if (entity < 0 || size_t(entity) >= pLoaded->infos.size()) {
    D_safelog("%s: no entity %i\n", native, entity);
    return nullptr;
  }
  return pLoaded;
}

}  // namespace
}  // namespace xsl_nat_entity

const char* GLslEntityProperty(int entity, uint32_t key) {
  using namespace xsl_nat_entity;
  TXlev1Loaded* l = levelWithEntity(entity, "entity property");
  // The slot check above goes by infos; the property table has its own count and is checked
  // separately.
  if (!l || !l->entities.valid() || entity >= l->entities.count()) return nullptr;
  const TXlev1EntityRecord r = l->entities.record(entity);
  for (uint32_t i = 0; i < r.propCount; ++i) {
    const TXlev1Prop p = l->entities.prop(r, i);
    // The first match wins when a key occurs twice.
    if (p.key == key) return l->entities.value(p);
  }
  return nullptr;
}

bool GLslParseVector(const char* text, r_vector& out) {
  out = {0, 0, 0};
  const char* first = std::strchr(text, ' ');
  if (!first || !std::strchr(first + 1, ' ')) return false;
  const char* second = std::strchr(first + 1, ' ');
  const float a = float(std::atof(text)), b = float(std::atof(first + 1)), c = float(std::atof(second + 1));
  // Swaps the last two axes and flips one: "32 64 96" gives (1, -3, 2).
  out = {a / 32, -c / 32, b / 32};
  return true;
}

int fD_lev1entitystring(int entity, uint32_t key, TXslString& out) {
  const char* text = GLslEntityProperty(entity, key);
  SL_textback(out, text ? text : "");
  // The flag follows the pointer, not the text, so a property with an empty value still gives 1.
  return SL_flag(text != nullptr);
}

int fD_lev1entityfixed(int entity, uint32_t key, int& out) {
  const char* text = GLslEntityProperty(entity, key);
  if (!text) return 0;
  out = std::atoi(text);
  return 1;
}

int fD_lev1entityvector(int entity, uint32_t key, r_vector& out) {
  const char* text = GLslEntityProperty(entity, key);
  out = {0, 0, 0};
  if (!text) return 0;
  // The result can be ignored because a malformed text leaves out at zero.
  GLslParseVector(text, out);
  return 1;
}

float fC_entity_getvecsize(TXslObject* self, r_vector& direction) {
  using namespace xsl_nat_entity;
  return infoOf(self)->getVecSize({direction.x, direction.y, direction.z});
}

void fB_entity_update(TXslObject* self) {
  using namespace xsl_nat_entity;
  if (pLoaded) infoOf(self)->update(*pLoaded);
}

void fC_entity_setdescr(TXslObject* self, int index) {
  using namespace xsl_nat_entity;
  TXlev1Loaded* l = levelWithEntity(index, "fC_entity_setdescr");
  if (!l) return;
  // Replaces whatever pointer the slot held; create then builds the record for the same index.
  l->infos[size_t(index)] = infoOf(self);
  infoOf(self)->create(*l, &l->entities, index);
}

void fB_entity_removedescr(TXslObject* self) {
  using namespace xsl_nat_entity;
  TXlev1EntityInfo* info = infoOf(self);
  // Runs even without a level, so the record is released in either case.
  info->destroy();
  if (!pLoaded) return;
  // Goes through the whole table because one object may have been tied to several slots.
  for (TXlev1EntityInfo*& slot : pLoaded->infos)
    if (slot == info) slot = nullptr;
}
