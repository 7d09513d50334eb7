// The player's per-frame input and upkeep: checkKeys and the keys it reads, the drone command keys, the hotkeys
// (menu, quick save and load, developer keys), warning enemies, the ladder touch and the spoken remarks. Its
// methods go into `player_beine`'s table by slot number.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// Input signals the player reads (the controls' numbers).
inline constexpr int kSigMenu = 13, kSigDroneFirst = 19, kSigDroneRequest = 25, kSigDroneBeam = 26,
                     kSigDialogRepeat = 44, kSigNetStatus = 45, kSigQuickSave = 42, kSigQuickLoad = 43, kSigFly = 46,
                     kSigFly2 = 47, kSigCamera = 48;

// The drone command keys: action 25 asks the mother ship for a drone; then command 26 when held, else the highest
// of 25..19 held, goes to `befehlAnDieDrohne`(player, command). Nothing for a null player.
void fB_drohnenBefehlsShortcutsAbfragenUndBefehleSenden(TXslObject* player);
// The hotkeys: menu, dialog repeat, network table, no-physics walking, camera, quick save and load (single player
// only), developer keys. Read while alive (from checkKeys) and while dead (get_dead_keys).
void fB_tmpTastenAbfragen(TXslObject* player);

// The name quick save and quick load use ("quick", with its "quick.info" record).
inline constexpr const char* kQuickSaveName = "quick";

// Puts this module's methods into their slots (after the placeholders, before the states).
void SLplayerKeysMethods(SLplayerBeineClass& c);
// Puts this module's states in by name (after the movement states).
void SLplayerKeysStates(SLplayerBeineClass& c);
// The global functions by name.
void SLregisterPlayerKeys();
