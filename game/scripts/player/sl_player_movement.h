// The player's movement through the level: reading the movement input, the view, walking, running, ducking,
// jumping, falling, swimming, flying and climbing ladders, the movement animations and sounds, and the movement
// states. Its methods go into `player_beine`'s table by slot number.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// Puts the movement methods into their slots (after the placeholders, before the keys and damage modules).
void SLplayerMovementMethods(SLplayerBeineClass& c);
// Puts the movement states in by name.
void SLplayerMovementStates(SLplayerBeineClass& c);

// The movement part of the per-frame upkeep, in checkKeys' order: moving, jumping, ducking, the movement
// animation, the speed. The keys module's checkKeys runs it between the hotkeys and fire.
void GLplayerMovementStep(o_player_beine* self);

// The player's grid box for its model at its origin: the model's box across, from the feet up to 0.2 above the
// standing eye.
void GLplayerSetStandingBox(o_player_beine* self);
