// `quelmWeapon`: the held weapon, one per player (the player's `waffe`). It shows the weapon model in front of the
// camera, runs the weapon's attack, reload and run-out windows, decides at the model's shot frames what is fired,
// takes the ammunition from the player's pools, creates the shots or traces the hitscan weapons, queues the firing
// sounds, chooses the next weapon, zooms the accelerator and keeps the shot record network play repeats.
#pragma once

#include "game/scripts/player/sl_weapon_net.h"
#include "game/scripts/player/sl_weapon_rules.h"
#include "game/scripts/world/sl_baseanim.h"

struct o_quelmWeapon : o_baseanim {
  int32_t modell_basis;    // model of weapon 1; weapon n shows modell_basis + n - 1, the gripper none
  int32_t aktuelle_waffe;  // the weapon in hand, 0..7
  SLref<> welt;
  SLref<> optionen;
  SLref<> besitzer;          // the owning player
  SLref<> blitz;             // the lightning bolt while it burns (made and moved by "erzeugeBlitz")
  int32_t angezeigte_waffe;  // still shown while the old weapon is put away; -1 = the weapon in hand
  int32_t nachladen_aktiv;
  int32_t moerser_munition;  // the launcher kind selected, 0..7
  float aufladung;           // repulsor charge 0.1 .. 1.0
  float letzter_schuss;      // level time the last attack ended
  int32_t schuesse;          // shots since the last reload
  float zoom_zeit;           // level time from which the accelerator may zoom in
  r_netzSchuss netz_schuss;
  int32_t netzwerk;         // the level runs a network game
  int32_t schuss_gesperrt;  // the next shot frame fires nothing
  float rauch_zeit;         // the launcher barrel smokes until then
  SLref<> moerser_rauch;
  SLref<> raketen_ziel;    // what the last launcher rocket's aim trace hit
  int32_t aufladesound;    // the repulsor's charging sample while it plays
  int32_t repulsor_phase;  // -1 charging, 0 charged and holding, 1 releasing
  int32_t feuer_stop;      // fire was let go (or is not allowed) during this attack
  int32_t repulsor_oben;   // the upper body's repulsor attack was started for this release
  int32_t walzen_runden;   // scatterer cycles fired while fire was held
  SLref<> pstreuer_rauch;
  float pstreuer_rauch_zeit;  // the scatterer barrel smokes until then
  int32_t treffer;            // the last hitscan trace hit an object or an entity
  float blitz_zeit;           // level time of the last bolt rebuild (its trace hurts once a step); -1 none yet
};
static_assert(sizeof(o_quelmWeapon) == 114 * 4 && offsetof(o_quelmWeapon, modell_basis) == 72 * 4 &&
              offsetof(o_quelmWeapon, zoom_zeit) == 84 * 4 && offsetof(o_quelmWeapon, netz_schuss) == 85 * 4 &&
              offsetof(o_quelmWeapon, netzwerk) == 100 * 4 && offsetof(o_quelmWeapon, treffer) == 112 * 4);

inline constexpr int kWeaponModelBase = int(0xA000FC0Fu);
inline constexpr int kWeaponModelLast = int(0xA000FC15u);
inline constexpr uint32_t kWeaponIdleSequence = 0x0DD97DEBu;
inline constexpr uint32_t kRepulsorChargeSequence = 0x3B98D6ECu;
inline constexpr uint32_t kRepulsorHoldSequence = 0xFE5AF3ACu;
inline constexpr uint32_t kRepulsorReleaseSequence = 0xF6C05108u;
inline constexpr const char* kWeaponNotOwnedText = "WAFFE NICHT VORHANDEN !";
inline constexpr const char* kWeaponNoAmmoText = "MUNITION NICHT VORHANDEN !";

// Method slots after the 30 of `baseanim` (whose `createCurrentShot` the weapon overrides), in order.
inline constexpr SLslot<void(int)> slot_quelmWeapon_waffeImIngameMenuAnAus{30};
inline constexpr SLslot<int()> slot_quelmWeapon_ausSniperZoomModusRaus{31};
inline constexpr SLslot<void()> slot_quelmWeapon_ein_zoom_sample_spielen{32};
inline constexpr SLslot<void()> slot_quelmWeapon_aus_zoom_sample_spielen{33};
inline constexpr SLslot<void()> slot_quelmWeapon_last_oder_waffe_darstellen{34};
inline constexpr SLslot<void()> slot_quelmWeapon_moerserRauchNachSchussAbspielen{35};
inline constexpr SLslot<void()> slot_quelmWeapon_nachladenDerWaffeStarten{36};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleNachladeAnimation{37};
inline constexpr SLslot<void()> slot_quelmWeapon_start_animation{38};
inline constexpr SLslot<int()> slot_quelmWeapon_zoomenAufgrundVonWaendenErlaubt{39};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_holeQuelmWaffenAustrittsPosition{40};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_krempelHaltepunktPosHolen{41};
inline constexpr SLslot<void(int)> slot_quelmWeapon_blitzWiederNeuErzeugen{42};
inline constexpr SLslot<void(int)> slot_quelmWeapon_blitzAbschalten{43};
inline constexpr SLslot<void()> slot_quelmWeapon_stoppeRepulsorAufladesound{44};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorAufladesound{45};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorIdleSound{46};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorAufgeladenSound{47};
inline constexpr SLslot<void(int)> slot_quelmWeapon_spieleRepulsorHitSound{48};
inline constexpr SLslot<int()> slot_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint{49};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_start{50};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_loop{51};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_stop{52};
inline constexpr SLslot<void()> slot_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken{53};
inline constexpr SLslot<void()> slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken{54};
inline constexpr SLslot<void()> slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten{55};
inline constexpr SLslot<void()> slot_quelmWeapon_anzahlVerschossenerGeschosseErhoehen{56};
inline constexpr SLslot<void()> slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten{57};
inline constexpr SLslot<void()> slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen{58};
// (direction out, spread)
inline constexpr SLslot<void(r_vector&, float)> slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen{59};
// (point out, start, direction out, spread, noDamage)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, float, int)> slot_quelmWeapon_partikel_traceline{60};
// (entity, object, material)
inline constexpr SLslot<void(TXslObject*, TXslObject*, int)> slot_quelmWeapon_damage_aufgrund_von_traceline_machen{61};
inline constexpr SLslot<void(r_vector&, TXslObject*&, TXslObject*&, int&)>
    slot_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen{62};
inline constexpr SLslot<void(float)> slot_quelmWeapon_subCurrentAmmo{63};
inline constexpr SLslot<int(int)> slot_quelmWeapon_getCurrentAmmo{64};
inline constexpr SLslot<void(int, int&, int&)> slot_quelmWeapon_testCurrentAndNextWeapon{65};
inline constexpr SLslot<void(int)> slot_quelmWeapon_testAndSetCurrentAndNextWeapon{66};
inline constexpr SLslot<void(int)> slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren{67};
inline constexpr SLslot<int(int, int&)> slot_quelmWeapon_istWaffeUnterWasserErlaubt{68};
inline constexpr SLslot<void()> slot_quelmWeapon_nextWeapon{69};
inline constexpr SLslot<void()> slot_quelmWeapon_previousWeapon{70};
inline constexpr SLslot<int()> slot_quelmWeapon_besteWaffeEinschalten{71};
inline constexpr SLslot<void()> slot_quelmWeapon_nextMoerserAmmo{72};
inline constexpr SLslot<void(int&)> slot_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen{73};
inline constexpr SLslot<void(int)> slot_quelmWeapon_setMoerserAmmo{74};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm{
    75};
// (muzzle, angles, direction, firing sound out)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&)> slot_quelmWeapon_createPLaserShot{76};
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&)> slot_quelmWeapon_createBlasterShot{77};
// (muzzle, angles, direction, firing sound out, launcher kind)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&, int)> slot_quelmWeapon_createMoerserShot{78};
inline constexpr SLslot<void(int)> slot_quelmWeapon_net_create_dummy_shot{79};
inline constexpr int kQuelmWeaponSlots = kBaseanimSlots + 50;
// The states after the methods, in slot order ("start" is the inherited start slot).
inline constexpr const char* kQuelmWeaponStates[] = {"z_network_death", "z_network_dummy", "animation", "auslaufen"};
static_assert(slot_quelmWeapon_blitzWiederNeuErzeugen.index == 42 && slot_quelmWeapon_partikel_traceline.index == 60 &&
              slot_quelmWeapon_createPLaserShot.index == 76 && slot_quelmWeapon_createMoerserShot.index == 78);

// The ammunition of weapon w as the player's pools give it (99 for the gripper); `all` counts every launcher kind.
int GLweaponAmmo(const TXslObject* player, int w, int launcherKind, bool all);
// Whether the player may use weapon w at its water depth.
bool GLweaponAllowedAtDepth(int w, float depth);

void SLregisterQuelmWeapon();
