// What the level's effect and event entities share: the player of the running level (the one enemies watch) and
// the shake strength of a player's view.
#pragma once

#include "script/xsl_kit.h"

// The first player slot of the running level, null without a level or a player there.
TXslObject* GLeventLevelPlayer();

// Sets the shake strength of the victim's view (its player camera's `schuetteln`). Tests put a recorder in.
using TXviewShake = void (*)(TXslObject* victim, int strength);
TXviewShake& GLeventViewShake();
void GLeventViewShakeReset();
