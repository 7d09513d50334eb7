// The marker editor: numbered markers a developer places at the camera, names, revisits and deletes while a level
// runs with the developer keys on (saved in the level's marker file), each shown as floating text by a `marker`.
#pragma once

#include <string>

#include "game/scripts/root/sl_root.h"

struct o_markereditor : o_loadsaveobject {
  SLref<> auswahl;  // the selected `marker`
  int32_t datei;    // the level whose marker file is written
  int32_t zeigen;   // markers shown
};
static_assert(sizeof(o_markereditor) == 10 * 4);

struct o_marker : o_base {
  int32_t index;  // the marker's number in the table (shown as index + 1)
  int32_t sichtbar;
  int32_t eingabe;  // the text cursor shows
  SLref<> editor;
};
static_assert(sizeof(o_marker) == 54 * 4 && offsetof(o_marker, index) == 50 * 4);

inline constexpr SLslot<void()> slot_markereditor_clearMarkerList{5};
inline constexpr SLslot<void()> slot_markereditor_updateMarkerList{6};
inline constexpr int kMarkerEditorSlots = 8;  // with the state `editmarker`

// A deleted marker keeps its slot with this text.
inline constexpr char kMarkerDeletedText[] = "\xB2\xB2\xB2";

// Scan codes of the editor's keys.
inline constexpr uint8_t kMarkerScanSpace = 0x39, kMarkerScanInsert = 0xD2, kMarkerScanDelete = 0xD3,
                         kMarkerScanReturn = 0x1C, kMarkerScanPgUp = 0xC9, kMarkerScanPgDn = 0xD1,
                         kMarkerScanHome = 0xC7, kMarkerScanEnd = 0xCF;

void SLregisterMarkerEditor();
