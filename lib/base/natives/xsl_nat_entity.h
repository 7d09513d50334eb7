// Natives: the current level's entity properties (by key CRC) and the entity record inside entity objects.
// A bad entity index or no level: nothing done, 0, a log line.
#pragma once

#include <cstdint>

#include "natives/xsl_natives.h"

// The value text of the entity's property with that key, null when absent (or no such entity).
const char* GLslEntityProperty(int entity, uint32_t key);
// "a b c" in level axes as an engine vector (a / 32, -c / 32, b / 32); (0, 0, 0) and false without two blanks.
bool GLslParseVector(const char* text, r_vector& out);

// The value cut to out's capacity: 1; absent: "" and 0.
int fD_lev1entitystring(int entity, uint32_t key, TXslString& out);
// The decimal prefix of the value ("12ab" is 12): 1; absent: 0 and out untouched.
int fD_lev1entityfixed(int entity, uint32_t key, int& out);
// out = (0, 0, 0), then the vector of the value: 1 when the property exists, even when malformed.
int fD_lev1entityvector(int entity, uint32_t key, r_vector& out);

// The entity record of an entity object: its extent along a direction, its update, its tie to entity slot
// `index` of the level (the record is built for that slot) and the release of that tie.
float fC_entity_getvecsize(TXslObject* self, r_vector& direction);
void fB_entity_update(TXslObject* self);
void fC_entity_setdescr(TXslObject* self, int index);
void fB_entity_removedescr(TXslObject* self);
