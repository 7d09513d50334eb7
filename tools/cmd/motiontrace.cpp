// motiontrace: walks one body through a compiled level with the host physics, a fixed 20 ms step per frame, and
// prints each frame: box bottom centre, velocity, contact and airborne flags and the touch calls it got.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "debug/lib/libmain.h"
#include "game/physics/physics.h"
#include "game/scripts/root/sl_root.h"
#include "game/physics/trace.h"
#include "level/xlev1_load.h"
#include "natives/xsl_nat_hooks.h"
#include "natives/xsl_nat_lev1load.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_cli.h"

namespace {

// A body that counts the touch calls it gets.
struct o_tracebody : o_base {};
// Set to zero before each physicsMove, so the printed count covers one frame only.
int gTouches = 0;
void fC_tracebody_touched(o_tracebody*, TXslObject*) { ++gTouches; }
// Both touch slots lead to the same counter, so touching an object and touching an entity count
// alike. main hands this over before GLslcppInit.
void registerTraceBody() {
  SLclass<o_tracebody, o_base>("tracebody", 2)
      .method<&fC_tracebody_touched>(slot_base_touchedObject)
      .method<&fC_tracebody_touched>(slot_base_touchedEntity)
      .slots(23)
      .add();
}

void quiet(const char*, ...) {}

int usage() {
  std::cerr << "usage: motiontrace <level.bit> rx ry rz  sx sy sz  vx vy vz  frames [--flying]\n"
               "  a body of half extents r with its box bottom centre at s walks with velocity v\n"
               "  see docs/modding.md\n";
  return 2;
}

// True only if the whole text is a number: "1.5x" stops at the x and fails. Empty text needs its
// own test, because strtof then leaves end at the terminator, which looks like a full parse.
bool number(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end && *end == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 11 || args.size() > 12) return usage();
  // 0 to 2 are the half extents, 3 to 5 the start, 6 to 8 the velocity and 9 the frame count,
  // which is cut to a whole number.
  float v[10];
  for (int i = 0; i < 10; ++i)
    if (!number(args[size_t(i) + 1], v[i])) return usage();
  const bool flying = args.size() == 12 && args[11] == "--flying";
  if (args.size() == 12 && !flying) return usage();
  const int frames = int(v[9]);
  if (frames < 0 || v[0] <= 0 || v[1] <= 0 || v[2] <= 0) return usage();
  try {
    // Turns a fatal engine error into the FatalError caught below, so it is set up before the
    // first engine call.
    const tools::ThrowOnFatal fatal;
    const tools::EngineSession session;
    D_safelog = quiet;
    GLgameAddRootClasses();
    GLslcppAddClassRegistrar(&registerTraceBody);
    GLslcppInit();
    GLslHooks() = GLslHooksEmpty();
    GLlev1Init();
    uint32_t id = 0;
    {
      // This first load serves only to learn the level's id; it is unloaded again before
      // fC_lev1load loads the level by that id.
      TXlev1Loaded probe;
      id = tools::lev1LoadContainer(args[0], 0, probe);
      GLlev1Unload(probe);
    }
    fC_lev1load(id, id + kLev1EntityIdOffset);
    auto* body = SL_new<o_tracebody>(0, r_vector{v[3], v[4], v[5]}, 0);
    const CXvec3 r{v[0], v[1], v[2]}, feet{v[3], v[4], v[5]};
    // y grows downwards, so the feet are at max.y. Half extents 0.5, 0.9, 0.5 with the feet at the
    // origin give min -0.5, -1.8, -0.5 and max 0.5, 0, 0.5.
    body->entry.min = feet - CXvec3{r.x, 2 * r.y, r.z};
    body->entry.max = feet + CXvec3{r.x, 0, r.z};
    body->w45 = 1;  // full control: the body takes the wanted velocity at once on the ground
    if (flying) body->flags |= kBaseFlying;
    const CXvec3 target{v[6], v[7], v[8]};
    for (int f = 0; f < frames; ++f) {
      CXvec3 force{0, 0, 0};
      // Sampled anew each frame at the box centre, since the body may have moved into another
      // force.
      GLtraceForceAt((body->entry.min + body->entry.max) * 0.5f, force);
      gTouches = 0;
      physicsMove(body, target, force, 0, 0.02f);
      // Undoes the box setup above: the middle in x and z, the largest y.
      const CXvec3 at{(body->entry.min.x + body->entry.max.x) * 0.5f, body->entry.max.y,
                      (body->entry.min.z + body->entry.max.z) * 0.5f};
      const CXvec3 vel = GLbaseVelocity(body);
      char line[200];
      std::snprintf(line, sizeof line,
                    "frame %d pos %.3f,%.3f,%.3f vel %.3f,%.3f,%.3f contact %d airborne %d touches %d\n", f, at.x, at.y,
                    at.z, vel.x, vel.y, vel.z, (body->flags & kBaseContact) ? 1 : 0,
                    (body->flags & kBaseAirborne) ? 1 : 0, gTouches);
      std::cout << line;
    }
    GLslcppDestroyAllObjects();
    SL_collect();
    GLslLevelExit();
    return 0;
  } catch (const tools::FatalError& e) {
    std::cerr << "motiontrace: " << e.what() << "\n";
    return 1;
  }
}
