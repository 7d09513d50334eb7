// The root object `initexit` (object 0): owns the game fonts and brackets world saves and loads.
#pragma once

#include <string>

#include "script/xsl_kit.h"

struct o_initexit : o_loadsaveobject {};
static_assert(sizeof(o_initexit) == 7 * 4);

inline constexpr SLslot<void(TXslString&)> slot_initexit_loadEnd{4};
inline constexpr SLslot<void(TXslString&)> slot_initexit_saveBegin{5};
inline constexpr SLslot<void(TXslString&)> slot_initexit_saveEnd{6};
inline constexpr SLslot<void()> slot_initexit_globalInit{7};
inline constexpr SLslot<void()> slot_initexit_globalExit{8};
inline constexpr SLslot<void()> slot_initexit_do_after_loading{9};

// The font ids of the script font table's entries 0, 3 and 4.
inline constexpr unsigned kInitexitFont0 = 0xFFFF0203u, kInitexitFont3 = 0x100A0000u, kInitexitFont4 = 0x100A0001u;

// Registers `initexit` and `world` with the runtime's start-up (once).
void GLgameAddHostClasses();
// Creates object 0 and runs its init.
o_initexit* GLinitexitCreate();
// The save and load brackets, with the name as a script string (capacity 255).
void GLinitexitSaveBegin(TXslObject* initexit, const std::string& name);
void GLinitexitSaveEnd(TXslObject* initexit, const std::string& name);
void GLinitexitLoadEnd(TXslObject* initexit, const std::string& name);
