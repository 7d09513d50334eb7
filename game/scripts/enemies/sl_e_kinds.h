// What the fighting enemy kinds (bonzai, bishop, crawler, bigboy, zoxer, swarm, stubo, golem, nasty) share on top
// of `baseenemy`: their records, the construction, hit sparks and hit sounds, the sequence chosen by the side a
// hit comes from, shots made by class name from the shot points, the looping sound some carry, and limb counters.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/xcrc32.h"
#include "game/scripts/enemies/sl_baseenemy.h"
#include "math/xvector.h"

// ---- the kinds' records (each adds its own words after the base record)

struct o_e_bonzai : o_baseenemy {
  int32_t explodeCount;  // near attacks so far
};
struct o_e_bishop : o_baseenemy {
  int32_t repeatCount;  // passes of a repeated shooting sequence
};
struct o_e_crawler : o_baseenemy {
  int32_t limbHits[3];  // legs, first arm, second arm; -100 once shot off
  int32_t onBack;       // the last hit threw it on its back: the next hit does nothing
};
struct o_e_bigboy : o_baseenemy {
  int32_t flyVariant;  // 1 while the second flying sequence is the one chosen
};
struct o_e_zoxer : o_baseenemy {
  int32_t limbHits[3];  // parts 2-3, 4 and 5; -100 once shot off
  int32_t side;         // the zig-zag side: +1 or -1
  float lastContactTime;
};
struct o_e_swarm : o_baseenemy {};
struct o_e_stubo : o_baseenemy {};
struct o_e_golem : o_baseenemy {
  int32_t blocking;
  int32_t turnBonus;
  float lastBlockTime;
};
struct o_e_nasty : o_baseenemy {
  int32_t limbHits;  // hits of damage kind 5; in death_attack the side of its sequence
  float lastContactTime;
};

// `standupAndPlay(sequence)` of the bishop, its first own slot.
inline constexpr SLslot<void(int)> slot_e_bishop_standupAndPlay{kBaseenemySlots};

// Sequences shared by several kinds (named ones by their names' CRC).
inline constexpr uint32_t kEkindLieOnBack = 0x489DE148u;  // the crawler's fall, the golem's block
inline constexpr uint32_t kEkindBlock = 0x95726E85u;

// ---- shared pieces

// The kinds' construction: the base's, then the speed factor (the base record's animation speed) and the armour.
void GLekindInit(o_baseenemy* self, r_vector& position, int model, int armour, float speedFactor);

// A hit spark (`fx_sprite_mult`) at the last hit position turned like the enemy; size 0 makes none.
struct TXekindSpark {
  uint32_t model;
  float size;
};
void GLekindSpark(o_baseenemy* self, TXekindSpark spark);
// The spark by the reduced-gore switch.
void GLekindSpark(o_baseenemy* self, TXekindSpark normal, TXekindSpark reduced);
inline constexpr TXekindSpark kEkindSparkSmall{0xA000FE56u, 1.4333f};
inline constexpr TXekindSpark kEkindSparkLarge{0xA000FE57u, 2.2667f};

// The side a hit or fall comes from in the enemy's own frame (front, back, right, left), for `direction` pointing
// from the enemy to the attacker.
enum class TXekindSide { Front, Back, Right, Left };
TXekindSide GLekindSide(const o_baseenemy* self, const r_vector& direction);
uint32_t GLekindBySide(TXekindSide side, std::initializer_list<uint32_t> frontBackRightLeft);

// Starts a sequence (through the enemy's setAnim, so the current sequence is remembered); 1 when the model has it.
bool GLekindPlay(o_baseenemy* self, uint32_t sequence);
inline bool GLekindPlay(o_baseenemy* self, const char* name) { return GLekindPlay(self, GLcrc32(name)); }
// Whether `sequence` is the one playing.
bool GLekindPlaying(const o_baseenemy* self, uint32_t sequence);
bool GLekindAnimationEnded(const o_baseenemy* self);

// The states in which damage no longer counts and no dying starts.
bool GLekindFinal(const TXslObject* self, std::initializer_list<const char*> states);
// Killed but not crumbled: the dying animation toward the attacker (or itself) and state `dying`.
void GLekindStartDying(o_baseenemy* self, TXslObject* attacker, float damage);

// A shot at the enemy: the base rules (friendly fire, damage by armour), then the hit position and, with `blood`
// and full gore, a wound particle there.
void GLekindTouchedShot(o_baseenemy* self, TXslObject* shot, bool blood, uint32_t bloodParticle);
// The near weapon hurting the target directly; the kick gate remembers the damage.
void GLekindNearShot(o_baseenemy* self, bool setGate);

// Aim from shot point `point`: the position and the angles toward the target with the pitch held to -60..60.
struct TXekindAim {
  r_vector position;
  r_vector angles;
};
TXekindAim GLekindAim(o_baseenemy* self, int point);
// Shots by class name (null when the class is not there): (position, angles, owner, model).
TXslObject* GLekindShot(const char* className, TXekindAim& aim, TXslObject* owner, int model);
// A rocket guided to the target's position.
TXslObject* GLekindRocket(o_baseenemy* self, TXekindAim& aim);
// A muzzle light (position, owner) by class name.
TXslObject* GLekindLight(const char* className, r_vector& at, TXslObject* owner);
// The shot marks' explosion at the enemy (sprite, the shots' blast sound, 20 and 5, owned by the parent).
void GLekindExplosion(o_baseenemy* self, uint32_t sprite);
// The crumble of a model into pieces at the enemy, through the effects' function by name.
void GLekindCrumble(o_baseenemy* self, uint32_t model, int pieces);
// Debris of a wound by the base's gore slot.
void GLekindGore(o_baseenemy* self, uint32_t model, int count, int part);
// A one-off sound at the enemy through its doPlaySound slot.
void GLekindSound(o_baseenemy* self, uint32_t sample);

// The looping sound a kind carries (distances 5 and 150): started, moved along, removed (-1 when none).
void GLekindAmbientStart(o_baseenemy* self, uint32_t sample);
void GLekindAmbientFollow(o_baseenemy* self);
void GLekindAmbientStop(o_baseenemy* self);

// A blood particle of `type` at the point.
void GLekindParticle(uint32_t type, const CXvec3& at, const CXvec3& angles);
inline constexpr uint32_t kEkindBlood = 0xE493AE4Au;

// A limb counter: each hit on the limb counts; shot off past `limit` hits or by a single `damage` above 50
// (only while `allowed`). Returns true when it came off now (the counter parks at -100).
bool GLekindLimbHit(int32_t& counter, float damage, int limit, bool allowed);

void SLregisterBonzai();
void SLregisterBishop();
void SLregisterCrawler();
void SLregisterBigboy();
void SLregisterZoxer();
void SLregisterSwarmStubo();
void SLregisterGolem();
void SLregisterNasty();
// All nine kinds (each once).
void SLregisterEnemyKinds();

