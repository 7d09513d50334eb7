// The quick menu's panels: the small ones that open and close by themselves (`qmenu_parent` with the goodie
// pictures left and right and the message frame), the message lines' output, the weapon, launcher and game panels
// the cursor clicks, and the blinking cursor.
#pragma once

#include "game/scripts/menu/sl_quickmenu.h"

struct o_qmenu_parent : o_base_nocam_material {
  SLref<> besitzer;  // the quick menu
  float animTempo;
  float zeigeZeit;  // game time the panel was last shown
  int32_t bild;     // the picture shown (left and right panels)
};
struct o_qmenu_item_links : o_qmenu_parent {};
struct o_qmenu_item_rechts : o_qmenu_parent {};
struct o_qmenu_item_meldung : o_qmenu_parent {
  SLref<> ausgabe;  // the lines' output
};
struct o_qmenu_text_meldungen_ausgabe : o_base_nocam {
  SLref<> besitzer;  // the quick menu
};
// The weapon, launcher and game panels.
struct o_qmenu_auswahl : o_base_nocam_material {
  SLref<> besitzer;            // the quick menu
  int32_t auswahl;             // the choice under the cursor, -1 none
  SLarr<int32_t, 10> gezeigt;  // the launcher's counts last drawn
};
struct o_qmenu_waffen : o_qmenu_auswahl {};
struct o_qmenu_moerser : o_qmenu_auswahl {};
struct o_qmenu_games : o_qmenu_auswahl {};
struct o_qmenu_cursor : o_base_nocam {
  SLref<> besitzer;  // the quick menu
  float blinkZeit;
};

inline constexpr SLslot<void()> slot_qmenu_parent_updateMaterials{10};
inline constexpr SLslot<int()> slot_qmenu_parent_ausschaltenErlaubt{11};
inline constexpr SLslot<void(int)> slot_qmenu_item_showGoodie{13};  // after the state `death`

inline constexpr uint32_t kQmLeftModel = 0xA000FC98u, kQmRightModel = 0xA000FC97u, kQmMessageModel = 0xA000FC99u;
inline constexpr uint32_t kQmWeaponsModel = 0xA000FC95u, kQmLauncherModel = 0xA000FC94u, kQmGamesModel = 0xA000FC93u;
inline constexpr uint32_t kQmCursorModel = 0xA0002121u, kQmCursorModel2 = 0xA0002122u;
inline constexpr uint32_t kQmLeftMaterial = 0xE11B9055u, kQmRightMaterial = 0x7C866CF8u;
inline constexpr float kQmPanelOpen = 0.5f, kQmPanelGone = 7.0f / 6.0f, kQmPanelStart = 1.0f / 3.0f;
inline constexpr float kQmPanelSpeed = 30.0f;
inline constexpr float kQmLeftStays = 2.0f, kQmRightStays = 0.5f;
inline constexpr uint32_t kQmEmptyPicture = 0x10001012u;

// The panels' material keys (the HUD models carry them), two per choice: weapon w (1..7) picture and bar,
// inventory slot s (0..6) picture and frame, launcher kind k (0..7) field and its two digits, game command c.
inline constexpr int GLqmWeaponField(int w) { return 0x5200 + w; }
inline constexpr int GLqmWeaponBar(int w) { return 0x5210 + w; }
inline constexpr int GLqmGoodieField(int s) { return 0x5220 + s; }
inline constexpr int GLqmGoodieFrame(int s) { return 0x5230 + s; }
inline constexpr int GLqmLauncherField(int k) { return 0x5300 + k; }
inline constexpr int GLqmLauncherDigit(int k, int d) { return 0x5310 + 2 * k + d; }
inline constexpr int GLqmGameField(int c) { return 0x5400 + c; }
inline constexpr int kQmInventoryChoice = 256;

// How far the cursor may move from the view's centre at its depth: to the edges of what the camera shows.
CXvec3 GLqmCursorReach(const o_camera* camera, float depth);
// The choice a panel's material key stands for: weapons 1..7 and inventory 256..262 (weapon panel), kinds 0..7
// (launcher panel), commands 0..3 (game panel); -1 for another key.
int GLqmChoiceOf(uint32_t panelModel, int material);
// The label a weapon or launcher choice shows in the info line ("WAFFE: BLASTER", "MINE"); "" for none.
std::string GLqmChoiceLabel(uint32_t panelModel, int choice);

void SLregisterQmenuPanels();
