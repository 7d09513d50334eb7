// The 3D menu's pages outside options and network play: main, single player, level choice, load, save, the two
// in-game pages (line lists) and the quit question.
#pragma once

#include "game/scripts/menu/sl_menu_page.h"

// Declares the page objects the menu creates. The line lists add no data to menu_parent3d except
// the level choice, which keeps its episode; they are separate types so that each can be
// registered with its own init. The quit page shares just the request words of o_menuPage, so it
// cannot be used as a menu_parent3d.
struct o_mainMenu3d : o_menu_parent3d {};
struct o_singlePlayerMenu3d : o_menu_parent3d {};
struct o_singlePlayerLevelSelectMenu3d : o_menu_parent3d {
  int32_t episode;  // 1..4
};
static_assert(sizeof(o_singlePlayerLevelSelectMenu3d) == 52 * 4);
struct o_onePlayerLoadMenu : o_menu_parent3d {};
struct o_onePlayerSaveMenu : o_menu_parent3d {};
struct o_mainMenuIngame3d : o_menu_parent3d {};
struct o_mainMenuIngameNet3d : o_menu_parent3d {};

struct o_exitResume3d : o_menuPage {
  int32_t chosenNo;
  int32_t chosen;
  SLarr<SLref<o_menuText3d>, 5> lines;
  SLref<> options;
  SLref<o_cursor3d> cursor;
  float cursorY, cursorX;
  SLref<> menu;
  SLstr<24> textBuffer;
  float cursorMinX, cursorMaxX, cursorMinY, cursorMaxY;
};
static_assert(sizeof(o_exitResume3d) == 35 * 4 && offsetof(o_exitResume3d, chosenNo) == 12 * 4 &&
              offsetof(o_exitResume3d, lines) == 14 * 4 && offsetof(o_exitResume3d, options) == 19 * 4 &&
              offsetof(o_exitResume3d, menu) == 23 * 4 && offsetof(o_exitResume3d, cursorMinX) == 31 * 4);
// Slots 6 to 11 have the same numbers and meaning as those of menu_parent3d; 4 and 5 differ.
inline constexpr SLslot<void()> slot_exitResume3d_left{4};
inline constexpr SLslot<void()> slot_exitResume3d_right{5};
inline constexpr SLslot<void()> slot_exitResume3d_posCursorAfterKey{6};
inline constexpr SLslot<void()> slot_exitResume3d_posCursor{7};
inline constexpr SLslot<void()> slot_exitResume3d_removeSelf{8};
inline constexpr SLslot<void()> slot_exitResume3d_clearActives{9};
inline constexpr SLslot<void()> slot_exitResume3d_setActivePoint{10};
inline constexpr SLslot<void()> slot_exitResume3d_choosed{11};
// Line numbers counted from 1, so one more than the index in lines.
inline constexpr int kExitYes = 4, kExitNo = 5;

void SLregisterMenuPages();
