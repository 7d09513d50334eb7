// The level classes: `levelLoader` (the entity reader), `levelNetwork` (players, spawn points, frags) and the
// game's `levelTest`, with their final layouts and slot tables. The level's own bodies place the model
// entities and make the demo camera.
#pragma once

#include "game/scripts/root/sl_root.h"
#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

struct o_levelLoader : o_level {
  SLref<> owner;          // the world, given to the init
  int32_t currentEntity;  // entity whose object is being created
};
static_assert(sizeof(o_levelLoader) == 10 * 4 && offsetof(o_levelLoader, owner) == 8 * 4);

// An admitted network player: DirectPlay id (0 free), handshake state, start message time, start position
// index, slot given, person (-1 none), handicap.
struct r_netAdmission {
  int32_t id;
  int32_t handshake;
  float sentTime;
  int32_t startIndex;
  int32_t slot;
  int32_t person;
  int32_t handicap;
};
static_assert(sizeof(r_netAdmission) == 7 * 4);

struct r_netColor {
  float r, g, b;
};

struct r_netStart {
  r_vector position;
  r_vector angles;
  int32_t spawnflags;
  int32_t used;
};
static_assert(sizeof(r_netStart) == 8 * 4);

// One line of the player info table (40 bytes).
struct r_netInfo {
  SLstr<18> name;
  int32_t frags;
  int32_t deaths;
  int32_t status;
  int32_t team;
  int32_t number;
  static constexpr auto sl_fields = std::tuple{&r_netInfo::name};
};
static_assert(sizeof(r_netInfo) == 40);

struct o_levelNetwork : o_levelLoader {
  float levelTime;  // the level's game clock in seconds
  SLref<> world;
  int32_t serverFlag;
  int32_t clientFlag;
  int32_t slotCount;
  int32_t playerLimit;
  SLarr<SLref<>, 8> slots;
  float lastRefresh;
  SLarr<r_netAdmission, 8> admission;
  SLarr<SLstr<64>, 8> admissionNames;
  SLarr<SLstr<64>, 8> admissionNames2;
  SLarr<r_netColor, 8> admissionColor1;
  SLarr<r_netColor, 8> admissionColor2;
  SLarr<r_netColor, 8> admissionColor3;
  SLarr<int32_t, 8> slotEntry;
  SLarr<int32_t, 8> slotStartIndex;
  SLarr<r_netStart, 8> startPositions;
  int32_t startCount;
  int32_t playerCount;
  int32_t acknowledgedCount;
  int32_t ownPlayerCreated;
  int32_t levelLoaded;  // set by the world after loading; the network player events wait for it
  SLvec<r_netInfo> playerInfo;
  SLvec<SLref<>> respawnQueue;
  int32_t admissionOpen;
  int32_t serverPlayerDead;
  int32_t refreshMark;
  int32_t teardownRequested;  // 1: every level object and the level go on the next frame; also the level's end flag
};
static_assert(sizeof(o_levelNetwork) == 516 * 4 && offsetof(o_levelNetwork, levelTime) == 10 * 4 &&
              offsetof(o_levelNetwork, slots) == 16 * 4 && offsetof(o_levelNetwork, admission) == 25 * 4 &&
              offsetof(o_levelNetwork, admissionNames) == 81 * 4 &&
              offsetof(o_levelNetwork, startPositions) == 441 * 4 && offsetof(o_levelNetwork, levelLoaded) == 509 * 4 &&
              offsetof(o_levelNetwork, teardownRequested) == 515 * 4);

// A sound queued for the level's frame: {sound id, volume, position, mode 0 = 3D / 1 = 2D}.
struct r_pendingSound {
  int32_t sound;
  int32_t volume;
  r_vector position;
  int32_t mode;
};
static_assert(sizeof(r_pendingSound) == 6 * 4);

struct r_speechEntry {
  int32_t sample;
  int32_t priority;
  float latest;  // level time after which it is dropped unplayed
};

// An object the in-game menu halted, with the flag word it had, which it gets back.
struct r_haltedObject {
  SLref<> object;
  uint32_t flags;
  static constexpr auto sl_fields = std::tuple{&r_haltedObject::object};
};

inline constexpr int kLevelPendingSounds = 16;

struct o_levelTest : o_levelNetwork {
  int32_t cameraHold;
  SLref<> markerEditor;
  SLref<> motherShip;
  int32_t pendingSoundCount;
  int32_t pendingSoundLimit;
  SLarr<r_pendingSound, kLevelPendingSounds> pendingSounds;
  int32_t speechSample;
  int32_t speechPriority;
  SLvec<r_speechEntry> speechQueue;
  int32_t speechExclusive;
  int32_t enemySpeechBlocked;
  SLvec<r_haltedObject> haltedObjects;
  int32_t menuPlayer;
  int32_t localPlayer;
  int32_t dialogActive;    // a dialog entity is talking
  float dialogOverlay[5];  // the dialog overlay's values
  int32_t messageLock;     // the drone's message lock
};
static_assert(sizeof(o_levelTest) == 632 * 4 && offsetof(o_levelTest, pendingSoundCount) == 519 * 4 &&
              offsetof(o_levelTest, pendingSounds) == 521 * 4 && offsetof(o_levelTest, messageLock) == 631 * 4);

// levelLoader
// `fixup` of a `global_entity`: resolves its names and targets to objects once every level object exists.
inline constexpr SLslot<void()> slot_global_entity_fixup{24};
inline constexpr SLslot<void(uint32_t, uint32_t, uint32_t, r_vector&)> slot_levelLoader_getVector3{11};
// levelNetwork
inline constexpr SLslot<void(int)> slot_levelNetwork_remove_info_netplayer{12};
inline constexpr SLslot<void(int, int&, int&, int&, int&)> slot_levelNetwork_hole_info_werte{13};
inline constexpr SLslot<void(TXslString&, int, int, int, int, int)> slot_levelNetwork_update_info_netplayer{14};
inline constexpr SLslot<void(TXslString&, int, int, int, int, int)> slot_levelNetwork_insert_info_netplayer{15};
inline constexpr SLslot<void()> slot_levelNetwork_sort_info_netplayer{16};
inline constexpr SLslot<int(int)> slot_levelNetwork_hole_info_spieler_nummer{17};
inline constexpr SLslot<void(int, int)> slot_levelNetwork_info_spieler_wurde_getoetet_und_nun_neu_erstellt{18};
inline constexpr SLslot<void(int)> slot_levelNetwork_spieler_hat_einen_kill_erreicht{19};
inline constexpr SLslot<void(int, int)> slot_levelNetwork_spieler_hat_team_gewaehlt{20};
inline constexpr SLslot<void(int, int, int, r_vector&, r_vector&, r_vector&, TXslString&)>
    slot_levelNetwork_mark_clients_init{21};
inline constexpr SLslot<void(TXslObject*)> slot_levelNetwork_dieserSpielerIstTOASTED{22};
inline constexpr SLslot<void(int)>
    slot_levelNetwork_an_den_hinzugekommenen_die_gesamten_vorhandenen_goodies_uebermitteln{23};
inline constexpr SLslot<void(TXslObject*)> slot_levelNetwork_starteDiesenSpielerNeu{24};
inline constexpr SLslot<void(int, TXslString&)> slot_levelNetwork_playerNamenFuerPlayer_NR_holen{25};
inline constexpr SLslot<void()> slot_levelNetwork_starteDiesenSpielerNeuNunReal{26};
inline constexpr SLslot<void(TXslObject*)> slot_levelNetwork_kadaver_bereinigung{27};
inline constexpr SLslot<void(int)> slot_levelNetwork_remove_player_after_player_dead{28};
inline constexpr SLslot<void(TXslObject*)> slot_levelNetwork_toten_spieler_allen_clients_mitteilen{29};
inline constexpr SLslot<void(TXslObject*)> slot_levelNetwork_neuerzeugten_spieler_allen_clients_mitteilen{30};
inline constexpr SLslot<void()> slot_levelNetwork_net_clear_server_things{31};
inline constexpr SLslot<void()> slot_levelNetwork_net_clear_client_things{32};
inline constexpr SLslot<void()> slot_levelNetwork_removeAllLevelObjects{33};
inline constexpr SLslot<void()> slot_levelNetwork_aktuelleSpielerAuflisten{34};
inline constexpr SLslot<int(int)> slot_levelNetwork_player_nr_anhand_id_ermitteln{35};
// levelTest
inline constexpr SLslot<void()> slot_levelTest_remove_all_objects{36};
inline constexpr SLslot<void()> slot_levelTest_restore_level{37};
inline constexpr SLslot<void()> slot_levelTest_gegner_samples_sperren{38};
inline constexpr SLslot<void()> slot_levelTest_gegner_samples_erlauben{39};
inline constexpr SLslot<void(int, int, float)> slot_levelTest_spiele_sprach_sample{40};
inline constexpr SLslot<void(int&, int&)> slot_levelTest_welches_sprachsample_wird_gespielt{41};
inline constexpr SLslot<void(int, int)> slot_levelTest_sprachsample_starten{42};
inline constexpr SLslot<void(int, int, float)> slot_levelTest_sprachsample_auf_warteliste_setzen{43};
inline constexpr SLslot<void()> slot_levelTest_sample_warteliste_abarbeiten{44};
inline constexpr SLslot<void()> slot_levelTest_anliegendeSoundsAbspielen{45};
inline constexpr SLslot<void()> slot_levelTest_start_ingame_menu{46};
inline constexpr SLslot<void()> slot_levelTest_restore_game{47};
inline constexpr SLslot<void(r_vector&)> slot_levelTest_angleTo3d{48};

inline constexpr int kLevelTestPriority = 6;

// Where the level's queued sounds go (the sound module by default; tests record them).
using TXlevelSoundSink = void (*)(const r_pendingSound& sound);
TXlevelSoundSink& GLlevelSoundSink();

// Entities of the loaded level (0 without one).
int GLlevelEntityCount();
// Builds the navigation graph from the loaded level's records, as a level load does. A loaded game reads the level
// again after the graph went with the old level: the same records in the same order give the same point indices,
// which the saved characters' paths hold.
void GLlevelAddNavigation();
// The model of a `deko_obj` by its "type" (0..13; any other value the model of type 1).
int GLlevelDecorationModel(int type);

// The level classes' methods the derived classes chain to.
o_levelLoader* fB_levelLoader__666init(o_levelLoader* self, TXslObject* owner);
void fB_levelLoader__666exit(o_levelLoader* self);
void fD_levelLoader_createEntity(o_levelLoader* self, uint32_t classKey, int entity);
void fD_levelLoader_load(o_levelLoader* self, uint32_t level, int sub);
o_levelNetwork* fB_levelNetwork__666init(o_levelNetwork* self, TXslObject* world);
void s1_levelNetwork_start(o_levelNetwork* self);

// levelLoader, then levelNetwork (called by SLregisterLevelClasses, parents first).
void SLregisterLevelLoader();
void SLregisterLevelNetwork();
// The three level classes.
void SLregisterLevelClasses();
