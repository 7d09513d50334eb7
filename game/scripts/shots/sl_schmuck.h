// Decoration objects: static models the object debugger places (`schmuck` and its ten kinds, each with its own
// model); the player's touch sets them drifting upwards.
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_schmuck : o_base {
  int32_t spinFlags;  // stays 0: nothing turns them
};
static_assert(sizeof(o_schmuck) == 51 * 4 && offsetof(o_schmuck, spinFlags) == 50 * 4);

struct TXschmuckKind {
  const char* className;
  uint32_t model;
};
inline constexpr TXschmuckKind kSchmuckKinds[] = {
    {"jaeger", 0xA000B100},   {"shuttle", 0xA000B101},  {"gras", 0xA000B102},      {"gras2", 0xA000B103},
    {"pflanze1", 0xA000B104}, {"pflanze2", 0xA000B105}, {"wandlicht", 0xA000B106}, {"schaedel", 0xA000B107},
    {"skelett", 0xA000B108},  {"statue", 0xA000B109}};

// The velocity a decoration takes when the player touches it.
inline constexpr CXvec3 kSchmuckTouchVelocity{0.0f, -0.5f, 0.0f};

void SLregisterSchmuck();
