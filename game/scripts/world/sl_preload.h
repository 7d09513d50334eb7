// Preloading a level and the loading screen: the preload list of the level (the resources every level uses, the
// level, and per entity what its class needs), the `loaddata` object that loads one entry a frame and shows the
// progress, and the `ekg_load` heart monitor whose beat quickens as loading advances.
#pragma once

#include <cstdint>

#include "game/scripts/root/sl_root.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

struct o_loaddata : TXslObject {
  int32_t total;  // entries counted before this frame's load
  int32_t index;  // the next entry to load
  int32_t indexCopy;
  int32_t totalCopy;
  int32_t highest;  // the highest percentage shown so far
  int32_t current;  // this frame's percentage
  SLref<> text;     // the `screen_goal` showing it
  SLref<> animation;
  SLstr<35> display;
  SLstr<6> percent;
};
static_assert(sizeof(o_loaddata) == 27 * 4 && offsetof(o_loaddata, display) == 15 * 4);

inline constexpr SLslot<void(int, TXslString&)> slot_loaddata_toAscii{4};

struct o_ekg_load : o_base_nocam {
  SLvec<int32_t> words;
  int32_t sound;  // the flat line's repeating channel, -1 none
  int32_t phase;  // 0 loading, 1 more than 70 % done, 2 finished
  int32_t percentage;
  int32_t beat;  // the sweep has run since the last beat: the percentage shows
  float fraction;
};
static_assert(sizeof(o_ekg_load) == 26 * 4 && offsetof(o_ekg_load, phase) == 22 * 4);

inline constexpr SLslot<int(float, float)> slot_ekg_load_play_anim{5};

inline constexpr uint32_t kEkgBeatModel = 0xA000FD80u;  // + phase: beating, beating near the end, flat
inline constexpr uint32_t kEkgFlatModel = 0xA000FD82u;
inline constexpr uint32_t kEkgBeatSound = 0x20001053u;
inline constexpr uint32_t kEkgFlatSound = 0x20001054u;
// The beat's interval: 1.1 s at the start, a third of a second less when everything is loaded.
inline constexpr float kEkgSlowestBeat = 1.1f;
inline constexpr float kEkgBeatQuickening = 0.33333334f;

// The preload functions (also registered by name: "preload_data", "levdata", "addBits", "moreBits",
// "preload_network", "preloadEntityBit").
void fC_preload_data(uint32_t level, uint32_t sub);
void fC_levdata(uint32_t level, uint32_t sub);
void fA_addBits();
void fA_moreBits();
void fA_preload_network();
void fC_preloadEntityBit(uint32_t classKey, int entity);

void SLregisterPreload();
