// `hostage` and the level's `e_geisel`: characters on the base enemy that follow a rescuer (the player or the drone),
// complain when the player hurts them, and beam out through `hostage_beam`, firing their targets on the way.
#pragma once

#include <cstdint>

#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/root/sl_root.h"
#include "game/scripts/world/sl_trigger_core.h"

inline constexpr int kHostageScratch = 40;

struct o_hostage : o_baseenemy {
  SLref<> retter;                            // the player or drone it follows
  int32_t letztes_sample;                    // sample id of the last remark
  SLref<> beam;                              // the beam effect while it beams out
  int32_t schutzfeld;                        // the drop shield protects it
  float schutzfeld_zeit;                     // seconds of protection left
  int32_t pose;                              // idle pose 0..5 the level chose
  int32_t folgt;                             // activated: it follows and reacts
  int32_t sitzt;                             // crouching
  int32_t zerbroeseln;                       // a hostage whose health is gone crumbles at once
  TXtrigList ziele;                          // fired when it has beamed out
  SLarr<SLref<>, kHostageScratch> umgebung;  // scratch list of nearby objects
  float remarkUntil;                         // level time its last remark ends where no sound device answers
};
static_assert(sizeof(o_hostage) == 468 * 4 && offsetof(o_hostage, retter) == 417 * 4 &&
              offsetof(o_hostage, ziele) == 426 * 4 && offsetof(o_hostage, umgebung) == 427 * 4);

// The level-placed hostage: the same record and constructor.
struct o_e_geisel : o_hostage {};

enum TXhostageSlot : int {
  kHoCheckNextRescurer = kBaseenemySlots,
  kHoPlaysample,
  kHoCheckWalk,
  kHoAktiviereBeamen,
  kHoZerbroesele,
  kHoSchutschildzwirkungAufbauen,
  kHoCheckSchutzSchild,
  kHoFindEnemyImUmkreis,
  kHoTrig,
  kHostageMethods,
};
// The drop shield reaches the hostage by number.
static_assert(kHoSchutschildzwirkungAufbauen == 131 && kHoAktiviereBeamen == 129);

inline constexpr SLslot<void()> slot_hostage_checkNextRescurer{kHoCheckNextRescurer};
inline constexpr SLslot<void()> slot_hostage_playsample{kHoPlaysample};
inline constexpr SLslot<int()> slot_hostage_checkWalk{kHoCheckWalk};
// Starts the beaming out (the drone's rescue calls it).
inline constexpr SLslot<void()> slot_hostage_aktiviereBeamen{kHoAktiviereBeamen};
inline constexpr SLslot<void()> slot_hostage_zerbroesele{kHoZerbroesele};
inline constexpr SLslot<void()> slot_hostage_schutzschild{kHoSchutschildzwirkungAufbauen};
inline constexpr SLslot<void()> slot_hostage_checkSchutzSchild{kHoCheckSchutzSchild};
inline constexpr SLslot<int()> slot_hostage_find_enemy_im_umkreis_{kHoFindEnemyImUmkreis};
inline constexpr SLslot<void()> slot_hostage_trig{kHoTrig};

inline constexpr float kHostageStartHealth = 20;
inline constexpr float kHostageShieldSeconds = 0.25f;
inline constexpr float kHostageBeamSeconds = 2.667f;
inline constexpr float kHostageBeamFires = 0.9667f;  // the beam's time at which the hostage's targets fire
inline constexpr int kHostageBeamModel = int(0xA000FE39u);
// The level model of an `e_geisel` by its "typ" 0..5; -1: the model stays (other values).
int GLhostageModelForTyp(int typ);

// `hostage_beam`: the beam-out sprite at a place; it ends by itself.
struct o_hostage_beam : o_base {
  float zeit;  // seconds shown so far
};
static_assert(sizeof(o_hostage_beam) == 51 * 4);

// The `e_geisel` part of the level overrides: "typ" to the model, the pose and crumble keys, the beam-out targets.
void GLhostageModifyFromLevel(o_hostage* self, TXslObject* levelLoader);

void SLregisterHostage();
