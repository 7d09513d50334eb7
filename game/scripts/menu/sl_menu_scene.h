// The scene behind the 3D menu: the turning box with its shield, the menu camera and the pulsing lights.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// The box: an animated sprite that turns or zooms between pages. The controller writes `boxRequest` and waits on
// `turnDone`.
struct o_menubox : o_basesprite {
  int32_t zoomIn_, turn180_, turnH90_, turnHn90_, turnP90_, turnPn90_, zoomOut_;
  int32_t turnDone;
  int32_t boxRequest;  // 0 none, 1 random turn, 2 zoom in, 3 zoom out
  int32_t spare;
  int32_t boxBusy;
  int32_t lastAnim;  // 1..7
  SLref<> shield;    // a base_nocam
};
static_assert(sizeof(o_menubox) == 36 * 4 && offsetof(o_menubox, zoomIn_) == 23 * 4 &&
              offsetof(o_menubox, turnDone) == 30 * 4 && offsetof(o_menubox, boxRequest) == 31 * 4 &&
              offsetof(o_menubox, boxBusy) == 33 * 4 && offsetof(o_menubox, lastAnim) == 34 * 4 &&
              offsetof(o_menubox, shield) == 35 * 4);

inline constexpr SLslot<void()> slot_menubox_smallShield{6};
inline constexpr SLslot<void()> slot_menubox_bigShield{7};
inline constexpr SLslot<int(float, float)> slot_menubox_play_anim{8};

inline constexpr uint32_t kMenuBoxModel = 0xA000F100u;
inline constexpr uint32_t kMenuShieldModel = 0xA000B114u;

// The box's animations by number (1..7): their frame spans.
struct TXmenuBoxAnim {
  const char* state;
  float start, end;
};
const TXmenuBoxAnim& GLmenuBoxAnim(int number);

// The menu camera: the camera's words, its position and view values set by whoever opens the menu. The view values'
// meaning is the menu's: the display reads words 19 and 20 as the view plane at the near distance for the objects
// placed relative to the camera, and the camera sizes that plane so that the cursor, the list arrows and the
// sliders (laid out in line steps at depth 8) stand on the page lines the scene draws at depth 12.
struct o_menu_camera : o_camera {};
static_assert(sizeof(o_menu_camera) == 23 * 4);

// The lights: brightness is the first word of the first colour triple.
struct o_menu_light_puls : o_light {};
struct o_menu_light_puls_new : o_light {
  int32_t holdPulse;
};
struct o_menu_light_charakter : o_light {};
static_assert(sizeof(o_menu_light_puls) == 36 * 4 && sizeof(o_menu_light_puls_new) == 37 * 4 &&
              sizeof(o_menu_light_charakter) == 36 * 4);

// Light words: local position 7..9, first colour triple from 21, second from 24, falloff 32..34.
float& GLmenuLightWord(o_light* light, int word);
inline constexpr int kMenuLightBrightness = 21;
inline constexpr int kMenuLightSecondColour = 24;

// The model id when a container holds it, else 0 (not drawn) and one log line per id: the scene stays up
// without its data, as the drawing of a missing model would end the game.
int32_t GLmenuModel(uint32_t id);

// The page lines' spread, depth and the depth of the camera-relative menu objects (the cursor's).
inline constexpr float kMenuLineSpread = 0.6f, kMenuLineDepth = 12.0f, kMenuObjectDepth = 8.0f;
// The width of the view plane at the near distance that puts one unit at the objects' depth onto one line step of
// lines lineHeight high seen from eyeDistance before the scene's origin; a 90 degree view without a font.
float GLmenuViewPlane(float nearDistance, float eyeDistance, float lineHeight);

// Creates the menu camera and its light; returns the light.
TXslObject* fA_createMenuCamera();
// Destroys the first menu camera and the first `menu_light_puls_new`.
void fA_removeMenuCamera();
// Makes the shield model into the reference.
void fB_createShield(SLref<>& shield);

void SLregisterMenuScene();
