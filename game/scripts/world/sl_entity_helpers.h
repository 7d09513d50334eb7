// The helper library of the level, player and enemy scripts: entity lookups by name and their places, linear movers
// and animation counters, angle and vector helpers, ammunition and plasma rules, nearest-player queries, sounds
// through the world and the model ids of network characters. Those other scripts call by id are registered by name.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_global_entity.h"
#include "natives/xsl_natives.h"

// ---- entity lookups (the first entity in file order; an unknown name is fatal "Entity x nicht gefunden")

// Puts the object at a free spot of the box centre +- half (no other grid entry, no level solid there): its
// origin and its grid box move together. One try for a point-sized box, else up to 50 random spots drawn with
// rand01 (0..1). False when none was free: the object is gone then.
bool GLplaceAtFreeSpot(o_base* object, const r_vector& centre, const r_vector& half, float (*rand01)());

int fB_findEntityIndexByName(std::string_view name);
int fB_findEntityIndexByName(TXslString& name);
TXslObject* fB_findEntityByName(TXslString& name);
// The object of the entity named by string property `key` of entity `entity` (capacity 32); null when absent.
TXslObject* fC_findEntityByDescr(int entity, uint32_t key);
// "origin", else the midpoint of the entity's brush.
void fC_getEntityMidPosition(int entity, r_vector& out);
// angle -1: up (0, -1, 0); -2: down; else (cos a, 0, sin a).
void fC_getVectorFromAngle(int angle, r_vector& out);
void fC_getEntityPosByIndex(int entity, r_entity_pos& out);
// The entity whose "target_position" equals the name; none is fatal.
void fC_getEntityPosByName(TXslString& name, r_entity_pos& out);

// ---- movers and animation counters (1 on arrival or when a cycle wrapped)

int fD_linearMoveSingle(float& value, float target, float step);
int fD_linearMoveSingleVec(r_vector& v, r_vector& target, float step);
int fD_linearRotateSingle(float& angle, float target, float step);
int fD_linearRotateSingle2(float& angle, float target, float step);
void fD_linearRotateSingleVec(r_vector& v, r_vector& target, float step);
int fD_animForward(float& frame, int count, float step);
int fD_animBackward(float& frame, int count, float step);
int fD_spr3AnimForward(float& frame, uint32_t sprite, float step);
int fD_spr3Anim(float& frame, uint32_t sprite, float step);
int fD_spr3AnimBackward(float& frame, uint32_t sprite, float step);
void fA_animationsTexturGeschwindigkeitSetzen();
// Fills `text` with character 14 up to the width of `reference` (3D menu font), then appends `value`; never past
// the text's capacity.
void fE_punkteEinfuegen(TXslString& text, TXslString& value, TXslString& reference);
int fC_transC(TXslString& text, int& out);

// ---- vectors, angles and game rules

float fC_vecdist(r_vector& a, r_vector& b);
void fB_vecnorm(r_vector& v);
void fE_vecnorm_ab(r_vector& a, r_vector& b, r_vector& out, float& length);
void fC_vectoangle(r_vector& dir, r_vector& angles);
void fD_relativenVectorSkalieren(r_vector& a, r_vector& b, float s);
// 1 when the angles lie at most `max` apart the shorter way round (359 and 1 are 2 apart).
int fD_isInViewAngle(float a, float b, float max);
float fB_anglemod(float angle);
int fC_checkVisibleHeight(float distance, float heightDifference);
int fC_checkVisibleHeightA_B(r_vector& a, r_vector& b);

struct r_munition {
  int32_t count1, max1;
  float count2, max2;
  int32_t count3, max3;
};
struct r_s_health {
  int32_t health, healthMax, armour, armourMax;
};
void fB_begrenzeMunition(r_munition& ammo);
void fB_begrenzePlasma(r_s_health& h);
void fD_addiereUndBegrenzePlasma(r_s_health& h, int health, int armour);
// Armour takes 2/3 of the damage as far as it goes, health the rest; the lost share is counted with the world's
// counter object when there is one. 1 when health fell below 1.
int fC_plasmaSchadenHinzufuegen(r_s_health& h, int damage);

float fD_findNearestPlayer(r_vector& pos, TXslObject* level, TXslObject*& out);
float fD_findNearestDrohne(r_vector& pos, TXslObject* level, TXslObject*& out);
float fA_getSysTime();
int fD_isNearestObjectVisibleByTraceline(r_vector& from, TXslObject* self, TXslObject* target);
void fC_getTargetEyesPosition(TXslObject* object, r_vector& out);
int fB_isNextCameraTooFarAway(r_vector& pos);
// 1 for null; for an object of a class with a dead rule, that rule; else 0.
int fB_isDEAD(TXslObject* object);
// The dead rule of a class with health (by class name; an object is-a that class). Classes add theirs when they
// register; adding one for the same class again replaces it.
using TXdeadRule = bool (*)(const TXslObject*);
void GLisDeadAddRule(std::string_view className, TXdeadRule rule);
// Queues the sound with the world (3D at pos, or 2D); nothing without a world.
void fE_soundPlayQuelm(int sound, int volume, int ignored, r_vector& pos);
void fE_soundPlayQuelm2d(int sound, int volume, int ignored, r_vector& pos);
int fB_soundIsPlayingQuelm(int handle);
int fB_bit_fuer_aktuelle_net_person_beine(int n);
int fA_bit_fuer_aktuelle_net_person_oben();
int fA_bit_fuer_aktuelle_net_person_oben_einstellungen();
int fB_bit_fuer_aktuelle_net_person_oben_aufgrund_von_bit_beine(int legs);
// Gathers what lies within the radius and changes nothing.
void fD_radiusDamage(r_vector& pos, r_vector& parameters, float radius);
// The developer sight-ray display: the ray of that key, while the world's switch is on.
void fD_erzeugeSichtstrahl(r_vector& from, r_vector& to, int kind);

// The level object of the running level (the world's), null when none.
TXslObject* GLrunningLevel();

void SLregisterEntityHelpers();
