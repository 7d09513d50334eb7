// The person's plain rules, free of the object runtime: the water depth read by probing upward in steps of 0.1,
// the splash decision and the display name chosen by class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What a probe `up` units above the origin finds: no block, a block of another medium, or water.
enum class TXwaterProbe { none, dry, water };

// The height of water above the origin, in steps of 0.1 from 0.2, capped at the first value of at least 3.0.
// A probe in a block of another medium stops the count only while the origin is above the level-wide surface.
float GLpersonWaterDepth(bool originAboveSurface, const std::function<TXwaterProbe(float up)>& probe);

// The splash memory of a person: the depth at the last check and the level time of the last splash.
struct TXsplashMemory {
  float lastDepth = 0;
  float lastSplash = 0;
};
// One splash check. Only depths in (0.3, 0.8] can splash: the depth must have risen by more than 0.3 since the
// last check, 1.5 s must have passed since the last splash and the body must be at least 0.4 above the floor.
// Updates the memory (the depth always, the splash time when it splashes) and answers whether to splash.
bool GLpersonSplashDue(TXsplashMemory& memory, float depth, float now, float heightAboveFloor);

// The display name: "<player>", "<drohne>", "<unkn>" for no name id, else the registered text (empty when the
// id has none).
enum class TXpersonKind { other, player, drohne };
std::string GLpersonDisplayName(TXpersonKind kind, uint32_t nameId, const char* registeredText);
