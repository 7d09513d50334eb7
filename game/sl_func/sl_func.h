// Host services that script code calls: the log window, temporary BIT items and the world object.
#pragma once

#include <cstdint>

#include "script/xsl_cpp.h"

// Appends the text as one line of log channel `channel` (a name's CRC-32).
void fC_writelog(uint32_t channel, TXslString& text);
// The same from engine text.
void GLgameWriteLog(uint32_t channel, const char* text);
// Drops one temporary BIT item made by the host; an id that is not cached changes nothing.
void fB_freetemporarybit(uint32_t id);
// Counts the temporary items the host made (and the ones it dropped).
int& GLgameTemporaryItems();
// Script object 1 when it is a `world` (or derives from it), else null.
TXslObject* fA_getworldobject();
