// TEMPORARY until the player's slot list is merged.
#pragma once
#include "script/xsl_kit.h"
inline constexpr SLslot<void(int)> slot_player_beine_waffenTastenAbfragenUndWaffenWaehlen{90};
inline constexpr SLslot<void(float)> slot_player_beine_gotInvisible{133};
inline constexpr SLslot<void(float)> slot_player_beine_gotTurboGoodie{134};
inline constexpr SLslot<void(float)> slot_player_beine_gotShield{135};
