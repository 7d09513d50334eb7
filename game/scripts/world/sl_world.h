// The world object (object 1): the game's states from the intro to the end sequence, single-player and network
// play, level changes, and the services every script reaches through it (the sound queue, the options, the level).
#pragma once

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

struct o_world : TXslObject {
  SLref<> menuObject;
  SLref<> optionsObject;
  SLref<> levelObject;
  SLref<> speechObject;
  SLref<> loadAnimObject;
  SLref<> lastDialogObject;
  int32_t quit;  // set to 1 before the state exitAll
  int32_t gameCompleted;
  int32_t running;
  int32_t nextLevel;
  int32_t sightRays;
  int32_t xstatusOn;
  SLref<> statusObject;
  int32_t pendingReload;    // the level is rebuilt on the next frame (after a load or a restart)
  int32_t reloadRequested;  // a restart of the level was asked for
  int32_t rendererMode;
  int32_t rendererRequest;
  int32_t briefingActive;
  SLref<> runningDialog;  // the dialog entity that talks now
  int32_t uebernahme[30];
  float netSendInterval;
  SLref<> pressKeyText;
  SLref<> counterObject;
  SLref<> briefingObject;
  SLref<> loadDataObject;
  SLref<> endAnimObject;
};
static_assert(sizeof(o_world) == 62 * 4 && offsetof(o_world, menuObject) == 7 * 4 &&
              offsetof(o_world, optionsObject) == 8 * 4 && offsetof(o_world, lastDialogObject) == 12 * 4 &&
              offsetof(o_world, gameCompleted) == 14 * 4 && offsetof(o_world, xstatusOn) == 18 * 4 &&
              offsetof(o_world, statusObject) == 19 * 4 && offsetof(o_world, pendingReload) == 20 * 4 &&
              offsetof(o_world, reloadRequested) == 21 * 4 && offsetof(o_world, rendererMode) == 22 * 4 &&
              offsetof(o_world, briefingActive) == 24 * 4 && offsetof(o_world, runningDialog) == 25 * 4 &&
              offsetof(o_world, uebernahme) == 26 * 4 && offsetof(o_world, netSendInterval) == 56 * 4 &&
              offsetof(o_world, pressKeyText) == 57 * 4 && offsetof(o_world, endAnimObject) == 61 * 4);

inline constexpr SLslot<void()> slot_world_rendererWechseln{4};
inline constexpr SLslot<void(int, int, r_vector&, int)> slot_world_insertSound{5};
inline constexpr SLslot<void()> slot_world_loadLevel{6};
inline constexpr SLslot<void(int)> slot_world_play_cd_music{7};
inline constexpr SLslot<void()> slot_world_create_count_object{8};
inline constexpr SLslot<void()> slot_world_cleanup{9};

inline constexpr int kWorldPriority = 6;
// Played when a key ends the wait before a level.
inline constexpr uint32_t kWorldKeySound = 0x20000511u;
// Input signal of the fire button.
inline constexpr int kWorldFireSignal = 39;

// Queues a sound with the world (the generated wrapper every subsystem calls).
void call_fF_world_insertSound(int sound, int volume, r_vector& position, int mode);
// The game-flow functions beside the world.
void fC_start_episode(int episode, int level);
void fA_start_network_episode();
void fC_interpreterSaveInfo(TXslString& name, int check);
int fB_interpreterLoadFileAvailable(TXslString& name);
void fG_createExplosion(r_vector& position, int sprite, int sound, float maxDamage, float minDamage, int debris);
void fB_make_viel_damage(TXslObject* object);

// The default controls of the chosen device, as the world's init sets them.
struct o_options;
void GLworldDefineControls(const o_options& options);

void SLregisterWorld();
// Creates object 1 and runs its init.
o_world* GLworldCreate();
// The level of the last join refused because this machine lacks it (0: none), cleared by the call.
int GLworldTakeRefusedJoinLevel();
// The local player chose to leave the network game (ABORT GAME on its page); taken, and cleared, by the host once
// that game has gone: a player who leaves goes on to the main menu, whereas a game that ends under him ends a run
// that joined it from the command line.
void GLworldNotePlayerLeftNetGame();
bool GLworldTakePlayerLeftNetGame();
