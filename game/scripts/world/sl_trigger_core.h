// The trigger core: target lists of (object, mode) pairs, the target-string grammar that builds them from level
// properties, firing a list, and the "trig" log lines every trigger class writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// One target: the object (tracked, null once it died) and the trigger mode it gets.
struct r_trigStruct {
  SLref<> target;
  int32_t mode;
  static constexpr auto sl_fields = std::tuple{&r_trigStruct::target};
};
static_assert(sizeof(r_trigStruct) == 2 * 4);

// A target list (null = empty).
using TXtrigList = SLvec<r_trigStruct>;

// The trigger modes: 0..7 every entity's, 8..20 platforms and rotations, 21..37 enemies' orders, 38..49 the
// bits of trigger_and / trigger_or.
enum TXtriggerMode : int {
  kTrigDef = 0,
  kTrigTouch = 1,
  kTrigShot = 2,
  kTrigUse = 3,
  kTrigOpen = 4,
  kTrigClose = 5,
  kTrigUnlock = 6,
  kTrigLock = 7,
  kTrigGetWeapon = 35,
  kTrigGetAmmo = 36,
  kTrigSet0 = 38,
  kTrigClear0 = 42,
  kTrigFlip0 = 46,
  kTrigLast = 49,
};

// What a trigger mode up to close asks of an entity that is switched on or off (generators): open switches it
// on, close off, any other mode flips it; nothing when it already is as asked.
enum class TXswitchStep { none, on, off };
inline TXswitchStep GLtriggerSwitchStep(int mode, bool on) {
  if (mode == kTrigOpen) return on ? TXswitchStep::none : TXswitchStep::on;
  if (mode == kTrigClose) return on ? TXswitchStep::off : TXswitchStep::none;
  return on ? TXswitchStep::off : TXswitchStep::on;
}

// The mode a keyword of a target string names ("start" and "stop" too); -1 for none. Modes 35 and 36 have no
// keyword: code makes them.
int GLtriggerModeOf(std::string_view keyword);

// Parses `text` and inserts its targets, in the string's order, ahead of the list's entries. An unknown name or mode
// keyword is fatal ("Entity x nicht gefunden", "Trigger-Modus x unbekannt").
void fD_getTargetByString(TXslObject* self, TXslString& text, TXtrigList& list);
// The string property `key` of level entity `entity` (capacity 254) parsed into the list; nothing when absent.
void fE_getTarget(TXslObject* self, int entity, uint32_t key, TXtrigList& list);
// Fires every entry with `trigger(activator, mode)`: dead and untriggerable targets are skipped, entries added on the
// way are fired too, and the walk ends when the object holding the list dies.
void fC_execTrigger(TXslObject* activator, TXtrigList& list);
// The same for a list inside a vector of `holder` (found by address otherwise).
void fC_execTrigger(TXslObject* activator, TXtrigList& list, TXslObject* holder);

// The object a target name stands for: a `basetrigger` of that name first, then the object of the first level entity
// with that "name"; "self" and "" give self. Unknown names are fatal.
TXslObject* GLtriggerResolveName(TXslObject* self, std::string_view name);

// One piece of a "trig" log line (the channel shows only while switched on).
void GLtrigLog(const std::string& text);
// The name an object gives itself (`getname` of a `base` or `baseentity`), "<unkn>" for none or other objects.
std::string GLtrigName(TXslObject* o);
// The printed text of a mode.
std::string GLtrigModeText(int mode);

// Registers every trigger class (basetrigger, global_entity, the logic triggers, baseanim), parents first.
void SLregisterTriggerClasses();
// Adds that registration to the runtime's start-up after the root classes (once).
void GLgameAddTriggerClasses();
