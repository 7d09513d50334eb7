// The game's controls: the table of input signals the player, the drone commands, the quick menu and the menus
// read by number, the default sources of each input device, and the developer signals behind the cheat-key option.
// The set-ups are registered by name, so the world and the options pages reach them through the function lookup.
#pragma once

#include <cstdint>

#include "script/xsl_kit.h"

struct o_options;

// Source codes: (device number + 1) << 24 plus the object code; keyboard objects are scan codes.
inline constexpr unsigned kCtrlKey = 0x01000000u, kCtrlMouse = 0x02000000u, kCtrlNone = 0xFFFFFFFFu;
inline constexpr int kCtrlFirstCheatSignal = 46, kCtrlLastCheatSignal = 69;

// The 45 signals of the game, each without a source; then the developer signals when `cheat_keys` is set.
void fA_ctrldef();
// The developer signals 46..67 with their keys (only with `cheat_keys`; without it they are removed).
void fA_def_cheatKeys();
void fA_assign_cheatKeys();
// The mouse-and-keyboard rows: movement, actions, weapons, drone commands; the menu rows.
void fA_def_mouse_assigns_bewegung();
void fA_def_mouse_assigns_bedienung();
void fA_def_mouse_assigns_waffen();
void fA_def_mouse_assigns_drohne();
void fA_def_mouse_assigns_menue();
// One device's whole set-up; the joystick has no default sources, the gamepad the first attached pad's.
void fA_ctrlmouse();
void fA_ctrlkbd();
void fA_ctrlGamepad();
void fA_ctrlJoy();
// Runs the set-up of every device the options chose, mouse and keyboard first, joystick last (the last one wins).
void fB_selectInputDevice(TXslObject* options);

void SLregisterControls();
