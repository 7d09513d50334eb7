// The remote copy of a network player: how it stands in for a player on another machine (`z_network_dummy`),
// its end (`network_death`), the weapon a dead player leaves, the blood of a hit seen from afar, and the
// network appearance (the character's named materials painted in the player's three colours).
#pragma once

#include <array>
#include <cstdint>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_player_damage.h"

// The named materials of the network characters' legs and upper bodies that take colours 1, 2 and 3.
inline constexpr std::array<uint32_t, 3> kNetColourMaterials = {GLcrc32("farbe1"), GLcrc32("farbe2"),
                                                                GLcrc32("farbe3")};
// The goodie a dead player's weapon in hand (1..7) becomes.
inline constexpr std::array<int, 8> kDroppedWeaponGoodie = {0, 32, 33, 31, 35, 34, 37, 36};
// The hit sprites of a remote copy: full and reduced blood.
inline constexpr uint32_t kRemoteHitSprite = 0xA000FE56;
inline constexpr uint32_t kRemoteHitSpriteReduced = 0xA000FE57;

void SLplayerRemoteMethods(SLplayerBeineClass& c);
void SLplayerRemoteStates(SLplayerBeineClass& c);
