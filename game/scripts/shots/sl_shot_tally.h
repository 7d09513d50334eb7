// The shots each side made in a run and how many of them met a body of the other side, told in one log line at the
// end, so a run without a screen can show that its fights were real.
#pragma once

#include <string>

#include "script/xsl_kit.h"

// Whose shot: the player's, an enemy's (the kinds, turrets, hunters, bosses, creatures) or the drone's; none for the
// rest (hostages among them).
enum class TXshotSide { player, enemy, drone, none };
inline constexpr int kShotSides = 3;

struct TXshotTally {
  int made[kShotSides] = {};
  int hits[kShotSides] = {};
};

TXshotSide GLshotSideOf(const TXslObject* object);
// A shot came into being for its owner.
void GLshotTallyMade(const TXslObject* owner);
// A shot of the owner's met the body `victim` (by touch, beam or blast); it counts when the victim is a person on
// the other side (the player and the drone stand together).
void GLshotTallyHit(const TXslObject* owner, const TXslObject* victim);
const TXshotTally& GLshotTally();
// "shots: end player made P hit H enemy made ... drone made ..."
std::string GLshotTallyText();
// Logs the line and starts over.
void GLshotTallyLogAndReset();
