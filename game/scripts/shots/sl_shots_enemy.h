// The enemies' shots: the yellow bolt, the reflecting hunter laser, the bouncing grenade (also the trap's), the
// golem rocket with its smoke, the three instant beams (bigboy, hunter part, crawler) and the three muzzle lights.
// Every shot but the grenade asks its owner for its damage (base slot 9, kind 1 energy, kind 2 grenade and rocket).
#pragma once

#include "game/scripts/shots/sl_quelm_rocket.h"

struct o_shot_bishop_gelb : o_quelm_shot {
  int32_t hitDamage;  // what `get_damage` answers
};
struct o_shot_grenade : o_quelm_shot {
  int32_t hitDamage;
  int32_t landed;
};
struct o_shot_hunter_laser : o_quelm_shot {
  float lifetime;
  float birthTime;  // level time at creation
};
struct o_shot_golem_rakete : o_quelm_rocket {
  SLref<> smoke;  // the `rauch_fx` riding ahead of it
  int32_t w40[3];
  int32_t hitDamage;
  float w44[3];  // stored from the init, never read
};
struct o_shot_bigboy : o_quelm_shot {
  int32_t hitDamage;
  SLref<> victim;
};
struct o_hunter_part_shot : o_quelm_shot {};
struct o_shot_crawler : o_quelm_shot {
  int32_t hitDamage;
};
struct o_enemy_shot_light : o_light {
  SLref<> shooter;
};
struct o_golem_shot_light2 : o_enemy_shot_light {};
struct o_bigboy_shot_light : o_enemy_shot_light {};
struct o_crawler_shot_light : o_enemy_shot_light {};
static_assert(sizeof(o_shot_bishop_gelb) == 37 * 4 && offsetof(o_shot_bishop_gelb, hitDamage) == 36 * 4);
static_assert(sizeof(o_shot_grenade) == 38 * 4 && offsetof(o_shot_grenade, landed) == 37 * 4);
static_assert(sizeof(o_shot_hunter_laser) == 38 * 4 && offsetof(o_shot_hunter_laser, birthTime) == 37 * 4);
static_assert(sizeof(o_shot_golem_rakete) == 47 * 4 && offsetof(o_shot_golem_rakete, smoke) == 39 * 4 &&
              offsetof(o_shot_golem_rakete, hitDamage) == 43 * 4);
static_assert(sizeof(o_shot_bigboy) == 38 * 4 && offsetof(o_shot_bigboy, victim) == 37 * 4);
static_assert(sizeof(o_hunter_part_shot) == 36 * 4 && sizeof(o_shot_crawler) == 37 * 4);
static_assert(sizeof(o_golem_shot_light2) == 37 * 4 && offsetof(o_enemy_shot_light, shooter) == 36 * 4);

inline constexpr SLslot<void()> slot_shot_grenade_mache_aufprall{16};
inline constexpr SLslot<void()> slot_shot_grenade_halbiereSpeed{17};

inline constexpr float kEnemyShotSpeed = 35.0f;
inline constexpr uint32_t kBishopSlowModel = 0xA000FC0E;  // starts its animation at 1.0
inline constexpr uint32_t kHunterLaserModel = 0xA000FE42;
inline constexpr uint32_t kGrenadeModel = 0xA000F006;
inline constexpr uint32_t kGrenadeBlastModel = 0xA000FD01;
inline constexpr uint32_t kGrenadeBounceSound = 0x200005F1;
inline constexpr uint32_t kEnemyBlastSound = 0x20001006;
inline constexpr uint32_t kGolemBlastModel = 0xA000FC00;
inline constexpr uint32_t kBeamScorch = 0x100A0305;
inline constexpr int kTrapGrenadeDamage = 30;  // a grenade with no owner
inline constexpr int kHunterPartDamage = 5;
inline constexpr float kBeamHitDamage = 35.0f;  // the hunter part's and the crawler's beams
inline constexpr float kGrenadeRest = 1.4f;     // slower than this on the ground: it lies still
inline constexpr uint32_t kPersonClassId = 0x34DCD176;
inline constexpr uint32_t kEHunterClassId = 0xD3A1C52E;
inline constexpr uint32_t kWorldClassId = 0x3A771143;

// The aim rule every enemy shot shares: Ry(yaw) · Rx(pitch) · (0, 0, length) for angles (pitch, yaw) in degrees.
CXvec3 GLenemyShotAim(const CXvec3& angles, float length);
// The owner's weapon damage of that kind; with no owner, 0 and a log line (a shot must not end the game).
int GLenemyShotOwnerDamage(TXslObject* owner, int kind, const char* shotClass);

o_shot_bishop_gelb* fE_shot_bishop_gelb__666init(o_shot_bishop_gelb* self, r_vector& position, r_vector& angles,
                                                 TXslObject* owner, int model);
o_shot_grenade* fD_shot_grenade__666init(o_shot_grenade* self, r_vector& position, r_vector& velocity,
                                         TXslObject* owner);
o_shot_hunter_laser* fF_shot_hunter_laser__666init(o_shot_hunter_laser* self, r_vector& position, r_vector& angles,
                                                   TXslObject* owner, float speed, float lifetime);
o_shot_golem_rakete* fE_shot_golem_rakete__666init(o_shot_golem_rakete* self, r_vector& position, r_vector& angles,
                                                   TXslObject* owner, r_vector& target);

void SLregisterShotsEnemy();
