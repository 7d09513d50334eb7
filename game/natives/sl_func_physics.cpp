// Natives over the host physics: the object trace, the shot simulation and the part-transform accumulator.
#include "debug/lib/libmain.h"
#include "game/physics/trace.h"
#include "natives/xsl_natives.h"

namespace sl_func_physics {
namespace {
// Adapts script calls to the host physics: vectors are converted, handles resolved, the host
// function called and its results written back through the reference parameters. The check natives
// work as a sequence of init, any number of adds, then a query, with the collected parts held by
// the host between calls. The nocam set uses the same init and query as the base set, so the two
// are not separate accumulators; they differ in the class their adds accept and the host function
// these call.
constexpr TXslNativeName kNames[] = {
    {"fF_traceline_objects", SL_nativeArity(&fF_traceline_objects)},
    {"fJ_baseshotsim", SL_nativeArity(&fJ_baseshotsim)},
    {"fA_basecheckinit", SL_nativeArity(&fA_basecheckinit)},
    {"fD_basecheckadd", SL_nativeArity(&fD_basecheckadd)},
    {"fD_basecheckaddtop", SL_nativeArity(&fD_basecheckaddtop)},
    {"fB_basecheckquery", SL_nativeArity(&fB_basecheckquery)},
    {"fA_nocamcheckinit", SL_nativeArity(&fA_nocamcheckinit)},
    {"fD_nocamcheckadd", SL_nativeArity(&fD_nocamcheckadd)},
    {"fD_nocamcheckaddtop", SL_nativeArity(&fD_nocamcheckaddtop)},
    {"fB_nocamcheckquery", SL_nativeArity(&fB_nocamcheckquery)},
};
static_assert(SL_nativeNamesFit(kNames));

CXvec3 vec(const r_vector& v) { return {v.x, v.y, v.z}; }
r_vector rvec(const CXvec3& v) { return {v.x, v.y, v.z}; }

// The object of the handle when it is of the class, else null (with a log line for a live object of another).
template <class T>
T* objectOf(uint32_t handle, const char* cls, const char* native) {
  TXslObject* o = SL_resolve(handle);
  if (!o) return nullptr;
  // The static_cast below rests on this test alone, so cls has to name the script class that T
  // stands for. A handle without a live object has already returned null without a log line.
  if (!GLslcppObjectIsA(o, cls)) {
    D_safelog("%s: Objekt ist kein %s\n", native, cls);
    return nullptr;
  }
  return static_cast<T*>(o);
}
}  // namespace
}  // namespace sl_func_physics

float fF_traceline_objects(r_vector& start, r_vector& delta, uint32_t ignore, uint32_t& hit, uint32_t& part) {
  using namespace sl_func_physics;
  // Starts as null, so that a trace without a hit stores a null reference in the script's variable
  // instead of leaving the object of an earlier trace there.
  tsl_base* object = nullptr;
  unsigned hitPart = 0;
  const float f = f_traceline_objects(vec(start), vec(delta), SL_resolve(ignore), &object, &hitPart);
  SL_objref_set(&hit, object);
  part = hitPart;
  return f;
}

float fJ_baseshotsim(r_vector& start, r_vector& velocity, uint32_t ignore, float maxTime, int bounces, float factor,
                     int media, r_vector& end, uint32_t& hit) {
  using namespace sl_func_physics;
  CXvec3 at;
  tsl_base* object = nullptr;
  const float t =
      f_baseshotsim(vec(start), vec(velocity), SL_resolve(ignore), maxTime, bounces, factor, media != 0, at, &object);
  // Written only after the simulation has run on copies of start and velocity, so a script can
  // pass one variable as both start and end.
  end = rvec(at);
  SL_objref_set(&hit, object);
  return t;
}

void fA_basecheckinit() { f_basecheckinit(); }
void fD_basecheckadd(uint32_t object, int part, int subPart) {
  using namespace sl_func_physics;
  // A dead or wrong object is skipped and the sequence goes on without it.
  if (const auto* o = objectOf<tsl_base>(object, "base", "fD_basecheckadd")) f_basecheckadd(o, part, subPart);
}
void fD_basecheckaddtop(uint32_t object, int part, int subPart) {
  using namespace sl_func_physics;
  if (const auto* o = objectOf<tsl_base>(object, "base", "fD_basecheckaddtop")) f_basecheckaddtop(o, part, subPart);
}
void fB_basecheckquery(r_vector& point) {
  using namespace sl_func_physics;
  // The point is input and output: the host changes the copy, and the result replaces the script's
  // vector.
  CXvec3 p = vec(point);
  f_basecheckquery(p);
  point = rvec(p);
}
void fA_nocamcheckinit() { f_basecheckinit(); }
void fD_nocamcheckadd(uint32_t object, int part, int subPart) {
  using namespace sl_func_physics;
  // Asks for base_nocam, so a plain base is refused here although fD_basecheckadd takes it.
  if (const auto* o = objectOf<tsl_base_nocam>(object, "base_nocam", "fD_nocamcheckadd"))
    f_nocamcheckadd(o, part, subPart);
}
void fD_nocamcheckaddtop(uint32_t object, int part, int subPart) {
  using namespace sl_func_physics;
  if (const auto* o = objectOf<tsl_base_nocam>(object, "base_nocam", "fD_nocamcheckaddtop"))
    f_nocamcheckaddtop(o, part, subPart);
}
void fB_nocamcheckquery(r_vector& point) { fB_basecheckquery(point); }
