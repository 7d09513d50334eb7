// Natives: force fields by slot (add an empty one, read and write its record, remove, point tests, strongest).
#include "debug/lib/libmain.h"
#include "level/xforcefield.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_forcefield {
namespace {
// Passes script calls on to the force field services after checking the slot number. A script adds
// an empty field, gets its slot, and then reads or writes the whole record by that slot. Refused
// calls are logged and change nothing.
constexpr TXslNativeName kNames[] = {
    {"fA_forcefieldadd", SL_nativeArity(&fA_forcefieldadd)},
    {"fC_forcefieldget", SL_nativeArity(&fC_forcefieldget)},
    {"fC_forcefieldset", SL_nativeArity(&fC_forcefieldset)},
    {"fB_forcefieldremove", SL_nativeArity(&fB_forcefieldremove)},
    {"fC_forcefieldin", SL_nativeArity(&fC_forcefieldin)},
    {"fB_forcefieldfind", SL_nativeArity(&fB_forcefieldfind)},
};
static_assert(SL_nativeNamesFit(kNames));

// The name passed in appears in the log line, so a script error can be traced to its call.
bool slotOk(int slot, const char* native) {
  if (slot >= 0 && slot < kForcefieldSlots) return true;
  D_safelog("%s: slot %i out of 0..%i\n", native, slot, kForcefieldSlots - 1);
  return false;
}
CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
}  // namespace
}  // namespace xsl_nat_forcefield

int fA_forcefieldadd() {
  // Value-initialised once and then reused, so a new field starts zeroed or with its type's own
  // defaults.
  static const TXforcefield kEmpty{};
  return GLforcefieldAdd(kEmpty);
}
void fC_forcefieldget(int slot, TXforcefield& field) {
  using namespace xsl_nat_forcefield;
  // With a bad slot the caller's record keeps its old contents.
  if (slotOk(slot, "fC_forcefieldget")) GLforcefieldGet(slot, field);
}
void fC_forcefieldset(int slot, const TXforcefield& field) {
  using namespace xsl_nat_forcefield;
  if (slotOk(slot, "fC_forcefieldset")) GLforcefieldSet(slot, field);
}
void fB_forcefieldremove(int slot) {
  using namespace xsl_nat_forcefield;
  if (slotOk(slot, "fB_forcefieldremove")) GLforcefieldRemove(slot);
}
int fC_forcefieldin(int slot, r_vector& point) {
  using namespace xsl_nat_forcefield;
  // A bad slot counts as "not inside".
  return slotOk(slot, "fC_forcefieldin") ? SL_flag(GLforcefieldIn(slot, vec(point))) : 0;
}
int fB_forcefieldfind(r_vector& point) {
  using namespace xsl_nat_forcefield;
  // Searches by point alone, so there is no slot to check.
  return GLforcefieldFind(vec(point));
}
