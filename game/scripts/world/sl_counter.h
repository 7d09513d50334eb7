// Developer objects of the game flow: `quelm_counter`, which writes the statistics of a level to
// "<level>.winfo", and `committed_memory`, an on-screen readout of the process's committed memory.
#pragma once

#include <string>

#include "game/scripts/root/sl_root.h"
#include "script/xsl_kit.h"

struct o_quelm_counter : TXslObject {
  int32_t level;
  int32_t playerHitpointsLost;
  int32_t droneHitpointsLost;
  int32_t enemyHitpoints;
  int32_t goodiesAPlasma, goodiesPPlasma, ammoEZ, ammoTrillium, ammoPartikel, ammoRaketen, ammoLenkraketen,
      ammoGranaten, ammoMinen;
  int32_t firedEZ, firedTrillium, firedPartikel, firedRaketen, firedLenkraketen, firedGranaten, firedMinen;
};
static_assert(sizeof(o_quelm_counter) == 27 * 4 && offsetof(o_quelm_counter, level) == 7 * 4 &&
              offsetof(o_quelm_counter, goodiesAPlasma) == 11 * 4 && offsetof(o_quelm_counter, firedEZ) == 20 * 4);

inline constexpr SLslot<void()> slot_quelm_counter_save{4};

struct o_committed_memory : o_base_nocam {
  SLvec<int32_t> unused;
  SLref<> world;
  int32_t hide;
  float x, y;
  int32_t peak;
  int32_t atCreation;
};
// Its own seven words follow the 20 of base_nocam.
static_assert(sizeof(o_committed_memory) == 27 * 4 && offsetof(o_committed_memory, unused) == 20 * 4 &&
              offsetof(o_committed_memory, peak) == 25 * 4);

// The text "<level>.winfo" holds (lines end in LF; the German labels in Windows-1252).
std::string GLcounterText(const o_quelm_counter& c);

void SLregisterCounters();
