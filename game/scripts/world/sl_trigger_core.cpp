// The trigger core: the target-string grammar, name resolution, firing target lists and the "trig" log.
#include "game/scripts/world/sl_trigger_core.h"

#include "core/xcrc32.h"
#include "game/scripts/player/sl_person.h"
#include "game/scripts/root/gamelib/gamelib.h"
#include "game/scripts/world/sl_baseanim.h"
#include "game/scripts/world/sl_basetrigger.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_global_entity.h"
#include "game/scripts/world/sl_trigger_and.h"
#include "game/scripts/world/sl_trigger_count.h"
#include "game/scripts/world/sl_trigger_delay.h"
#include "game/scripts/world/sl_trigger_random.h"
#include "game/scripts/world/sl_trigger_sequence.h"
#include "game/natives/sl_func.h"
#include "natives/xsl_nat_entity.h"

namespace {

// Builds target lists from level strings and fires them. fE_getTarget reads a property,
// fD_getTargetByString splits it and looks up each name and keyword, and fC_execTrigger later
// walks the finished list, calling each target by its class. Any target may destroy objects, so
// the walk keeps handles to the activator and the list's holder and resolves them again around the
// calls.
const uint32_t kTrigChannel = GLcrc32("trig");

// The object whose words hold `place` (a list field), 0 when none does (a local list).
uint32_t ownerOf(const void* place) {
  if (!SL_inarena(place)) return 0;
  const auto* p = static_cast<const uint32_t*>(place);
  // A linear search over the live objects, made once for each fired list that lies in the arena
  // and comes without a holder.
  for (int i = 0;; ++i) {
    const TXslObject* o = GLslcppEnumObject(i);
    if (!o) return 0;
    const TXslClass* c = GLslcppObjectClass(o);
    const auto* first = reinterpret_cast<const uint32_t*>(o);
    // Class sizes count 32-bit words, so the pointer arithmetic needs no scaling; the end is
    // exclusive.
    if (c && p >= first && p < first + c->size) return SL_handle(o);
  }
}

}  // namespace

void GLtrigLog(const std::string& text) { GLgameWriteLog(kTrigChannel, text.c_str()); }

std::string GLtrigModeText(int mode) {
  char buffer[16];
  return GLgameTriggerModeText(mode, buffer);
}

std::string GLtrigName(TXslObject* o) {
  if (!o) return "<unkn>";
  SLstr<64> name;
  if (GLslcppObjectIsA(o, "base"))
    SL_call(o, slot_base_getname, *name.s());
  else if (GLslcppObjectIsA(o, "baseentity"))
    SL_call(o, slot_baseentity_getname, *name.s());
  else
    return "<unkn>";
  return name.str();
}

int GLtriggerModeOf(std::string_view keyword) {
  if (keyword == "start") return kTrigOpen;
  if (keyword == "stop") return kTrigClose;
  // Keywords are compared with the modes' printed texts, so a changed text also changes what level
  // strings may say.
  for (int mode = 0; mode <= kTrigLast; ++mode) {
    if (mode == kTrigGetWeapon || mode == kTrigGetAmmo) continue;
    if (keyword == GLtrigModeText(mode)) return mode;
  }
  return -1;
}

TXslObject* GLtriggerResolveName(TXslObject* self, std::string_view name) {
  if (name.empty() || name == "self") return self;
  const std::string text(name);
  // Names are compared by CRC, the form in which both nameId and name_id are held.
  const uint32_t crc = GLslIdGetCRC32(GLslIdAdd(text.c_str()));
  static const uint32_t basetrigger = GLcrc32("basetrigger");
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o) break;
    if (GLslcppObjectIsA(o, basetrigger) && uint32_t(static_cast<o_basetrigger*>(o)->nameId) == crc) return o;
  }
  if (TXslObject* o = SL_resolve(fB_lev1entitygetdescr(fB_findEntityIndexByName(text)))) return o;
  // A level's enemies are made by its loader and stand for no entity: they answer to the name they took from it.
  static const uint32_t person = GLcrc32("person");
  // Searched last, so a basetrigger or level entity of the same name wins over a person.
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o) return nullptr;
    if (GLslcppObjectIsA(o, person) && uint32_t(static_cast<o_person*>(o)->name_id) == crc) return o;
  }
}

void fD_getTargetByString(TXslObject* self, TXslString& text, TXtrigList& list) {
  std::string_view rest(text.text(), text.length);
  while (!rest.empty()) {
    std::string_view keyword = "def";
    // A dot counts only after the last slash: in "a.open/b" the first pass finds the slash, so b
    // keeps "def" and "open" is left for a.
    if (const size_t at = rest.find_last_of("./"); at != std::string_view::npos && rest[at] == '.') {
      keyword = rest.substr(at + 1);
      rest = rest.substr(0, at);
    }
    std::string_view name = rest;
    // An empty name means self: ".open" opens self, and "a/" yields a and then self.
    if (const size_t slash = rest.rfind('/'); slash != std::string_view::npos) {
      name = rest.substr(slash + 1);
      rest = rest.substr(0, slash);
    } else {
      rest = {};
    }
    // The string is read from its right end, so inserting at the front restores its order:
    // "a.open/b" adds b first, then a before it.
    list.insert(0);
    TXslObject* target = GLtriggerResolveName(self, name);
    const int mode = GLtriggerModeOf(keyword);
    if (mode < 0) SL_fatal("Trigger-Modus %.*s unbekannt", int(keyword.size()), keyword.data());
    list[0].target = target;
    list[0].mode = mode;
  }
}

void fE_getTarget(TXslObject* self, int entity, uint32_t key, TXtrigList& list) {
  SLstr<254> text;
  if (fD_lev1entitystring(entity, key, *text.s())) fD_getTargetByString(self, *text.s(), list);
}

void fC_execTrigger(TXslObject* activator, TXtrigList& list) {
  // A local list has no owner, so its walk runs without the check for a dead holder.
  fC_execTrigger(activator, list, SL_resolve(ownerOf(&list)));
}

void fC_execTrigger(TXslObject* activator, TXtrigList& list, TXslObject* holder) {
  // Both handles are taken before the first call, while the pointers are still known to be good.
  const uint32_t owner = SL_handle(holder);
  const uint32_t by = SL_handle(activator);
  for (int i = 0; i < list.size(); ++i) {
    // Target and mode are copied out first, because the call below may change or free the list.
    TXslObject* target = list[i].target;
    const int mode = list[i].mode;
    if (!target) continue;
    // The activator may have died in an earlier target's trigger: the next ones see none.
    TXslObject* who = SL_resolve(by);
    if (GLslcppObjectIsA(target, "basetrigger"))
      SL_call(target, slot_basetrigger_trigger, who, mode);
    else if (GLslcppObjectIsA(target, "baseentity"))
      SL_call(target, slot_baseentity_trigger, who, mode);
    // A target that destroyed the list's holder freed the list with it.
    if (owner && !SL_resolve(owner)) return;
  }
}

void SLregisterTriggerClasses() {
  // The first class registered stands for the whole set, so a repeated call does nothing.
  if (GLslcppClassFind(GLcrc32("basetrigger"))) return;
  SLregisterBasetrigger();
  SLregisterBaseanim();
  SLregisterGlobalEntity();
  SLregisterTriggerAnd();
  SLregisterTriggerDelay();
  SLregisterTriggerCount();
  SLregisterTriggerRandom();
  SLregisterTriggerSequence();
  SLregisterEntityHelpers();
}

void GLgameAddTriggerClasses() {
  GLgameAddRootClasses();
  // A local static is initialised once, so further calls add no second registrar.
  static const bool added = (GLslcppAddClassRegistrar(&SLregisterTriggerClasses), true);
  (void)added;
}
