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
// Script object 1 (the second object; object 0 is `initexit`) when it is a `world` (or derives from it), else null.
TXslObject* fA_getworldobject();

// ---- services over the host state

// The window key queue: empty it, count it, take the oldest entry (a character, or virtual key + 256; 0 when
// empty).
void fA_syskbdflush();
int fA_syskbdpressed();
int fA_syskbdgetch();
// A world save or load after the current frame (one request is kept: the later wins). Names longer than 127
// characters are refused and logged.
void fB_interpretersave(TXslString& name);
void fB_interpreterload(TXslString& name);
// Input mode: while off the host clears the game input after every update.
void fB_setinputmode(int flag);
// Requests an input capture for the next frame; returns the previous frame's capture (1 caught, with its device
// and object), else 0.
int fC_inputcheck(int& device, int& object);
void fB_leveldraw(int flag);
void f_leveldraw(int flag);
// The registered name of an id, or "#%08x", cut to the string's capacity.
void fC_crc32text(uint32_t id, TXslString& out);
// Debug services without effect here.
void fB_debugconsole(int flag);
void fA_debugstep();
void fC_debugobjectinfo(TXslObject* object, int flag);
int fD_debugobjectdata();
