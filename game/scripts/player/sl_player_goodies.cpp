// The player's goodie timers, carry-over between levels and network colours.
#include "game/scripts/player/sl_player_goodies.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_damage.h"
#include "game/scripts/player/sl_player_damage_rules.h"
#include "game/scripts/world/sl_level.h"
#include "game/scripts/world/sl_world.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_natives.h"

namespace {

// Runs the player's timed effects and carries his state from level to level. A pickup sets a flag
// and an end time on the level's clock through `takeGoodie`; the check methods then clear the flag
// once that time has passed, so the flag alone says whether an effect is on. The protective field
// differs: it counts its remaining seconds down. For the carry-over, the player's pools, stocks
// and weapon flags are written into a flat word array held by the world object and read back from
// it, with word 0 saying whether the record counts.
constexpr uint32_t kShieldLoop = 0x20000102;
constexpr int kShieldLoopVolume = -1000;
constexpr int32_t kCarryMinimum = 20;

// Adds in 64 bits, where two 32-bit values cannot overflow, and then clamps: 2147483600 + 100
// gives 2147483647 instead of wrapping to a negative stock.
int32_t addSat(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + int64_t(b);
  return int32_t(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---------------------------------------------------------------- goodies

void takeGoodie(o_player_beine* self, int32_t& flag, float& end, float seconds) {
  // The end is worked out before the flag is set, because the old flag tells `GLplayerGoodieEnd`
  // whether an effect is already running.
  end = GLplayerGoodieEnd(flag != 0, end, GLplayerLevelTime(self), seconds);
  flag = 1;
}
void expire(o_player_beine* self, int32_t& flag, float end) {
  // At exactly the end time the effect still holds. The end itself is left as it was, so it means
  // nothing while the flag is 0.
  if (flag && GLplayerLevelTime(self) > end) flag = 0;
}

void fC_player_beine_gotInvisible(o_player_beine* self, float s) {
  takeGoodie(self, self->unsichtbar, self->unsichtbar_bis, s);
}
void fC_player_beine_gotTurboGoodie(o_player_beine* self, float s) {
  takeGoodie(self, self->turbo, self->turbo_bis, s);
}
void fC_player_beine_gotShield(o_player_beine* self, float s) { takeGoodie(self, self->schild, self->schild_bis, s); }

void fB_player_beine_checkShield(o_player_beine* self) {
  // Expiry comes first, so the loop sound is not started again in the frame the shield ends.
  expire(self, self->schild, self->schild_bis);
  if (!self->schild) return;
  // This is asked again and again while the shield is on; without the test each call would start
  // the loop anew.
  if (!fB_soundisplaying(kShieldLoop)) fD_soundplayvol(kShieldLoop, kShieldLoopVolume, 0);
}
void fB_player_beine_checkInvisible(o_player_beine* self) { expire(self, self->unsichtbar, self->unsichtbar_bis); }
void fB_player_beine_checkTurbo(o_player_beine* self) { expire(self, self->turbo, self->turbo_bis); }

void fB_player_beine_checkSchutzSchild(o_player_beine* self) {
  // The drone's field counts down with the player's frames.
  TXslObject* drone = self->drohne.get();
  if (drone && GLslcppObjectIsA(drone, "drohne_defs")) SL_call(drone, slot_drohne_checkSchutzSchild);
  if (!self->schutzfeld) return;
  // Remaining seconds, reduced by the frame's time. The field goes out only below zero, so a rest
  // of exactly 0 still protects until the next call.
  self->schutzfeld_zeit -= SL_curdeltatime;
  if (self->schutzfeld_zeit < 0) self->schutzfeld = 0;
}

// ---------------------------------------------------------------- carry-over

int32_t* carryRecord() {
  // Null without a world object of class "world"; the callers then neither save nor load.
  auto* w = static_cast<o_world*>(fA_getworldobject());
  return w && GLslcppObjectIsA(w, "world") ? w->uebernahme : nullptr;
}

void fB_player_beine_sichern(o_player_beine* self) {
  if (int32_t* rec = carryRecord()) GLplayerCarrySave(*self, *reinterpret_cast<TXcarryRecord*>(rec));
}
void fB_player_beine_sichern_fuer_restart(o_player_beine* self) {
  fB_player_beine_sichern(self);
  // The full record is written and then marked invalid, so a later load returns at once and takes
  // nothing over. Word 1, the health, is cleared too; the other words stay.
  if (int32_t* rec = carryRecord()) rec[0] = rec[1] = 0;
}
void fB_player_beine_laden(o_player_beine* self) {
  if (int32_t* rec = carryRecord()) GLplayerCarryLoad(*self, *reinterpret_cast<TXcarryRecord*>(rec));
}

void fF_player_beine_quelmBeamen(o_player_beine* self, r_vector& position, float yaw, int mode, int level) {
  // Mode 0 leaves the level: the state is saved and the next level named before the teardown is
  // requested. Mode 1 only moves the player within the level and turns him, with his pitch kept.
  if (mode == 0) {
    fB_player_beine_sichern(self);
    if (auto* w = static_cast<o_world*>(fA_getworldobject()); w && GLslcppObjectIsA(w, "world")) w->nextLevel = level;
    TXslObject* l = self->level.get();
    if (l && GLslcppObjectIsA(l, "levelNetwork")) static_cast<o_levelNetwork*>(l)->teardownRequested = 1;
    return;
  }
  if (mode != 1) return;
  SL_call(self, slot_base_setorigin, position);
  self->angles.y = yaw;
}

}  // namespace

void GLplayerCarrySave(const o_player_beine& p, TXcarryRecord& rec) {
  // `GLplayerCarryLoad` reads the same indexes, so both must change together. The launcher stocks
  // fill words 11 to 18 and the weapon flags start right after them at 19; one more launcher kind
  // would run into the weapons.
  rec[0] = 1;
  rec[1] = p.a_plasma, rec[2] = p.a_plasma_max, rec[3] = p.p_plasma, rec[4] = p.p_plasma_max;
  rec[5] = p.ez, rec[6] = p.ez_max;
  // The floats are stored bit for bit, so they come back exact from an integer array.
  rec[7] = std::bit_cast<int32_t>(p.trillium), rec[8] = std::bit_cast<int32_t>(p.trillium_max);
  rec[9] = p.partikel, rec[10] = p.partikel_max;
  for (int i = 0; i < kPlayerLauncherKinds; ++i) rec[11 + i] = p.projektile[i];
  for (int i = 0; i < kPlayerWeapons; ++i) rec[19 + i] = p.waffe_vorhanden[i];
}

void GLplayerCarryLoad(o_player_beine& p, const TXcarryRecord& rec) {
  if (!rec[0]) return;
  // With a maximum of 100, 90 and a saved 30 give 100, while 0 and a saved 5 give 20. The player's
  // own maxima count here; the saved ones in words 2 and 4 are not read.
  p.a_plasma = std::max(kCarryMinimum, std::min(addSat(p.a_plasma, rec[1]), p.a_plasma_max));
  p.p_plasma = std::max(kCarryMinimum, std::min(addSat(p.p_plasma, rec[3]), p.p_plasma_max));
  // Each ammunition maximum is loaded before its pool, which is held to the new value.
  p.ez_max = rec[6];
  p.ez = std::min(rec[5], p.ez_max);
  p.trillium_max = std::bit_cast<float>(rec[8]);
  p.trillium = std::min(std::bit_cast<float>(rec[7]), p.trillium_max);
  p.partikel_max = rec[10];
  p.partikel = std::min(rec[9], p.partikel_max);
  // The stocks have no upper limit here, and a second load of the same record would add them
  // again.
  for (int i = 0; i < kPlayerLauncherKinds; ++i) p.projektile[i] = addSat(p.projektile[i], rec[11 + i]);
  for (int i = 0; i < kPlayerWeapons; ++i) p.waffe_vorhanden[i] = rec[19 + i];
}

void GLplayerAddStartWeapons(o_player_beine& p) {
  constexpr int kGuidedRockets = 7;
  for (int n = 1; n <= 7; ++n) {
    // Bit 0 stands for weapon 1: a value of 5 (bits 0 and 2) gives weapons 1 and 3. Weapon 0 has
    // no bit.
    if (!(p.startwaffen & (1 << (n - 1)))) continue;
    p.waffe_vorhanden[n] = 1;
    const int32_t amount = p.mun_vor[n];
    switch (n) {
      case 1:
      case 5:
        p.partikel = addSat(p.partikel, amount);
        break;
      case 2:
      case 3:
        p.ez = addSat(p.ez, amount);
        break;
      case 4:
      case 6:
        p.trillium += float(amount);
        break;
      default:
        // Only n = 7 gets here.
        p.projektile[kGuidedRockets] = addSat(p.projektile[kGuidedRockets], amount);
    }
  }
}

void SLplayerGoodieMethods(SLplayerBeineClass& c) {
  c.method<&fC_player_beine_gotInvisible>(slot_player_beine_gotInvisible)
      .method<&fC_player_beine_gotTurboGoodie>(slot_player_beine_gotTurboGoodie)
      .method<&fC_player_beine_gotShield>(slot_player_beine_gotShield)
      .method<&fB_player_beine_checkShield>(slot_player_beine_checkShield)
      .method<&fB_player_beine_checkInvisible>(slot_player_beine_checkInvisible)
      .method<&fB_player_beine_checkTurbo>(slot_player_beine_checkTurbo)
      .method<&fB_player_beine_checkSchutzSchild>(slot_player_beine_checkSchutzSchild)
      .method<&fB_player_beine_sichern>(
          slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern)
      .method<&fB_player_beine_sichern_fuer_restart>(
          slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_sichern_fuer_restart)
      .method<&fB_player_beine_laden>(
          slot_player_beine_momentane_einstellungen_in_den_naechsten_level_uebernehmen_laden)
      .method<&fF_player_beine_quelmBeamen>(slot_player_beine_quelmBeamen);
}
