// The enemy factory: definitions of the enemy bank read along their parent chain, the class table that turns a
// definition into a live enemy, and the overrides a level entity places on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/scripts/enemies/sl_baseenemy.h"

// The grouped configuration bank the "*.enemy" files are read into.
inline constexpr unsigned kEnemyBank = 0xFFFF0FFDu;
inline constexpr uint32_t kEnemyArmourKey = 0xC048A984u;
inline constexpr int kEnemyClassCapacity = 32;

// One class string of the definitions: the class it makes, its models (the second for armour class 2; 0 when
// it has one) and the armour argument (-1: the definition's; otherwise fixed; the hostage takes angles).
struct TXenemyClassRow {
  const char* key;
  const char* className;
  uint32_t model;
  uint32_t armouredModel;
  int armour;
};
inline constexpr int kEnemyArmourFromDefinition = -1;
inline constexpr int kEnemyArmourIsAngles = -2;
inline constexpr TXenemyClassRow kEnemyClasses[] = {
    {"bishop", "e_bishop", 0xA000F002u, 0xA000C150u, kEnemyArmourFromDefinition},
    {"crawler", "e_crawler", 0xA000F003u, 0xA000C343u, kEnemyArmourFromDefinition},
    {"golem", "e_golem", 0xA000F001u, 0xA000C030u, kEnemyArmourFromDefinition},
    {"nasty", "e_nasty", 0xA000F004u, 0xA000C43Fu, kEnemyArmourFromDefinition},
    {"zoxer", "e_zoxer", 0xA000FC24u, 0xA000C860u, kEnemyArmourFromDefinition},
    {"bigboy", "e_bigboy", 0xA000FC25u, 0xA000C740u, kEnemyArmourFromDefinition},
    {"banzai", "e_bonzai", 0xA000FC29u, 0, kEnemyArmourFromDefinition},
    {"swarm", "e_swarm", 0xA000FC28u, 0, kEnemyArmourFromDefinition},
    {"stubo", "e_stubo", 0xA000FC27u, 0, kEnemyArmourFromDefinition},
    {"hunter", "e_hunter", 0xA000FC46u, 0, kEnemyArmourFromDefinition},
    {"bossfliege", "e_boss_fliege", 0xA000C950u, 0, 1},
    {"bosscapitain", "e_boss_captn_ok", 0xA000C900u, 0, 1},
    {"bossvierbein", "e_boss_vierbein", 0xA000C800u, 0, 1},
    {"geisel", "e_geisel", 0xA000F015u, 0, kEnemyArmourIsAngles},
};

// How a definition key's value reaches the record.
enum class TXenemyKeyKind {
  Int,               // the integer
  Float,             // the float times the scale
  Cos,               // cos of the value in degrees
  Targets,           // a target string into a list
  NavName,           // a nav point's name (when not empty) into a point index
  NavTargets,        // a target string, read only when the same slot's nav name is not empty
  ThresholdTargets,  // a target string, read only when the same slot's health threshold is not 0
};

// One row of the definition table: key, its name (the key's own text, or for a key known by number the name of
// its field), first index and how many consecutive indices (entry i goes i - first entries on from the field),
// kind, scale and the field's word offset in the record.
struct TXenemyDefKey {
  uint32_t key;
  const char* name;
  int index;
  int count;
  TXenemyKeyKind kind;
  float scale;
  size_t offset;
};

// Every definition key the factory reads, in reading order.
std::span<const TXenemyDefKey> GLenemyDefKeys();

// The class row of a class string (exact, case matters), null when none.
const TXenemyClassRow* GLenemyClassRow(std::string_view classString);
// The group of the definition's parent chain holding (key, index), else the chain's last group. A chain that
// comes back to a group it passed is fatal, naming the chain.
uint32_t fD_enemyGenFindGroup(uint32_t group, uint32_t key, int index);
int fD_enemyGenGetFixed(uint32_t group, uint32_t key, int index);
float fD_enemyGenGetFloat(uint32_t group, uint32_t key, int index);
// At most the destination's capacity; "" when missing or not a string.
void fE_enemyGenGetString(uint32_t group, uint32_t key, int index, TXslString& out);
uint32_t fD_enemyGenGetRef(uint32_t group, uint32_t key, int index);
// A definition's or group's name for messages: its text when the name table knows it, else its CRC in hex.
std::string GLenemyGroupName(uint32_t crc);

TXslObject* fD_createEnemy(r_vector& position, float angle, uint32_t definition);
void fC_modifyEnemy(TXslObject* enemy, TXslObject* levelLoader);
TXslObject* fC_createLevelEnemy(TXslObject* levelLoader, TXslString& defaultName);
void fF_modifyEnemyAddTarget(TXslObject* levelLoader, TXslObject* enemy, TXslString& navPoint, int slot,
                             uint32_t listKey);
void fF_readBaseenemyAddTarget(TXslObject* levelLoader, TXslObject* enemy, TXslString& navPoint, int slot,
                               uint32_t listKey);
void fE_modifyGetTarget(TXslObject* self, int entity, uint32_t key, TXtrigList& list);
void fC_readBaseenemyFromLoader(TXslObject* levelLoader, TXslObject* enemy);

// The factory's functions by name (the classes it makes are registered with the enemy classes).
void SLregisterEnemyFactory();
