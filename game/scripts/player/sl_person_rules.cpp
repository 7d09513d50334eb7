// The person's plain rules: water depth, splash decision, display name.
#include "game/scripts/player/sl_person_rules.h"

float GLpersonWaterDepth(bool originAboveSurface, const std::function<TXwaterProbe(float up)>& probe) {
  float depth = 0;
  float up = 0.2f;
  // The probe climbs by 0.1 as a float sum, so the cap lands on the first step that reads at least 3.0.
  do {
    const TXwaterProbe found = probe(up);
    if (found == TXwaterProbe::none) break;
    if (originAboveSurface && found == TXwaterProbe::dry) break;
    depth = up;
    up += 0.1f;
  } while (depth < 3.0f);
  return depth;
}

bool GLpersonSplashDue(TXsplashMemory& memory, float depth, float now, float heightAboveFloor) {
  // Written so that a NaN depth or height never splashes.
  if (!(depth > 0.3f && depth <= 0.8f)) {
    memory.lastDepth = depth;
    return false;
  }
  const float rise = depth - memory.lastDepth;
  memory.lastDepth = depth;
  if (!(rise > 0.3f) || !(now - memory.lastSplash >= 1.5f) || !(heightAboveFloor >= 0.4f)) return false;
  memory.lastSplash = now;
  return true;
}

std::string GLpersonDisplayName(TXpersonKind kind, uint32_t nameId, const char* registeredText) {
  if (kind == TXpersonKind::player) return "<player>";
  if (kind == TXpersonKind::drohne) return "<drohne>";
  if (nameId == 0) return "<unkn>";
  return registeredText ? registeredText : "";
}
