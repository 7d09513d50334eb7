// Services of the moving level entities: property reads, the global entity's target lists and sounds, names, the
// level clock and the effects they make.
#include "game/scripts/world/sl_func_support.h"

#include <cmath>
#include <cstdlib>

#include "core/xcrc32.h"
#include "core/xtime.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_nat_entity.h"
#include "natives/xsl_natives.h"

namespace sl_func_support {
namespace {


// Finds which entity is being made from the object handed to an init: a levelLoader holds it in
// `currentEntity`, a level in `entity`. A null or other object, or a negative index, yields null,
// which the readers below treat as a missing property.
const char* levelProperty(TXslObject* level, uint32_t key) {
  int entity = -1;
  if (level && GLslcppObjectIsA(level, "levelLoader"))
    entity = static_cast<o_levelLoader*>(level)->currentEntity;
  else if (level && GLslcppObjectIsA(level, "level"))
    entity = static_cast<o_level*>(level)->entity;
  return entity < 0 ? nullptr : GLslEntityProperty(entity, key);
}

// The fallback stands for a missing property only: text that is no number reads as 0, and "12abc"
// as 12.
int intOf(const char* text, int fallback) {
  if (!text) return fallback;
  return int(std::strtol(text, nullptr, 10));
}

}  // namespace
}  // namespace sl_func_support

int GLfuncPropInt(TXslObject* level, uint32_t key, int fallback) {
  using namespace sl_func_support;
  return intOf(levelProperty(level, key), fallback);
}

float GLfuncPropFloat(TXslObject* level, uint32_t key, float fallback) {
  using namespace sl_func_support;
  const char* text = levelProperty(level, key);
  if (!text) return fallback;
  const float v = std::strtof(text, nullptr);
  // Text such as "inf", "nan" or "1e99" parses to a value that is not finite; 0 keeps it out of
  // the callers' arithmetic.
  return std::isfinite(v) ? v : 0;
}

bool GLfuncPropText(TXslObject* level, uint32_t key, std::string& out) {
  using namespace sl_func_support;
  const char* text = levelProperty(level, key);
  // On a missing property `out` keeps its old content, so a caller can preset a default.
  if (!text) return false;
  out = text;
  if (out.size() > 254) out.resize(254);
  return true;
}

bool GLfuncHasProp(TXslObject* level, uint32_t key) {
  using namespace sl_func_support;
  return levelProperty(level, key) != nullptr;
}

bool GLfuncEntityText(int entity, uint32_t key, std::string& out) {
  const char* text = GLslEntityProperty(entity, key);
  if (!text) return false;
  out = text;
  if (out.size() > 254) out.resize(254);
  return true;
}

// Parses as GLfuncPropInt does, but by entity index, so it also works after the init, as in the
// teleport's fixup.
int GLfuncEntityInt(int entity, uint32_t key, int fallback) {
  using namespace sl_func_support;
  return intOf(GLslEntityProperty(entity, key), fallback);
}

// No line end is added here; the teleport's messages bring their own "\n".
void GLfuncTrigLog(const std::string& text) { GLtrigLog(text); }

int GLfuncEntityIndexByName(const std::string& name) { return fB_findEntityIndexByName(std::string_view(name)); }

TXslObject* GLfuncEntityByName(const std::string& name) {
  return SL_resolve(fB_lev1entitygetdescr(GLfuncEntityIndexByName(name)));
}

r_vector GLfuncEntityMid(int entity) {
  r_vector v{0, 0, 0};
  // The origin counts only if it is present and also reads as a vector; otherwise the brush
  // midpoint overwrites `v`.
  if (GLslEntityProperty(entity, GLcrc32("origin")) && fD_lev1entityvector(entity, GLcrc32("origin"), v)) return v;
  fC_lev1entitygetmidpoint(entity, v);
  return v;
}

r_vector GLfuncVectorFromAngle(int angle) {
  // y grows downwards, so -1 is up and -2 is down. These two are markers, not degrees, and must be
  // caught before the trigonometry; 90 gives about (0, 0, 1).
  if (angle == -1) return {0, -1, 0};
  if (angle == -2) return {0, 1, 0};
  const double a = double(angle) * 3.14159265358979323846 / 180;
  return {float(std::cos(a)), 0, float(std::sin(a))};
}

float GLfuncLevelTime() {
  TXslObject* w = fA_getworldobject();
  TXslObject* level = w && GLslcppObjectIsA(w, "world") ? static_cast<o_world*>(w)->levelObject.get() : nullptr;
  // The levelNetwork clock and the engine's fallback below, milliseconds turned into seconds, need
  // not agree. The teleport stores due times from this function and compares them with later
  // calls, so stored times make sense only while the same clock answers.
  if (level && GLslcppObjectIsA(level, "levelNetwork")) return static_cast<o_levelNetwork*>(level)->levelTime;
  // Devices on a level without the game's level object (tools, tests) keep the engine's time.
  return float(GLtimeGet()) * 0.001f;
}

void GLfuncExplosion(const r_vector& position, int model, int sound, float maxDamage, float minDamage) {
  // The argument list below asks for a non-const r_vector&, which the const parameter cannot bind
  // to; the copy also keeps the caller's vector from being changed.
  r_vector at = position;
  SL_newByName<r_vector&, int, int, float, float, TXslObject*>("Explosion", at, model, sound, maxDamage, minDamage,
                                                               nullptr);
}

void GLfuncSprite(int model, const r_vector& position, float scale) {
  r_vector at = position;
  // Here the model comes before the position, the reverse of the explosion's order.
  SL_newByName<int, r_vector&, float>("fx_sprite", model, at, scale);
}

r_vector GLfuncBrushCentreBelow(const o_entity* self, float drop) {
  return {self->centre.x, self->centre.y + drop, self->centre.z};
}

// ---------------------------------------------------------------- the global entity's lists and sounds

void GLfuncFire(o_global_entity* self, int which, TXslObject* activator) {
  if (!self) return;
  // Any `which` other than 2 fires `targets`, 0 included, so a caller holding a TXdoorAction must
  // test for fire 0 before calling.
  fC_execTrigger(activator, which == 2 ? self->targets2 : self->targets);
}

// Chooses the list as GLfuncFire does, so both must be given the same `which` for a property's
// targets to be the ones fired. Unlike there, `self` must not be null.
void GLfuncParseTargets(o_global_entity* self, uint32_t key, int which) {
  fE_getTarget(self, self->index, key, which == 2 ? self->targets2 : self->targets);
}

// The teleport's states hand their loop sounds to this one and their single on and off sounds to
// the NonRep call below.
void GLfuncUpdateSound(o_global_entity* self, int sound) { SL_call(self, slot_global_updateSound, sound); }
void GLfuncUpdateSoundNonRep(o_global_entity* self, int sound) { SL_call(self, slot_global_updateSoundNonRep, sound); }
