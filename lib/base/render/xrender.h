// Render front end: the driver registry and its enumeration, the global driver table, driver start with option
// retries, and the slots no driver implements (view mode, freeze frame).
#pragma once

#include <memory>

#include "render/xrendertypes.h"

class CXbuf;

// The running driver's table; every draw goes through it.
extern TXrenderFunc GLrenderFunc;

namespace XRender {
inline constexpr int kMaxRenderers = 10;
extern tRenderer rend[kMaxRenderers];
extern int nrRend;  // -1 before the first enumeration
extern TXrenderInfo info;
extern int viewMode;
// Adds a registry entry for an enumerator to fill; null when the registry is full.
tRenderer* add();
// Adds a screen mode to an entry, or the depths to the existing mode of that size.
void addMode(tRenderer& r, unsigned width, unsigned height, unsigned depths);
}  // namespace XRender

// A driver family's enumerator, called by GLrenderInit(flags) in ascending order when flags has a bit of
// flagMask (0: always).
using TXrenderEnumerator = void (*)(unsigned flags);
void GLrenderAddEnumerator(int order, unsigned flagMask, TXrenderEnumerator fn);
void GLrenderRemoveEnumerator(TXrenderEnumerator fn);

void GLrenderInit(unsigned flags);
TXrenderInfo* GLrenderEnum(int driver);
int GLrenderFind(const char* name);
bool GLrenderEnum(int driver, int mode, unsigned& width, unsigned& height);
int GLrenderFind(int driver, unsigned width, unsigned height);
bool GLrenderInit(HWND hwnd, int driver, int mode, int flags);
bool GLrenderInitWindow(HWND hwnd, int driver, unsigned width, unsigned height, int flags);
void GLrenderExit();
// A started driver that left slots of its table empty is logged with their names; with this on (tests) it is
// fatal. A call into an empty slot is fatal either way, naming the slot.
void GLrenderEmptySlotsFatal(bool on);
TXrenderInfo* GLrenderInfo();
// The freeze-frame buffer, or null.
CXbuf* GLrenderFreezeBuffer();
