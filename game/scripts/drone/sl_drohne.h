// The companion drone: `drohne_defs` (its record, damage, lifecycle and the behaviour every drone shares) and
// `drohne` (the player-facing states, idle and radar sounds, and its options file). The player, the level and the
// mother ship reach it by class name and by the slot numbers below.
#pragma once

#include <cstdint>

#include "game/scripts/enemies/sl_baseenemy.h"
#include "game/scripts/player/sl_person.h"
#include "script/xsl_kit.h"

inline constexpr int kDroneModel = int(0xA000FC40u);
inline constexpr int kDroneHeadModel = int(0xA000FC41u);
inline constexpr int kDroneBeamModel = int(0xA000FE39u);
inline constexpr uint32_t kDroneIdleSample = 0x20000596u;
// The radar sweep of the look-around: a sample of the drone's own, made by the content build.
inline constexpr uint32_t kDroneRadarSample = 0x20000597u;

inline constexpr int kDroneGuns = 4;         // laser_oox, photonen_xoo, blitz_oxo, laser_ox
inline constexpr int kDroneProjectiles = 3;  // granate, rakete, lenkrakete
inline constexpr int kDroneSearchObjects = 40;
inline constexpr int kDroneSearchEntries = 20;

// One entry of a search-field list.
struct r_drohneSuchEintrag {
  SLref<> objekt;
  int32_t sichtbar;
  float entfernung;  // horizontal
  float steigung;    // |height difference| / entfernung
  int32_t block;
  static constexpr auto sl_fields = std::tuple{&r_drohneSuchEintrag::objekt};
};
static_assert(sizeof(r_drohneSuchEintrag) == 5 * 4);

// A message waiting for its time.
struct r_drohnenMeldung {
  float zeit;
  int32_t meldung;
};

struct o_drohne_defs : o_person {
  SLref<> spieler;  // the owning player
  SLref<> kopf;     // the head turret
  int32_t a_plasma, a_plasma_max;
  int32_t p_plasma, p_plasma_max;
  int32_t ez, ez_max;
  float trillium, trillium_max;
  int32_t partikel, partikel_max;
  int32_t raketen, lenkraketen;
  int32_t waffenbestueckung;  // 0x1 lightning, 0x2 photon gun, 0x4 second laser
  CXvec3 ziel_pos;
  SLref<> ziel;
  SLref<> letzter_angreifer;
  SLref<> beruehrender_gegner;
  CXvec3 befehls_pos;
  float naechster_blick;
  float naechste_trefferanim;
  int32_t befehl;  // -1 none, 0 follow, 1 to position, 2 backward, 3 attack, 4 wait, 5 sneak
  int32_t befehl_neu;
  int32_t schleichen, angreifen;
  float drehfaktor;
  int32_t wiederbeleben;
  int32_t friedlich;
  SLref<> beam_effekt;
  float einsatzdauer;
  int32_t tot;
  // Gun tuning by gun (laser_oox, photonen_xoo, blitz_oxo, laser_ox), then mortar projectiles (granate, rakete,
  // lenkrakete).
  SLarr<float, kDroneGuns> dmg, speed, rweite;
  SLarr<float, kDroneProjectiles> proj_dmg, proj_dmg_x, proj_speed, proj_rweite;
  int32_t vol_scan;  // stored negated
  int32_t sammeln_b, sammeln_a;
  int32_t schutzschild;
  float schutzschild_zeit;
  CXvec3 letzte_bewegung_pos;
  float letzte_bewegung_zeit;
  float zielverzoegerung;
  uint32_t gespeicherter_zustand;  // state function, time in state and state id before a bite
  float gespeicherte_zustandszeit;
  uint32_t gespeicherte_zustands_id;
  float naechster_hilferuf;
  float feindkontakt_zeit;
  int32_t feindkontakt_aktiv;
  float geiselkontakt_zeit;
  int32_t geiselkontakt_aktiv;
  SLref<> blitz_ziel;
  SLref<> blitz_ziel_entity;
  CXvec3 blitz_einschlag;
  CXvec3 blitz_anfang, blitz_ende;
  SLref<> blitz;
  int32_t bettel_plasma_anzahl;
  float bettel_plasma_zeit;
  int32_t bettel_munition_anzahl;
  float bettel_munition_zeit;
  float suchradius;
  // The search field.
  SLarr<SLref<>, kDroneSearchObjects> umkreis;
  SLarr<r_drohneSuchEintrag, kDroneSearchEntries> goodies, gegner, geiseln;
  int32_t anzahl_goodies, anzahl_geiseln, anzahl_gegner;
  float suchfeld_zeit;
  int32_t suchfeld_block;
  SLvec<r_drohnenMeldung> meldungen;
  int32_t nav_laufen;
  SLvec<r_navPathNode> nav_pfad;
  float nav_max;
  int32_t hindernis_vorn;
  // Kept by the constructor and the mother ship.
  CXvec3 kopf_ansatz;    // the model's attachment point 2, where the head sits
  int32_t spawnflags;    // the entity flags given to the constructor
  int32_t playerNumber;  // the player slot it belongs to
  int32_t drohnenFlags;  // the mother ship's delivery flags
  int32_t entfernArt;    // how the mother ship takes it off its list (0 lost, 1 recalled, 2 timed out)
  // The fractions of damage not yet dealt: the bite's and the lightning's points go whole, per frame.
  float biss_rest;
  float blitz_rest;
};
static_assert(offsetof(o_drohne_defs, spieler) == 79 * 4 && offsetof(o_drohne_defs, a_plasma) == 81 * 4 &&
              offsetof(o_drohne_defs, trillium) == 87 * 4 && offsetof(o_drohne_defs, raketen) == 91 * 4 &&
              offsetof(o_drohne_defs, waffenbestueckung) == 93 * 4 && offsetof(o_drohne_defs, ziel_pos) == 94 * 4 &&
              offsetof(o_drohne_defs, befehls_pos) == 100 * 4 && offsetof(o_drohne_defs, befehl) == 105 * 4 &&
              offsetof(o_drohne_defs, beam_effekt) == 112 * 4 && offsetof(o_drohne_defs, einsatzdauer) == 113 * 4 &&
              offsetof(o_drohne_defs, dmg) == 115 * 4 && offsetof(o_drohne_defs, proj_dmg) == 127 * 4 &&
              offsetof(o_drohne_defs, vol_scan) == 139 * 4 && offsetof(o_drohne_defs, schutzschild) == 142 * 4 &&
              offsetof(o_drohne_defs, gespeicherter_zustand) == 149 * 4 &&
              offsetof(o_drohne_defs, blitz_ziel) == 157 * 4 && offsetof(o_drohne_defs, blitz) == 168 * 4 &&
              offsetof(o_drohne_defs, suchradius) == 173 * 4 && offsetof(o_drohne_defs, umkreis) == 174 * 4 &&
              offsetof(o_drohne_defs, goodies) == 214 * 4 && offsetof(o_drohne_defs, anzahl_goodies) == 514 * 4 &&
              offsetof(o_drohne_defs, meldungen) == 519 * 4 && offsetof(o_drohne_defs, nav_pfad) == 521 * 4 &&
              offsetof(o_drohne_defs, kopf_ansatz) == 524 * 4 && sizeof(o_drohne_defs) == 533 * 4);

struct o_drohne : o_drohne_defs {};

// Method slots after `person`'s 0..34, in order.
enum TXdrohneSlot : int {
  kDrSetzeBeamanimation = 35,
  kDrNavigationsLaufenGGfAusfuehren,
  kDrKannDrohneTargBaseSehen,
  kDrStartAiAngry,
  kDrSelectAnimSpeedByDist,
  kDrStelleDrohnenwaffenEin,
  kDrStartShotAnimOOX,
  kDrStartShotAnimXOO,
  kDrStartShotAnimOXO,
  kDrStartShotAnimXXX,
  kDrStarteSchussanvisieren,
  kDrWaffeUndMunitionDa,
  kDrStarteSchussanimation,
  kDrIstTragBaseAnzugreifen,
  kDrZeitSeitLetzterNennenswerterBewegung,
  kDrRichteInRichtingZielAus,
  kDrIstSchonAusgerichtet,
  kDrEndAttack,
  kDrEnemyTouchedDrohneAW,
  kDrHilfeBeiZuVielenGegnernRufen,
  kDrFeindkontaktSoundAusgeben,
  kDrGeiselkontaktSoundAusgeben,
  kDrStartOox,
  kDrStartXoo,
  kDrStartOxo,
  kDrBlitzPosAktualisieren,
  kDrStartBlitz,
  kDrBlitzLangmachen,
  kDrBlitzVerkuerzen,
  kDrBlitzEntfernen,
  kDrBettelmeldungPlasma,
  kDrBettelmeldungMunition,
  kDrFinishHit,
  kDrDoHitAnimation,
  kDrSelectHitanimation,
  kDrPlayDeathSound,
  kDrStartDeathAnim,
  kDrFinishDeath,
  kDrSucheNachBrauchbarem,
  kDrSuchfeldAufbauen,
  kDrFindObjects,
  kDrObjektFuerDrohneZuGebrauchen,
  kDrFindHostages,
  kDrIstHostageFuerDrohneZuGebrauchen,
  kDrFindEnemy,
  kDrIstGegnerFuerDrohneZuGebrauchen,
  kDrKannDrohneDasObjektSehen,
  kDrKannDrohneDenPunktSehen,
  kDrGetShotPositionAndAngle,
  kDrPartikelTraceline,
  kDrProjektilAufgehoben,
  kDrGotWeapon,
  kDrHitpointsDirektAbziehenVomTargBase,
  kDrJubelnGGFStarten,
  kDrDistanzZurGoalPos,
  kDrCheckInfrontPos,
  kDrMovetoGoalPos,
  kDrCheckAndSetCurrentXZAngles,
  kDrInformNearEnemysAboutMe,
  kDrFollowMe,
  kDrGoToMyCurrentPosition,
  kDrWait,
  kDrGoBackward,
  kDrDoAttack,
  kDrDoSchleich,
  kDrTouchedOwnPlayer,
  kDrSubCurrentAmmo,
  kDrVonDenEingestelltenProjektilenNVerschiessen,
  kDrFuegeVerzoegerteMeldungEin,
  kDrTesteUndStarteVerzoegerteMeldungen,
  kDrCheckIstLaufenAufgrundNavigationspunkteNotwendig,
  kDrStarteLaufenUeberNavigationspunkte,
  kDrBefehlAngekommenUndNunReagieren,
  kDrDebug,
  kDrFindNavPoint,
  kDrFindNavPointInDirection,
  kDrNavSearchRad,
  kDrNavFindPathByMask,
  kDrNavFindPathDestId,
  kDrNavFindPath,
  kDrDoWalk,
  kDrWalkToPos,
  kDrDoMove,
  kDrMoveToPos,
  kDrNavWalk,
  kDrSchutschildzwirkungAufbauen,
  kDrCheckSchutzSchild,
  kDrSauerAufMich,
  kDrNichtMehrSauer,
  kDrohneDefsMethodsEnd
};
static_assert(kDrGetShotPositionAndAngle == 83 && kDrSchutschildzwirkungAufbauen == 120);

// The slots the other topics call.
inline constexpr SLslot<void()> slot_drohne_stelle_drohnenwaffen_ein{kDrStelleDrohnenwaffenEin};
inline constexpr SLslot<void(r_vector&, r_vector&, r_vector&, int)> slot_drohne_getShotPositionAndAngle{
    kDrGetShotPositionAndAngle};
inline constexpr SLslot<void(int, int)> slot_drohne_projektilAufgehoben{kDrProjektilAufgehoben};
inline constexpr SLslot<void(TXslObject*)> slot_drohne_gotWeapon{kDrGotWeapon};
inline constexpr SLslot<void()> slot_drohne_informNearEnemysAboutMe{kDrInformNearEnemysAboutMe};
inline constexpr SLslot<void()> slot_drohne_checkAndSetCurrentXZAngles{kDrCheckAndSetCurrentXZAngles};
inline constexpr SLslot<void()> slot_drohne_followMe{kDrFollowMe};
inline constexpr SLslot<void()> slot_drohne_goToMyCurrentPosition{kDrGoToMyCurrentPosition};
inline constexpr SLslot<void()> slot_drohne_wait{kDrWait};
inline constexpr SLslot<void()> slot_drohne_goBackward{kDrGoBackward};
inline constexpr SLslot<void()> slot_drohne_doAttack{kDrDoAttack};
inline constexpr SLslot<void()> slot_drohne_doSchleich{kDrDoSchleich};
inline constexpr SLslot<void()> slot_drohne_touchedOwnPlayer{kDrTouchedOwnPlayer};
inline constexpr SLslot<void(int, float)> slot_drohne_fuege_verzoegerte_drohnen_meldung_ein{
    kDrFuegeVerzoegerteMeldungEin};
inline constexpr SLslot<void()> slot_drohne_teste_und_starte_verzoegerte_drohnen_meldungen{
    kDrTesteUndStarteVerzoegerteMeldungen};
inline constexpr SLslot<int()> slot_drohne_bettelmeldung_plasma_evtl_starten{kDrBettelmeldungPlasma};
inline constexpr SLslot<int()> slot_drohne_bettelmeldung_munition_evtl_starten{kDrBettelmeldungMunition};
inline constexpr SLslot<void()> slot_drohne_schutschildzwirkung_aufbauen{kDrSchutschildzwirkungAufbauen};
inline constexpr SLslot<void()> slot_drohne_checkSchutzSchild{kDrCheckSchutzSchild};
inline constexpr SLslot<void(TXslObject*)> slot_drohne_sauer_auf_mich{kDrSauerAufMich};
inline constexpr SLslot<void(TXslObject*)> slot_drohne_nicht_mehr_sauer{kDrNichtMehrSauer};
inline constexpr SLslot<float()> slot_drohne_distanzZurGoalPos{kDrDistanzZurGoalPos};
inline constexpr SLslot<int()> slot_drohne_befehlAnDrohneAngekommenUndNunReagieren{kDrBefehlAngekommenUndNunReagieren};

// State names (CRC-32 of the name selects the state).
inline constexpr const char* kDroneStates[] = {"ein_beamen",
                                               "weg_beamen",
                                               "ai_angry",
                                               "ai_attack",
                                               "ai_wait",
                                               "ai_get_goodie",
                                               "ai_look",
                                               "ai_hostages",
                                               "ai_aktiviere_hostage_beamen",
                                               "ai_zur_gueltigen_pos",
                                               "ai_hit1",
                                               "ai_hit2",
                                               "ai_hit3",
                                               "ai_hit4",
                                               "ai_backward",
                                               "ai_follow",
                                               "ai_to_position",
                                               "ai_schussanvisieren",
                                               "ai_biss_attacke",
                                               "ai_attack_xxx",
                                               "ai_attack_oox",
                                               "ai_attack_xoo",
                                               "ai_attack_oxo",
                                               "ai_dead",
                                               "ai_death",
                                               "ai_alive"};
inline constexpr const char* kDroneOwnStates[] = {"ai_start_umprogrammieren", "ai_umprogrammierung", "ai_follow_wait",
                                                  "ai_backward_wait"};
// `drohne`'s own methods after `drohne_defs`'s states.
inline constexpr int kDrohneDefsSlots = kDrohneDefsMethodsEnd + int(std::size(kDroneStates));
inline constexpr SLslot<void()> slot_drohne_playRadarSound{kDrohneDefsSlots};
inline constexpr SLslot<void()> slot_drohne_playWaitIdleSound{kDrohneDefsSlots + 1};
inline constexpr SLslot<void(float)> slot_drohne_gehen_oder_rennen{kDrohneDefsSlots + 2};
inline constexpr SLslot<void()> slot_drohne_gehen_oder_rennen_zur_goal_pos{kDrohneDefsSlots + 3};
inline constexpr int kDrohneSlots = kDrohneDefsSlots + 4 + int(std::size(kDroneOwnStates));

// Sequences of the drone model (seconds of its animation).
struct TXdroneSequence {
  float start, end;
};
inline constexpr TXdroneSequence kDroneIdle{0.3333f, 1.9667f};
inline constexpr TXdroneSequence kDroneWalk{10.6667f, 11.6667f};
inline constexpr TXdroneSequence kDroneRun{30.6667f, 31.1667f};
inline constexpr TXdroneSequence kDroneLook[2] = {{14.3333f, 16.9667f}, {17.6667f, 19.7667f}};
inline constexpr TXdroneSequence kDroneHit[4] = {
    {2.6667f, 3.9667f}, {4.6667f, 5.8667f}, {6.6667f, 7.7333f}, {8.6667f, 9.7333f}};
inline constexpr TXdroneSequence kDroneDeath[2] = {{20.6f, 22.5f}, {23.3333f, 25.1667f}};

// The defaults the constructor writes and the options file may change.
void GLdroneDefaults(o_drohne_defs& d);
// The player's drone: its `drohne` when it has one (any drone class), else null.
o_drohne_defs* GLdroneOf(TXslObject* player);
// Health and shield from a plasma ball, clamped to the drone's maxima.
void GLdroneTakePlasma(TXslObject* drone, int health, int shield);
// Particles, cells and trillium from ammunition, clamped to the drone's maxima.
void GLdroneTakeAmmo(TXslObject* drone, int particles, int cells, float trillium);

void SLregisterDrone();
