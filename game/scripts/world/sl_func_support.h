// What the door, platform, rotation and teleport classes take from the global entity and the level: property reads
// through the level object, target lists fired, the "trig" log, named entities, the level clock, sounds and the
// explosion and sprite effects they make.
#pragma once

#include <string>

#include "game/scripts/world/sl_global_entity.h"

// ---- properties of the entity being made (through the level object given to the init)

// The int property, `fallback` when missing.
int GLfuncPropInt(TXslObject* level, uint32_t key, int fallback);
// The property as a number ("2.5", "3"), `fallback` when missing; a text that is no number reads as 0.
float GLfuncPropFloat(TXslObject* level, uint32_t key, float fallback);
// The string property cut to 254 characters; false when missing.
bool GLfuncPropText(TXslObject* level, uint32_t key, std::string& out);
bool GLfuncHasProp(TXslObject* level, uint32_t key);
// The same for any entity of the level by index.
bool GLfuncEntityText(int entity, uint32_t key, std::string& out);
int GLfuncEntityInt(int entity, uint32_t key, int fallback);

// ---- the global entity's services

// Fires `targets` (which 1) or `targets2` (which 2) of the entity with the activator.
void GLfuncFire(o_global_entity* self, int which, TXslObject* activator);
// Parses the entity's string property `key` (cut to 254) into `targets` (which 1) or `targets2` (2).
void GLfuncParseTargets(o_global_entity* self, uint32_t key, int which);
// Appends a line to the "trig" log channel.
void GLfuncTrigLog(const std::string& text);
// The script object of the entity whose "name" is `name`; fatal "Entity <name> nicht gefunden" when none.
TXslObject* GLfuncEntityByName(const std::string& name);
// The index of the entity whose "name" is `name`; fatal "Entity <name> nicht gefunden" when none.
int GLfuncEntityIndexByName(const std::string& name);
// The entity's "origin", else the midpoint of its brush.
r_vector GLfuncEntityMid(int entity);
// The unit vector of a level "angle": -1 (0, -1, 0), -2 (0, 1, 0), else the x axis turned about y by -angle.
r_vector GLfuncVectorFromAngle(int angle);
// The running level's clock in seconds (0 without a level).
float GLfuncLevelTime();
void GLfuncUpdateSound(o_global_entity* self, int sound);
void GLfuncUpdateSoundNonRep(o_global_entity* self, int sound);

// ---- effects

// An explosion: position, model, sound, the two damage sizes, no attacker.
void GLfuncExplosion(const r_vector& position, int model, int sound, float maxDamage, float minDamage);
// An effect sprite of the model at the position.
void GLfuncSprite(int model, const r_vector& position, float scale);
// The brush centre of the entity, lowered by `drop`: where effects at a brush appear.
r_vector GLfuncBrushCentreBelow(const o_entity* self, float drop);
