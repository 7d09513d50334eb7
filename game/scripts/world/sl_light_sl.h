// `light_sl`: the animator of one shared light colour of the level (one per light style in use). It pulses,
// flickers or alarm-pulses the colour entry whose number is its style; the level re-colours the lights using it.
#pragma once

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

struct o_light_sl : TXslObject {
  int32_t brightness;  // "brightness": kept, no state reads it
  int32_t wait;        // "wait": kept, no state reads it
  int32_t style;       // the colour entry driven and the animation chosen
  r_vector farbe;      // current colour, 0..1 a component
  int32_t richtung;    // pulse target (1 full, 0 black); the flicker table's last index
  float flackerPos;    // fractional index into the flicker table
  float flackerTempo;  // flicker table entries per second
  SLvec<r_vector> flackerTabelle;
  r_vector zielfarbe;  // target of the white pulses
  int32_t an;          // the alarm pulse runs
  SLstr<32> name;
};
static_assert(sizeof(o_light_sl) == 30 * 4 && offsetof(o_light_sl, style) == 9 * 4 &&
              offsetof(o_light_sl, farbe) == 10 * 4 && offsetof(o_light_sl, flackerTabelle) == 16 * 4 &&
              offsetof(o_light_sl, an) == 20 * 4 && offsetof(o_light_sl, name) == 21 * 4);

inline constexpr SLslot<int()> slot_light_sl_ausreichendeVeraenderung{4};
inline constexpr SLslot<void()> slot_light_sl_trigger{5};
inline constexpr int kLightSlPriority = 1;

void SLregisterLightSl();
