// The 3D menu's page framework: the line-list page base, one floating 3D text line, the mouse cursor of a page
// and the text entry of input fields.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

inline constexpr int kMenuLines = 20;

// A page's lines: texts in both languages, kinds and heights; line 0 is the title.
struct r_cmText3d {
  SLstr<32> german[kMenuLines];
  SLstr<32> english[kMenuLines];
  int32_t kind[kMenuLines];  // 0 normal, 2 title, 3 fixed (1, active, is set at run time)
  float lineY[kMenuLines];
};
static_assert(sizeof(r_cmText3d) == 400 * 4);

// The request words the controller writes and reads on every page, the line lists and the quit page alike.
struct o_menuPage : TXslObject {
  int32_t activePoint;  // 0 = the title: nothing lit
  int32_t wantIncrease;
  int32_t wantDecrease;
  int32_t result;  // the chosen line (the quit page: yes chosen)
  int32_t wantEscape;
};
static_assert(sizeof(o_menuPage) == 12 * 4);

struct o_menuText3d;
struct o_cursor3d;

struct o_menu_parent3d : o_menuPage {
  SLarr<SLref<o_menuText3d>, kMenuLines> menuTexts;
  int32_t lastLine, firstLine;
  SLstr<24> textBuffer;
  SLref<> options;
  SLref<o_cursor3d> cursor;
  float cursorY, cursorX;
  SLref<> menu;
  float cursorMinX, cursorMaxX, cursorMinY, cursorMaxY;
  int32_t cursorFixed;
};
static_assert(sizeof(o_menu_parent3d) == 51 * 4 && offsetof(o_menu_parent3d, menuTexts) == 12 * 4 &&
              offsetof(o_menu_parent3d, lastLine) == 32 * 4 && offsetof(o_menu_parent3d, textBuffer) == 34 * 4 &&
              offsetof(o_menu_parent3d, options) == 41 * 4 && offsetof(o_menu_parent3d, menu) == 45 * 4 &&
              offsetof(o_menu_parent3d, cursorFixed) == 50 * 4);

inline constexpr SLslot<void()> slot_menu_parent3d_do_it_always{4};
inline constexpr SLslot<void(r_cmText3d&)> slot_menu_parent3d_createMenuText3d{5};
inline constexpr SLslot<void()> slot_menu_parent3d_posCursorAfterKey{6};
inline constexpr SLslot<void()> slot_menu_parent3d_posCursor{7};
inline constexpr SLslot<void()> slot_menu_parent3d_removeSelf{8};
inline constexpr SLslot<void()> slot_menu_parent3d_clearActives{9};
inline constexpr SLslot<void()> slot_menu_parent3d_setActivePoint{10};
inline constexpr SLslot<void()> slot_menu_parent3d_choosed{11};
inline constexpr int kMenuParentSlots = 14;

struct o_menuText3d : o_base_nocam {
  SLstr<40> text;
  float x, y, depth;
  int32_t font, activeFont;
  float spacing;
  int32_t kind;  // 0 normal, 1 active, 2 title, 3 fixed
  float centreX;
  float lineY;
  float inactiveDepth, activeDepth;
  float spread, activeSpread, inactiveSpread;
};
static_assert(sizeof(o_menuText3d) == 45 * 4 && offsetof(o_menuText3d, text) == 20 * 4 &&
              offsetof(o_menuText3d, x) == 31 * 4 && offsetof(o_menuText3d, kind) == 37 * 4 &&
              offsetof(o_menuText3d, spread) == 42 * 4 && offsetof(o_menuText3d, inactiveSpread) == 44 * 4);
inline constexpr SLslot<void()> slot_menuText3d_ausgabe{5};
inline constexpr uint32_t kMenuFont = 0xA000B700u;
inline constexpr uint32_t kMenuActiveFont = 0xA000B600u;

struct o_cursor3d : o_base_nocam {
  SLref<> options;
  int32_t secondPicture;
  int32_t notMoved;
  float lastX, lastY;
  int32_t cursorPicA, cursorPicB;
  int32_t cursorPhase;
};
static_assert(sizeof(o_cursor3d) == 28 * 4 && offsetof(o_cursor3d, options) == 20 * 4 &&
              offsetof(o_cursor3d, cursorPhase) == 27 * 4);
inline constexpr SLslot<void(float, float)> slot_cursor3d_moveCursor{5};

// Pages: the base's init (first active line), then the page's own.
o_menu_parent3d* GLmenuParentInit(o_menu_parent3d* self, int firstActive);
// The options' language word: 0 English, 1 German, anything else no lines.
int GLmenuLanguage();
// Sets a line of a page's record from UTF-8 texts, converted and upper-cased.
void GLmenuSetLine(r_cmText3d& r, int line, std::string_view german, std::string_view english, int kind, float y);
// The input-device flags: keyboard only (no cursor move), and whether a mouse is in use.
bool GLmenuKeyboardOnly();
bool GLmenuMouseInUse();

// One typed character from the host's key queue edits the text: Backspace, Esc (result 1), Enter (result 2), or
// a character that passes the filter is appended (up to the maximum) and the whole text upper-cased. A character
// the filter refuses ends the calling object's step.
void fE_getKey(TXslString& text, int& result, int maximum, int digitsOnly);
// Digits always; with digits only everything else 0; else blank to '_', letters and the listed Latin-1 letters.
int fC_translateKey(int c, int digitsOnly);

void SLregisterMenuPage();
