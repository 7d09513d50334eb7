// The key-configuration page: the list of one category's signals from the input module's table, each with its
// three bindings by name; a click on a row waits for the next key or button and rebinds the column under the
// cursor, saving the whole configuration at once. `custom_text` draws the table in the 2D fonts 3 and 4.
#include "game/scripts/menu/sl_keyconfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "game/scripts/menu/sl_hud_text.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/menu/sl_options_pages.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "input/xinput.h"
#include "natives/xsl_natives.h"
#include "platform/text_1252.h"

namespace {

// The page keeps each row twice: `entries` holds signal, codes and names, the text table holds
// what is drawn, and both share one row index. A rebuild clears both, fills `entries` from the
// input module and inserts one table row per entry, then a message row. Each step lights the row
// under the cursor and, once a click has set `capturing`, polls for an input, stores its code,
// redefines the signal and saves. RESET and BACK leave a number in `result`, which the menu
// controller has the check function evaluate.
constexpr int kTableFont = 3;
constexpr float kBlinkSeconds = 0.7f;
constexpr int kNameX = 150, kResetX = 295, kBackX = 290;
// Used for drawing and by GLkeyColumnAt, so moving a column here moves its click area with it.
constexpr int kColumnX[3] = {440, 490, 520};
// The message row stands between the page's title and the list.
constexpr int kMessageY = 122, kMessageX = 160;
// One row is 1 / 2.02, about 0.495 cursor units, or 33 / 2.02, about 16.3 grid pixels. GLkeyRowAt
// and GLkeyRowCursorY share both values, which keeps picking and drawing in step.
constexpr float kListTop = 0.5f, kRowsPerUnit = 2.02f;

// ---------------------------------------------------------------- custom_text

o_custom_text* fA_custom_text__666init(o_custom_text* self) {
  // The base's slot 1 function runs before the table's own values are written, so it cannot
  // replace them.
  reinterpret_cast<TXslObject* (*)(TXslObject*)>(GLslcppClass(SLclassIndex<o_base_nocam>)->slots[1].fn)(self);
  self->areaWidth = 200.0f;
  self->areaHeight = 412.0f;
  self->fontBase = kTableFont;
  self->rowHeight = GLhudTextOut().fontHeight(kTableFont) + 2;
  return self;
}
void fB_custom_text_initAfterLoad(o_custom_text*) {}

// Rows are appended, so a row's index is the number of inserts since the last clear, and the page
// addresses rows by that index later. The texts are copied into the row and put in upper case
// there.
void fJ_custom_text_insertText(o_custom_text* self, int y, int nameX, int x1, int x2, int x3, TXslString& name,
                               TXslString& t1, TXslString& t2, TXslString& t3) {
  r_textRow& r = self->rows.push();
  r.y = y;
  r.nameX = nameX;
  r.columnX[0] = x1, r.columnX[1] = x2, r.columnX[2] = x3;
  const TXslString* texts[] = {&name, &t1, &t2, &t3};
  for (int i = 0; i < 4; ++i) {
    SL_strcpy(r.texts[i].s(), texts[i]);
    fB_strupper(r.texts[i].s());
  }
}
void fB_custom_text_clear_all(o_custom_text* self) { self->rows.clear(); }
// Replaces the column texts, at 1 to 3, and leaves the name at 0. A row outside the table is
// ignored.
void fE_custom_text_updateText(o_custom_text* self, int row, TXslString& t1, TXslString& t2, TXslString& t3) {
  if (row < 0 || row >= self->rows.size()) return;
  const TXslString* texts[] = {&t1, &t2, &t3};
  for (int i = 0; i < 3; ++i) {
    SL_strcpy(self->rows[row].texts[i + 1].s(), texts[i]);
    fB_strupper(self->rows[row].texts[i + 1].s());
  }
}
void fC_custom_text_updateText0(o_custom_text* self, int row, TXslString& name) {
  if (row < 0 || row >= self->rows.size()) return;
  SL_strcpy(self->rows[row].texts[0].s(), &name);
  fB_strupper(self->rows[row].texts[0].s());
}
// Passing -1 lights nothing. The message row can be marked too, but the drawing state ignores its
// highlight.
void fC_custom_text_aktuelleZeileSetzen(o_custom_text* self, int row) {
  for (int i = 0; i < self->rows.size(); ++i) self->rows[i].highlight = i == row ? 1 : 0;
}

// The table is stepped in the camera's pass: it writes through the HUD's text output, which keeps its lines until
// the frame can take them, in the 640 x 480 grid the other screen texts use.
void s1_custom_text_start(o_custom_text* self) {
  // The time starts again at each flip, so a message is shown for about 0.7 seconds and hidden for
  // as long.
  if (self->stateTime > kBlinkSeconds) {
    self->stateTime = 0;
    self->blinkPhase = 1 - self->blinkPhase;
  }
  const TXhudTextOut& out = GLhudTextOut();
  // Has to come before the first puts: a line the engine's output keeps is stored with the scale
  // last set.
  GLhudGridScale();
  for (int i = 0; i < self->rows.size(); ++i) {
    r_textRow& r = self->rows[i];
    // A message row has its text in the first column's cell, since updateText writes there and not
    // into the name. It is still drawn at nameX.
    if (r.columnX[0] == -1) {
      if (self->blinkPhase == 1) out.puts(self->fontBase, r.nameX, r.y, *r.texts[1].s());
      continue;
    }
    // The lit row's taller font keeps the row's middle.
    const int font = self->fontBase + (r.highlight ? 1 : 0);
    // With heights 16 and 20 the lit row moves up by (20 - 16) / 2 = 2 pixels; an unlit row keeps
    // r.y.
    const int y = r.y - (out.fontHeight(font) - out.fontHeight(self->fontBase)) / 2;
    out.puts(font, r.nameX, y, *r.texts[0].s());
    for (int c = 0; c < 3; ++c) out.puts(font, r.columnX[c], y, *r.texts[c + 1].s());
  }
}

// ---------------------------------------------------------------- the key page

o_options* optionsOf(o_optionsCKeysMenu3d* self) {
  TXslObject* o = self->options;
  return o && GLslcppObjectIsA(o, "options") ? static_cast<o_options*>(o) : nullptr;
}
o_custom_text* tableOf(o_optionsCKeysMenu3d* self) { return self->table.get(); }

// The input object's name of a binding code, empty for none.
std::string objectName(int32_t code, int& device, int& index) {
  device = index = -1;
  // The top byte holds the device plus one, so zero there means no device. 0x02000039 gives device
  // 1 and object 57.
  if (code == -1 || (uint32_t(code) >> 24) == 0) return "";
  device = int(uint32_t(code) >> 24) - 1;
  const unsigned object = uint32_t(code) & 0xFFFFFFu;
  unsigned cls = 0, c = 0;
  for (int i = 0; const char* name = GLinputObjectEnum(device, i, cls, c); ++i)
    if (c == object) {
      index = i;
      return name;
    }
  return "";
}

// Call it after a change of codes[column]: name, device and index are derived from the code and
// would otherwise still describe the old binding.
void setBindingText(r_keyEntry& e, int column) {
  e.texts[column] = objectName(e.codes[column], e.deviceRows[column], e.objectIndexes[column]);
}

void fB_optionsCKeysMenu3d_werte_holen_und_setzen(r_keyEntry& e) {
  for (int c = 0; c < 3; ++c) setBindingText(e, c);
}

// The reference points into `entries`; finish with it before the next addEntry, as a growing
// vector may move its elements. Rows with signal 0 are the page's own and keep -1 in all codes.
r_keyEntry& addEntry(o_optionsCKeysMenu3d* self, int signal, int mode, int flag, std::string_view name, int type) {
  r_keyEntry& e = self->entries.push();
  e.signal = signal;
  e.kind = mode;
  e.flag = flag;
  e.name = platform::utf8ToWindows1252(name);
  fB_strupper(e.name.s());
  e.type = type;
  for (int c = 0; c < 3; ++c) e.codes[c] = e.deviceRows[c] = e.objectIndexes[c] = -1;
  if (signal > 0) {
    unsigned s[3]{};
    GLinputSigGet(signal, s[0], s[1], s[2]);
    // The second half of an axis pair lists its first two bindings the other way round.
    if (type == kKeyEntryAxisSecond) std::swap(s[0], s[1]);
    for (int c = 0; c < 3; ++c) e.codes[c] = int32_t(s[c]);
    fB_optionsCKeysMenu3d_werte_holen_und_setzen(e);
  }
  return e;
}

// The category's first letter of a signal name.
constexpr char kCategoryLetter[] = {0, 'm', 'b', 'w', 'd'};

// Appends without clearing, which werte_neu_darstellen does first. Category 2 lists the names
// beginning with 'b', for instance; outside 1 to 4 the letter is 0 and just names with a leading
// blank can pass.
void fB_optionsCKeysMenu3d_definierte_liste_holen(o_optionsCKeysMenu3d* self) {
  const int category = self->keyCategory;
  const char letter = category >= 1 && category <= 4 ? kCategoryLetter[category] : 0;
  int sig = 0, mode = 0;
  bool active = false;
  for (int n = 0; const char* name = GLinputSigEnum(n, sig, mode, active); ++n) {
    const std::string_view s(name);
    // Four characters guarantee that s[1] and s[2] exist below and that substr(2) leaves at least
    // two to show.
    if (s.size() < 4) continue;
    // A name beginning with a blank is listed, unless a control signal follows.
    if (s[0] == ' ' && !(s[1] == 'c' && s[2] == '_')) {
    } else if (s[0] != letter) {
      continue;
    }
    // Signals 1 and 2 get two rows each. The halves must stay neighbours, first before second,
    // because partnerOf looks one row down or up.
    if (sig == 1) {
      addEntry(self, sig, mode, active, "Drehen Links", kKeyEntryAxisFirst);
      addEntry(self, sig, mode, active, "Drehen Rechts", kKeyEntryAxisSecond);
      continue;
    }
    if (sig == 2) {
      addEntry(self, sig, mode, active, "Drehen Hoch", kKeyEntryAxisFirst);
      addEntry(self, sig, mode, active, "Drehen Runter", kKeyEntryAxisSecond);
      continue;
    }
    // The name from its third character on: without the category letter and its underscore.
    addEntry(self, sig, mode, active, s.substr(2), kKeyEntrySignal);
  }
  if (category == 1) {
    const o_options* o = optionsOf(self);
    r_keyEntry& inversion = addEntry(self, 0, 0, 0, "Maus Inversion", kKeyEntryInversion);
    inversion.texts[0] = (o && o->mouse_inverse ? self->inverseText : self->normalText).str();
    r_keyEntry& sensitivity = addEntry(self, 0, 0, 0, "Sensitivität", kKeyEntrySensitivity);
    sensitivity.texts[0] = "[ " + std::to_string(o ? o->mouse_sensitivity : 0) + "]";
  }
  // The separator takes a row like the others, so the indexes of RESET and BACK still match the
  // table and the cursor.
  addEntry(self, 0, 0, 0, "", kKeyEntrySeparator);
  addEntry(self, 0, 0, 0, "RESET", kKeyEntryReset);
  addEntry(self, 0, 0, 0, "ZURÜCK", kKeyEntryBack);
}

// Entries and table are cleared together and refilled in the same order, which keeps row i of one
// belonging to row i of the other. The list is built even without a table.
void fB_optionsCKeysMenu3d_werte_neu_darstellen(o_optionsCKeysMenu3d* self) {
  self->entries.clear();
  o_custom_text* t = tableOf(self);
  if (t) SL_call(t, slot_custom_text_clear_all);
  SL_call(self, slot_optionsCKeysMenu3d_definierte_liste_holen);
  if (!t) return;
  for (int i = 0; i < self->entries.size(); ++i) {
    r_keyEntry& e = self->entries[i];
    const int y = GLmenuTableRowY(i);
    if (e.type == kKeyEntryReset || e.type == kKeyEntryBack) {
      SLstr<1> none;
      // The columns get -2 because -1 in the first would make this a message row, which does not
      // draw its name.
      SL_call(t, slot_custom_text_insertText, y, e.type == kKeyEntryReset ? kResetX : kBackX, -2, -2, -2, *e.name.s(),
              *none.s(), *none.s(), *none.s());
      continue;
    }
    SLstr<32> texts[3];
    // A binding name may hold up to 254 characters, a table cell 32, so the rest is cut off here.
    for (int c = 0; c < 3; ++c) texts[c] = std::string_view(e.texts[c].chars, std::min<int>(e.texts[c].length, 32));
    SL_call(t, slot_custom_text_insertText, y, kNameX, kColumnX[0], kColumnX[1], kColumnX[2], *e.name.s(),
            *texts[0].s(), *texts[1].s(), *texts[2].s());
  }
  SLstr<1> none;
  // Inserted last so that its index equals entries.size(), as messageRow expects, though kMessageY
  // puts it above the list.
  SL_call(t, slot_custom_text_insertText, kMessageY, kMessageX, -1, -1, -1, *none.s(), *none.s(), *none.s(), *none.s());
}

int messageRow(o_optionsCKeysMenu3d* self) { return self->entries.size(); }

void setMessage(o_optionsCKeysMenu3d* self, std::string_view text) {
  o_custom_text* t = tableOf(self);
  if (!t) return;
  SLstr<32> m;
  m = platform::utf8ToWindows1252(text);
  SLstr<1> none;
  SL_call(t, slot_custom_text_updateText, messageRow(self), *m.s(), *none.s(), *none.s());
}

void updateRow(o_optionsCKeysMenu3d* self, int row) {
  o_custom_text* t = tableOf(self);
  if (!t || row < 0 || row >= self->entries.size()) return;
  r_keyEntry& e = self->entries[row];
  SLstr<32> texts[3];
  for (int c = 0; c < 3; ++c) texts[c] = std::string_view(e.texts[c].chars, std::min<int>(e.texts[c].length, 32));
  SL_call(t, slot_custom_text_updateText, row, *texts[0].s(), *texts[1].s(), *texts[2].s());
}

int fB_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln(o_optionsCKeysMenu3d* self) {
  return GLkeyRowAt(self->cursorY);
}

// The partner row of an axis half: the other half of the same signal.
int partnerOf(o_optionsCKeysMenu3d* self, int row) {
  // `row` must be a valid axis row. With one signal on rows 5 and 6, row 5 (first half) gives 6
  // and row 6 gives 5; -1 means no matching neighbour.
  const r_keyEntry& e = self->entries[row];
  const int other = e.type == kKeyEntryAxisFirst ? row + 1 : row - 1;
  if (other < 0 || other >= self->entries.size()) return -1;
  const r_keyEntry& p = self->entries[other];
  return p.signal == e.signal && (p.type == kKeyEntryAxisFirst || p.type == kKeyEntryAxisSecond) ? other : -1;
}

void fC_optionsCKeysMenu3d_defzeile_angeklickt(o_optionsCKeysMenu3d* self, int row) {
  // Rows outside the list (below it, the message row) are not rows to click.
  if (row < 0 || row >= self->entries.size()) return;
  r_keyEntry& e = self->entries[row];
  o_options* o = optionsOf(self);
  switch (e.type) {
    case kKeyEntrySignal:
    case kKeyEntryAxisFirst:
    case kKeyEntryAxisSecond:
      // Row and column are fixed at the click, so the cursor may move while the page waits for an
      // input.
      self->captureRow = row;
      self->captureColumn = GLkeyColumnAt(self->cursorX);
      self->axisPair = e.type != kKeyEntrySignal ? 1 : 0;
      self->capturing = 1;
      return;
    case kKeyEntryInversion:
      if (!o) return;
      o->mouse_inverse = o->mouse_inverse ? 0 : 1;
      e.texts[0] = (o->mouse_inverse ? self->inverseText : self->normalText).str();
      updateRow(self, row);
      return;
    case kKeyEntrySensitivity:
      if (!o) return;
      // Counts up to 9 and starts again: 8 gives 9, 9 gives 0, and a negative value gives 0 as
      // well.
      o->mouse_sensitivity = o->mouse_sensitivity + 1 > 9 || o->mouse_sensitivity < 0 ? 0 : o->mouse_sensitivity + 1;
      e.texts[0] = "[ " + std::to_string(o->mouse_sensitivity) + "]";
      updateRow(self, row);
      return;
    case kKeyEntryReset:
      self->result = 1;
      return;
    case kKeyEntryBack:
      self->result = 2;
      return;
    default:
      return;
  }
}

void fB_optionsCKeysMenu3d_get_fxx(o_optionsCKeysMenu3d* self) {
  int device = 0, index = 0;
  // With no input yet `capturing` stays set, so the next step asks again.
  if (!fC_inputcheck(device, index)) return;

  const int row = self->captureRow;
  if (row < 0 || row >= self->entries.size()) {
    if (const auto* w = static_cast<const o_world*>(fA_getworldobject()); w && w->xstatusOn)
      D_safelog("fault: %d\n", row);
    self->capturing = 0;
    return;
  }
  unsigned cls = 0, object = 0;
  if (!GLinputObjectEnum(device, index, cls, object)) return;
  // The reverse of objectName: device 1 and object 57 give (2 << 24) | 57 = 0x02000039. The object
  // code is stored, not its index in the enumeration.
  const int32_t code = int32_t((uint32_t(device + 1) << 24) | object);
  const int column = std::clamp(int(self->captureColumn), 0, 2);
  r_keyEntry& e = self->entries[row];
  e.codes[column] = code;
  setBindingText(e, column);
  updateRow(self, row);
  self->lastCode = code;
  // The signal is defined in the order of the first half. If the second half was clicked, its
  // column 0 is column 1 of the partner, so `first` moves to the partner's row before the
  // definition.
  int first = row;
  if (e.type == kKeyEntryAxisFirst || e.type == kKeyEntryAxisSecond) {
    // The partner lists the first two bindings the other way round.
    if (const int p = partnerOf(self, row); p >= 0) {
      r_keyEntry& partner = self->entries[p];
      const int other = column < 2 ? 1 - column : column;
      partner.codes[other] = code;
      setBindingText(partner, other);
      updateRow(self, p);
      if (e.type == kKeyEntryAxisSecond) first = p;
    }
  }
  const r_keyEntry& def = self->entries[first];
  GLinputSigDef(def.signal, uint32_t(def.codes[0]), uint32_t(def.codes[1]), uint32_t(def.codes[2]));
  GLinputConfigSave();
  self->capturing = 0;
}

// The defaults of a category (keyboard scan codes, mouse objects), not saved.
void fB_optionsCKeysMenu3d_werte_zuruecksetzen(o_optionsCKeysMenu3d* self) {
  static constexpr const char* kDefaults[] = {nullptr, "def_mouse_assigns_bewegung", "def_mouse_assigns_bedienung",
                                              "def_mouse_assigns_waffen", "def_mouse_assigns_drohne"};
  const int category = self->keyCategory;
  // Index 0 of the names is null, so the range check comes before the lookup. If no such function
  // is found the bindings stay; the list is rebuilt either way.
  if (category >= 1 && category <= 4)
    if (auto* fn = SL_getfunction<void()>(std::string_view(kDefaults[category]))) fn();
  SL_call(self, slot_optionsCKeysMenu3d_werte_neu_darstellen);
}

// Returns 2 when the page should close, otherwise 0. For a reset `result` is cleared first, so one
// click resets once.
int fB_optionsCKeysMenu3d_check_function(o_optionsCKeysMenu3d* self) {
  if (self->result == 1) {
    self->result = 0;
    SL_call(self, slot_optionsCKeysMenu3d_werte_zuruecksetzen);
    return 0;
  }
  if (self->result == 2) return 2;
  self->result = 0;
  return 0;
}

void fB_optionsCKeysMenu3d_do_it_always(o_optionsCKeysMenu3d* self) {
  if (o_custom_text* t = tableOf(self))
    SL_call(t, slot_custom_text_aktuelleZeileSetzen,
            SL_call(self, slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln));
  // Cleared on every step and set again below while capturing, so the prompt disappears on the
  // step after the key was taken.
  setMessage(self, "");
  if (!self->capturing) return;
  setMessage(self, "Bitte Tastenkombination eingeben!");
  SL_call(self, slot_optionsCKeysMenu3d_get_fxx);
}

void fB_optionsCKeysMenu3d_choosed(o_optionsCKeysMenu3d* self) {
  const int row = SL_call(self, slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln);
  // Escape has priority over a row under the cursor. Above the list the row is -1, and then the
  // pending steps are dropped and nothing is chosen.
  if (row >= 0 && self->wantEscape == 0) {
    SL_call(self, slot_optionsCKeysMenu3d_defzeile_angeklickt, row);
    return;
  }
  self->wantIncrease = self->wantDecrease = 0;
  if (self->wantEscape) self->result = 2;
}

void fB_optionsCKeysMenu3d_sideways(o_optionsCKeysMenu3d*) {}

void fB_optionsCKeysMenu3d_removeSelf(o_optionsCKeysMenu3d* self) {
  // The parent's version is called through its own class, since calling the slot on `self` would
  // come back here. The text table belongs to the page and ends with it.
  reinterpret_cast<void (*)(TXslObject*)>(
      GLslcppClass(SLclassIndex<o_menu_parent3d>)->slots[slot_menu_parent3d_removeSelf.index].fn)(self);
  if (TXslObject* t = self->table) SL_die(t);
  self->table = nullptr;
}

o_optionsCKeysMenu3d* fB_optionsCKeysMenu3d__666init(o_optionsCKeysMenu3d* self, int category) {
  GLmenuParentInit(self, 1);
  self->keyCategory = category;
  self->world = fA_getworldobject();
  const bool german = GLmenuLanguage() == 1;
  self->onText = german ? "AN" : "ON";
  self->offText = german ? "AUS" : "OFF";
  self->normalText = "NORMAL";
  self->inverseText = german ? "INVERS" : "INVERSE";
  self->firstLine = 1;
  self->lastLine = 2;
  r_cmText3d r{};
  GLmenuSetLine(r, 0, "- TASTENKONFIGURATION -", "- CUSTOMIZE KEYS -", 2, 4.0f);
  // Table, category and the inversion texts must be set before werte_neu_darstellen below, which
  // uses them to build the list.
  self->table = SL_new<o_custom_text>();
  self->tableY = float(GLmenuTableRowY(0));
  self->listTop = kListTop;
  self->listLeft = -1.5f;
  self->cursorFixed = 1;
  SL_call(self, slot_menu_parent3d_createMenuText3d, r);
  SL_call(self, slot_optionsCKeysMenu3d_werte_neu_darstellen);
  return self;
}

}  // namespace

int GLkeyRowAt(float cursorY) {
  // The cast rounds toward zero, so without this test a cursor at 0.3 would give -0.4 and count as
  // row 0. At 1.0 the result is int(1.01) = 1. There is no upper limit; callers check the range.
  if (cursorY < kListTop) return -1;
  return int((cursorY - kListTop) * kRowsPerUnit);
}
// Aims at the row's middle, away from its edges: row 2 gives about 1.74, which GLkeyRowAt turns
// back into int(2.5) = 2.
float GLkeyRowCursorY(int row) { return kListTop + (float(row) + 0.5f) / kRowsPerUnit; }

int GLmenuGridX(float cursorX) { return int(std::lround(320.0f + cursorX * kMenuGridStep)); }
int GLmenuGridY(float cursorY) { return int(std::lround(240.0f + (cursorY - 3.5f) * kMenuGridStep)); }
// Row 0 has its middle at cursor y 0.75, which is grid y 149; with a font 16 pixels high the text
// starts at 141.
int GLmenuTableRowY(int row) { return GLmenuGridY(GLkeyRowCursorY(row)) - fB_fontstrheight(kTableFont) / 2; }

int GLkeyColumnAt(float cursorX) {
  // A click left of the second column takes the first.
  const int x = GLmenuGridX(cursorX);
  // Tested from the right, so a column reaches up to the start of the next: cursor x 5.2 is grid x
  // 492, between 490 and 520, and gives 1.
  if (x >= kColumnX[2]) return 2;
  if (x >= kColumnX[1]) return 1;
  return 0;
}

void SLregisterKeyConfig() {
  // The slot count must cover the highest slot in use, 9 here and 22 for the page below.
  SLclass<o_custom_text, o_base_nocam>("custom_text", 8)
      .init<&fA_custom_text__666init>()
      .state<nullptr, &s1_custom_text_start>("start")
      .method<&fB_custom_text_initAfterLoad>(slot_initAfterLoad)
      .method<&fJ_custom_text_insertText>(slot_custom_text_insertText)
      .method<&fB_custom_text_clear_all>(slot_custom_text_clear_all)
      .method<&fE_custom_text_updateText>(slot_custom_text_updateText)
      .method<&fC_custom_text_updateText0>(slot_custom_text_updateText0)
      .method<&fC_custom_text_aktuelleZeileSetzen>(slot_custom_text_aktuelleZeileSetzen)
      .fields(&o_custom_text::rows)
      .slots(10)
      .add();
  SLclass<o_optionsCKeysMenu3d, o_menu_parent3d>("optionsCKeysMenu3d", 1)
      .init<&fB_optionsCKeysMenu3d__666init>()
      .method<&fB_optionsCKeysMenu3d_do_it_always>(slot_menu_parent3d_do_it_always)
      .method<&fB_optionsCKeysMenu3d_removeSelf>(slot_menu_parent3d_removeSelf)
      .method<&fB_optionsCKeysMenu3d_choosed>(slot_menu_parent3d_choosed)
      .method<&fB_optionsCKeysMenu3d_sideways>(slot_optionsPage_left)
      .method<&fB_optionsCKeysMenu3d_sideways>(slot_optionsPage_right)
      .method<&fB_optionsCKeysMenu3d_check_function>(slot_optionsPage_check_function)
      .method<&fB_optionsCKeysMenu3d_werte_neu_darstellen>(slot_optionsCKeysMenu3d_werte_neu_darstellen)
      .method<&fB_optionsCKeysMenu3d_definierte_liste_holen>(slot_optionsCKeysMenu3d_definierte_liste_holen)
      .method<&fC_optionsCKeysMenu3d_defzeile_angeklickt>(slot_optionsCKeysMenu3d_defzeile_angeklickt)
      .method<&fB_optionsCKeysMenu3d_get_fxx>(slot_optionsCKeysMenu3d_get_fxx)
      .method<&fB_optionsCKeysMenu3d_werte_zuruecksetzen>(slot_optionsCKeysMenu3d_werte_zuruecksetzen)
      .method<&fB_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln>(
          slot_optionsCKeysMenu3d_nummer_der_defzeile_ermitteln)
      .fields(&o_optionsCKeysMenu3d::world, &o_optionsCKeysMenu3d::onText, &o_optionsCKeysMenu3d::offText,
              &o_optionsCKeysMenu3d::normalText, &o_optionsCKeysMenu3d::inverseText, &o_optionsCKeysMenu3d::entries,
              &o_optionsCKeysMenu3d::table)
      .slots(23)
      .add();
}
