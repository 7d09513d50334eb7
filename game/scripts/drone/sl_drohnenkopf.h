// The drone's head turret: `drohnenkopf_defs` (its record, mounts and the slots of aiming and firing) and
// `drohnenkopf` (waiting, looking around, and following the body's animation while the body is hit or dies).
#pragma once

#include "game/scripts/world/sl_baseanim.h"
#include "script/xsl_kit.h"

inline constexpr int32_t kHeadMortar = 0x8;
inline constexpr int32_t kHeadLaser = 0x10;

struct o_drohnenkopf_defs : o_baseanim {
  SLref<> drohne;          // the owning drone
  SLref<> ziel;            // the current target
  SLref<> naechstes_ziel;  // queued while firing
  CXvec3 winkel_versatz;   // aim offsets from the body's angles
  int32_t kopfbestueckung;
  float letzte_abfrage;  // level time of the last look-around
  int32_t projektilart;  // 0 none, 1 rocket, 2 guided rocket
  float zielverzoegerung;
};
static_assert(offsetof(o_drohnenkopf_defs, drohne) == 72 * 4 &&
              offsetof(o_drohnenkopf_defs, winkel_versatz) == 75 * 4 &&
              offsetof(o_drohnenkopf_defs, kopfbestueckung) == 78 * 4 &&
              offsetof(o_drohnenkopf_defs, zielverzoegerung) == 81 * 4 && sizeof(o_drohnenkopf_defs) == 82 * 4);

struct o_drohnenkopf : o_drohnenkopf_defs {};

// Method slots after `baseanim`'s 0..29, in order.
enum TXdrohnenkopfSlot : int {
  kDkStelleDrohnenwaffenEin = 30,
  kDkNormalisiereAusrichtung,
  kDkRichteInNormalRichtingAus,
  kDkHoleAugpunktZielpunktUndWinkel,
  kDkRichteInRichtingZielAus,
  kDkIstSchonAusgerichtet,
  kDkVectoangle,
  kDkZielGegnerSetzenUndVernichten,
  kDkAgiereEigenstaendig,
  kDkSeitLetzterAbfrageNZeitVergangen,
  kDkWaffeUndMunitionDa,
  kDkProjektilZumAbschussFestlegen,
  kDkStarteSchussanvisieren,
  kDkStartShotAnimOX,
  kDkStartShotAnimXO,
  kDkStartShotAnimXX,
  kDkStarteSchussanimation,
  kDkEndAttack,
  kDkKannDrohnenkopfTargBaseSehen,
  kDkBlitzFallsNochVorhandenWiederEntfernen,
  kDkStartOx,
  kDkStartXo,
  kDkGetShotPositionAndAngle,
  kDkFindEnemy,
  kDrohnenkopfDefsMethodsEnd
};
inline constexpr SLslot<void()> slot_drohnenkopf_stelle_drohnenwaffen_ein{kDkStelleDrohnenwaffenEin};
inline constexpr SLslot<void(TXslObject*)> slot_drohnenkopf_zielGegnerSetzenUndVernichten{
    kDkZielGegnerSetzenUndVernichten};
inline constexpr SLslot<void(int&, int&)> slot_drohnenkopf_waffeUndMunitionDa{kDkWaffeUndMunitionDa};
inline constexpr SLslot<int(float)> slot_drohnenkopf_istSchonAusgerichtet{kDkIstSchonAusgerichtet};
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&)> slot_drohnenkopf_holeAugpunktZielpunktUndWinkel{
    kDkHoleAugpunktZielpunktUndWinkel};
inline constexpr SLslot<int()> slot_drohnenkopf_findEnemy{kDkFindEnemy};
inline constexpr const char* kDroneHeadStates[] = {"ai_wait",      "ai_look",      "ai_look_2",   "ai_schussanvisieren",
                                                   "ai_attack_xx", "ai_attack_ox", "ai_attack_xo"};
inline constexpr int kDrohnenkopfDefsSlots = kDrohnenkopfDefsMethodsEnd + int(std::size(kDroneHeadStates));
inline constexpr int kDrohnenkopfSlots = kDrohnenkopfDefsSlots + 2;  // ai_look_uebernehmen, ai_death

// Whether the aim offsets (pitch, yaw) lie within the tolerance (pitch: a quarter of it) of the target angles,
// each difference taken the short way round.
bool GLdroneHeadAligned(float pitch, float yaw, float targetPitch, float targetYaw, float tolerance);

// The drone's head, null when it has none.
o_drohnenkopf_defs* GLdroneHeadOf(TXslObject* drone);

void SLregisterDroneHead();
