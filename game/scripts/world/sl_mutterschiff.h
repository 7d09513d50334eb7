// `mutterschiff`: the single-player drone depot. It hands a requesting player a new drone in front of it (or at a
// beam point near it), counts down the service time of the drones it lists, beams them out when their time is up
// and keeps the pause before the next delivery.
#pragma once

#include "game/scripts/root/sl_root.h"

struct o_mutterschiff : o_loadsaveobject {
  SLref<> welt;            // the world
  SLvec<SLref<>> drohnen;  // the drones in service
  float takt;              // seconds between two service steps
  float wartezeit;         // seconds until the next drone may come (below 0: now)
  int32_t positionVorgegeben;
  CXvec3 vorgabePosition;  // where the next drone appears when positionVorgegeben is set
  int32_t lebensdauer;     // the values handed to each new drone
  int32_t reichweite;
  int32_t raketen;
  int32_t lenkraketen;
  int32_t granaten;  // kept, never read
  int32_t drohnenFlags;
  float pauseVerlust;       // the pause after a drone is lost
  float pauseRueckruf;      // the pause after a drone is called back
  int32_t anzahlDrohnen;    // 0: no deliveries
  SLarr<SLref<>, 40> nahe;  // the level entities near a beam request
  int32_t startFlag;        // the level's player start asks for a first drone (set by the level)
};
static_assert(sizeof(o_mutterschiff) == 65 * 4);

inline constexpr SLslot<void(int, int, int, int, int, int)> slot_mutterschiff_erstellInformationenUebergeben{5};
inline constexpr SLslot<void(TXslObject*, int)> slot_mutterschiff_erstellInformationenMitteilen{6};
inline constexpr SLslot<int(r_vector&, r_vector&)> slot_mutterschiff_vordefinierte_position_fuer_drohnenbeamen_suchen{
    7};
inline constexpr SLslot<void(TXslObject*)> slot_mutterschiff_playerHaetteGerneEineDrohne{8};
inline constexpr SLslot<void(TXslObject*)> slot_mutterschiff_insert_drohne{9};
inline constexpr SLslot<void(TXslObject*, int)> slot_mutterschiff_remove_drohne{10};
inline constexpr SLslot<int(int)> slot_mutterschiff_mutterschiff_status_sound{11};
inline constexpr int kMutterschiffSlots = 12;

inline constexpr uint32_t kMotherShipReadySample = 0x20001403u;   // a drone may be asked for again / none given
inline constexpr uint32_t kMotherShipNoRoomSample = 0x20001401u;  // no room for a drone in front of the player
inline constexpr int kMotherShipDroneModel = int(0xA000FC40u);

// The player's beam permission: allowed (with a given place when `at` is not null) or forbidden.
void GLmotherShipAllow(o_mutterschiff* ship, const CXvec3* at);
void GLmotherShipForbid(o_mutterschiff* ship);

void SLregisterMotherShip();
