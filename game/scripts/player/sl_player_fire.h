// The player's fire, weapon choice and melee: the fire keys start the upper body's and the weapon's attack, the
// weapon keys choose (or keep pending while the arms are busy), the gripper's blow hurts the person or level
// entity in front, the launcher stocks, the quick menu key, and `writeInfo` (text lines on the quick menu). Its
// methods go into `player_beine`'s table by slot number; `writeInfo` is `player`'s own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/scripts/player/sl_player_beine.h"

// Input signals of this module.
inline constexpr int kSigChooseFirst = 27, kSigChooseLast = 34, kSigNextWeapon = 35, kSigPreviousWeapon = 36,
                     kSigNextLauncherKind = 37, kSigFire = 38, kSigFire2 = 39, kSigQuickMenu = 41;
// The weapon each of the keys 27..34 chooses.
inline constexpr int kChooseKeyWeapons[8] = {0, 3, 1, 2, 5, 4, 6, 7};

// `player`'s own slot after the legs' table: writeInfo(text).
inline constexpr SLslot<void(TXslString&)> slot_player_writeInfo{kPlayerBeineTableSize};
inline constexpr int kPlayerTableSize = kPlayerBeineTableSize + 1;

// The pieces writeInfo shows: at most 27 characters each, broken at the last blank of a piece (a word longer than
// a piece is broken inside it), in upper case.
std::vector<std::string> GLplayerInfoPieces(std::string_view text);
// Whether a person at `to` lies within 100 degrees of the view of one at `from` looking by pitch and yaw (degrees).
bool GLplayerInFront(const CXvec3& from, float pitch, float yaw, const CXvec3& to);

// `player`'s writeInfo: each piece goes to the quick menu's text lines with the player as sender.
void fC_player_writeInfo(o_player_beine* self, TXslString& text);

void SLplayerFireMethods(SLplayerBeineClass& c);
// The globals "playerWriteInfo", "playerShowPortrait" and "playerCloseOverlay" the level's entities use.
void SLregisterPlayerFire();
