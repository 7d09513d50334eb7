// The key-configuration page of the 3D menu: one category's input bindings listed in a 2D text table, a row
// clicked and the next key or button pressed rebinds it; and `custom_text`, the 2D text table on the 640 x 480
// grid.
#pragma once

#include "game/scripts/menu/sl_menu_page.h"
#include "game/scripts/root/sl_root.h"

// One row of the key list.
inline constexpr int kKeyEntrySignal = 0, kKeyEntryInversion = 1, kKeyEntrySensitivity = 2, kKeyEntrySeparator = 3,
                     kKeyEntryReset = 4, kKeyEntryBack = 5, kKeyEntryAxisSecond = 6, kKeyEntryAxisFirst = 7;
struct r_keyEntry {
  int32_t signal;
  int32_t kind;  // the signal's mode
  int32_t flag;  // the signal's active flag
  SLstr<32> name;
  int32_t type;
  int32_t codes[3];  // -1: none; (device + 1) << 24 | object code
  int32_t deviceRows[3];
  int32_t objectIndexes[3];
  SLarr<SLstr<254>, 3> texts;
  static constexpr auto sl_fields = std::tuple{&r_keyEntry::name, &r_keyEntry::texts};
};

struct r_textRow {
  int32_t nameX;
  int32_t columnX[3];  // -1 in the first: a message row
  int32_t y;
  SLarr<SLstr<32>, 4> texts;  // name, then the three columns
  int32_t highlight;
  static constexpr auto sl_fields = std::tuple{&r_textRow::texts};
};

struct o_custom_text : o_base_nocam {
  float areaWidth, areaHeight;
  int32_t rowHeight;
  int32_t fontBase;
  SLvec<r_textRow> rows;
  int32_t blinkPhase;
};
static_assert(sizeof(o_custom_text) == 26 * 4);
inline constexpr SLslot<void(int, int, int, int, int, TXslString&, TXslString&, TXslString&, TXslString&)>
    slot_custom_text_insertText{5};
inline constexpr SLslot<void()> slot_custom_text_clear_all{6};
inline constexpr SLslot<void(int, TXslString&, TXslString&, TXslString&)> slot_custom_text_updateText{7};
inline constexpr SLslot<void(int, TXslString&)> slot_custom_text_updateText0{8};
inline constexpr SLslot<void(int)> slot_custom_text_aktuelleZeileSetzen{9};

struct o_optionsCKeysMenu3d : o_menu_parent3d {
  SLref<> world;
  SLstr<8> onText, offText, normalText, inverseText;
  int32_t keyCategory;  // 1 movement, 2 interaction, 3 weapons, 4 drone
  SLvec<r_keyEntry> entries;
  SLref<o_custom_text> table;
  float tableY;
  float listTop, listLeft;
  int32_t captureRow, captureColumn, capturing;
  int32_t axisPair;
  int32_t lastCode;
};
static_assert(offsetof(o_optionsCKeysMenu3d, world) == 51 * 4);
inline constexpr SLslot<void()> slot_optionsCKeysMenu3d_werte_neu_darstellen{17};
inline constexpr SLslot<void()> slot_optionsCKeysMenu3d_definierte_liste_holen{18};
inline constexpr SLslot<void(int)> slot_optionsCKeysMenu3d_defzeile_angeklickt{19};
inline constexpr SLslot<void()> slot_optionsCKeysMenu3d_get_fxx{20};
inline constexpr SLslot<void()> slot_optionsCKeysMenu3d_werte_zuruecksetzen{21};
inline constexpr SLslot<int()> slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln{22};

// Where the 3D cursor's plane meets the 2D 640 x 480 grid: one cursor unit (one page line step) spans
// kMenuGridStep grid pixels, the cursor's origin lies on the grid's middle, its y 3.5 above the page's heights.
inline constexpr float kMenuGridStep = 33.0f;
int GLmenuGridX(float cursorX);
int GLmenuGridY(float cursorY);
// The grid y of a table row's text in the normal table font: centred on the row the cursor picks.
int GLmenuTableRowY(int row);

// The list row under a cursor y, -1 above the list; the binding column under a cursor x.
int GLkeyRowAt(float cursorY);
int GLkeyColumnAt(float cursorX);
// The cursor place of a row's first column (tests and the player's click alike).
float GLkeyRowCursorY(int row);

void SLregisterKeyConfig();
