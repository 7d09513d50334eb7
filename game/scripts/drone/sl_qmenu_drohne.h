// The drone's panels of the in-game quick menu: the command panel `qmenu_drohne` (eight commands by mouse, the
// drone's pools as bars), the status icon `quickmenue_drohne` and its time bar `qm_drohne_balken` (how long the
// drone may stay, or how long until the mother ship can deliver one).
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

inline constexpr int kQmDroneItems = 14, kQmDroneButtons = 8;
// The material keys the command panel gives its items: item i is kQmDroneMaterialBase + i.
inline constexpr int32_t kQmDroneMaterialBase = 0x100;
inline constexpr float kQmBarLength = 0.2f, kQmBarFullTime = 60;

struct o_qmenu_drohne : o_base_nocam_material {
  SLref<> quickmenu;
  float alpha;
  float fadeRate;
  int32_t item;                  // under the cursor, -1 none
  SLarr<float, 6> balkenAnteil;  // the status bars' fill (value / maximum), items 8..13
};
struct o_qm_drohne_balken : o_base_nocam_material {
  int32_t rot;  // the red flag: no drone, the mother ship still busy
  CXvec3 farbe;
  float laenge;
  float volleWartezeit;  // the longest wait seen since the drone went
};
struct o_quickmenue_drohne : o_base_nocam_material {
  SLref<> balken;
  int32_t flag;
  CXvec3 farbe;
  float versteckX, balkenVersteckX;  // x before the in-game menu moved them off screen
};

inline constexpr int kQmNocamSlots = 10;  // base_nocam_material's
inline constexpr SLslot<void()> slot_quickmenue_drohne_im_esc_menu_abschalten{kQmNocamSlots};
inline constexpr SLslot<void()> slot_quickmenue_drohne_im_esc_menu_wieder_einschalten{kQmNocamSlots + 1};

// The command an item sends (20..26 for buttons 0..7 as the panel lists them), 0 for a bar or none.
int GLqmDroneCommand(int item);
// One frame of the panel's commands: while fire is held, the item's command goes to the drone once per press
// (the quick menu's latch); releasing fire clears the latch.
void GLqmDroneActivate(struct o_quickmenu* menu, int item, bool fire);
// The label of an item as the panel shows it, "" outside 0..13.
const char* GLqmDroneLabel(int item);

void SLregisterDroneQuickMenus();
