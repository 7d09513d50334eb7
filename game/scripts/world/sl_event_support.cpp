// The running level's player and the view shake the shakers write.
#include "game/scripts/world/sl_event_support.h"

#include "debug/lib/libmain.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"

namespace {

// The camera's shake word belongs to the player camera; until that camera exists, the shake is logged once.
void writeViewShake(TXslObject* victim, int strength) {
  (void)victim;
  (void)strength;
  static bool logged = false;
  if (!logged) D_safelog("SL: Klasse playerCamera fehlt, kein Schuetteln\n");
  logged = true;
}

}  // namespace

TXslObject* GLeventLevelPlayer() {
  TXslObject* level = GLrunningLevel();
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return nullptr;
  TXslObject* p = static_cast<o_levelNetwork*>(level)->slots[0];
  return p && GLslcppObjectIsA(p, "player") ? p : nullptr;
}

TXviewShake& GLeventViewShake() {
  static TXviewShake shake = &writeViewShake;
  return shake;
}
void GLeventViewShakeReset() { GLeventViewShake() = &writeViewShake; }
