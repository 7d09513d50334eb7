// The running level's player and the calls into the player's view, overlay and info line, which belong to the
// player's camera and screen; the overlay and info calls find them by name and log once while they are missing.
#include "game/scripts/world/sl_event_support.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "core/xcrc32.h"
#include "debug/lib/libmain.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "natives/xsl_nat_entity.h"

namespace {

void logMissingOnce(std::string_view what) {
  static std::vector<std::string> logged;
  for (const std::string& s : logged)
    if (s == what) return;
  logged.emplace_back(what);
  D_safelog("SL: Funktion %.*s fehlt\n", int(what.size()), what.data());
}

// Each looks for a script function of that name, which the player's camera and screen register.
template <class Sig, class... A>
void callByName(std::string_view name, A&&... args) {
  if (Sig* fn = SL_getfunction<Sig>(name))
    fn(std::forward<A>(args)...);
  else
    logMissingOnce(name);
}

// The player camera's shake word (`schuetteln`, word 33 of `playerCamera`, asserted beside its record).
constexpr int kPlayerCameraShakeWord = 33;

void viewShake(TXslObject* victim, int strength) {
  TXslObject* camera =
      victim && GLslcppObjectIsA(victim, "player_beine") ? static_cast<o_player_beine*>(victim)->kamera.get() : nullptr;
  if (!camera || !GLslcppObjectIsA(camera, "playerCamera")) {
    if (!GLslcppClassFind(GLcrc32("playerCamera"))) SL_logMissingClass("playerCamera");
    return;
  }
  reinterpret_cast<int32_t*>(camera)[kPlayerCameraShakeWord] = strength;
}
void writeInfo(TXslObject* player, TXslString& text) {
  callByName<void(TXslObject*, TXslString&)>("playerWriteInfo", player, text);
}
void showPortrait(TXslObject* player, int portrait, float until) {
  callByName<void(TXslObject*, int, float)>("playerShowPortrait", player, portrait, until);
}
void closeOverlay(TXslObject* player) { callByName<void(TXslObject*)>("playerCloseOverlay", player); }
void playCut(uint32_t id) { fB_cut1play(id); }

constexpr TXeventHooks kDefaultHooks{&viewShake, &writeInfo, &showPortrait, &closeOverlay, &playCut};

}  // namespace

int GLeventIdProperty(int entity, uint32_t key) {
  const char* text = GLslEntityProperty(entity, key);
  if (!text) return 0;
  std::string_view s(text);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2), base = 16;
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return ec == std::errc() ? int(v) : 0;
}

TXslObject* GLeventLevelSlot0() {
  TXslObject* level = GLrunningLevel();
  if (!level || !GLslcppObjectIsA(level, "levelNetwork")) return nullptr;
  return static_cast<o_levelNetwork*>(level)->slots[0];
}

TXslObject* GLeventLevelPlayer() {
  TXslObject* p = GLeventLevelSlot0();
  return p && GLslcppObjectIsA(p, "player") ? p : nullptr;
}

TXeventHooks& GLeventHooks() {
  static TXeventHooks hooks = kDefaultHooks;
  return hooks;
}
void GLeventHooksReset() { GLeventHooks() = kDefaultHooks; }
