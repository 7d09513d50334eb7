// The root script classes' records: the word layouts through which the engine (physics, collision, drawing,
// the natives) reads and writes game objects. Each field stands at its word number, pinned below by offsetof.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/xlev1_entity.h"
#include "level/xobjlist.h"
#include "math/xvector.h"
#include "model/xspr3_material.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

// One model variable of a drawn model (two words: variable number and value).
struct r_spritevar {
  int32_t var;
  float value;
};

// ------------------------------------------------------------------ grid entries and world objects

// An object with a box in the object grid (words 7-15).
struct o_objlistentry : o_loadsaveobject {
  TXobjlistEntry entry;
};
static_assert(sizeof(o_objlistentry) == 16 * 4 && offsetof(o_objlistentry, entry) == 7 * 4);

inline constexpr uint32_t kBaseAlsoPitch = 0x2;
inline constexpr uint32_t kBaseTextureAnimation = 0x20;
inline constexpr uint32_t kBaseVisible = 0x80000;
// One bit, two readers: a `basetrigger` touched triggers itself (mode 1), and the motion pass takes the body's
// velocity from words 42-44 instead of from its animation.
inline constexpr uint32_t kBaseTouchTriggers = 0x100;
inline constexpr uint32_t kBaseScriptedVelocity = 0x100;

// A world object with a model.
struct o_base : o_objlistentry {
  SLvec<r_spritevar> vars;
  int32_t model;
  int32_t w18[3];
  CXvec3 position;
  CXvec3 angles;  // degrees about x (pitch), y (yaw), z
  CXvec3 scale;
  SLref<> parent;
  uint32_t flags;
  uint32_t keys;  // keyBits: bits 0-3 user bits, 4-7 keys offered to entities
  int32_t w33[4];
  SLarr<SLref<>, 2> objects;
  SLvec<int32_t> textureAnimation;
  int32_t w40;
  float w41;
  int32_t w42[3];
  float w45;
  int32_t w46;
  int32_t ambient;  // ambient sound handle; -1 none
  SLvec<TXobj3MaterialExt> materials;
  int32_t singleCell;  // non-zero: a single-cell grid entry
};
static_assert(sizeof(o_base) == 50 * 4 && offsetof(o_base, vars) == 16 * 4 && offsetof(o_base, model) == 17 * 4 &&
              offsetof(o_base, position) == 21 * 4 && offsetof(o_base, angles) == 24 * 4 &&
              offsetof(o_base, scale) == 27 * 4 && offsetof(o_base, parent) == 30 * 4 &&
              offsetof(o_base, flags) == 31 * 4 && offsetof(o_base, keys) == 32 * 4 &&
              offsetof(o_base, objects) == 37 * 4 && offsetof(o_base, textureAnimation) == 39 * 4 &&
              offsetof(o_base, w41) == 41 * 4 && offsetof(o_base, w45) == 45 * 4 &&
              offsetof(o_base, ambient) == 47 * 4 && offsetof(o_base, materials) == 48 * 4 &&
              offsetof(o_base, singleCell) == 49 * 4);

struct o_baseplayer : o_base {
  int32_t w50;
};
static_assert(sizeof(o_baseplayer) == 51 * 4);

// ------------------------------------------------------------------ level entities

inline constexpr uint32_t kEntityTouchable = 0x100;
inline constexpr uint32_t kEntityUsable = 0x200;
inline constexpr uint32_t kEntityNoBaseMove = 0x200000;
inline constexpr uint32_t kEntityTriggering = 0x400000;
inline constexpr uint32_t kEntityLoaded = 0x8000000;
inline constexpr uint32_t kEntitySilentRefusal = 0x80000000u;

// A level entity: words 7-29 are the entity record the geometry code works on.
struct o_entity : o_loadsaveobject {
  CXvec3 pivot;
  CXvec3 angle;
  CXvec3 position;
  CXvec3 centre;
  float radius;
  uint32_t geometry;
  uint32_t blockList;
  uint32_t flags;          // entityFlags: bits 0-3 user bits and 4-7 keys demanded, then kEntity*/kLev1Entity*
  SLref<o_entity> parent;  // the geometry chain
  SLref<o_entity> firstChild;
  SLref<o_entity> nextSibling;
  float touchMargin;          // the entity's distance value: how near a body must pass for the filter to hear of it
  SLref<o_entity> master;     // the collision filters' owner; every trigger of a slave goes to it
  SLref<o_entity> nextSlave;  // a master's first slave, a slave's next one (newest first)
  int32_t index;              // the entity's index in the level
};
static_assert(sizeof(o_entity) == 30 * 4 && sizeof(o_entity) == sizeof(TXlev1EntityInfo));
static_assert(offsetof(o_entity, pivot) == offsetof(TXlev1EntityInfo, pivot) &&
              offsetof(o_entity, angle) == offsetof(TXlev1EntityInfo, angle) &&
              offsetof(o_entity, position) == offsetof(TXlev1EntityInfo, position) &&
              offsetof(o_entity, centre) == offsetof(TXlev1EntityInfo, centre) &&
              offsetof(o_entity, radius) == offsetof(TXlev1EntityInfo, radius) &&
              offsetof(o_entity, geometry) == offsetof(TXlev1EntityInfo, geometry) &&
              offsetof(o_entity, blockList) == offsetof(TXlev1EntityInfo, blockList) &&
              offsetof(o_entity, flags) == offsetof(TXlev1EntityInfo, flags) &&
              offsetof(o_entity, parent) == offsetof(TXlev1EntityInfo, parent) &&
              offsetof(o_entity, firstChild) == offsetof(TXlev1EntityInfo, firstChild) &&
              offsetof(o_entity, nextSibling) == offsetof(TXlev1EntityInfo, nextSibling) &&
              offsetof(o_entity, touchMargin) == offsetof(TXlev1EntityInfo, touchMargin) &&
              offsetof(o_entity, master) == offsetof(TXlev1EntityInfo, owner) &&
              offsetof(o_entity, nextSlave) == offsetof(TXlev1EntityInfo, nextSlave) &&
              offsetof(o_entity, index) == offsetof(TXlev1EntityInfo, index));
static_assert(offsetof(o_entity, flags) == 22 * 4 && offsetof(o_entity, parent) == 23 * 4 &&
              offsetof(o_entity, master) == 27 * 4 && offsetof(o_entity, index) == 29 * 4);

// The entity record inside an entity object.
inline TXlev1EntityInfo* GLentityInfo(o_entity* e) { return reinterpret_cast<TXlev1EntityInfo*>(e); }

struct o_baseentity : o_entity {
  SLvec<int32_t> touched;
  int32_t damage;  // "damage": what the entity deals to a body it crushes, per second
  int32_t health;  // 0 cannot be shot, > 0 health, < 0 destroyed
};
static_assert(sizeof(o_baseentity) == 33 * 4 && offsetof(o_baseentity, touched) == 30 * 4 &&
              offsetof(o_baseentity, damage) == 31 * 4 && offsetof(o_baseentity, health) == 32 * 4);

// ------------------------------------------------------------------ shots, sprites, particles, cameras

inline constexpr uint32_t kShotTemporaryModel = 0x8;

struct o_baseshot : o_objlistentry {
  int32_t model;
  float animTime;
  CXvec3 position;
  CXvec3 angles;  // degrees: pitch about x, yaw about y, roll about z
  CXvec3 scale;
  CXvec3 velocity;  // units a second
  uint32_t flags;   // bit 0: bounces; bit 1: the medium pulls it and movetopoint also pitches; bit 2: not moved;
                    // bit 3: the model is a temporary item
  SLref<> owner;    // who fired it
  SLvec<int32_t> words;
  int32_t w33;
  float bounceFactor;  // the velocity is multiplied by it at each reflection
};
static_assert(sizeof(o_baseshot) == 35 * 4 && offsetof(o_baseshot, model) == 16 * 4 &&
              offsetof(o_baseshot, animTime) == 17 * 4 && offsetof(o_baseshot, position) == 18 * 4 &&
              offsetof(o_baseshot, angles) == 21 * 4 && offsetof(o_baseshot, scale) == 24 * 4 &&
              offsetof(o_baseshot, velocity) == 27 * 4 && offsetof(o_baseshot, flags) == 30 * 4 &&
              offsetof(o_baseshot, owner) == 31 * 4 && offsetof(o_baseshot, words) == 32 * 4 &&
              offsetof(o_baseshot, bounceFactor) == 34 * 4);

struct o_basesprite : o_loadsaveobject {
  int32_t model;
  float frameTime;  // the picture drawn: seconds into the model's animation
  CXvec3 position;
  CXvec3 lightOffset;  // added to the position where the lighting and the visible block are picked
  CXvec3 angles;
  CXvec3 scale;
  int32_t frameSounds;  // bit 0: the motion pass plays the model's frame sounds
  float lastSoundTime;
};
static_assert(sizeof(o_basesprite) == 23 * 4 && offsetof(o_basesprite, frameTime) == 8 * 4 &&
              offsetof(o_basesprite, position) == 9 * 4 && offsetof(o_basesprite, lightOffset) == 12 * 4 &&
              offsetof(o_basesprite, angles) == 15 * 4 && offsetof(o_basesprite, scale) == 18 * 4 &&
              offsetof(o_basesprite, frameSounds) == 21 * 4 && offsetof(o_basesprite, lastSoundTime) == 22 * 4);

// A particle object: a texture drawn for each record of the vector that follows these words (word 27).
struct o_particle : o_loadsaveobject {
  int32_t texture;
  float size;  // half-width of a drawn square; negative: each record carries its own size
  CXvec3 scale;
  CXvec3 angles;
  CXvec3 position;
  uint32_t colour;     // ARGB; 0xFFFFFFFF: each record carries its own colour
  uint32_t drawFlags;  // low byte to the draw; bit 1 draws in the camera's own block
  SLref<> parent;      // whose placement the records follow
  float spread;
  float pitch;
  float angle;
  CXvec3 origin;
};
static_assert(sizeof(o_particle) == 27 * 4 && offsetof(o_particle, texture) == 7 * 4 &&
              offsetof(o_particle, size) == 8 * 4 && offsetof(o_particle, scale) == 9 * 4 &&
              offsetof(o_particle, angles) == 12 * 4 && offsetof(o_particle, position) == 15 * 4 &&
              offsetof(o_particle, colour) == 18 * 4 && offsetof(o_particle, drawFlags) == 19 * 4 &&
              offsetof(o_particle, parent) == 20 * 4 && offsetof(o_particle, spread) == 21 * 4 &&
              offsetof(o_particle, pitch) == 22 * 4 && offsetof(o_particle, angle) == 23 * 4 &&
              offsetof(o_particle, origin) == 24 * 4);

// View parameters read by the drawing pass.
struct o_camera : o_loadsaveobject {
  int32_t w7[9];
  CXvec3 w16;
  float w19, w20, w21, w22;
};
static_assert(sizeof(o_camera) == 23 * 4 && offsetof(o_camera, w16) == 16 * 4 && offsetof(o_camera, w22) == 22 * 4);

// A model drawn relative to the camera.
struct o_base_nocam : o_loadsaveobject {
  int32_t model;
  int32_t w8;
  CXvec3 scale;
  CXvec3 angles;
  CXvec3 position;
  SLvec<r_spritevar> vars;
  int32_t w19;
};
static_assert(sizeof(o_base_nocam) == 20 * 4 && offsetof(o_base_nocam, scale) == 9 * 4 &&
              offsetof(o_base_nocam, angles) == 12 * 4 && offsetof(o_base_nocam, position) == 15 * 4 &&
              offsetof(o_base_nocam, vars) == 18 * 4);

struct o_base_nocam_material : o_base_nocam {
  SLvec<TXobj3MaterialExt> materials;
};
static_assert(sizeof(o_base_nocam_material) == 21 * 4 && offsetof(o_base_nocam_material, materials) == 20 * 4);

// ------------------------------------------------------------------ level loader, network events, lights

struct o_level : o_loadsaveobject {
  int32_t entity;  // index of the entity being created
};
static_assert(sizeof(o_level) == 8 * 4 && offsetof(o_level, entity) == 7 * 4);

struct o_netevent : TXslObject {
  int32_t type;  // message type
};
static_assert(sizeof(o_netevent) == 8 * 4 && offsetof(o_netevent, type) == 7 * 4);

struct o_light : o_loadsaveobject {
  int32_t w7[6];
  SLref<> ref;
  int32_t w14[3];
  int32_t w17;
  int32_t w18[17];
  float w35;
};
static_assert(sizeof(o_light) == 36 * 4 && offsetof(o_light, ref) == 13 * 4 && offsetof(o_light, w17) == 17 * 4 &&
              offsetof(o_light, w35) == 35 * 4);

struct o_light_dest : o_light {};

// The engine's names for the record views.
using tsl_loadsaveobject = o_loadsaveobject;
using tsl_objlistentry = o_objlistentry;
using tsl_base = o_base;
using tsl_baseplayer = o_baseplayer;
using tsl_entity = o_entity;
using tsl_baseentity = o_baseentity;
using tsl_baseshot = o_baseshot;
using tsl_basesprite = o_basesprite;
using tsl_particle = o_particle;
using tsl_camera = o_camera;
using tsl_base_nocam = o_base_nocam;
using tsl_base_nocam_material = o_base_nocam_material;
using tsl_level = o_level;
using tsl_netevent = o_netevent;
using tsl_light = o_light;
using tsl_light_dest = o_light_dest;

// ------------------------------------------------------------------ method slots

inline constexpr SLslot<void()> slot_useTextureAnimation{5};
inline constexpr SLslot<void(TXslObject*)> slot_base_touchedObject{6};
inline constexpr SLslot<void(TXslObject*)> slot_base_touchedEntity{7};
inline constexpr SLslot<void(TXslObject*)> slot_base_touchedShot{8};
inline constexpr SLslot<int(int)> slot_base_getWeaponDamage{9};  // the kind: 0 near, 1 far, 2 throw
inline constexpr SLslot<void(r_vector&)> slot_base_setorigin{10};
inline constexpr SLslot<void(r_vector&, float)> slot_base_movetopoint{11};
inline constexpr SLslot<int(int, r_vector&, float)> slot_base_particle{12};
inline constexpr SLslot<int(int)> slot_base_getobj3{13};
// The animation step: (time before, time after) the step.
inline constexpr SLslot<void(float, float)> slot_base_animate{14};
inline constexpr SLslot<int(float)> slot_base_checkCollide{15};
inline constexpr SLslot<int(float)> slot_base_checkHeight{16};
inline constexpr SLslot<int(float)> slot_base_checkContent{17};
// Harm to an object: (attacker or null, damage, kind; -1 = no particular kind).
inline constexpr SLslot<void(TXslObject*, float, int)> slot_base_inflictDamage{18};
inline constexpr SLslot<void(TXslString&)> slot_base_getname{19};
inline constexpr SLslot<void(int)> slot_base_canNotUseEntity{20};
inline constexpr SLslot<void(int)> slot_base_addmaterial{21};
inline constexpr SLslot<int(int)> slot_base_findmaterial{22};

inline constexpr SLslot<void(TXslObject*)> slot_entity_setOwner{5};
inline constexpr SLslot<void()> slot_entity_removeOwner{6};
inline constexpr SLslot<float(r_vector&)> slot_entity_getvecsize{7};
inline constexpr SLslot<void()> slot_entity_update{8};
inline constexpr SLslot<void(int)> slot_entity_setdescr{9};
inline constexpr SLslot<void()> slot_entity_removedescr{10};
inline constexpr SLslot<void(TXslString&)> slot_baseentity_getname{11};
inline constexpr SLslot<void(TXslObject*, int)> slot_baseentity_trigger{12};
inline constexpr SLslot<int(TXslObject*, int)> slot_baseentity_canTrigger{13};
inline constexpr SLslot<void(TXslObject*, int)> slot_baseentity_doTrigger{14};
inline constexpr SLslot<void(TXslObject*)> slot_baseentity_touchedObject{15};
inline constexpr SLslot<void(TXslObject*)> slot_baseentity_touchedShot{16};
inline constexpr SLslot<void(float, TXslObject*)> slot_baseentity_touchedExplosion{17};
inline constexpr SLslot<void(TXslObject*)> slot_baseentity_use{18};
inline constexpr SLslot<int(r_vector&, r_vector&, int)> slot_baseentity_moveEntity{19};
inline constexpr SLslot<int(TXslObject*, int, r_vector&)> slot_baseentity_getBaseMove{20};
inline constexpr SLslot<int(TXslObject*)> slot_baseentity_getBaseshotMove{21};
inline constexpr SLslot<int()> slot_baseentity_getFirstSolidTexture{22};
inline constexpr SLslot<void()> slot_baseentity_clearTouched{23};

inline constexpr SLslot<void(TXslObject*)> slot_baseshot_touchedObject{5};
inline constexpr SLslot<void(TXslObject*)> slot_baseshot_touchedEntity{6};
inline constexpr SLslot<void()> slot_baseshot_touchedLevel{7};
inline constexpr SLslot<void(r_vector&)> slot_baseshot_setorigin{8};
inline constexpr SLslot<void(r_vector&, float)> slot_baseshot_movetopoint{9};
inline constexpr SLslot<int(TXslObject*)> slot_baseshot_calcEntityDamage{10};
inline constexpr SLslot<int(int, r_vector&, float)> slot_baseshot_particle{11};
inline constexpr SLslot<void(float, float)> slot_baseshot_simpleAnim{12};

inline constexpr SLslot<int(int, r_vector&, float)> slot_basesprite_particle{5};

inline constexpr SLslot<void(int)> slot_nocam_addmaterial{5};
inline constexpr SLslot<int(int)> slot_nocam_findmaterial{6};
inline constexpr SLslot<void(int, uint32_t, int, int, int, int, int, int)> slot_nocam_settexture{7};
inline constexpr SLslot<void(int, r_vector&)> slot_nocam_setcolor{8};
inline constexpr SLslot<void(int, float)> slot_nocam_setalpha{9};

inline constexpr SLslot<int(uint32_t, TXslString&)> slot_level_getString{5};
inline constexpr SLslot<int(uint32_t, int&)> slot_level_getFixed{6};
inline constexpr SLslot<int(uint32_t, r_vector&)> slot_level_getVector{7};
inline constexpr SLslot<void(uint32_t, int)> slot_level_createEntity{8};
inline constexpr SLslot<void(uint32_t, int)> slot_level_load{9};
inline constexpr SLslot<void()> slot_level_unload{10};

// The set-up of `base.__666init` (model, scale, position, box, grid entry) for subclasses whose own init does it
// themselves; returns self.
o_base* GLbaseInit(o_base* self, int model, const r_vector& position, int single);

// Adds the registration of the root classes to the runtime's start-up (once).
void GLgameAddRootClasses();
