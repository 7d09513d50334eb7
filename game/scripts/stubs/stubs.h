// Stand-ins for classes of topics still to come, so the world runs its whole flow now. Each file names the issue
// that replaces it; layouts here are not final, and each stand-in logs "stub: <class>" when it is made.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

// ---- menus.cpp (replaced by the menus issue, subsystem 10)

// The mission briefing: ready at once; closes when asked.
struct o_m_brief : o_loadsaveobject {
  int32_t level;
  float x, y;
  int32_t ready;
  int32_t closeRequested;
  int32_t closed;
};
inline constexpr SLslot<int()> slot_m_brief_isReady{5};
inline constexpr SLslot<void()> slot_m_brief_close{6};
inline constexpr SLslot<int()> slot_m_brief_isClosed{7};

// The end sequence: done at once.
struct o_ende_anim : o_loadsaveobject {
  int32_t done;
};
inline constexpr SLslot<int()> slot_ende_anim_isDone{5};

// A text drawn in the 2D pass in the 4x8 font.
struct o_screen_goal : o_loadsaveobject {
  int32_t x, y;
  SLstr<64> text;
};

// The speech channel manager: the play times of its five channels.
struct o_speech2 : o_loadsaveobject {
  float channelTime[5];
};

// The menu camera: position z, two view values, near and far distance.
struct o_menu_camera : o_loadsaveobject {
  float z, view1, view2, nearDistance, farDistance;
};

// ---- net.cpp (replaced by the network play issue)

struct o_neteventInit : o_netevent {
  int32_t answerReceived;
};

// ---- player.cpp (replaced by "The player's body: movement, controls, health and the first-person camera")

// A body without a model: nothing draws or collides.
struct o_player : o_baseplayer {
  r_vector colors[3];
  int32_t requestedModel;  // the model the init was given
  int32_t number;          // the player number (its slot)
};

void SLregisterMenuStubs();
void SLregisterNetStubs();
void SLregisterShotStubs();
void SLregisterPlayerStubs();
