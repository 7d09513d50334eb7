// The script debugger: a keyboard-driven object browser on the text console (list every object with its state,
// kill objects), and in the game's variant a maker of pickups, weapons and launcher projectiles in front of the
// player whose creations are written to "set_entitys.txt" as level-editor entity text.
#pragma once

#include <string>

#include "math/xvector.h"
#include "script/xsl_kit.h"

inline constexpr int kDebuggerKinds = 100;
inline constexpr int kDebuggerPriority = 7;
inline constexpr int kDebuggerListRows = 23;  // object rows under the header row
inline constexpr int kDebuggerPage = 22;
inline constexpr int kDebuggerColumns = 80;

struct o_debugger : TXslObject {
  SLarr<SLstr<32>, kDebuggerKinds> arten;  // the objects the game's variant makes, by list index
  int32_t ersteZeile;                      // the object shown in the first list row
  int32_t cursor;                          // the object selected (list or make view)
  SLref<> datenObjekt;                     // the object whose data is shown
  int32_t datenErste;
  int32_t datenCursor;
  int32_t spalte;         // horizontal scroll of the data view, 0..160 in steps of 8
  SLvec<int32_t> tasten;  // keys not yet handled (one a step)
};

struct o_quelm_debugger : o_debugger {};

inline constexpr int kCreatedEntries = 100;
// What the debugger made: the objects, their classes, an extra entity line each, where they stood, and whether the
// record is written.
struct o_createdEntries : TXslObject {
  SLarr<SLref<>, kCreatedEntries> objekt;
  SLarr<SLstr<32>, kCreatedEntries> klasse;
  SLarr<SLstr<254>, kCreatedEntries> zeile;
  SLarr<CXvec3, kCreatedEntries> position;
  SLarr<CXvec3, kCreatedEntries> winkel;
  SLarr<int32_t, kCreatedEntries> schreiben;
};

inline constexpr SLslot<void()> slot_debugger_welcome{4};
inline constexpr SLslot<void(TXslString&)> slot_debugger_space{5};
inline constexpr SLslot<void()> slot_debugger_showObjectStates{6};
inline constexpr SLslot<void()> slot_debugger_modify{7};
inline constexpr SLslot<void(TXslString&, TXslString&, int&, TXslString&, int&, TXslString&, int&)>
    slot_debugger_spalteVomStringDenTypenAb{8};
inline constexpr int kDebuggerSlots = 12;  // with the states nocon, stateShowObjectStates, stateShowObjectData
inline constexpr SLslot<void()> slot_quelm_debugger_setupObjectsToCreate{12};
inline constexpr SLslot<void()> slot_quelm_debugger_print_console_help{13};
inline constexpr SLslot<void()> slot_quelm_debugger_showObjectsToCreate{14};
inline constexpr int kQuelmDebuggerSlots = 16;  // with the state createObjects
inline constexpr SLslot<void()> slot_createdEntries_saveToDisk{4};

inline constexpr char kCreatedEntriesFile[] = "set_entitys.txt";

// The list row text of an object: "<index> <class> <state>".
std::string GLdebuggerObjectInfo(int index);
// Makes entry `index` of the game's list 3.0 in front of the level's player and records it; nothing for entries
// that make nothing.
void fB_createObjectNow(int index);
// Whether a debugger exists (the host then steps its priority after the others).
bool GLdebuggerPresent();

void SLregisterDebugger();
