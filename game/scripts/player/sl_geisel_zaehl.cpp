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

void fD_func_geisel_zaehl_doTrigger(o_func_geisel_zaehl* self, TXslObject* activator, int mode) {
  if (mode == 0 || mode == kHostageRescued) return SL_stateset(self, GLcrc32("aktivate"));
  if (mode == kHostageDied) return SL_stateset(self, GLcrc32("tote"));
  fD_global_entity_doTrigger(self, activator, mode);
}

// Handing mode 4 or 5 back to its own trigger handling would count again: the count's end fires the targets.
void countDown(o_func_geisel_zaehl* self, int32_t& left, TXtrigList& targets) {
  --left;
  if (left == 0) {
    const uint32_t handle = SL_handle(self);
    fC_execTrigger(nullptr, targets);
    if (!SL_resolve(handle)) SL_exit();
  }
  SL_stateset(self, GLcrc32("stop"));
}
void s1_func_geisel_zaehl_aktivate(o_func_geisel_zaehl* self) { countDown(self, self->anzahl, self->targets); }
void s1_func_geisel_zaehl_tote(o_func_geisel_zaehl* self) { countDown(self, self->tot, self->targets2); }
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
