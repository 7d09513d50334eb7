// `Explosion` (the blast: scorch, burning debris, radius damage, a short push, broken glass, steam), the debris
// shots `broeselshot`, `broeselshot2` and `splitter`, and the functions that break objects, enemies and level
// solids into them.
#pragma once

#include "game/scripts/shots/sl_fx_sprite.h"
#include "game/scripts/shots/sl_quelm_shot.h"
#include "level/xforcefield.h"

inline constexpr int kExplosionTouchedMax = 100;
inline constexpr int kExplosionEntitiesMax = 10;

struct o_Explosion : o_fx_sprite {
  SLref<> attacker;        // passed on to every target; damage counts only with one
  float maxDamage;         // at the centre
  float minDamage;         // the least anything in the query box takes
  int32_t forceFieldSlot;  // -1 when none
  TXforcefield forceField;
  float radius;   // 1.0 .. 3.0, from the sprite's box
  SLref<> steam;  // the steam emitter, made once
  SLarr<SLref<>, kExplosionTouchedMax> touched;
};
static_assert(sizeof(o_Explosion) == 143 * 4 && offsetof(o_Explosion, attacker) == 23 * 4 &&
              offsetof(o_Explosion, forceFieldSlot) == 26 * 4 && offsetof(o_Explosion, forceField) == 27 * 4 &&
              offsetof(o_Explosion, radius) == 41 * 4 && offsetof(o_Explosion, steam) == 42 * 4 &&
              offsetof(o_Explosion, touched) == 43 * 4);

inline constexpr SLslot<void()> slot_Explosion_erstelleOptischenEffekt{6};
inline constexpr SLslot<void(int)> slot_Explosion_erstelleTruemmer{7};
inline constexpr SLslot<void()> slot_Explosion_erstelle_Forcefield{8};
inline constexpr SLslot<void()> slot_Explosion_damageZufuegen{9};
inline constexpr int kExplosionSlots = 10;

inline constexpr float kExplosionFieldLife = 0.3f;  // seconds the push lasts
inline constexpr float kExplosionSteamAfter = 1.0f;
inline constexpr uint32_t kExplosionScorch = 0x100A0300;
inline constexpr uint32_t kExplosionFastSprite = 0xA000FD07;  // plays three times as fast
inline constexpr uint32_t kExplosionGlassSound = 0x200005F0;
inline constexpr float kExplosionGlassRadius = 8.0f;

// Debris: a quelm_shot that tumbles, bounces for `bounceTime`, lies in "down" for `restTime` and goes.
struct o_broeselshot : o_quelm_shot {
  float restTime;
  float bounceTime;
  SLref<> bloodTrail;
  int32_t reducedGore;
  float lastY;
  float lastVy;
};
struct o_broeselshot2 : o_quelm_shot {
  float restTime;
  float bounceTime;
  float lastY;
  float lastVy;
};
struct o_splitter : o_broeselshot2 {};
static_assert(sizeof(o_broeselshot) == 42 * 4 && offsetof(o_broeselshot, bloodTrail) == 38 * 4 &&
              offsetof(o_broeselshot, lastVy) == 41 * 4);
static_assert(sizeof(o_broeselshot2) == 40 * 4 && offsetof(o_broeselshot2, lastY) == 38 * 4);
static_assert(sizeof(o_splitter) == 40 * 4);
inline constexpr int kDebrisSlots = 17;  // slot 16 is the state "down"
inline constexpr uint32_t kDebrisSound = 0x200005F5;
inline constexpr int kObjectPieceDamage = 5;

o_Explosion* fG_Explosion__666init(o_Explosion* self, r_vector& position, int sprite, int sound, float maxDamage,
                                   float minDamage, TXslObject* attacker);
o_broeselshot* fC_broeselshot__666init(o_broeselshot* self, int model, r_vector& position);
o_broeselshot2* fC_broeselshot2__666init(o_broeselshot2* self, int model, r_vector& position);
o_splitter* fD_splitter__666init(o_splitter* self, int model, r_vector& position, r_vector& from);

// A blast at the point (the init's arguments, typed).
o_Explosion* GLnewExplosion(const CXvec3& at, uint32_t sprite, uint32_t sound, float maxDamage, float minDamage,
                            TXslObject* attacker);

// The damage a target at `distance` takes: maxDamage falling to 0 at the radius, raised to minDamage below it
// (never for a negative value; with `keepZero`, not for exactly 0 either).
float GLexplosionDamage(float maxDamage, float minDamage, float radius, float distance, bool keepZero);

// Breaks a model into `count` pieces (`model + i`), thrown up and out; nothing for a count below 1.
void fE_dematerializeObject(int model, int count, r_vector& position, r_vector& angles);
// One object piece thrown along the velocity (length 3, up by 1 to 2).
void fE_dematerializeObj(int model, r_vector& position, r_vector& velocity, r_vector& angles);
// An enemy into gore pieces (half the time) or one piece of its own model.
void fE_dematerializeEnemy(int model, r_vector& position, r_vector& velocity, r_vector& angles);
// One glass splinter of a broken level solid (the splitter's function "destroy_mat").
void destroy_mat(uint32_t model, r_vector& position, r_vector& from);

void SLregisterExplosion();
