// The hostage counter: counts rescues and deaths and fires its targets once a count runs out.
#include "game/scripts/player/sl_geisel_zaehl.h"

#include "core/xcrc32.h"
#include "game/scripts/world/sl_trigger_core.h"
#include "natives/xsl_nat_entity.h"

namespace {

int count(int entity, const char* key) {
  int value = 0;
  return fD_lev1entityfixed(entity, GLcrc32(key), value) ? value : 0;
}

o_func_geisel_zaehl* fC_func_geisel_zaehl__666init(o_func_geisel_zaehl* self, TXslObject* level) {
  fB_global_entity__666init(self, level);
  self->anzahl = count(self->index, "anzahl");
  self->tot = count(self->index, "tot");
  return self;
}

// Each trigger counts at once (two rescues ending in one frame are two). A count fires its targets once, when it
// first falls below 1 (a count set to 0 or less: on its first trigger); the entity's first spare word keeps which
// counts have fired.
constexpr int32_t kRescuesFired = 1, kDeathsFired = 2;
void countDown(o_func_geisel_zaehl* self, int32_t& left, int32_t firedMark, TXtrigList& targets) {
  SL_stateset(self, GLcrc32("stop"));
  int32_t& fired = self->reserved[0];
  if (--left >= 1 || (fired & firedMark)) return;
  fired |= firedMark;
  fC_execTrigger(nullptr, targets);
}

// Handing mode 4 or 5 back to its own trigger handling would count again: the count's end fires the targets.
void fD_func_geisel_zaehl_doTrigger(o_func_geisel_zaehl* self, TXslObject* activator, int mode) {
  if (mode == 0 || mode == kHostageRescued) return countDown(self, self->anzahl, kRescuesFired, self->targets);
  if (mode == kHostageDied) return countDown(self, self->tot, kDeathsFired, self->targets2);
  fD_global_entity_doTrigger(self, activator, mode);
}

// The counting states of older saves only rest.
void s1_func_geisel_zaehl_aktivate(o_func_geisel_zaehl* self) { SL_stateset(self, GLcrc32("stop")); }
void s1_func_geisel_zaehl_tote(o_func_geisel_zaehl* self) { SL_stateset(self, GLcrc32("stop")); }
void s1_func_geisel_zaehl_stop(o_func_geisel_zaehl*) {}

}  // namespace

void SLregisterGeiselZaehl() {
  if (GLslcppClassFind(GLcrc32("func_geisel_zaehl"))) return;
  SLclass<o_func_geisel_zaehl, o_global_entity>("func_geisel_zaehl", 1)
      .init<&fC_func_geisel_zaehl__666init>()
      .method<&fD_func_geisel_zaehl_doTrigger>(slot_baseentity_doTrigger)
      .state<nullptr, &s1_func_geisel_zaehl_aktivate>("aktivate")
      .state<nullptr, &s1_func_geisel_zaehl_tote>("tote")
      .state<nullptr, &s1_func_geisel_zaehl_stop>("stop")
      .add();
}
