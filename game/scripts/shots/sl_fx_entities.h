// The effect level entities a level file places by class name: `func_effect` (a sprite and a sound at a random
// point of a box on each trigger), `func_specfx` (a switchable looping sprite, or a one-time explosion with
// debris), `high_water` (moves the level-wide water surface, then fires its targets), `lens_refl` (a lens
// reflection drawn in camera space, turned toward the player) and `ffield` (a switchable force field).
#pragma once

#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/world/sl_global_entity.h"
#include "level/xforcefield.h"

struct o_func_effect : o_global_entity {
  CXvec3 origin;
  float spreadX, spreadY, spreadZ;  // half sizes of the box the sprites land in
  uint32_t effectSprite;            // 0: the entity shows and plays nothing
  int32_t sound;                    // sample 0x20000000 + sound; 0 none
  float scale;
};
static_assert(sizeof(o_func_effect) == 54 * 4 && offsetof(o_func_effect, origin) == 45 * 4 &&
              offsetof(o_func_effect, effectSprite) == 51 * 4 && offsetof(o_func_effect, scale) == 53 * 4);

struct o_func_specfx : o_global_entity {
  uint32_t spriteId;
  int32_t startActive;
  SLref<o_fx_sprite_loop> loopSprite;
  float scale;
  int32_t debris;
  int32_t exploded;  // the explosion form goes off once in the entity's life
};
static_assert(sizeof(o_func_specfx) == 51 * 4 && offsetof(o_func_specfx, loopSprite) == 47 * 4 &&
              offsetof(o_func_specfx, exploded) == 50 * 4);

struct o_high_water : o_global_entity {
  float startLevel;
  float endLevel;
  float speed;  // units a second
  int32_t autoStart;
};
static_assert(sizeof(o_high_water) == 49 * 4 && offsetof(o_high_water, autoStart) == 48 * 4);

struct o_lens : o_base_nocam {};
static_assert(sizeof(o_lens) == 20 * 4);

struct o_lens_refl : o_global_entity {
  uint32_t modelWord;  // 0xA000FD16, never read
  SLref<o_lens> lens;
  float scaleWord;  // 1.0, never read
};
static_assert(sizeof(o_lens_refl) == 48 * 4 && offsetof(o_lens_refl, lens) == 46 * 4);

struct o_ffield : o_global_entity {
  int32_t fieldSlot;  // the force-field slot it holds, -1 none
  TXforcefield fieldRecord;
  int32_t unused;
  float radius;
  int32_t sphere;
  int32_t radial;
  int32_t gravity;  // the record's additive flag
  float halfX, halfY, halfZ;
  float dirX, dirY, dirZ;
  float falloff;
};
static_assert(sizeof(o_ffield) == 72 * 4 && offsetof(o_ffield, fieldRecord) == 46 * 4 &&
              offsetof(o_ffield, radius) == 61 * 4 && offsetof(o_ffield, falloff) == 71 * 4);

inline constexpr SLslot<void()> slot_fx_erstelle_Effect{kGlobalEntitySlots};
inline constexpr SLslot<void()> slot_fx_destroy_Effect{kGlobalEntitySlots + 1};
inline constexpr SLslot<void()> slot_ffield_erstelle_Forcefield{kGlobalEntitySlots};
inline constexpr SLslot<void()> slot_ffield_deactivateForceField{kGlobalEntitySlots + 1};

// Keys the level text names only by their CRC-32.
inline constexpr uint32_t kSpecfxStartActiveKey = 0xCD390785u;
inline constexpr uint32_t kSpecfxDebrisKey = 0x18E53883u;
inline constexpr uint32_t kSpecfxScaleKey = 0x9231A2CEu;
inline constexpr uint32_t kHighWaterAutoStartKey = 0x38BB14B3u;
inline constexpr uint32_t kFfieldSphereKey = 0x62D240A0u;
inline constexpr uint32_t kFfieldRadialKey = 0xE96AE5EDu;
inline constexpr uint32_t kFfieldHalfKeys[3] = {0x5D178767u, 0x2A10B7F1u, 0xB319E64Bu};
// The "sound.txt" list of the effect sprites `func_effect` picks by its "effect" index.
inline constexpr uint32_t kFuncEffectSpriteList = 0x25C56C8Du;
inline constexpr unsigned kSoundConfigBank = 0xFFFF0FFEu;

inline constexpr uint32_t kSpecfxDebrisModel = 0xA0002300u;
inline constexpr int kSpecfxDebrisCount = 9;
inline constexpr uint32_t kLensModel = 0xA000FD15u;
inline constexpr float kLensScale = 0.4f;

// Where the looping fire takes its light: this far below the origin (y grows downwards).
inline constexpr CXvec3 kSpecfxLightOffset{0.0f, 10.0f, 0.0f};

// The 3D sound `func_effect` plays; tests put a recorder here.
struct TXfxEntitySound {
  void (*play)(uint32_t id, const CXvec3& at, float minDistance, float maxDistance);
};
TXfxEntitySound& GLfxEntitySound();
void GLfxEntitySoundReset();

void SLregisterFuncEffect();
void SLregisterHighWater();
void SLregisterLensRefl();
void SLregisterFfield();
// All of the above.
void SLregisterFxEntities();
