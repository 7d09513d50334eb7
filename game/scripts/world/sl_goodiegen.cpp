// The goodie generator: categories from its flags, a goodie type per pick, batches placed where the object grid
// and the level leave room, its own goodies tracked (flag 4) so the cap counts those still lying about.
#include "game/scripts/world/sl_goodiegen.h"

#include "core/xcrc32.h"
#include "core/xrandom.h"
#include "debug/lib/libmain.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "natives/xsl_nat_entity.h"

namespace sl_goodiegen {
namespace {

// Runs a generator that drops random goodies around a point while its on bit is set. Init reads
// area, cap, pause and stock and builds the category list; triggers flip the on bit; the start
// state checks about once a second, drops references to vanished goodies, and calls makeBatch once
// the cap and the pause allow it. The stock, vorrat, has three cases: positive is a count, 0 in
// the level file means endless, and negative means neither counted nor tracked.
int fixed(int entity, uint32_t key, int fallback) {
  int value = fallback;
  fD_lev1entityfixed(entity, key, value);
  return value;
}
float randomFraction() { return float(GLrandom() % 32768) / 32767.0f; }

o_levelNetwork* level() {
  TXslObject* l = GLrunningLevel();
  return l && GLslcppObjectIsA(l, "levelNetwork") ? static_cast<o_levelNetwork*>(l) : nullptr;
}
float levelTime() {
  const o_levelNetwork* l = level();
  return l ? l->levelTime : 0.0f;
}

o_func_goodiegen* fC_func_goodiegen__666init(o_func_goodiegen* self, TXslObject* levelObject) {
  fB_global_entity__666init(self, levelObject);
  const int e = self->index;
  fD_lev1entityvector(e, GLcrc32("origin"), self->mitte);
  self->streuung = {float(fixed(e, kGoodiegenSpreadKeys[0], 0)) / 32, float(fixed(e, kGoodiegenSpreadKeys[1], 0)) / 32,
                    float(fixed(e, kGoodiegenSpreadKeys[2], 0)) / 32};
  self->maxGleichzeitig = fixed(e, GLcrc32("count"), 1);
  // Masks out the low four bits, which hold switches such as on (1) and tracking (4), so they
  // cannot be taken for categories.
  self->goodieFlags = self->spawnflags & 0xFFF0;
  self->intervall = float(fixed(e, GLcrc32("delay"), 60));
  self->vorrat = fixed(e, kGoodiegenStockKey, 0);
  // Endless keeps the stock at 1, so the test for a negative stock below does not apply to it.
  if (self->vorrat == 0) self->endlos = 1, self->vorrat = 1;
  if (self->vorrat < 0) self->spawnflags &= ~kGoodiegenTracks;
  self->wert = float(fixed(e, kGoodiegenValueKey, 0)) / 32;
  SL_call(self, slot_func_goodiegen_Goodie_list);
  // The start lies just below 1 at most, so the state's one-second test does not pass at once and
  // generators created together make their first checks at different moments.
  self->stateTime = randomFraction() * (32767.0f / 32768.0f);
  return self;
}

void fB_func_goodiegen_Goodie_list(o_func_goodiegen* self) {
  // Category 1 is bit 0x10 and category 10 is 0x2000, so flags of 0x30 give the list 1, 2.
  for (int category = 1; category <= 10; ++category)
    if (self->goodieFlags & (0x8 << category)) self->kategorien.push() = category;
}

int fB_func_goodiegen_goodie_waehlen(o_func_goodiegen* self) {
  const int n = self->kategorien.size();
  if (n == 0) return 0;
  // The category is drawn before the type, so a category with many types is not favoured over one
  // with a single type.
  const int category = self->kategorien[GLrandom() % n];
  const o_levelNetwork* l = level();
  return GLgoodiegenType(category, GLrandom(), l && l->serverFlag);
}

void switchOn(o_func_goodiegen* self, TXslObject* activator) {
  fC_execTrigger(activator, self->targets);
  // Puts the state past its one-second wait, and together with the cleared batch time this lets
  // the next check make a batch without a pause.
  self->stateTime = 2.0f;
  self->spawnflags |= kGoodiegenOn;
  self->naechsteZeit = 0;
}
void switchOff(o_func_goodiegen* self, TXslObject* activator) {
  fC_execTrigger(activator, self->targets2);
  self->spawnflags &= ~kGoodiegenOn;
}

void fD_func_goodiegen_doTrigger(o_func_goodiegen* self, TXslObject* activator, int mode) {
  if (mode > kTrigClose) return fD_global_entity_doTrigger(self, activator, mode);
  const TXswitchStep step = GLtriggerSwitchStep(mode, self->spawnflags & kGoodiegenOn);
  if (step == TXswitchStep::on) switchOn(self, activator);
  if (step == TXswitchStep::off) switchOff(self, activator);
}

// Tries to put the goodie somewhere in the area where no other grid entry and no level solid is.
bool place(o_func_goodiegen* self, o_base* goodie) {
  return GLplaceAtFreeSpot(goodie, self->mitte, self->streuung, &randomFraction);
}

// How many goodies this batch makes.
int batchSize(const o_func_goodiegen* self) {
  // With tracking, a cap of 5 and 3 lying about leave room for 2; a stock of 1 cuts that to 1,
  // while endless makes both. Without tracking a batch is the full cap unless a smaller stock
  // limits it.
  const int max = self->maxGleichzeitig, placed = self->gelegt.size();
  if (self->spawnflags & kGoodiegenTracks) {
    const int room = max - placed;
    return self->endlos ? room : std::min(room, self->vorrat);
  }
  if (self->vorrat >= 0 && self->vorrat < max) return self->endlos ? max - placed : self->vorrat;
  return max;
}

void makeBatch(o_func_goodiegen* self) {
  auto* create = SL_getfunction<void(r_vector&, int, TXslObject*&)>("createItem_goodie");
  if (!create) {
    static bool logged = false;
    if (!logged) D_safelog("SL: Funktion createItem_goodie fehlt\n");
    logged = true;
    return;
  }
  if (self->kategorien.size() == 0) {
    // No category flag: nothing to pick from.
    static bool logged = false;
    if (!logged) D_safelog("func_goodiegen: keine Goodie-Kategorie gesetzt\n");
    logged = true;
    return;
  }
  const int n = batchSize(self);
  for (int i = 0; i < n; ++i) {
    const int type = SL_call(self, slot_func_goodiegen_goodie_waehlen);
    TXslObject* made = nullptr;
    create(self->mitte, type, made);
    if (!made || !GLslcppObjectIsA(made, "base")) continue;  // a type it does not make
    // A failed placement ends the whole batch before the stock or the tracking list is touched.
    if (!place(self, static_cast<o_base*>(made))) return;
    if (self->vorrat > 0) --self->vorrat;
    if (self->endlos) self->vorrat = 1;
    if (self->spawnflags & kGoodiegenTracks) self->gelegt.push() = made;
  }
}

void s1_func_goodiegen_start(o_func_goodiegen* self) {
  if (const o_levelNetwork* l = level(); l && l->clientFlag) {
    SL_die(self);
    SL_exit();
  }
  if (self->stateTime < 1.0f) return;
  self->stateTime = 0;
  if (!(self->spawnflags & kGoodiegenOn)) return;
  if (self->spawnflags & kGoodiegenTracks) {
    for (int i = 0; i < self->gelegt.size();) {
      if (self->gelegt[i].get()) {
        ++i;
        continue;
      }
      // The last reference fills the gap and i stays put, so the moved one is checked next. Each
      // vanished goodie returns one to the stock and restarts the pause from now.
      self->gelegt[i] = self->gelegt[self->gelegt.size() - 1].get();
      self->gelegt.shrink(1);
      ++self->vorrat;
      self->naechsteZeit = levelTime() + self->intervall;
    }
  }
  if (self->gelegt.size() >= self->maxGleichzeitig) return;
  if (self->naechsteZeit > levelTime()) return;
  // Set before the batch, so one that places nothing also waits out the full pause.
  self->naechsteZeit = levelTime() + self->intervall;
  makeBatch(self);
}

}  // namespace
}  // namespace sl_goodiegen

int GLgoodiegenType(int category, int r, bool network) {
  r = r < 0 ? -r : r;
  switch (category) {
    case 1:
      return 1 + r % 3;
    case 2:
      return 5 + r % 3;
    case 3:
      return 14 + r % 2;
    case 4:
      return 16 + r % 2;
    case 5:
      return 12 + r % 2;
    case 6:
      return 31 + r % 7;
    case 7: {
      const int type = 40 + r % 8;
      if (!network) return type;
      // In a network game 40 and 44 become 41, and 43 becomes 42, which leaves 41, 42, 45, 46 and
      // 47 as possible results.
      return type == 40 || type == 44 ? 41 : type == 43 ? 42 : type;
    }
    case 8:
      return 10;
    case 9:
      return 9;
    case 10:
      return 11;
    default:
      return 0;
  }
}

void SLregisterGoodiegen() {
  using namespace sl_goodiegen;
  SLclass<o_func_goodiegen, o_global_entity>("func_goodiegen", 1)
      .init<&fC_func_goodiegen__666init>()
      .method<&fD_func_goodiegen_doTrigger>(slot_baseentity_doTrigger)
      .method<&fB_func_goodiegen_Goodie_list>(slot_func_goodiegen_Goodie_list)
      .method<&fB_func_goodiegen_goodie_waehlen>(slot_func_goodiegen_goodie_waehlen)
      .state<nullptr, &s1_func_goodiegen_start>("start")
      .fields(&o_func_goodiegen::gelegt, &o_func_goodiegen::kategorien)
      .slots(kGlobalEntitySlots + 2)
      .add();
}
