// The world object (object 1), reduced: its record and slot table; Esc from the key queue ends the game.
#pragma once

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

// The layout is counted in 4-byte words. The base takes words 0 to 6, so menuObject is word 7, and
// w13, w20 and w25 carry their own word index as a name.
struct o_world : TXslObject {
  SLref<> menuObject;
  SLref<> optionsObject;
  SLref<> levelObject;
  SLref<> speechObject;
  SLref<> loadAnimObject;
  SLref<> lastDialogObject;
  int32_t w13;
  int32_t gameCompleted;
  int32_t running;
  // At 0 the start state may ask for a level; loadLevel sets it to -1, which stops further
  // requests.
  int32_t nextLevel;
  int32_t sightRays;
  int32_t xstatusOn;
  SLref<> statusObject;
  int32_t w20[2];
  int32_t rendererMode;
  int32_t rendererRequest;
  int32_t briefingActive;
  int32_t w25;
  // Fills words 26 to 55: 26 + 30 = 56, which is where netSendInterval has to start.
  int32_t uebernahme[30];
  float netSendInterval;
  SLref<> pressKeyText;
  SLref<> counterObject;
  SLref<> briefingObject;
  SLref<> loadDataObject;
  SLref<> endAnimObject;
};
// Pins the record at 62 words, or 248 bytes. Adding, removing or resizing a member stops the build
// here instead of silently shifting the ones after it.
static_assert(sizeof(o_world) == 62 * 4 && offsetof(o_world, menuObject) == 7 * 4 &&
              offsetof(o_world, lastDialogObject) == 12 * 4 && offsetof(o_world, gameCompleted) == 14 * 4 &&
              offsetof(o_world, statusObject) == 19 * 4 && offsetof(o_world, rendererMode) == 22 * 4 &&
              offsetof(o_world, briefingActive) == 24 * 4 && offsetof(o_world, uebernahme) == 26 * 4 &&
              offsetof(o_world, netSendInterval) == 56 * 4 && offsetof(o_world, pressKeyText) == 57 * 4 &&
              offsetof(o_world, endAnimObject) == 61 * 4);

// The signature lists the arguments after the object itself, so the method bound to a slot takes
// o_world* first. Each number must stay unique within the class and below the 25 slots it
// registers.
inline constexpr SLslot<void()> slot_world_rendererWechseln{4};
inline constexpr SLslot<void(int, int, r_vector&, int)> slot_world_insertSound{5};
inline constexpr SLslot<void()> slot_world_loadLevel{6};
inline constexpr SLslot<void(int)> slot_world_play_cd_music{7};
inline constexpr SLslot<void()> slot_world_create_count_object{8};
inline constexpr SLslot<void()> slot_world_cleanup{9};

inline constexpr int kWorldPriority = 6;

void SLregisterWorld();
// Creates object 1 and runs its init.
o_world* GLworldCreate();
