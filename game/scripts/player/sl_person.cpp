// `person`: eye point, water depth and splash, display name, direct hits on level entities.
#include "game/scripts/player/sl_person.h"

#include "core/xcrc32.h"
#include "core/xsl_id.h"
#include "data/xbit.h"
#include "game/physics/physics.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "game/scripts/world/sl_func_support.h"
#include "game/physics/trace.h"
#include "level/xlev1_load.h"
#include "model/xspr3_anim.h"
#include "model/xspr3_format.h"

namespace {

// Water content of the block at a point, the way the level's media define it.
TXwaterProbe probeAt(const CXvec3& p) {
  if (!pLoaded || !pLoaded->level.valid()) return TXwaterProbe::none;
  const int block = GLlev1FindBlock(*pLoaded, p);
  if (block < 0) return TXwaterProbe::none;
  const auto blocks = pLoaded->level.blocks();
  if (!blocks.has(block)) D_crash("#1200/%i/%i", block, int(blocks.size()));
  const int medium = blocks[block].medium;
  const auto media = pLoaded->level.media();
  return media.has(medium) && media[medium].content != 0 ? TXwaterProbe::water : TXwaterProbe::dry;
}

bool figureHasCheckPoint(const o_person* self, int key) {
  unsigned kind = 0, cls = 0;
  if (self->model == 0 || key < 0 || !GLbitGetType(unsigned(self->model), 0, &kind, &cls) || kind != kSpr3Kind ||
      cls != kSpr3Class)
    return false;
  return GLspr3DoesCheckExist(unsigned(self->model), GLwordFloat(const_cast<o_person*>(self), 18), unsigned(key));
}

// The top of the figure's point `part` through the part transforms of the character and its parents; the eye
// point for a character whose model lacks the point (a plain mesh, no model).
void fD_person_getShotPosition(o_person* self, r_vector& out, int part) {
  if (!figureHasCheckPoint(self, part)) {
    out = {self->position.x + self->augen.x, self->position.y + self->augen.y, self->position.z + self->augen.z};
    return;
  }
  f_basecheckinit();
  f_basecheckaddtop(self, kSpr3MarkCheck, part);
  CXvec3 p{0, 0, 0};
  f_basecheckquery(p);
  out = {p.x, p.y, p.z};
}

void fD_person_hitpointsDirektAbziehenVomTargEntity(o_person* self, TXslObject* entity, int damage) {
  TXslObject* target = GLpersonDirectHitTarget(entity);
  // A plain brush of the level (an entity no class took) has no shot method: it takes nothing.
  const bool levelEntity = target && GLslcppObjectIsA(target, "baseentity");
  if (!target || (!levelEntity && !GLslcppObjectIsA(target, "base"))) return;
  // The hit goes the ordinary shot path: a temporary shot of ours carries the damage to the entity.
  r_vector at{self->position.x, self->position.y, self->position.z};
  TXslObject* shot = SL_newByName("quelm_shot", kPersonDirectHitShotModel, at, static_cast<TXslObject*>(self));
  if (!shot) return;
  static_cast<o_quelm_shot*>(shot)->damage = float(damage);
  if (levelEntity)
    SL_call(target, slot_baseentity_touchedShot, shot);
  else
    SL_call(target, slot_base_touchedShot, shot);
  SL_die(shot);
}

int fA_person_get_status(o_person*) { return 0; }
void fD_person_inflictDamage(o_person*, TXslObject*, float, int) {}

}  // namespace

o_person* fE_person__666init(o_person* self, int model, r_vector origin, int value) {
  fE_baseanim__666init(self, model, origin, value);
  self->lastShotFrame = -1;
  const float halfHeight = (self->entry.max.y - self->entry.min.y) / 2;
  self->augen = {0, -halfHeight, 0};
  return self;
}

void fB_person_getWaterLevel(o_person* self) {
  const CXvec3 origin = self->position;
  const bool above = origin.y <= GLlev1GlobalWaterGetPos();
  self->wassertiefe = GLpersonWaterDepth(above, [&](float up) { return probeAt({origin.x, origin.y - up, origin.z}); });
}

void fB_person_checkCreateWaterSplash(o_person* self) {
  const bool inBand = self->wassertiefe > 0.3f && self->wassertiefe <= 0.8f;
  // The floor distance is asked only when the depth could splash at all. checkHeight gives 100 times the free share
  // of a 10-unit line down from the feet, so a tenth of it is the height in units.
  const float height = inBand ? float(SL_call(self, slot_base_checkHeight, 0.0f)) / 10.0f : 0.0f;
  TXsplashMemory memory{self->alte_wassertiefe, self->splash_zeit};
  const bool due = GLpersonSplashDue(memory, self->wassertiefe, GLfuncLevelTime(), height);
  self->alte_wassertiefe = memory.lastDepth;
  self->splash_zeit = memory.lastSplash;
  if (!due) return;
  r_vector surface{self->position.x, self->position.y - self->wassertiefe, self->position.z};
  SL_newByName("wassersplash", surface, 0);
}

void fC_person_getname(o_person* self, TXslString& out) {
  const TXpersonKind kind = GLslcppObjectIsA(self, "player")   ? TXpersonKind::player
                            : GLslcppObjectIsA(self, "drohne") ? TXpersonKind::drohne
                                                               : TXpersonKind::other;
  const uint32_t id = uint32_t(self->name_id);
  const std::string name = GLpersonDisplayName(kind, id, id ? GLslIdGetFromCRC32(id) : nullptr);
  SL_textback(out, name.c_str());
}

TXslObject* GLpersonDirectHitTarget(TXslObject* entity) {
  if (!entity) return nullptr;
  if (GLslcppObjectIsA(entity, "entity")) {
    if (TXslObject* master = static_cast<o_entity*>(entity)->master.get()) return master;
  }
  return entity;
}

void SLregisterPerson() {
  if (GLslcppClassFind(GLcrc32("person"))) return;
  SLclass<o_person, o_baseanim>("person", 1)
      .init<&fE_person__666init>()
      .method<&fD_person_inflictDamage>(slot_base_inflictDamage)
      .method<&fC_person_getname>(slot_base_getname)
      .method<&fB_person_getWaterLevel>(slot_person_getWaterLevel)
      .method<&fB_person_checkCreateWaterSplash>(slot_person_checkCreateWaterSplash)
      .method<&fD_person_getShotPosition>(slot_person_getShotPosition)
      .method<&fD_person_hitpointsDirektAbziehenVomTargEntity>(slot_person_hitpointsDirektAbziehenVomTargEntity)
      .method<&fA_person_get_status>(slot_person_get_status)
      .slots(kPersonSlots)
      .add();
}
