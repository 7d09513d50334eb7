// Natives: objects by handle (enumeration, class test, death, flags, priority, state records).
#include "natives/xsl_natives.h"

namespace xsl_nat_object {
namespace {
// Each row takes its arity from the function itself, so a changed parameter list changes the row
// too. The letter after "f" in a name follows the parameter count (A for none, B for one, C for
// two), so a native that gains a parameter needs a new name as well.
constexpr TXslNativeName kNames[] = {
    {"fB_objectenum", SL_nativeArity(&fB_objectenum)},
    {"fC_objectis", SL_nativeArity(&fC_objectis)},
    {"fB_objectkill", SL_nativeArity(&fB_objectkill)},
    {"fB_objectflagget", SL_nativeArity(&fB_objectflagget)},
    {"fC_objectflagset", SL_nativeArity(&fC_objectflagset)},
    {"fB_objectpriority", SL_nativeArity(&fB_objectpriority)},
    {"fC_objectstateget", SL_nativeArity(&fC_objectstateget)},
    {"fC_objectstateset", SL_nativeArity(&fC_objectstateset)},
    {"fA_objectincnoexit", SL_nativeArity(&fA_objectincnoexit)},
    {"fA_objectdecnoexit", SL_nativeArity(&fA_objectdecnoexit)},
};
static_assert(SL_nativeNamesFit(kNames));

// True when the state-function index is a state of the class: a slot's entry or that entry's body.
bool stateOfClass(const TXslClass& c, uint32_t index) {
  // Index 0 stands for no state, so it is refused before any name is looked up; slots with a zero
  // state are passed over below for the same reason.
  if (index == 0) return false;
  const std::string name = GLslcppStateFuncName(index);
  for (const TXslSlot& s : c.slots) {
    if (!s.state) continue;
    if (s.state == index) return true;
    const std::string entry = GLslcppStateFuncName(s.state);
    // The body's name is the entry's name with its first character replaced by "s1": an entry
    // "sWalk" matches a body "s1Walk". The size test keeps substr off an empty name, where it
    // would throw, and stops a one-letter entry from matching a bare "s1".
    if (entry.size() > 1 && name == "s1" + entry.substr(1)) return true;
  }
  return false;
}
}  // namespace
}  // namespace xsl_nat_object

uint32_t fB_objectenum(int index) { return SL_handle(GLslcppEnumObject(index)); }

int fC_objectis(uint32_t object, uint32_t classId) { return SL_flag(GLslcppObjectIsA(SL_resolve(object), classId)); }

void fB_objectkill(uint32_t object) {
  // A handle that no longer resolves is ignored, so a script may kill an object that is already
  // gone.
  if (TXslObject* o = SL_resolve(object)) GLslcppDestroyObject(o);
}

int fB_objectflagget(uint32_t object) { return int(SL_object(object)->flags); }
// The whole flag word is replaced. To change one bit a script has to read the word with
// fB_objectflagget, combine, and write it back.
void fC_objectflagset(uint32_t object, int flags) { SL_object(object)->flags = uint32_t(flags); }
// Priority is read from the class, so all objects of one class report the same value.
int fB_objectpriority(uint32_t object) { return GLslcppObjectClass(SL_object(object))->priority; }

void fC_objectstateget(uint32_t object, r_objectstate& state) {
  const TXslObject* o = SL_object(object);
  state = {o->state, o->stateTime, o->stateCrc};
}

// An index that is no state of the object's class changes nothing.
void fC_objectstateset(uint32_t object, const r_objectstate& state) {
  using namespace xsl_nat_object;
  TXslObject* o = SL_object(object);
  // The test comes before the first write, so a refused record leaves state, time and checksum as
  // they were together. Only the state index is tested; the other two are stored as given.
  if (!stateOfClass(*GLslcppObjectClass(o), state.state)) return;
  o->state = state.state;
  o->stateTime = state.time;
  o->stateCrc = state.crc;
}

void fA_objectincnoexit() {}
void fA_objectdecnoexit() {}
