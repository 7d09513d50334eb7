// The level loader: the basic entity table, the light styles, the navigation graph from the level's records and
// the global entities' fixups.
#include <algorithm>
#include <bit>
#include <vector>

#include "core/xcrc32.h"
#include "game/scripts/world/sl_level.h"
#include "level/xnav.h"
#include "natives/xsl_nat_lev1load.h"

namespace {

// The light styles this load made an animator for: one `light_sl` per style.
std::vector<int>& lightStylesMade() {
  static std::vector<int> styles;
  return styles;
}

void createLight(o_levelLoader* self) {
  int style = 0;
  SL_call(self, slot_level_getFixed, GLcrc32("style"), style);
  std::vector<int>& made = lightStylesMade();
  if (style == 0 || std::find(made.begin(), made.end(), style) != made.end()) return;
  if (SL_newByName("light_sl", static_cast<TXslObject*>(self))) made.push_back(style);
}

struct TXlevelClassName {
  uint32_t key;
  const char* className;
};

// The basic entity table: level class name key -> script class, each made with the level as its init argument.
const TXlevelClassName* basicClassOf(uint32_t key) {
  static const TXlevelClassName table[] = {
      {GLcrc32("trigger_and"), "trigger_and"},
      {GLcrc32("trigger_or"), "trigger_or"},
      {GLcrc32("trigger_sequence"), "trigger_sequence"},
      {GLcrc32("trigger_random"), "trigger_random"},
      {GLcrc32("trigger_count"), "trigger_count"},
      {GLcrc32("trigger_delay"), "trigger_delay"},
      {GLcrc32("func_info"), "func_info"},
      {GLcrc32("func_teleport"), "func_teleport"},
      {GLcrc32("func_leiter"), "func_leiter"},
      {GLcrc32("func_plat_pos"), "func_plat_pos"},
      {GLcrc32("func_plat"), "func_plat"},
      {GLcrc32("func_button"), "func_button"},
      {GLcrc32("func_button_rotation"), "func_button_rotation"},
      {GLcrc32("func_door"), "func_door"},
      {GLcrc32("func_door_rotation"), "func_door_rotation"},
      {GLcrc32("func_SolidPosition"), "func_SolidPosition"},
      {GLcrc32("func_dummy"), "func_dummy"},
      {GLcrc32("func_shaker"), "func_shaker"},
      {GLcrc32("func_particle"), "func_particle"},
      {GLcrc32("func_rotation"), "func_rotation"},
      {GLcrc32("func_effect"), "func_effect"},
      {GLcrc32("func_specfx"), "func_specfx"},
      {GLcrc32("ffield"), "ffield"},
      {GLcrc32("fog"), "func_fog"},
      {0xA9A9E549u, "high_water"},
  };
  for (const TXlevelClassName& c : table)
    if (c.key == key) return &c;
  return nullptr;
}

int entityCount() { return pLoaded && pLoaded->entities.valid() ? GLlev1EntityCount(pLoaded->entities) : 0; }

// Every navigation record becomes a point with as many free edges as it has links; then each link fills the
// first free edge of its point, in link order.
void addNavigation(const CXlev1View& level) {
  const auto records = level.navPoints();
  const auto links = level.navLinks();
  std::vector<int> point(records.size(), -1);
  for (size_t j = 0; j < records.size(); ++j) {
    const TXlev1NavPoint& r = records[j];
    point[j] = GLnavAdd({r.pos[0], r.pos[1], r.pos[2]}, uint32_t(r.value1), r.linkCount, uint32_t(r.value2));
  }
  for (size_t j = 0; j < records.size(); ++j) {
    if (point[j] < 0) continue;  // refused and logged by the graph
    const TXnavPoint& p = GLnavPoint[point[j]];
    const TXlev1NavPoint& r = records[j];
    for (int k = 0; k < r.linkCount; ++k) {
      const TXlev1NavLink& link = links[size_t(r.firstLink + k)];
      for (int e = p.firstEdge; e < p.firstEdge + p.edgeCount; ++e)
        if (GLnavEdge[e].target == -1) {
          GLnavEdge[e] = {link.target, std::bit_cast<float>(link.b), uint32_t(link.a)};
          break;
        }
    }
  }
}

// Every global entity resolves its names and targets once all objects exist, in entity order.
void fixupEntities() {
  for (int j = 0; j < entityCount(); ++j) {
    TXslObject* o = SL_resolve(fB_lev1entitygetdescr(j));
    if (o && GLslcppObjectIsA(o, "global_entity")) SL_call(o, slot_global_entity_fixup);
  }
}

void fF_levelLoader_getVector3(o_levelLoader* self, uint32_t a, uint32_t b, uint32_t c, r_vector& out) {
  int x = 0, y = 0, z = 0;
  SL_call(self, slot_level_getFixed, a, x);
  SL_call(self, slot_level_getFixed, b, y);
  SL_call(self, slot_level_getFixed, c, z);
  out = {float(x), float(y), float(z)};
}

}  // namespace

o_levelLoader* fB_levelLoader__666init(o_levelLoader* self, TXslObject* owner) {
  self->owner = owner;
  return self;
}
void fB_levelLoader__666exit(o_levelLoader* self) {
  fA_lev1unload();
  self->owner = nullptr;
}

void fD_levelLoader_createEntity(o_levelLoader* self, uint32_t classKey, int entity) {
  self->currentEntity = entity;
  if (classKey == GLcrc32("light")) {
    createLight(self);
    return;
  }
  if (const TXlevelClassName* c = basicClassOf(classKey)) SL_newByName(c->className, static_cast<TXslObject*>(self));
}

void fD_levelLoader_load(o_levelLoader* self, uint32_t level, int sub) {
  fC_lev1load(level, uint32_t(sub));
  lightStylesMade().clear();
  // An init may move the current entity on (a class that reads several entities): the loop goes on after it.
  for (int i = 0; i < entityCount(); i = self->entity + 1) {
    self->entity = i;
    SL_call(self, slot_level_createEntity, pLoaded->entities.record(i).classKey, i);
  }
  lightStylesMade().clear();
  if (!pLoaded) return;
  addNavigation(pLoaded->level);
  fixupEntities();
}

int GLlevelEntityCount() { return entityCount(); }

void GLlevelAddNavigation() {
  if (pLoaded) addNavigation(pLoaded->level);
}

void SLregisterLevelLoader() {
  SLclass<o_levelLoader, o_level>("levelLoader", 1)
      .init<&fB_levelLoader__666init>()
      .exit<&fB_levelLoader__666exit>()
      .method<&fD_levelLoader_createEntity>(slot_level_createEntity)
      .method<&fD_levelLoader_load>(slot_level_load)
      .method<&fF_levelLoader_getVector3>(slot_levelLoader_getVector3)
      .fields(&o_levelLoader::owner)
      .slots(12)
      .add();
}
