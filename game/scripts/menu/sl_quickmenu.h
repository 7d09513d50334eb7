// The in-game quick menu `quickmenu`: the player's status (health, shield, clips and shots as digits and bars, the
// held weapon's picture), the message list with its info line, the goodie pictures, and, while the player holds
// the quick-menu key, the cursor and the panels it opens (weapons, launcher, drone commands, messages).
#pragma once

#include <string>
#include <vector>

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// A texel rectangle on the HUD sheet.
struct r_qmRect {
  int32_t x0, y0, x1, y1;
  bool operator==(const r_qmRect&) const = default;
};

inline constexpr int kQmDigits = 11;  // 0..9 and the blank
inline constexpr int kQmAmmoCounters = 8, kQmProjectileCounters = 10;
inline constexpr int kQmMessages = 10, kQmMessageChars = 32;

// The values the status display shows; the controller keeps them and the copy last drawn.
struct r_qmWerte {
  int32_t gesundheit, schild, magazine, schuesse, waffe, projektil;
  SLarr<int32_t, kQmAmmoCounters> munition;
  SLarr<int32_t, kQmProjectileCounters> projektile;
};
static_assert(sizeof(r_qmWerte) == 24 * 4);

struct o_quickmenu : o_base_nocam_material {
  SLref<> spieler;  // the owner
  SLref<> cursor;
  SLref<> waffen, games, moerser, drohne, meldung, links, rechts;  // the panels
  SLref<> goal;                                                    // the goal list while the cursor is out
  SLref<> drohnenStatus;                                           // the drone status display
  SLref<> optionen;
  SLarr<r_qmRect, kQmDigits> ziffernKlein, ziffernGross;
  r_qmWerte werte, gezeichnet;  // -1 in `gezeichnet`: redraw
  SLvec<SLstr<kQmMessageChars>> meldungen;
  int32_t infoZeile;  // the last message line is the pending info line
  int32_t offen;      // set by the player while the quick-menu key is held
  int32_t immerOffen;
  int32_t linksErlaubt, rechtsErlaubt;
  int32_t pressLatch;  // one press of fire acted on; cleared when both fire buttons are up
  CXvec3 normalColour, secondColour, highlightColour;
  CXvec3 drohnenPosition;  // where the drone command panel stands
  int32_t cursorMaterial;  // the panel material under the cursor, 0 none
  int32_t moerserErlaubt, drohneErlaubt;
  SLref<> absender;  // the sender of the last message
  int32_t klicks;    // clicks played (a count for the developer's status)
};

// Method slots after base_nocam_material's ten, in order.
inline constexpr SLslot<void()> slot_quickmenu_klickSoundAbspielen{10};
inline constexpr SLslot<void()> slot_quickmenu_ziffernDefinieren{11};
inline constexpr SLslot<void(TXslString&, TXslObject*)> slot_quickmenu_textMeldungHinzufuegen{12};
inline constexpr SLslot<void(TXslString&)> slot_quickmenu_infoMeldungDarstellen{13};
inline constexpr SLslot<void()> slot_quickmenu_automatischLeereMeldungGenerierenWennzeitReif{14};
inline constexpr SLslot<void(int&)> slot_quickmenu_drohnenBitnummerAufgrundDerWaffenErmitteln{15};
inline constexpr SLslot<int(int)> slot_quickmenu_getMenuBitFromGoodie{16};
inline constexpr SLslot<void(int)> slot_quickmenu_showQMLinksPic{17};
inline constexpr SLslot<void(int)> slot_quickmenu_showQMLinksPic2{18};
inline constexpr SLslot<void(int)> slot_quickmenu_showGotGoodie{19};
inline constexpr SLslot<void(int)> slot_quickmenu_showUsedGoodie{20};
inline constexpr SLslot<void(int, int, int&, int&, int&, int&)> slot_quickmenu_balkenKoordinatenErzeugen{21};
inline constexpr SLslot<void()> slot_quickmenu_materialienEinfuegen{22};
inline constexpr SLslot<void()> slot_quickmenu_setReloadColor{23};
inline constexpr SLslot<void()> slot_quickmenu_defaultFarbenSetzen{24};
inline constexpr SLslot<void()> slot_quickmenu_setAmmoColor{25};
inline constexpr SLslot<void()> slot_quickmenu_setArmorColor{26};
inline constexpr SLslot<void()> slot_quickmenu_setHealthColor{27};
inline constexpr SLslot<void()> slot_quickmenu_defaultAlphaSetzen{28};
inline constexpr SLslot<int(float, float, r_vector&)> slot_quickmenu_farbeinstufung_100{29};
inline constexpr SLslot<void(int, float, int&)> slot_quickmenu_materialFuerBitErmitteln{30};
inline constexpr SLslot<void()> slot_quickmenu_materialErmitteln{31};
inline constexpr SLslot<void()> slot_quickmenu_menusAufgrundDerMausEinAusschalten{32};
inline constexpr SLslot<void(int)> slot_quickmenu_materialAktivieren{33};
inline constexpr SLslot<void()> slot_quickmenu_updateMaterials{34};
inline constexpr SLslot<void()> slot_quickmenu_checkNewValues{35};
inline constexpr SLslot<void()> slot_quickmenu_alteProjektileResetten{36};
inline constexpr SLslot<void()> slot_quickmenu_switchCursorOn{37};
inline constexpr SLslot<void()> slot_quickmenu_turnCursorOff{38};
inline constexpr SLslot<void()> slot_quickmenu_switchQMWaffenOn{39};
inline constexpr SLslot<void()> slot_quickmenu_switchQMWaffenOff{40};
inline constexpr SLslot<void()> slot_quickmenu_switchQMDrohneOn{41};
inline constexpr SLslot<void()> slot_quickmenu_switchQMDrohneOff{42};
inline constexpr SLslot<void()> slot_quickmenu_switchQMGamesOn{43};
inline constexpr SLslot<void()> slot_quickmenu_switchQMGamesOff{44};
inline constexpr SLslot<void()> slot_quickmenu_switchQMMoerserOn{45};
inline constexpr SLslot<void()> slot_quickmenu_switchQMMoerserOff{46};
inline constexpr SLslot<void()> slot_quickmenu_switchQMMeldungOn2{47};
inline constexpr SLslot<void()> slot_quickmenu_switchQMMeldungOn{48};
inline constexpr SLslot<void()> slot_quickmenu_switchQMMeldungOff{49};
inline constexpr SLslot<void()> slot_quickmenu_switchQMLinksOn2{50};
inline constexpr SLslot<void()> slot_quickmenu_switchQMLinksOn{51};
inline constexpr SLslot<void()> slot_quickmenu_switchQMLinksOff{52};
inline constexpr SLslot<void()> slot_quickmenu_switchQMRechtsOn{53};
inline constexpr SLslot<void()> slot_quickmenu_switchQMRechtsOff{54};
inline constexpr SLslot<void()> slot_quickmenu_qm_aus_esc_menu_abschalten{55};
inline constexpr SLslot<void()> slot_quickmenu_qm_aus_esc_menu_wieder_einschalten{56};
inline constexpr SLslot<void()> slot_quickmenu_quickmenuDrohneEinschalten{57};
inline constexpr int kQuickmenuSlots = 59;  // the state `inactive` takes the last

inline constexpr uint32_t kQmModel = 0xA000FC9Au;
inline constexpr uint32_t kQmSheet = 0x10001000u;  // + 1 for the German labels
inline constexpr int kQmSheetSize = 256;
inline constexpr uint32_t kQmClickSound = 0x20000511u;
inline constexpr int kQmClickVolume = -10;
inline constexpr float kQmRefresh = 0.05f;  // seconds between two refreshes of the status values
// The quick menu's place and scale in front of the camera: the panels stand at four times the depth of 0.1001
// (and four times the scale of 0.03), beyond the player camera's near plane of 0.3, so they are drawn and not cut
// away (the cursor likewise at four times 0.1); seen from the eye the figures' layout is the same.
inline constexpr float kQmDepth = 0.4004f, kQmScale = 0.12f, kQmScaleZ = 0.04f;
inline constexpr uint32_t kQmNoPicture = 0;

// The materials of the status display (the HUD models carry them under these keys). Each area has four digit
// fields (thousands .. ones) and a bar; the weapon area shows the held weapon's picture.
enum TXqmArea : int { kQmHealth, kQmShield, kQmClips, kQmShots, kQmAreas };
inline constexpr int kQmMaterialBase = 0x5100;
inline constexpr int GLqmDigitMaterial(int area, int digit) { return kQmMaterialBase + area * 8 + digit; }
inline constexpr int GLqmBarMaterial(int area) { return kQmMaterialBase + area * 8 + 4; }
inline constexpr int kQmWeaponPictureMaterial = kQmMaterialBase + kQmAreas * 8;

// farbeinstufung_100: the colour of value against its maximum (green full, yellow half, red empty); false (no
// colour) when the maximum is not above 0.
bool GLqmColourGrade(float value, float max, CXvec3& colour);
// balkenKoordinatenErzeugen: the bar's texel rectangle for value against max (5 % steps over two columns).
r_qmRect GLqmBarRect(int value, int max);
// The four digits (thousands .. ones) a value shows.
std::vector<int> GLqmDigitsOf(int value);
// The weapon picture by weapon index and launcher kind.
uint32_t GLqmWeaponPicture(int weapon, int kind);
// The texels of a picture a field shows (`size` the field's picture size): a square picture whole; a picture twice
// as tall as wide holds a tag in two languages, its English form above its German one, and the half in the menus'
// language is shown.
struct TXqmPicturePart {
  int x0, y0, x1, y1;
  int width, height;  // the texture's size the corners are measured against
};
TXqmPicturePart GLqmPicturePart(uint32_t picture, int size);
// The picture of a goodie model, kQmNoPicture when the table has none.
uint32_t GLqmGoodiePicture(uint32_t model);
// The drone's weapon picture by its combined state value (bit 2 is ignored).
uint32_t GLqmDronePicture(int value);
// The drone's status icon and time bar are placed for a view as wide as it is deep (one unit across at one unit's
// depth); the camera's view is narrower, so they stand this many times deeper: the same place on the screen and
// the same size against it (1 without a camera or for a view at least that wide).
float GLqmViewDepthFactor(const o_camera* camera);
// The message lines held, oldest first.
std::vector<std::string> GLquickmenuLines(const o_quickmenu* menu);
// A dialog's speaker: the left panel shows the portrait (0 none) until `until` (level time) and the message lines
// are emptied. Closing empties the lines and lets the panels close.
void GLquickmenuShowPortrait(o_quickmenu* menu, int portrait, float until);
void GLquickmenuCloseOverlay(o_quickmenu* menu);

void SLregisterQuickmenu();
