// Tools: a model drawn once through the recording driver, reported as draw calls, triangles, state changes and
// the driver log.
#include <sstream>

#include "model/xlight.h"
#include "model/xspr3_draw.h"
#include "platform/text_format.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "tools/lib/model/spr3_info.h"
#include "tools/lib/model/spr3_scene.h"

namespace tools {

// Draws one model into the recording driver and turns the recorded calls into text. The global
// driver table is swapped for the recording one before the camera, lights and draw, so whatever
// the lighting setup sends through the table is logged too. The log is then counted and listed in
// call order under one summary line.
std::string spr3DrawReport(uint32_t id, bool animated, float time, const CXvec3& eye, const CXvec3& angles) {
  const TXrenderFunc saved = GLrenderFunc;
  GLrenderRecReset();
  GLrenderFunc = GLrenderRecTable();
  // Puts the saved table back on every way out, exceptions included. It also empties the log, so
  // the report has to be complete by the return.
  struct Restore {
    TXrenderFunc table;
    ~Restore() {
      GLrenderFunc = table;
      GLrenderRecReset();
    }
  } restore{saved};

  CXmatCamera camera;
  GLvectorCameraSetup(camera, eye, angles, {0, 0, 640, 480}, 1.0f, 4000.0f);
  CXmatTransform3 t;
  t.init(CXmat4::_I, &camera);
  std::array<TXlightSource, 3> lights = spr3SceneLights();
  TXlightSource* list[] = {&lights[0], &lights[1], &lights[2]};
  GLlightSet(list, 3, t);
  if (animated)
    GLspr3DrawSpr(id, time, t, nullptr, 0, nullptr, nullptr, nullptr, 0);
  else
    GLspr3DrawObj(id, 0, 0, t, 1.0f);

  size_t draws = 0, triangles = 0, states = 0;
  for (const std::string& call : GLrenderRec().calls) {
    unsigned type = 0, nv = 0, ni = 0;
    // Only triangle lists add to the triangle count: 36 indices give 12.
    if (std::sscanf(call.c_str(), "DrawIndex %u %u %u", &type, &nv, &ni) == 3) {
      ++draws;
      if (type == kPrimTriangleList) triangles += ni / 3;
    } else if (call.rfind("Draw ", 0) == 0) {
      ++draws;
    } else if (call.rfind("State", 0) == 0 || call.rfind("alphaSort", 0) == 0) {
      ++states;
    }
  }
  std::ostringstream o;
  o << platform::formatText("%08x from (%g, %g, %g): %zu draw calls, %zu triangles, %zu state changes\n", id, eye.x,
                            eye.y, eye.z, draws, triangles, states);
  for (const std::string& call : GLrenderRec().calls) o << "  " << call << "\n";
  return o.str();
}

}  // namespace tools
