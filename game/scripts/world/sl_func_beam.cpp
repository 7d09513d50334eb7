// The beam point: one frame of sound and beaming, then back to rest.
#include "game/scripts/world/sl_func_beam.h"

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/player/sl_player_slots.h"
#include "game/scripts/world/sl_event_support.h"
#include "game/scripts/world/sl_world.h"
#include "natives/xsl_nat_entity.h"

namespace sl_func_beam {
namespace {

// `value` starts at 0, so a key for which the level read writes nothing counts as 0.
int fixed(int entity, uint32_t key) {
  int value = 0;
  fD_lev1entityfixed(entity, key, value);
  return value;
}

o_func_beam* fC_func_beam__666init(o_func_beam* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  const CXvec3 at = GLglobalEntityPosition(self);
  self->beamZiel = {at.x, at.y, at.z};
  self->beam = fixed(self->index, GLcrc32("beam"));
  self->beamArt = fixed(self->index, kBeamKindKey);
  const int dauer = fixed(self->index, GLcrc32("dauer"));
  // A duration of 0 is kept as -1, which `beamDroneTime` turns into a week (604800 = 7 * 24 *
  // 3600); a negative number in the level ends the same way.
  self->dauer = dauer == 0 ? -1.0f : float(dauer);
  self->beamWinkel = fixed(self->index, GLcrc32("angle"));
  self->beamWert = fixed(self->index, kBeamValueKey);
  return self;
}

// Both start and close triggers beam. Close first clears `beamWert`, and nothing here sets it
// again, so later beams hand over 0 as well.
void fD_func_beam_doTrigger(o_func_beam* self, TXslObject* activator, int mode) {
  if (mode == kTrigClose) self->beamWert = 0;
  if (mode != kTrigOpen && mode != kTrigClose) return fD_global_entity_doTrigger(self, activator, mode);
  SL_stateset(self, GLcrc32("beam_base"));
}

void beamDroneTime(o_player_beine* legs, float dauer) {
  TXslObject* d = legs->drohne.get();
  if (!d || !GLslcppObjectIsA(d, "drohne")) return;
  static_cast<o_drohne*>(d)->einsatzdauer = dauer < 0 ? kDroneWeek : dauer;
}

// Runs for one frame per trigger, as it ends by going back to the start state. The sound plays
// even when no player is there to beam.
void s1_func_beam_beam_base(o_func_beam* self) {
  // The world's sound queue plays at the listener's distances; the entity's own near and far are not passed on.
  call_fF_world_insertSound(int(kBeamSample), 0, self->beamZiel, 0);
  TXslObject* p = GLeventLevelSlot0();
  if (p && GLslcppObjectIsA(p, "player_beine")) {
    auto* legs = static_cast<o_player_beine*>(p);
    // `beam` 1 with `beamArt` 1 uses neither the place nor `dauer`; `beam` 1 with `beamArt` 0 uses
    // both. With `beam` 0 the player itself goes, and `beamArt` only turns the third argument from
    // 1 to 0.
    if (self->beam && self->beamArt) {
      SL_call(legs, slot_player_beine_beamenDerDrohneVollziehen);
    } else if (self->beam) {
      SL_call(legs, slot_player_beine_beamenDerDrohneDurchFunkspruch, 1, self->beamZiel);
      beamDroneTime(legs, self->dauer);
    } else {
      SL_call(legs, slot_player_beine_quelmBeamen, self->beamZiel, float(self->beamWinkel), self->beamArt ? 0 : 1,
              self->beamWert);
    }
  }
  SL_stateset(self, kSlStartCrc);
}

}  // namespace
}  // namespace sl_func_beam

void SLregisterFuncBeam() {
  using namespace sl_func_beam;
  SLclass<o_func_beam, o_global_entity>("func_beam", 1)
      .init<&fC_func_beam__666init>()
      .method<&fD_func_beam_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_beam_beam_base>("beam_base")
      .slots(kGlobalEntitySlots + 1)
      .add();
}
