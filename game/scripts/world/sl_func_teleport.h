// `func_teleport`: a volume that takes the objects (and, if asked, the shots) touching it out of the world for a
// transit time and puts them back at the arrival point of one of its destination teleports.
#pragma once

#include "game/scripts/world/sl_global_entity.h"

// An object on its way: its grid box relative to its position is kept, and whether it was in the grid.
struct r_func_teleport_object {
  SLref<> object;
  float due;
  r_vector min, max;
  int32_t wasInGrid;
  static constexpr auto sl_fields = std::tuple{&r_func_teleport_object::object};
};
static_assert(sizeof(r_func_teleport_object) == 9 * 4);

// An object that arrived here: its touches are ignored until it has left the volume.
struct r_func_teleport_arrival {
  SLref<> object;
  float release;
  static constexpr auto sl_fields = std::tuple{&r_func_teleport_arrival::object};
};

struct o_func_teleport : o_global_entity {
  SLvec<SLref<>> destinations;
  float transitTime;
  float offlineTime;
  r_vector arrival;
  SLvec<r_func_teleport_object> inTransit;
  SLvec<r_func_teleport_arrival> arrived;
  int32_t soundOn, soundOff, soundOnLoop, soundOffLoop;
  SLvec<SLref<>> touchedNow;
};
static_assert(sizeof(o_func_teleport) == 58 * 4 && offsetof(o_func_teleport, arrival) == 48 * 4 &&
              offsetof(o_func_teleport, inTransit) == 51 * 4 && offsetof(o_func_teleport, touchedNow) == 57 * 4);

inline constexpr uint32_t kTeleportOff = 0x1;
inline constexpr uint32_t kTeleportShots = 0x2;
// Header bit of an object in transit: neither stepped nor moved.
inline constexpr uint32_t kObjectInTransit = 0x1;

inline constexpr SLslot<void()> slot_func_teleport_timeStep{28};
inline constexpr SLslot<void(TXslObject*)> slot_func_teleport_startTeleport{29};
inline constexpr SLslot<void(int)> slot_func_teleport_finishTeleport{30};  // by index into `inTransit`
inline constexpr SLslot<void(TXslObject*)> slot_func_teleport_addToOffline{31};

void SLregisterTeleports();
