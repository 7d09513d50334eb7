// The player's health: the one damage path, death, goodie timers, the carry-over between levels, the drone's
// beaming permissions and the network copy's appearance. Its methods go into `player_beine`'s table by slot number.
#pragma once

#include "game/scripts/player/sl_player_beine.h"

// Puts this module's methods into their slots (after the placeholders, before the states).
void SLplayerDamageMethods(SLplayerBeineClass& c);
// Puts this module's states in by name (z_network_dummy, network_death, removing, ai_death, ai_dead).
void SLplayerDamageStates(SLplayerBeineClass& c);

// The level time the player lives by: its level object's clock (the running level's without one).
float GLplayerLevelTime(const o_player_beine* p);

// The death sequences by kind (0..2 a light hit, 3 from behind, 4 from the front): start and end times.
struct TXdeathSequence {
  float start, end;
};
inline constexpr TXdeathSequence kPlayerDeathSequences[5] = {
    {14.0f, 18.167f}, {20.0f, 22.333f}, {24.333f, 26.833f}, {22.667f, 24.0f}, {18.333f, 19.733f}};
// The death kind: 20 or more from the front 4, from elsewhere 3; below 20 the light kind drawn (0..2).
int GLplayerDeathKind(int amount, bool fromFront, int lightDraw);

// The hit samples by draw (0..9; 8 and 9 are spoken through the level's speech queue).
inline constexpr uint32_t kPlayerHitSamples[10] = {0x20000572, 0x20000574, 0x20000576, 0x20000577, 0x20000578,
                                                   0x20000579, 0x20001302, 0x2000131B, 0x20001300, 0x20001301};
inline constexpr uint32_t kPlayerDeathSamples[7] = {0x2000056C, 0x2000056D, 0x2000056E, 0x2000056F,
                                                    0x2000130E, 0x2000130F, 0x20001310};
