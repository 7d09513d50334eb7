// What the level's effect and event entities share: the player of the running level (the one enemies watch) and
// the calls into the player's view and overlay and the cut-scene player, which tests replace with recorders.
#pragma once

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

// The first player slot of the running level when it holds a `player`, null otherwise.
TXslObject* GLeventLevelPlayer();
// The first player slot of the running level, whatever it holds (null without a level).
TXslObject* GLeventLevelSlot0();

// A property holding a BIT id: decimal, or hexadecimal after "0x"; 0 when absent or not a number.
int GLeventIdProperty(int entity, uint32_t key);

struct TXeventHooks {
  // The shake strength of the victim's view (its player camera's `schuetteln`).
  void (*viewShake)(TXslObject* victim, int strength);
  // The player's info line (`writeInfo`).
  void (*writeInfo)(TXslObject* player, TXslString& text);
  // The speaker's portrait in the player's screen overlay until `until` (level time); 0 shows none.
  void (*showPortrait)(TXslObject* player, int portrait, float until);
  // Closes the player's overlay and clears its row counts.
  void (*closeOverlay)(TXslObject* player);
  // Plays a cut scene to its end (or until skipped).
  void (*playCut)(uint32_t id);
};
TXeventHooks& GLeventHooks();
void GLeventHooksReset();
