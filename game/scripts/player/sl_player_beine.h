// `player_beine`: the player's legs, which hold the player record (pools, tuning tables, references that the
// weapons, items, drone and enemies read) and the movement through the level. `player` derives from it.
#pragma once

#include "game/scripts/player/sl_person.h"
#include "game/scripts/player/sl_player_slots.h"

inline constexpr int kPlayerWeapons = 10;     // tuning tables by weapon number or launcher kind
inline constexpr int kPlayerMoveSounds = 11;  // movement sound volumes
inline constexpr int kPlayerLauncherKinds = 8;

struct o_player_beine : o_person {
  int32_t startwaffen;  // bits of the weapons 1..7 the player starts with
  SLref<> level;        // the running level object
  SLref<> inventar;
  SLref<> waffe;    // the held weapon
  SLref<> kamera;   // the player camera
  SLref<> tracker;  // the death view's tracking camera
  SLref<> screen;   // the screen overlay
  SLref<> oben;     // the upper body
  SLref<> cursor;   // the aim cursor
  int32_t quickmenu_an;
  SLref<> quickmenu;
  SLref<> drohne;
  // Pools with their maxima.
  int32_t a_plasma, a_plasma_max;  // health
  int32_t p_plasma, p_plasma_max;  // shield
  int32_t ez, ez_max;
  float trillium, trillium_max;
  int32_t partikel, partikel_max;
  SLarr<int32_t, kPlayerLauncherKinds> projektile;  // launcher stocks by kind
  SLarr<int32_t, kPlayerWeapons> waffe_vorhanden;   // owned weapons
  int32_t spieler_nr;                               // matched against a drone's owner number
  float seitwaerts;
  float hoehe_unbenutzt;  // held between the two asked speeds; nothing reads it
  float vorwaerts;
  SLref<> letzter_angreifer;
  int32_t medium;  // 0 air, 1..3 water kinds
  float wellen_zeit;
  int32_t fliegen;
  int32_t ohne_physik;
  int32_t sprungsperre;  // 2 just landed, 1 air control, 0 free
  int32_t schritt_anim;
  int32_t geduckt;
  int32_t leiter, leiter_vorher;
  SLref<> leiter_entity;
  int32_t waffenwunsch, waffenwechsel_wunsch;
  int32_t rennen, rennen_vorher;
  CXvec3 letzte_bewegung;
  int32_t rampe;  // 0 the speed ramps up at state start, 1 or 2 no ramp
  float blickwinkel;
  float augenhoehe_stehend, augenhoehe_geduckt;
  int32_t unsichtbar;
  float unsichtbar_bis;
  int32_t turbo;
  float turbo_bis;
  int32_t schild;
  float schild_bis;
  int32_t schutzfeld;
  float schutzfeld_zeit;
  int32_t tot;
  int32_t netzwerk_dummy;
  // Tuning by weapon number (0..7) or launcher kind (0..7), in the options file's order.
  SLarr<float, kPlayerWeapons> dmg;
  SLarr<int32_t, kPlayerWeapons> dec;
  SLarr<int32_t, kPlayerWeapons> nachladen;
  SLarr<float, kPlayerWeapons> rweite;
  SLarr<float, kPlayerWeapons> speed;
  SLarr<int32_t, kPlayerWeapons> sfx_vol;
  SLarr<int32_t, kPlayerWeapons> mun_vor;
  SLarr<float, kPlayerWeapons> proj_dmg;
  SLarr<float, kPlayerWeapons> proj_dmg_x;
  SLarr<float, kPlayerWeapons> proj_rweite;
  SLarr<float, kPlayerWeapons> proj_speed;
  SLarr<int32_t, kPlayerWeapons> proj_sfx_vol;
  SLarr<int32_t, kPlayerMoveSounds> sfx_bewegung;
  int32_t angriff_sperre;
  float angriff_sperre_bis;
  int32_t netz_id;
  float netz_tod_zeit;  // when a dead remote copy is removed
  int32_t netz_tot;     // the network-dead flag
  int32_t blut_variante;
  float blut_groesse;
  int32_t blutlache_an;
  SLref<> blut_partikel;
  int32_t bewegungsstopp;  // forward and sideways input read as 0
  int32_t fall_sound;      // sample of the falling sound while it plays
  float fall_vorher;       // vertical speed of the previous frame
  int32_t unterwasser_sound;
  float unterwasser_zeit;  // seconds spent under water
  int32_t watschel_sound;
  SLarr<int32_t, kPlayerMoveSounds> schritt_samples;  // first step sample of kinds 1..7; [10] the last chosen
  SLref<> moerder;
  int32_t todesart;  // 0 none, 1 self, 2 another player
  int32_t moerder_netz_id;
  int32_t todes_marke;
  float leiter_frame;  // animation time kept while climbing without moving
  int32_t box_klein;
  CXvec3 aufsteh_versatz;  // box centre offset of the stand-up test
  float wunde_zeit;        // next blood-wound time
  int32_t nahkampf_treffer;
  float warn_zeit;  // next enemy warning
  SLarr<SLref<>, 20> warn_liste;
  int32_t funk_beamen;
  float bewegt_zeit, bewegt_pruefzeit;
  CXvec3 bewegt_position;
  CXvec3 bewegt_winkel;
  int32_t bemerkung_flag;
  float treffer_sound_bis;
  int32_t entity_bemerkung_sample;
  int32_t angreifer;  // enemies angry at the player
  SLref<> blasen;     // the bubble particle under water
  float blasen_zeit;
  CXvec3 netz_treffer_position;
  int32_t netz_treffer_effekt;
  int32_t befehlstext_sound;  // handle of the running drone command text; 0 none
  int32_t sprach_sound;       // speech that must end before a new drone command
  SLvec<SLref<>> hologramme;  // the decoys the player has out
  int32_t blitz_behalten;     // keep the lightning bolt alive
  SLarr<int32_t, 3> farben;   // the three network colours
  float leiter_sperre_bis;    // a ladder is not taken again before this level time (after jumping off)
  CXvec3 teleport_winkel;     // the angles the player turns to in `teleporting` (a teleport's arrival sets them)
  SLarr<int32_t, 25> reserve;
};
static_assert(sizeof(o_player_beine) == 399 * 4);
static_assert(offsetof(o_player_beine, startwaffen) == 79 * 4 && offsetof(o_player_beine, level) == 80 * 4 &&
              offsetof(o_player_beine, cursor) == 87 * 4 && offsetof(o_player_beine, quickmenu_an) == 88 * 4 &&
              offsetof(o_player_beine, drohne) == 90 * 4 && offsetof(o_player_beine, a_plasma) == 91 * 4 &&
              offsetof(o_player_beine, trillium) == 97 * 4 && offsetof(o_player_beine, partikel_max) == 100 * 4 &&
              offsetof(o_player_beine, projektile) == 101 * 4 && offsetof(o_player_beine, waffe_vorhanden) == 109 * 4 &&
              offsetof(o_player_beine, spieler_nr) == 119 * 4 && offsetof(o_player_beine, seitwaerts) == 120 * 4 &&
              offsetof(o_player_beine, vorwaerts) == 122 * 4 && offsetof(o_player_beine, medium) == 124 * 4 &&
              offsetof(o_player_beine, sprungsperre) == 128 * 4 && offsetof(o_player_beine, leiter_entity) == 133 * 4 &&
              offsetof(o_player_beine, rennen) == 136 * 4 && offsetof(o_player_beine, letzte_bewegung) == 138 * 4 &&
              offsetof(o_player_beine, rampe) == 141 * 4 && offsetof(o_player_beine, blickwinkel) == 142 * 4 &&
              offsetof(o_player_beine, turbo) == 147 * 4 && offsetof(o_player_beine, schutzfeld_zeit) == 152 * 4 &&
              offsetof(o_player_beine, tot) == 153 * 4 && offsetof(o_player_beine, netzwerk_dummy) == 154 * 4);
static_assert(offsetof(o_player_beine, dmg) == 155 * 4 && offsetof(o_player_beine, dec) == 165 * 4 &&
              offsetof(o_player_beine, mun_vor) == 215 * 4 && offsetof(o_player_beine, proj_dmg) == 225 * 4 &&
              offsetof(o_player_beine, proj_sfx_vol) == 265 * 4 && offsetof(o_player_beine, sfx_bewegung) == 275 * 4 &&
              offsetof(o_player_beine, angriff_sperre) == 286 * 4 && offsetof(o_player_beine, netz_id) == 288 * 4 &&
              offsetof(o_player_beine, blut_partikel) == 294 * 4 &&
              offsetof(o_player_beine, bewegungsstopp) == 295 * 4 && offsetof(o_player_beine, fall_vorher) == 297 * 4 &&
              offsetof(o_player_beine, schritt_samples) == 301 * 4 && offsetof(o_player_beine, moerder) == 312 * 4 &&
              offsetof(o_player_beine, leiter_frame) == 316 * 4 && offsetof(o_player_beine, box_klein) == 317 * 4 &&
              offsetof(o_player_beine, warn_liste) == 324 * 4 && offsetof(o_player_beine, funk_beamen) == 344 * 4 &&
              offsetof(o_player_beine, bewegt_zeit) == 345 * 4 && offsetof(o_player_beine, bemerkung_flag) == 353 * 4 &&
              offsetof(o_player_beine, angreifer) == 356 * 4 &&
              offsetof(o_player_beine, netz_treffer_effekt) == 362 * 4 &&
              offsetof(o_player_beine, befehlstext_sound) == 363 * 4 &&
              offsetof(o_player_beine, hologramme) == 365 * 4 && offsetof(o_player_beine, blitz_behalten) == 366 * 4 &&
              offsetof(o_player_beine, farben) == 367 * 4 && offsetof(o_player_beine, leiter_sperre_bis) == 370 * 4 &&
              offsetof(o_player_beine, teleport_winkel) == 371 * 4 && offsetof(o_player_beine, reserve) == 374 * 4);

// Flag word bits of the player.
inline constexpr uint32_t kPlayerLadder = 0x2;
inline constexpr uint32_t kPlayerAnimBackwards = 0x4;
inline constexpr uint32_t kPlayerNetDead = 0x8;
inline constexpr uint32_t kPlayerOwnView = 0x10;
inline constexpr uint32_t kPlayerNoPhysics = 0x40;
inline constexpr uint32_t kPlayerAirborne = 0x40000;
inline constexpr uint32_t kPlayerLocal = 0x800000;

// The legs' constructor (model, origin, start angles, start weapons, level object), shared with `player`.
o_player_beine* fG_player_beine__666init(o_player_beine* self, int model, r_vector origin, r_vector angles,
                                         int startwaffen, TXslObject* level);

// The pools and tables a new player starts with, before the options file.
void GLplayerSetDefaults(o_player_beine& p);

// The class under construction, handed to the modules that put their methods and states in.
using SLplayerBeineClass = SLclass<o_player_beine, o_person>;

void SLregisterPlayerBeine();
// Registers every class of the player's folder (and the trigger classes they derive from) in parent order.
void SLregisterPlayerClasses();
