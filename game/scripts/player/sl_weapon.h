// `quelmWeapon`: the player's held weapon. Its record and method table are laid out in full, so the upper body,
// the keys, the items and the network reach every field and slot by number; this version holds the gripper arm
// (weapon 0): it keeps the shot counter and the time of the last attack, answers the ammunition and underwater
// questions, and records the calls it does not carry out yet in the log ("quelmWeapon: <method> ...").
#pragma once

#include "game/scripts/world/sl_baseanim.h"

inline constexpr int kWeaponCount = 8;
// Weapon numbers.
inline constexpr int kWeaponGripper = 0, kWeaponScatterer = 1, kWeaponLightning = 2, kWeaponBlaster = 3,
                     kWeaponLaser = 4, kWeaponAccelerator = 5, kWeaponRepulsor = 6, kWeaponLauncher = 7;
// The model of weapon 1; weapon n uses this plus n - 1.
inline constexpr int kWeaponModelBase = int(0xA000FC0Fu);
inline constexpr int kWeaponModelLast = int(0xA000FC15u);
// The network record's kind for a gripper blow.
inline constexpr int kWeaponNetGripperKind = 4711;

// The shot record network play repeats on the other machines.
struct r_netzSchuss {
  int32_t waffe;
  CXvec3 a;  // hit or aim point
  CXvec3 b;  // muzzle; x = -1 marks the lightning off
  CXvec3 c;  // view angles
  CXvec3 d;  // direction
  int32_t moerser_art;
  int32_t treffer;
};
static_assert(sizeof(r_netzSchuss) == 15 * 4);

struct o_quelmWeapon : o_baseanim {
  int32_t modell_basis;
  int32_t aktuelle_waffe;
  SLref<> welt;
  SLref<> optionen;
  SLref<> besitzer;
  SLref<> weitere;           // tracked, set by no code of the weapon; cleared at exit
  int32_t angezeigte_waffe;  // shown while the old weapon is put away; -1 = show aktuelle_waffe
  int32_t nachladen_aktiv;
  int32_t moerser_munition;
  float aufladung;       // repulsor charge 0.1 .. 1.0
  float letzter_schuss;  // level time at which the last attack ended
  int32_t schuesse;      // shots since the last reload
  float zoom_zeit;
  r_netzSchuss netz_schuss;
  int32_t netzwerk;
  int32_t schuss_gesperrt;
  float rauch_zeit;
  SLref<> moerser_rauch;
  SLref<> raketen_ziel;
  int32_t aufladesound;
  int32_t repulsor_phase;  // -1 charging, 0 charged, 1 releasing
  int32_t feuer_stop;
  int32_t repulsor_oben;
  int32_t walzen_runden;
  SLref<> pstreuer_rauch;
  float pstreuer_rauch_zeit;
  int32_t treffer;
  int32_t reserve;  // keeps the record at its 114 words
};
static_assert(sizeof(o_quelmWeapon) == 114 * 4 && offsetof(o_quelmWeapon, modell_basis) == 72 * 4 &&
              offsetof(o_quelmWeapon, besitzer) == 76 * 4 && offsetof(o_quelmWeapon, aufladung) == 81 * 4 &&
              offsetof(o_quelmWeapon, schuesse) == 83 * 4 && offsetof(o_quelmWeapon, netz_schuss) == 85 * 4 &&
              offsetof(o_quelmWeapon, netzwerk) == 100 * 4 && offsetof(o_quelmWeapon, repulsor_phase) == 106 * 4 &&
              offsetof(o_quelmWeapon, treffer) == 112 * 4);

// Method slots after baseanim's, in table order.
inline constexpr SLslot<void(int)> slot_quelmWeapon_waffeImIngameMenuAnAus{kBaseanimSlots + 0};
inline constexpr SLslot<int()> slot_quelmWeapon_ausSniperZoomModusRaus{kBaseanimSlots + 1};
inline constexpr SLslot<void()> slot_quelmWeapon_ein_zoom_sample_spielen{kBaseanimSlots + 2};
inline constexpr SLslot<void()> slot_quelmWeapon_aus_zoom_sample_spielen{kBaseanimSlots + 3};
inline constexpr SLslot<void()> slot_quelmWeapon_last_oder_waffe_darstellen{kBaseanimSlots + 4};
inline constexpr SLslot<void()> slot_quelmWeapon_moerserRauchNachSchussAbspielen{kBaseanimSlots + 5};
inline constexpr SLslot<void()> slot_quelmWeapon_nachladenDerWaffeStarten{kBaseanimSlots + 6};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleNachladeAnimation{kBaseanimSlots + 7};
inline constexpr SLslot<void()> slot_quelmWeapon_start_animation{kBaseanimSlots + 8};
inline constexpr SLslot<int()> slot_quelmWeapon_zoomenAufgrundVonWaendenErlaubt{kBaseanimSlots + 9};
// (muzzle out, angles out)
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_holeQuelmWaffenAustrittsPosition{kBaseanimSlots +
                                                                                                      10};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_krempelHaltepunktPosHolen{kBaseanimSlots + 11};
inline constexpr SLslot<void(int)> slot_quelmWeapon_blitzWiederNeuErzeugen{kBaseanimSlots + 12};
inline constexpr SLslot<void(int)> slot_quelmWeapon_blitzAbschalten{kBaseanimSlots + 13};
inline constexpr SLslot<void()> slot_quelmWeapon_stoppeRepulsorAufladesound{kBaseanimSlots + 14};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorAufladesound{kBaseanimSlots + 15};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorIdleSound{kBaseanimSlots + 16};
inline constexpr SLslot<void()> slot_quelmWeapon_spieleRepulsorAufgeladenSound{kBaseanimSlots + 17};
inline constexpr SLslot<void(int)> slot_quelmWeapon_spieleRepulsorHitSound{kBaseanimSlots + 18};  // hit or 0
inline constexpr SLslot<int()> slot_quelmWeapon_ist_mit_dem_sound_der_hierspielende_spieler_gemeint{kBaseanimSlots +
                                                                                                    19};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_start{kBaseanimSlots + 20};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_loop{kBaseanimSlots + 21};
inline constexpr SLslot<void()> slot_quelmWeapon_spiele_pstreuer_walze_stop{kBaseanimSlots + 22};
inline constexpr SLslot<void()> slot_quelmWeapon_auszoomenEvtlNachPStreuer_Sofort_Bewirken{kBaseanimSlots + 23};
inline constexpr SLslot<void()> slot_quelmWeapon_auszoomenEvtlNachPStreuerBewirken{kBaseanimSlots + 24};
inline constexpr SLslot<void()> slot_quelmWeapon_schussAnimationBeendenUndWerteSetzten{kBaseanimSlots + 25};
inline constexpr SLslot<void()> slot_quelmWeapon_anzahlVerschossenerGeschosseErhoehen{kBaseanimSlots + 26};
inline constexpr SLslot<void()> slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen_starten{kBaseanimSlots +
                                                                                                     27};
inline constexpr SLslot<void()> slot_quelmWeapon_rauch_beim_auslaufen_des_pstreuers_erzeugen{kBaseanimSlots + 28};
// (direction out, spread)
inline constexpr SLslot<void(r_vector&, float)> slot_quelmWeapon_ausQuelmAusrichtungNormiertenVektorErzeugen{
    kBaseanimSlots + 29};
// (point out, start, direction out, spread, no damage)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, float, int)> slot_quelmWeapon_partikel_traceline{
    kBaseanimSlots + 30};
// (entity, object, material)
inline constexpr SLslot<void(TXslObject*, TXslObject*, int)> slot_quelmWeapon_damage_aufgrund_von_traceline_machen{
    kBaseanimSlots + 31};
// (point, entity out, object out, kind out)
inline constexpr SLslot<void(r_vector&, TXslObject*&, TXslObject*&, int&)>
    slot_quelmWeapon_treffer_objekt_und_entity_am_zielpunkt_suchen{kBaseanimSlots + 32};
inline constexpr SLslot<void(float)> slot_quelmWeapon_subCurrentAmmo{kBaseanimSlots + 33};
inline constexpr SLslot<int(int)> slot_quelmWeapon_getCurrentAmmo{kBaseanimSlots + 34};  // (all kinds)
// (weapon, empty out, not owned out)
inline constexpr SLslot<void(int, int&, int&)> slot_quelmWeapon_testCurrentAndNextWeapon{kBaseanimSlots + 35};
inline constexpr SLslot<void(int)> slot_quelmWeapon_testAndSetCurrentAndNextWeapon{kBaseanimSlots + 36};
inline constexpr SLslot<void(int)> slot_quelmWeapon_mitAnimationAufWaffenVeraenderungReagieren{kBaseanimSlots + 37};
// (weapon, allowed out) -> 1 when the water is deep
inline constexpr SLslot<int(int, int&)> slot_quelmWeapon_istWaffeUnterWasserErlaubt{kBaseanimSlots + 38};
inline constexpr SLslot<void()> slot_quelmWeapon_nextWeapon{kBaseanimSlots + 39};
inline constexpr SLslot<void()> slot_quelmWeapon_previousWeapon{kBaseanimSlots + 40};
inline constexpr SLslot<int()> slot_quelmWeapon_besteWaffeEinschalten{kBaseanimSlots + 41};
inline constexpr SLslot<void()> slot_quelmWeapon_nextMoerserAmmo{kBaseanimSlots + 42};
inline constexpr SLslot<void(int&)> slot_quelmWeapon_ins_wasser_eingetaucht_also_beste_waffe_waehlen{kBaseanimSlots +
                                                                                                     43};
inline constexpr SLslot<void(int)> slot_quelmWeapon_setMoerserAmmo{kBaseanimSlots + 44};
inline constexpr SLslot<void(r_vector&, r_vector&)> slot_quelmWeapon_holeQuelmWaffenAustrittsPosition_nicht_screenQuelm{
    kBaseanimSlots + 45};
// (muzzle, angles, direction, firing sound out)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&)> slot_quelmWeapon_createPLaserShot{kBaseanimSlots +
                                                                                                       46};
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&)> slot_quelmWeapon_createBlasterShot{kBaseanimSlots +
                                                                                                        47};
// (muzzle, angles, direction, firing sound out, launcher kind)
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int&, int)> slot_quelmWeapon_createMoerserShot{
    kBaseanimSlots + 48};
inline constexpr SLslot<void(int)> slot_quelmWeapon_net_create_dummy_shot{kBaseanimSlots + 49};
inline constexpr int kQuelmWeaponSlots = kBaseanimSlots + 50;
// The states after the methods, in slot order ("start" is the inherited start slot).
inline constexpr const char* kQuelmWeaponStates[] = {"z_network_death", "z_network_dummy", "animation", "auslaufen"};

// The weapons in the order the next-weapon key steps through them.
inline constexpr int kWeaponNextOrder[kWeaponCount] = {0, 3, 1, 2, 5, 4, 7, 6};
// Deeper water than this allows only the gripper and the repulsor.
inline constexpr float kWeaponDeepWater = 1.4f;

// The ammunition of weapon w as the player's pools give it (99 for the gripper); `all` counts every launcher kind.
int GLweaponAmmo(const TXslObject* player, int w, int launcherKind, bool all);
// Whether the player may use weapon w at its water depth.
bool GLweaponAllowedAtDepth(int w, float depth);

void SLregisterQuelmWeapon();
