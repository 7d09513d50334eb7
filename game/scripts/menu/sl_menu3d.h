// The 3D menu's controller: one object runs the menu as a state machine (creates each page, waits for its result,
// removes it and moves on), owns the box and the input dispatcher `transaction`.
#pragma once

#include <string>

#include "script/xsl_kit.h"

// The controller's page references, in record order.
enum TXmenuPage : int {
  kPageExitResume,
  kPageMain,
  kPageIngame,
  kPageIngameNet,
  kPageOptions,
  kPageOptionsCS,
  kPageOptionsCKeys,
  kPageOptionsS,
  kPageSpare1,
  kPageOptionsV,
  kPageOptionsGC,
  kPageSingle,
  kPageSpare2,
  kPageLoad,
  kPageSave,
  kPageMulti,
  kPageMultiCreate,
  kPageMultiChooseEpisode,
  kPageMultiJoin,
  kPageMultiOptions,
  kPageMultiCharakter,
  kPageSpare3,
  kPageLevelSelect,
  kMenuPages
};

struct o_menu3d : TXslObject {
  int32_t inGame;
  SLarr<SLref<>, kMenuPages> pages;
  int32_t optionsLine;
  int32_t mainLine;
  SLref<> options;
  SLref<> world;
  SLref<> box;
  SLstr<32> nameBuffer;
  SLref<> trans;
  int32_t inNetGame;
  int32_t keyCategory;
  int32_t reserved;
};
static_assert(sizeof(o_menu3d) == 49 * 4 && offsetof(o_menu3d, pages) == 8 * 4 &&
              offsetof(o_menu3d, optionsLine) == 31 * 4 && offsetof(o_menu3d, options) == 33 * 4 &&
              offsetof(o_menu3d, box) == 35 * 4 && offsetof(o_menu3d, nameBuffer) == 36 * 4 &&
              offsetof(o_menu3d, trans) == 45 * 4 && offsetof(o_menu3d, keyCategory) == 47 * 4);

inline constexpr SLslot<void()> slot_menu3d_escape{4};
inline constexpr SLslot<void()> slot_menu3d_increase{5};
inline constexpr SLslot<void()> slot_menu3d_decrease{6};
inline constexpr SLslot<void()> slot_menu3d_left{7};
inline constexpr SLslot<void()> slot_menu3d_right{8};
inline constexpr SLslot<void()> slot_menu3d_choosed{9};
inline constexpr SLslot<void(int)> slot_menu3d_klickSoundAbspielen{10};
inline constexpr int kMenu3dFirstState = 28;
inline constexpr int kMenu3dSlots = 79;

struct o_transaction : TXslObject {
  SLref<> menu;
};
static_assert(sizeof(o_transaction) == 8 * 4);

inline constexpr uint32_t kMenuClickSound = 0x20000411u;

// What is wrong with a save slot, checked before anything of the running game ends.
enum class TXmenuSlotFault { none, noInfo, infoSize, checkValue, levelMissing, imageMissing, imageDamaged };
// Checks slot name's info ("<name>.info": check value and level) and image; level is the info's level.
TXmenuSlotFault GLmenuCheckSlot(const std::string& name, int checkValue, int& level);
const char* GLmenuSlotFaultName(TXmenuSlotFault fault);
// A level the containers hold: an entry of the level kind under the number (another kind's entry is no level).
bool GLmenuLevelPresent(int level);
// A level the containers hold; otherwise false, and the menu's message says the level is missing.
bool GLmenuStartable(int level);

void SLregisterMenu3d();
