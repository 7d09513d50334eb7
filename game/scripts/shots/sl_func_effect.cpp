// `func_effect`: on every trigger one effect sprite at a random point of its box and, when it has one, a 3D sound
// at its origin. `func_specfx`: a looping sprite switched by start and stop, or, when the level marks it damaged,
// a blast that goes off once with optional debris.
#include <cmath>

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "data/xconfig.h"
#include "game/scripts/shots/sl_explosion.h"
#include "game/scripts/shots/sl_fx_entities.h"
#include "natives/xsl_nat_entity.h"
#include "sound/xsound_a3d.h"

namespace {

constexpr float kDefaultMinDistance = 5.0f;
constexpr float kDefaultMaxDistance = 150.0f;
constexpr float kFuncEffectMaxDistance = 100.0f;
constexpr uint32_t kSampleBase = 0x20000000u;
constexpr float kSpecfxOriginDrop = 0.1f;
constexpr float kSpecfxBlastMinDamage = 10.0f;

void playSound(uint32_t id, const CXvec3& at, float minDistance, float maxDistance) {
  GLsoundPlay(id, at, CXvec3{0, 0, 0}, minDistance, maxDistance, 0, 0, true);
}

// The value starts as the fallback, so a lookup that writes nothing leaves the fallback to be
// returned.
int fixedOr(int entity, uint32_t key, int fallback) {
  int value = fallback;
  fD_lev1entityfixed(entity, key, value);
  return value;
}

// r in [-1, 1]: one draw of the project generator.
float spreadDraw() { return float(GLrandom()) / 32767.0f * 2.0f - 1.0f; }

// ---------------------------------------------------------------- func_effect

o_func_effect* fC_func_effect__666init(o_func_effect* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  // Set after the base init, so this distance stands over whatever that stored in the field.
  self->soundMaxDist = kFuncEffectMaxDistance;
  const int entity = self->index;
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  self->origin = {at.x, at.y, at.z};
  // Level numbers are 32nds of a unit, and the cast comes before the division to keep fractions:
  // deltax 48 gives 1.5, so sprites land up to 1.5 either side of the origin.
  self->spreadX = float(fixedOr(entity, GLcrc32("deltax"), 0)) / 32;
  self->spreadY = float(fixedOr(entity, GLcrc32("deltaz"), 0)) / 32;  // level z is engine y
  self->spreadZ = float(fixedOr(entity, GLcrc32("deltay"), 0)) / 32;
  int index = 0;
  // Tests the lookup's result instead of using fixedOr, because index 0 is a usable list position
  // and must stay distinct from a missing key.
  self->effectSprite = fD_lev1entityfixed(entity, GLcrc32("effect"), index)
                           ? GLconfigGet(kSoundConfigBank, kFuncEffectSpriteList, index)
                           : 0;
  self->sound = fixedOr(entity, GLcrc32("sound"), 0);
  // Tenths: 25 gives 2.5, and a missing key gives 10, which is normal size.
  self->scale = float(fixedOr(entity, GLcrc32("scale"), 10)) * 0.1f;
  return self;
}

// Replaces the base trigger handler without calling it, and treats every mode alike. No reference
// to the sprite is kept, since fx_sprite ends itself after its last picture.
void fD_func_effect_doTrigger(o_func_effect* self, TXslObject*, int) {
  if (self->effectSprite == 0) return;
  // Separate draws, in x, y, z order, make the axes independent. With origin.x 10, spreadX 2 and
  // rx -0.5 the sprite lands at x 9.
  const float rx = spreadDraw(), ry = spreadDraw(), rz = spreadDraw();
  r_vector at{self->origin.x + self->spreadX * rx, self->origin.y + self->spreadY * ry,
              self->origin.z + self->spreadZ * rz};
  // The explicit template types match the parameters of the fx_sprite init; change both together.
  SL_newByName<int, r_vector&, float>("fx_sprite", int(self->effectSprite), at, self->scale);
  if (self->sound == 0) return;
  const float minDistance = self->soundMinDist != 0 ? self->soundMinDist : kDefaultMinDistance;
  const float maxDistance = self->soundMaxDist != 0 ? self->soundMaxDist : kDefaultMaxDistance;
  GLfxEntitySound().play(kSampleBase + uint32_t(self->sound), self->origin, minDistance, maxDistance);
}

// ---------------------------------------------------------------- func_specfx

CXvec3& specfxOrigin(o_func_specfx* self) { return self->pivot; }

o_func_specfx* fC_func_specfx__666init(o_func_specfx* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const int entity = self->index;
  r_vector at{0, 0, 0};
  fD_lev1entityvector(entity, GLcrc32("origin"), at);
  specfxOrigin(self) = {at.x, at.y, at.z};
  self->spriteId = 0xA0000000u + uint32_t(fixedOr(entity, GLcrc32("bitnr"), 0));
  self->startActive = fixedOr(entity, kSpecfxStartActiveKey, 0);
  self->debris = fixedOr(entity, kSpecfxDebrisKey, 0);
  // Hundredths, so 150 gives 1.5. Only the looping sprite uses it; the blast is not given a scale.
  self->scale = float(fixedOr(entity, kSpecfxScaleKey, 0)) * 0.01f;
  // This one number both picks the form and sets the blast's strength: 0 means looping sprite,
  // anything else explosion.
  self->damage = fixedOr(entity, GLcrc32("damaged"), 0);
  self->exploded = 0;
  // "wait" has no entry function, so an inactive entity creates nothing until a trigger moves it
  // to "start".
  SL_stateset(self, GLcrc32(self->startActive ? "start" : "wait"));
  return self;
}

void fB_func_specfx_erstelle_Effect(o_func_specfx* self) {
  CXvec3& origin = specfxOrigin(self);
  // The reference is to pivot itself, so the shift is stored and adds up: after three calls y is
  // 0.3 less. It comes before the exploded test, so a spent blast still moves.
  origin.y -= kSpecfxOriginDrop;  // on every call, as it always did
  r_vector at{origin.x, origin.y, origin.z};
  if (self->damage != 0) {
    if (self->exploded) return;
    GLnewExplosion(origin, self->spriteId, 0, float(self->damage), kSpecfxBlastMinDamage, nullptr);
    if (self->debris) {
      r_vector turn{float(GLrandom() % 360), float(GLrandom() % 360), float(GLrandom() % 360)};
      fE_dematerializeObject(int(kSpecfxDebrisModel), kSpecfxDebrisCount, at, turn);
    }
    // Later starts return early from here on. This form never fills loopSprite, so "stop" finds
    // nothing to destroy and does not rearm the blast.
    self->exploded = 1;
    return;
  }
  // A repeated start keeps a living sprite instead of stacking a second one. The reference is read
  // again below because creation may have left it null.
  if (!self->loopSprite.get())
    self->loopSprite = static_cast<o_fx_sprite_loop*>(
        SL_newByName<int, r_vector&, float>("fx_sprite_loop", int(self->spriteId), at, self->scale));
  if (o_fx_sprite_loop* sprite = self->loopSprite.get()) sprite->lightOffset = kSpecfxLightOffset;
}

// The looping sprite restarts its animation forever, so it has to be destroyed here. Clearing the
// reference lets the next start make a new one.
void fB_func_specfx_destroy_Effect(o_func_specfx* self) {
  if (o_fx_sprite_loop* sprite = self->loopSprite.get()) GLslcppDestroyObject(sprite);
  self->loopSprite = nullptr;
}

void fD_func_specfx_doTrigger(o_func_specfx* self, TXslObject* activator, int mode) {
  // Open and close pick a state and skip the base handler; other modes are left to it.
  if (mode == kTrigOpen) return SL_stateset(self, GLcrc32("start"));
  if (mode == kTrigClose) return SL_stateset(self, GLcrc32("stop"));
  fD_global_entity_doTrigger(self, activator, mode);
}

// The sprite stays until its own end; only the reference goes.
void fB_func_specfx__666exit(o_func_specfx* self) { self->loopSprite = nullptr; }

// The work is done once on entry, through the slot, and the states share an empty body.
void s_func_specfx_start(o_func_specfx* self) { SL_call(self, slot_fx_erstelle_Effect); }
void s_func_specfx_stop(o_func_specfx* self) { SL_call(self, slot_fx_destroy_Effect); }
void s1_func_specfx_rest(o_func_specfx*) {}

}  // namespace

// One shared instance, built on first use with the real player, so a replaced pointer stays in
// force until the reset.
TXfxEntitySound& GLfxEntitySound() {
  static TXfxEntitySound sound{&playSound};
  return sound;
}
void GLfxEntitySoundReset() { GLfxEntitySound().play = &playSound; }

void SLregisterFuncEffect() {
  SLclass<o_func_effect, o_global_entity>("func_effect", 1)
      .init<&fC_func_effect__666init>()
      .method<&fD_func_effect_doTrigger>(slot_baseentity_doTrigger)
      .slots(kGlobalEntitySlots)
      .add();
  // The state names must match the strings hashed in init and doTrigger. The two effect slots
  // start at kGlobalEntitySlots, within the four extra reserved here.
  SLclass<o_func_specfx, o_global_entity>("func_specfx", 1)
      .init<&fC_func_specfx__666init>()
      .exit<&fB_func_specfx__666exit>()
      .method<&fD_func_specfx_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_specfx_erstelle_Effect>(slot_fx_erstelle_Effect)
      .method<&fB_func_specfx_destroy_Effect>(slot_fx_destroy_Effect)
      .state<&s_func_specfx_start, &s1_func_specfx_rest>("start")
      .state<&s_func_specfx_stop, &s1_func_specfx_rest>("stop")
      .state<nullptr, &s1_func_specfx_rest>("wait")
      .fields(&o_func_specfx::loopSprite)
      .slots(kGlobalEntitySlots + 4)
      .add();
}

// The sprite classes are not included: SLregisterFxSprites registers fx_sprite and fx_sprite_loop,
// which these entities create by name.
void SLregisterFxEntities() {
  SLregisterFuncEffect();
  SLregisterHighWater();
  SLregisterLensRefl();
  SLregisterFfield();
}
